// What the random checkers that compare the target's globals with the
// host's (structcheck, spancheck) share: the programs they run, and the
// command-line arguments every such checker takes.
#ifndef RUNTIME_CHECKERTOOLS_H
#define RUNTIME_CHECKERTOOLS_H

#include <cstdint>
#include <string>
#include <vector>

namespace runtime {

struct CheckerTools {
    std::string tqcc;       // the compiler (tqcpp beside it)
    std::string tqlink;     // the linker engine _tqlink
    std::string fixtures;   // startup.o, mathlib.o, sfr.o, dalvo_test.lkr
    std::string hostCc;     // the host's C compiler

    // The build's programs in binDir and the host compiler hostCc;
    // PREFIX_BIN, PREFIX_FIXTURES and PREFIX_HOST_CC in the environment
    // name others.
    static CheckerTools fromEnvironment(const std::string &prefix, const std::string &binDir,
                                        const std::string &hostCc);
};

// --seed N, --seeds FIRST-LAST, --options "OPTS" (once per option set),
// --keep DIR, --print and --verbose.
struct CheckerArgs {
    std::uint64_t first = 1;
    std::uint64_t last = 10;
    std::vector<std::vector<std::string>> optionSets;
    std::string keepDir;
    bool print = false;
    bool verbose = false;
};

enum class ArgTaken { no, yes, malformed };

// Takes argv[i], and its value (advancing i), when it is one of
// CheckerArgs' arguments; a malformed one sets problem.
ArgTaken takeCheckerArg(int argc, char **argv, int &i, CheckerArgs &args, std::string &problem);

// The words of an option set: "-Oi+ -Ol+" gives "-Oi+", "-Ol+".
std::vector<std::string> optionWords(const std::string &text);

} // namespace runtime

#endif
