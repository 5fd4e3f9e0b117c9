// The link's outputs against its inputs, before the link does its work: the
// executable and the map file are made here (their names resolved once, so
// the files checked are the files later replaced), each must be a name a
// file can be written under, and no output may be a file the link reads (an
// object, a library, a command file, a source file an input names) nor
// another output, through a symbolic or a hard link too (outputsRefusal).
// When tqlink converts the executable afterwards, the files the converters
// will write (cConverterOutputs) are held to the same rule here, before
// anything is written.
#include "linker.h"

#include <set>

#include "archive.h"
#include "outputfile.h"

int Linker::checkOutputNames(std::string &error)
{
    cExecutableFile = std::make_unique<OutputFile>(cOutputFile, "Coff file");
    cMapOutput.reset();
    if (!cMapFile.empty())
        cMapOutput = std::make_unique<OutputFile>(cMapFile, "map file");
    const std::pair<const char *, const OutputFile *> written[] = {{"Coff file", cExecutableFile.get()},
                                                                   {"map file", cMapOutput.get()}};
    for (const auto &output : written) {
        if (output.second == nullptr)
            continue;
        const std::string reason = output.second->unwritableReason();
        if (!reason.empty()) {
            error = std::string("Could not open ") + output.first + " '" + output.second->target() +
                    "' for writing. " + reason;
            return 0;
        }
    }

    std::vector<std::unique_ptr<OutputFile>> converted;
    for (const auto &output : cConverterOutputs)
        converted.push_back(std::make_unique<OutputFile>(output.second, output.first));
    std::vector<const OutputFile *> outputs = {cExecutableFile.get()};
    if (cMapOutput)
        outputs.push_back(cMapOutput.get());
    for (const auto &output : converted)
        outputs.push_back(output.get());

    std::vector<InputFile> inputs;
    for (const std::string &name : cObjectFile)
        inputs.push_back(inputFile("object file", name));
    for (const std::string &name : cLibraryFile)
        inputs.push_back(inputFile("library file", name));
    for (const std::string &name : cCommandFile)
        inputs.push_back(inputFile("linker command file", name));
    addSourceInputs(outputs, inputs);
    error = outputsRefusal(outputs, inputs);
    return error.empty() ? 1 : 0;
}

void Linker::addSourceInputs(const std::vector<const OutputFile *> &outputs, std::vector<InputFile> &inputs) const
{
    // Only an output that replaces an existing file can replace a source.
    bool anyExists = false;
    for (const OutputFile *output : outputs)
        anyExists = anyExists || output->replaced().known;
    if (!anyExists)
        return;
    std::vector<std::pair<const Coff *, const char *>> named;
    for (const auto &object : cCoff)
        named.emplace_back(object.get(), "object file");
    for (const auto &library : cArchives) {
        for (const auto &member : library->cMemberList)
            named.emplace_back(member.get(), "library member");
    }
    std::set<std::string> seen;
    for (const auto &input : named) {
        for (const std::string &source : input.first->sourceFileNames()) {
            if (seen.insert(source).second)
                inputs.push_back(inputFile("source file", source,
                                           std::string(input.second) + " '" + input.first->inputName() + "'"));
        }
    }
}
