// The driver's globals, settings, file names, banner and totals.
#include "driver.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "cerror.h"

int32_t currentLine = 0;
char currentFileName[kFileNameSize];
std::string sourceFullPath;
std::FILE *scannerInput = nullptr;

void makePositionCurrent(const SourcePos &pos)
{
    currentLine = pos.line;
    if (pos.file != nullptr && std::strncmp(pos.file, currentFileName, kFileNameSize - 1) != 0)
        std::snprintf(currentFileName, kFileNameSize, "%s", pos.file);
}

// The file name is copied only when it differs from the current one (most
// positions name the file that is current already).
DiagnosticPosition::DiagnosticPosition(SourcePos pos) : line_(currentLine), file_(currentFileName)
{
    if (pos.file == nullptr)
        return;
    makePositionCurrent(pos);
}

DiagnosticPosition::~DiagnosticPosition()
{
    makePositionCurrent(makeSourcePos(line_, file_.c_str()));
}

namespace {

uint8_t sDevice = kDefaultDevice;
int sGenericCore = 0;
int sSourceListing = 0;
intptr_t sOptimizerEnabled = 1;

std::string sErrorFileName;
std::string sObjectFileName;
std::string sPreprocessedFileName;

// Only '/' separates folders on this host; a backslash is part of a name.
bool isSeparator(char c)
{
    return c == '/';
}

// The source name's directory (with its separator), base name and extension
// (from the last dot of the name part; a leading dot belongs to the name).
struct SplitPath {
    std::string directory;
    std::string base;
    std::string extension;
};

SplitPath splitPath(const std::string &path)
{
    SplitPath split;
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < path.size(); i++)
        if (isSeparator(path[i]))
            nameStart = i + 1;
    split.directory = path.substr(0, nameStart);
    std::string name = path.substr(nameStart);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        split.base = name.substr(0, dot);
        split.extension = name.substr(dot);
    } else {
        split.base = name;
    }
    return split;
}

std::string currentDirectory()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (buffer.size() >= (1u << 20))
            return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string joinPath(const std::string &directory, const std::string &name)
{
    if (directory.empty() || isSeparator(directory.back()))
        return directory + name;
    return directory + "/" + name;
}

// An absolute form of the path with '/' separators and without "." and ".."
// steps (resolved by name, not through the file system).
std::string absolutePath(const std::string &path, const std::string &cwd)
{
    std::string full = (!path.empty() && isSeparator(path[0])) ? path : joinPath(cwd, path);
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&]() {
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : full) {
        if (isSeparator(c))
            flush();
        else
            part += c;
    }
    flush();
    std::string result;
    for (const std::string &p : parts)
        result += "/" + p;
    return result.empty() ? "/" : result;
}

// What the temporary an output is written under adds to its name beside
// it: ".tmpXXXXXX".
constexpr std::size_t kTemporarySuffix = 10;

// An output in the current folder: its absolute name, or where that and the
// temporary beside it would pass the longest name the host opens (a folder
// that deep) the name alone, which names the same file.
std::string inCurrentFolder(const std::string &cwd, const std::string &name)
{
    const std::string joined = joinPath(cwd, name);
    return joined.size() + kTemporarySuffix < kFileNameSize ? joined : name;
}

bool copyName(char *target, const std::string &text)
{
    if (text.size() >= kFileNameSize)
        return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

void setProcessor(uint8_t device) { sDevice = device; }
uint8_t getProcessor() { return sDevice; }

int setGenericCore(int flag)
{
    sGenericCore = flag ? 1 : 0;
    return sGenericCore;
}
int isGenericCore() { return sGenericCore; }

void setSourceListing(int value) { sSourceListing = value; }
int getSourceListing() { return sSourceListing; }

void setOptimizerEnabled(intptr_t value) { sOptimizerEnabled = value; }
intptr_t isOptimizerEnabled() { return sOptimizerEnabled; }

const char *getObjectFileName() { return sObjectFileName.c_str(); }
const char *getErrorFileName() { return sErrorFileName.c_str(); }
const char *getPreprocessedFileName() { return sPreprocessedFileName.c_str(); }

std::size_t getProgramDirectory(char *buffer, const char *commandName, std::size_t size)
{
    std::string name = commandName ? commandName : "";
    const std::size_t cut = name.rfind('/');
    // The separator found ends the directory text; without one it is "./".
    std::string directory = cut == std::string::npos ? "./" : name.substr(0, cut + 1);
    if (!buffer || size < directory.size() + 1)
        return directory.size() + 1;
    std::memcpy(buffer, directory.c_str(), directory.size() + 1);
    return directory.size();
}

void printBanner()
{
    std::printf("tqcc, C compiler for Dalvo devices, %s\n", kCompilerVersion);
    std::fflush(stdout);
}

void printTotals()
{
    const uint32_t level = getWarningLevel();
    if (level >= 1)
        std::printf("Errors:    %d\n", static_cast<int>(getErrorCount()));
    if (level >= 2)
        std::printf("Warnings:  %d\n", static_cast<int>(getWarningCount()));
    if (level >= 3)
        std::printf("Messages:  %d\n", static_cast<int>(getMessageCount()));
    std::fflush(stdout);
}

int setupFileNames(const char *sourceName, const char *errorFileName, const char *objectFileName,
                   uint8_t device)
{
    setProcessor(device);
    const std::string source = sourceName ? sourceName : "";
    const std::string cwd = currentDirectory();
    const SplitPath split = splitPath(source);

    sErrorFileName = errorFileName ? errorFileName : inCurrentFolder(cwd, split.base + ".err");
    sObjectFileName = objectFileName ? objectFileName : inCurrentFolder(cwd, split.base + ".o");
    sPreprocessedFileName = split.base + ".i";

    const std::string named = split.extension.empty() ? source + ".c" : source;
    if (!copyName(currentFileName, named))
        return 1;
    sourceFullPath = absolutePath(named, cwd);
    return 0;
}

std::string absoluteFileName(const std::string &path)
{
    return absolutePath(path, currentDirectory());
}

void resetDriverState()
{
    currentLine = 0;
    currentFileName[0] = '\0';
    sourceFullPath.clear();
    if (scannerInput) {
        std::fclose(scannerInput);
        scannerInput = nullptr;
    }
    sDevice = kDefaultDevice;
    sGenericCore = 0;
    sSourceListing = 0;
    sOptimizerEnabled = 1;
    sErrorFileName.clear();
    sObjectFileName.clear();
    sPreprocessedFileName.clear();
}
