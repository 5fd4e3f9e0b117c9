// Running test programs on the test device: objects written as coffgen
// descriptions (with words from the instruction-set table's encoder), linked
// with the run-time fixtures (startup.o, mathlib.o, sfr.o under
// dalvo_test.lkr, built into <build>/runtime/) and run in dalvosim, as a
// program or in this process.
#ifndef RUNTIMEFIXTURE_H
#define RUNTIMEFIXTURE_H

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dalvocpu.h"
#include "dalvoload.h"

namespace runtime {

// The directory of the built fixtures.
std::string fixtureDir();

// A command's exit status and output.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
    bool timedOut = false;  // killed at its time bound
};

// Runs a program (argument vector, no shell) with its output captured.
Result runCommand(const std::vector<std::string> &args);
// The same in the directory dir (the program's current directory); with
// seconds above 0 the program is killed when it runs longer (a guard
// against a hang, far above the need).
Result runCommandIn(const std::string &dir, const std::vector<std::string> &args, int seconds = 0);

// A fresh directory that is removed with the object.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    std::string path(const std::string &name) const { return cDir + "/" + name; }
    void write(const std::string &name, const std::string &text) const;

private:
    std::string cDir;
};

// The words of a code section with their relocations, laid out in order.
class CodeText {
public:
    // Appends words; each relocation is (index of the word in words, "sym=NAME type=T [offset=N]").
    CodeText &add(const std::vector<std::uint16_t> &words,
                  std::initializer_list<std::pair<int, std::string>> relocs = {});
    // The byte offset the next words get.
    std::uint32_t here() const { return cHere; }
    // "data ..." and "reloc ..." lines for a coffgen description.
    const std::string &text() const { return cText; }

private:
    std::string cText;
    std::uint32_t cHere = 0;
};

// Builds an object from a coffgen description; false with coffgen's message.
bool buildObject(const Scratch &dir, const std::string &name, const std::string &description,
                 std::string &message);

// Compiles the C text as dir/name.c with tqcc and the options into
// dir/name.o, in dir; false with the compiler's output.
bool compileC(const Scratch &dir, const std::string &name, const std::string &source,
              const std::vector<std::string> &options, std::string &message);

// Links the objects with the fixtures into the executable (under the
// command file given, else dalvo_test.lkr); false with the linker's output.
bool linkWithFixtures(const std::vector<std::string> &objects, const std::string &executable,
                      std::string &message, const std::string &commandFile = "");

// The random checkers' build of one program in dir: prog.c, and each
// further file `more` names ("prog2" for prog2.c), compiled with tqcc and
// the options into prog.o (prog2.o, ...), linked with the fixtures'
// start-up, math and register objects under the command file into prog.cof
// (the outputs removed first). `failed` names the step that failed, with
// its result; each step is bounded by `seconds` as a guard against a hang.
struct ProgramBuild {
    enum class Step { None, Compile, Link } failed = Step::None;
    Result result;
};
ProgramBuild buildProgramIn(const std::string &dir, const std::string &tqcc, const std::string &tqlink,
                            const std::string &fixtures, const std::string &commandFile,
                            const std::vector<std::string> &options, int seconds,
                            const std::vector<std::string> &more = {});

// Runs dalvosim with the arguments before the executable.
Result simulate(const std::vector<std::string> &options, const std::string &executable);

// An executable run in the simulator's core in this process, from address 0
// until it stops or takes `steps` steps, with the math routines' stand-ins;
// `cpu` then holds its data memory. `stopped` is false with the `problem`
// (an executable that cannot be read, the step limit, the core's fault).
struct CoreRun {
    dalvo::Executable program;
    std::unique_ptr<dalvo::Cpu> cpu;
    bool stopped = false;
    std::string problem;
};
CoreRun runInCore(const std::string &executable, std::uint64_t steps, bool directTableWrites = false);

} // namespace runtime

#endif
