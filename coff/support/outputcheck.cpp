// The one check that outputs are not inputs nor each other, and its wording.
#include "outputcheck.h"

#include "outputfile.h"

#include <cctype>
#include <sys/stat.h>

namespace {

// "object file" at the head of a sentence: "Object file".
std::string capitalized(const std::string &text)
{
    // Only the first byte changes, and it passes through unsigned char because toupper is
    // undefined for negative values other than EOF.
    std::string result = text;
    if (!result.empty())
        result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
    return result;
}

std::string named(const std::string &kind, const std::string &name)
{
    return kind + " '" + name + "'";
}

} // namespace

// An unknown identity equals nothing, not even another unknown one, so two missing files are never
// taken for one file. It follows that != is true for them.
bool operator==(const FileId &a, const FileId &b)
{
    return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

// The empty FileId on failure has known false; its zero device and inode are not to be compared on
// their own.
FileId fileIdOf(const std::string &name)
{
    struct stat st;
    if (name.empty() || stat(name.c_str(), &st) != 0)
        return FileId();
    return FileId{true, st.st_dev, st.st_ino};
}

FileId fileIdOfDescriptor(int fd)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return FileId();
    return FileId{true, st.st_dev, st.st_ino};
}

// The identity is a snapshot: a file replaced under this name afterwards has another inode and no
// longer matches.
InputFile inputFile(const std::string &kind, const std::string &name, const std::string &namedBy)
{
    return InputFile{kind, name, fileIdOf(name), namedBy};
}

// The kind and target of the output open the sentence, so only they are capitalized; the " of ..."
// part appears only for an input that another input names.
std::string replacesInputText(const OutputFile &output, const InputFile &input)
{
    return capitalized(named(output.kind(), output.target())) + " would replace " + named(input.kind, input.name) +
           (input.namedBy.empty() ? std::string() : " of " + input.namedBy) + ", which it is made from.";
}

std::string sameFileText(const OutputFile &first, const OutputFile &second)
{
    return capitalized(named(first.kind(), first.target())) + " and " + named(second.kind(), second.target()) +
           " name the same file.";
}

std::string outputsRefusal(const std::vector<const OutputFile *> &outputs, const std::vector<InputFile> &inputs)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Each pair is compared once, the later output against the earlier ones: three outputs
        // give 0-1, 0-2 and 1-2. The earlier one is named first in the text.
        for (std::size_t j = 0; j < i; ++j) {
            if (outputs[j]->sameFileAs(*outputs[i]))
                return sameFileText(*outputs[j], *outputs[i]);
        }
    }
    // Reached only when the outputs differ among themselves, so a clash between two outputs is
    // reported ahead of a clash with an input.
    for (const OutputFile *output : outputs) {
        for (const InputFile &input : inputs) {
            if (output->replaces(input.id))
                return replacesInputText(*output, input);
        }
    }
    return std::string();
}
