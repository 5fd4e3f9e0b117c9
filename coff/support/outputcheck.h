// The one check that a run's outputs are not its inputs and not each other,
// and its one wording. Files are told apart by what they are on the host
// (device and inode), never by how they are spelt: `./x.cof`,
// `/proc/self/cwd/x.cof`, a symbolic or a hard link are all the file they
// lead to.
//
//   "Library file 'n.lib' would replace object file 'p.o', which it is made from."
//   "Hex file 'app.hex' would replace source file '/w/main.c' of Coff file 'app.cof', which it is made from."
//   "Map file 'x.map' and Coff file 'x.cof' name the same file."
//
// A program refuses such a run naming both, before it writes or removes
// anything.
#ifndef OUTPUTCHECK_H
#define OUTPUTCHECK_H

#include <string>
#include <sys/types.h>
#include <vector>

class OutputFile;

// What a file is on the host; `known` is false when there is no such file.
struct FileId {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};

bool operator==(const FileId &a, const FileId &b);
inline bool operator!=(const FileId &a, const FileId &b) { return !(a == b); }

// The file a name leads to (through symbolic links); unknown when none.
FileId fileIdOf(const std::string &name);
// The file an open descriptor reads or writes; unknown when fstat fails.
FileId fileIdOfDescriptor(int fd);

// A file the run reads, as messages name it: kind ("object file", "source
// file"), the name as the run knows it, and, for a file that an input
// names (a source of an object), that input ("Coff file 'app.cof'").
struct InputFile {
    std::string kind;
    std::string name;
    FileId id;
    std::string namedBy;  // "" or "<kind> '<name>'"
};

// An input by its name: its identity taken now.
InputFile inputFile(const std::string &kind, const std::string &name, const std::string &namedBy = std::string());

// The refusal of an output that would replace an input.
std::string replacesInputText(const OutputFile &output, const InputFile &input);
// The refusal of two outputs that are one file.
std::string sameFileText(const OutputFile &first, const OutputFile &second);

// The first refusal among the outputs: two of them one file, or one that
// would replace an input; "" when there is none. Outputs are taken in order,
// each against the ones before it, then against every input.
std::string outputsRefusal(const std::vector<const OutputFile *> &outputs, const std::vector<InputFile> &inputs);

#endif
