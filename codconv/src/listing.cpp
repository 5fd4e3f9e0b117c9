// The listing: every line of every source file named in the executable, with
// each included file inserted after the line that includes it, and beside
// each line the addresses, words and disassembly of its code. Every listing
// line also adds a LineInfo record to the COD file.
//
// A source line of any length counts as one line (the listing shows its
// first 1023 characters); a line ends as the preprocessor ends it (a line
// feed, a carriage return and a line feed, a carriage return alone), and a
// UTF-8 byte-order mark at the start of a file is skipped. The listing reads
// the whole path (one longer than the host opens, in a folder deeper than
// 4095 characters, by its part behind the current folder). A name recorded
// with '\' separators on another host is tried with '/' too when no file has
// the name as written; here '\' is part of a name. A source file that cannot
// be opened is a warning (shown with /v) and its lines are missing.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "banners.h"
#include "coff2cod.h"
#include "convertnames.h"
#include "ltinst.h"
#include "sourcename.h"
#include "timestamp.h"
#include "toolmsg.h"

namespace {

const char kTitles[] =
    "Address  Value    Disassembly              Source                                                                "
    "           File\n";
const char kRule[] =
    "-------  -------  -----------------------  ------------------------------------------------------------------"
    "-------------  -----\n";

// The text padded with blanks to at least `width` characters.
void appendPadded(std::string &out, const std::string &text, std::size_t width)
{
    out += text;
    if (text.size() < width)
        out.append(width - text.size(), ' ');
}

std::string hexDigits(std::uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*lx", digits, static_cast<unsigned long>(value));
    return text;
}

bool isRegularFile(const std::string &name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Skips the UTF-8 byte-order mark that many editors write at the start of a
// file: it is no character of the first line.
void skipByteOrderMark(std::ifstream &in)
{
    static const char mark[] = "\xEF\xBB\xBF";
    char start[3];
    in.read(start, 3);
    if (in.gcount() == 3 && std::equal(start, start + 3, mark))
        return;
    in.clear();
    in.seekg(0);
}

// Opens a source file for reading, past a byte-order mark. Only regular
// files are read, so a name that points at a device or a pipe cannot stall
// the listing. A name written with '\' separators (recorded on another
// host) is also tried with '/' when no file has the name as written.
bool openSource(const std::string &name, std::ifstream &in)
{
    for (const std::string &candidate : sourceNamesTried(name)) {
        if (!isRegularFile(candidate))
            continue;
        in.open(candidate, std::ios::binary);
        if (in.is_open()) {
            skipByteOrderMark(in);
            return true;
        }
    }
    return false;
}

} // namespace

int Coff2Cod::commitListFile()
{
    if (!cListFile)
        return 1;
    const bool written = cListFile->commit();
    const std::string note = cListFile->failureNote();
    cListFile.reset();
    if (!written) {
        report(MSG_ERROR, "Coff2Cod::commitListFile()", "Could not write list file '" + cListFileName + "'." + note,
               false);
        return 0;
    }
    return 1;
}

int Coff2Cod::writeOutputs()
{
    if (!cCodFile)
        cCodFile = std::make_unique<OutputFile>(writtenName(), "Cod file");
    // Both complete before either is put in place.
    if (!writeStaged(*cCodFile))
        return 0;
    if (cListFile && !cListFile->finish()) {
        report(MSG_ERROR, "Coff2Cod::commitListFile()",
               "Could not write list file '" + cListFile->target() + "'." + cListFile->failureNote(), false);
        cListFile.reset();
        cCodFile->discard();
        return 0;
    }
    if (!cCodFile->commit()) {
        report(MSG_ERROR, "Cod::write()", "Could not write Cod file '" + cCodFile->target() + "'." + cCodFile->failureNote(),
               false);
        return 0;
    }
    return commitListFile();
}

void Coff2Cod::classifyEntries(const Coff &coff)
{
    // Every name the scans look at is read here, before the listing file is
    // created: a name the string table lacks ends the run before any output
    // exists. The scans stop before the last entry of the table.
    const std::size_t count = coff.cSymbolTbl.size();
    const std::size_t limit = count > 0 ? count - 1 : 0;
    cEntryKind.assign(count, ENTRY_OTHER);
    cEntryFile.assign(count, std::string());
    for (std::size_t i = 0; i < count; ++i) {
        if (coff.cAuxType[i] != AUX_NONE) {
            cEntryKind[i] = ENTRY_AUX;
            continue;
        }
        if (i >= limit)
            continue;
        const std::string name = Coff::getName(coff.cSymbolTbl[i].sym(), coff.cStringTbl, coff.inputName());
        if (name == ".file") {
            // A ".file" entry names its source in the aux entry behind it; one
            // without an aux entry names nothing and is passed over.
            if (coff.cAuxType[i + 1] != AUX_NONE) {
                cEntryKind[i] = ENTRY_FILE;
                cEntryFile[i] =
                    Coff::getName(coff.cSymbolTbl[i + 1].get<aux_file>(), coff.cStringTbl, coff.inputName());
            }
        } else if (name == ".eof") {
            cEntryKind[i] = ENTRY_EOF;
        } else if (name == ".list") {
            cEntryKind[i] = ENTRY_LIST;
        } else if (name == ".nolist") {
            cEntryKind[i] = ENTRY_NOLIST;
        }
    }
    // The scans of each source line hop from one marked entry to the next.
    cNextMark.assign(count + 1, limit);
    for (std::size_t i = limit; i-- > 0;)
        cNextMark[i] = (cEntryKind[i] == ENTRY_AUX || cEntryKind[i] == ENTRY_OTHER) ? cNextMark[i + 1] : i;
}

int Coff2Cod::createListFile(const Coff &coff)
{
    cListFileName = listFileName(coff.cFileName);
    classifyEntries(coff);
    // Made when the names were checked; made here for a listing asked for
    // without that check.
    if (!cListFile)
        cListFile = std::make_unique<OutputFile>(cListFileName, "list file");
    if (!cListFile->open()) {
        const std::string note = cListFile->failureNote();
        cListFile.reset();
        report(MSG_ERROR, "Coff2Cod::createListFile()",
               "Could not open list file '" + cListFileName + "' for writing." + note, false);
        return 0;
    }
    writePageHeader(true);
    std::size_t index = 0;
    while (nextFileSymbol(coff, index)) {
        cListing = 1;
        doNextFile(coff, index);
    }
    return 1;
}

void Coff2Cod::addLineInfo(std::size_t directory, const LineInfo &info)
{
    if (cLineInfoTable.size() < cDirectory.size())
        cLineInfoTable.resize(cDirectory.size());
    if (cLineInfoTable.empty())
        cLineInfoTable.emplace_back();
    if (directory >= cLineInfoTable.size())
        directory = 0;
    cLineInfoTable[directory].push_back(info);
}

void Coff2Cod::writePageHeader(bool firstPage)
{
    const LineInfo header(0, COD_LINE_HEADER, 1, 0);
    std::ostream &out = cListFile->stream();
    if (firstPage) {
        cListTime = currentTime();
    } else {
        out << "\f\n";
    }
    addLineInfo(0, header);
    out << codConverterBanner() << "\n";
    addLineInfo(0, header);
    out << copyrightBanner() << "\n";
    addLineInfo(0, header);
    out << "Listing File Generated: " << calendarText(static_cast<std::time_t>(cListTime)) << "\n\n";
    addLineInfo(0, header);
    addLineInfo(0, header);
    out << "\n";
    addLineInfo(0, header);
    out << kTitles;
    addLineInfo(0, header);
    out << kRule;
    addLineInfo(0, header);
}

void Coff2Cod::countListLine()
{
    ++cLineCount;
    if (cPageLength > 0 && cLineCount % cPageLength == 0)
        writePageHeader(false);
}

int Coff2Cod::nextFileSymbol(const Coff &coff, std::size_t &index)
{
    const std::size_t limit = coff.cSymbolTbl.empty() ? 0 : coff.cSymbolTbl.size() - 1;
    for (; index < limit; ++index) {
        if (cEntryKind[index] == ENTRY_FILE)
            return 1;
    }
    return 0;
}

void Coff2Cod::skipToEof(const Coff &coff, std::size_t &index)
{
    const std::size_t limit = coff.cSymbolTbl.empty() ? 0 : coff.cSymbolTbl.size() - 1;
    for (; index < limit; ++index) {
        if (cEntryKind[index] == ENTRY_EOF) {
            ++index;
            return;
        }
    }
}

void Coff2Cod::checkListDirective(const Coff &coff, std::size_t index, int line)
{
    const std::size_t limit = coff.cSymbolTbl.empty() ? 0 : coff.cSymbolTbl.size() - 1;
    for (std::size_t i = mark(index); i < limit; i = mark(i + 1)) {
        const EntryKind kind = cEntryKind[i];
        if (kind == ENTRY_FILE || kind == ENTRY_EOF)
            return;
        if (kind != ENTRY_LIST && kind != ENTRY_NOLIST)
            continue;
        if (coff.cSymbolTbl[i].sym().n_value == static_cast<std::uint32_t>(line)) {
            cListing = kind == ENTRY_LIST ? 1 : 0;
            return;
        }
    }
}

int Coff2Cod::hasInclude(const Coff &coff, std::size_t index, int line)
{
    const bool trace = DebugSwitch("Coff2Cod::hasInclude");
    if (trace)
        std::cout << "Coff2Cod::hasInclude() - index=" << index << " line=" << line << std::endl;
    const std::size_t limit = coff.cSymbolTbl.empty() ? 0 : coff.cSymbolTbl.size() - 1;
    for (std::size_t i = mark(index); i < limit; i = mark(i + 1)) {
        if (cEntryKind[i] == ENTRY_EOF)
            return 0;
        if (cEntryKind[i] != ENTRY_FILE)
            continue;
        const std::uint32_t incline = coff.cSymbolTbl[i + 1].get<aux_file>().x_incline;
        if (incline == static_cast<std::uint32_t>(line) || (incline == 0 && i == index)) {
            if (trace)
                std::cout << "Coff2Cod::hasInclude() - found index=" << index << " line=" << line << std::endl;
            return 1;
        }
        return 0;
    }
    return 0;
}

bool Coff2Cod::readSourceLine(std::istream &in)
{
    // One line up to its end, however long: a line feed, a carriage return
    // and a line feed, or a carriage return alone, as the compiler counts
    // lines. The listing keeps its first characters (up to a NUL, as a C
    // string would end there).
    cSourceLine.clear();
    std::streambuf *buffer = in.rdbuf();
    bool any = false;
    bool cut = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof())
            break;
        any = true;
        if (c == '\n')
            break;
        if (c == '\r') {
            if (buffer->sgetc() == '\n')
                buffer->sbumpc();
            break;
        }
        if (c == '\0')
            cut = true;
        if (!cut && cSourceLine.size() < MAX_SOURCE_TEXT)
            cSourceLine.push_back(static_cast<char>(c));
    }
    return any;
}

