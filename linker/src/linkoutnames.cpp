// The link's output names against its inputs: the executable and the map
// file are written over whatever file they name, so neither may name a file
// the link reads or a source file its inputs were compiled from (through a
// symbolic or a hard link too), nor both the same file; and each must be a
// name that a file can be written under, checked before the link does its
// work.
#include "linker.h"

#include <set>
#include <sys/stat.h>

#include "archive.h"
#include "outputfile.h"
#include "writablecheck.h"

namespace {

// Two names of one file: the same device and inode when both exist, else the
// same text.
bool sameFile(const std::string &a, const std::string &b)
{
    struct stat first;
    struct stat second;
    const bool firstExists = stat(a.c_str(), &first) == 0;
    const bool secondExists = stat(b.c_str(), &second) == 0;
    if (firstExists && secondExists)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (firstExists != secondExists)
        return false;
    return a == b;
}

} // namespace

int Linker::checkOutputNames(std::string &error)
{
    struct Output {
        const char *what;
        const std::string &name;
    };
    const Output outputs[] = {{"output file", cOutputFile}, {"map file", cMapFile}};

    const Output messages[] = {{"Could not open Coff file '", cOutputFile}, {"Could not open map file '", cMapFile}};
    for (const Output &output : messages) {
        if (output.name.empty() && &output.name == &cMapFile)
            continue;
        const std::string reason = OutputFile::unwritableReason(output.name);
        if (!reason.empty()) {
            error = output.what + output.name + "' for writing. " + reason;
            return 0;
        }
    }
    if (!cMapFile.empty() && sameFile(cMapFile, cOutputFile)) {
        error = "map file '" + cMapFile + "' and output file '" + cOutputFile + "' name the same file.";
        return 0;
    }
    for (const Output &output : outputs) {
        if (output.name.empty())
            continue;
        for (const std::vector<std::string> *inputs : {&cObjectFile, &cLibraryFile, &cCommandFile}) {
            for (const std::string &input : *inputs) {
                if (sameFile(output.name, input)) {
                    error = std::string(output.what) + " '" + output.name + "' would overwrite input file '" +
                            input + "'.";
                    return 0;
                }
            }
        }
    }
    return checkSourcesSpared(error);
}

int Linker::checkSourcesSpared(std::string &error)
{
    // Only an output name that leads to an existing file can be a source.
    bool anyExists = false;
    struct stat info;
    for (const std::string *name : {&cOutputFile, &cMapFile})
        anyExists = anyExists || (!name->empty() && stat(name->c_str(), &info) == 0);
    if (!anyExists)
        return 1;
    std::vector<const Coff *> inputs;
    for (const auto &object : cCoff)
        inputs.push_back(object.get());
    for (const auto &library : cArchives) {
        for (const auto &member : library->cMemberList)
            inputs.push_back(member.get());
    }
    std::set<std::string> seen;
    for (const Coff *input : inputs) {
        for (const std::string &source : input->sourceFileNames()) {
            if (!seen.insert(source).second)
                continue;
            for (const auto &output : {std::make_pair("output file", &cOutputFile), std::make_pair("map file", &cMapFile)}) {
                if (!output.second->empty() && OutputFile(*output.second).replaces(fileIdOf(source))) {
                    error = std::string(output.first) + " '" + *output.second + "' would overwrite source file '" +
                            source + "' of input file '" + input->inputName() + "'.";
                    return 0;
                }
            }
        }
    }
    return 1;
}