void Coff2Cod::writeListLine(const std::string &address, const std::string &value, const std::string &disassembly,
                             const std::string &source, const std::string &file)
{
    cListLine.clear();
    appendPadded(cListLine, address, 6);
    cListLine += "   ";
    appendPadded(cListLine, value, 6);
    cListLine += "   ";
    appendPadded(cListLine, disassembly, 24);
    cListLine += ' ';
    appendPadded(cListLine, source, 80);
    cListLine += ' ';
    cListLine += file;
    cListLine += '\n';
    cListFile->stream() << cListLine;
}

void Coff2Cod::listSourceLine(const Coff &coff, int srcIndex, int fileNumber, int line, const std::string &fileName,
                              int &wordsToCome)
{
    const std::uint8_t fileNum = static_cast<std::uint8_t>(fileNumber);
    const std::uint16_t lineNum = static_cast<std::uint16_t>(line);
    const std::vector<LstLine> *entries = nullptr;
    const auto file = cLine.find(srcIndex);
    if (file != cLine.end()) {
        const auto found = file->second.find(line);
        if (found != file->second.end())
            entries = &found->second;
    }
    if (entries == nullptr || entries->empty()) {
        addLineInfo(0, LineInfo(fileNum, COD_LINE_NO_CODE, lineNum, 0));
        writeListLine("", "", "", cSourceLine, fileName);
        countListLine();
        return;
    }

    const std::uint32_t addrsPerPage = 65536 / cBytesPerAddr;
    bool first = true;
    for (const LstLine &entry : *entries) {
        // buildLineMap has checked that the whole word lies in the raw data.
        const scnhdr &hdr = coff.cScnHdr.at(entry.cScnName);
        const Data &raw = coff.cRawData.at(entry.cScnName);
        const std::uint32_t paddr = entry.cLineNo.l_paddr;
        const std::uint64_t offset = std::uint64_t(paddr - hdr.s_paddr) * cBytesPerAddr;
        const std::uint16_t word = getU16(raw.ptr() + offset);
        const std::uint16_t next = offset + 4 <= raw.size() ? getU16(raw.ptr() + offset + 2) : 0;

        std::string disassembly;
        if (wordsToCome > 0)
            --wordsToCome;
        if (wordsToCome == 0) {
            if (ltinstIsValid(word, cFamily)) {
                std::uint8_t used = 1;
                disassembly = ltinstDisassemble(paddr, word, next, &used, cFamily);
                wordsToCome = used;
            } else {
                disassembly = "??? Illegal Opcode";
            }
        }

        addLineInfo(paddr / addrsPerPage,
                    LineInfo(fileNum, first ? COD_LINE_FIRST_CODE : COD_LINE_MORE_CODE, lineNum,
                             static_cast<std::uint16_t>(paddr & 0xFFFF)));
        writeListLine(hexDigits(paddr, 6), hexDigits(word, 4), disassembly, first ? cSourceLine : std::string(),
                      first ? fileName : std::string());
        countListLine();
        first = false;
    }
}

int Coff2Cod::doNextFile(const Coff &coff, std::size_t &index)
{
    if (!nextFileSymbol(coff, index))
        return 1;
    const std::size_t fileIndex = index;
    const auto number = cFileNumber.find(static_cast<int>(fileIndex));
    const int fileNumber = number == cFileNumber.end() ? 0 : number->second;
    const std::string fileName = cEntryFile[fileIndex];

    // Included files are listed recursively; a nesting deeper than any
    // compilation makes is refused like a file that cannot be opened.
    if (cIncludeDepth >= MAX_INCLUDE_DEPTH) {
        ++index;
        report(MSG_WARNING, "Coff2Cod::doNextFile()",
               "Source file '" + fileName + "' is included too deeply.\nThis file will not be present in the list file.",
               false);
        return 0;
    }
    std::ifstream in;
    if (!openSource(fileName, in)) {
        ++index;
        report(MSG_WARNING, "Coff2Cod::doNextFile()",
               "Could not open source file '" + fileName + "'.\nThis file will not be present in the list file.",
               false);
        return 0;
    }

    index += 2;
    int line = 0;
    int wordsToCome = 1;
    ++cIncludeDepth;
    while (readSourceLine(in)) {
        ++line;
        checkListDirective(coff, index, line);
        if (cListing)
            listSourceLine(coff, static_cast<int>(fileIndex), fileNumber, line, fileName, wordsToCome);
        if (hasInclude(coff, index, line))
            doNextFile(coff, index);
    }
    --cIncludeDepth;
    in.close();
    skipToEof(coff, index);
    return 1;
}
