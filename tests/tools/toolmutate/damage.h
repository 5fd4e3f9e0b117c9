// The damage kinds of toolmutate: one change to one file of the example
// project (an object, the library, the linker command file), chosen by a
// generator seeded from the run's seed and the mutant's number.
#ifndef TOOLMUTATE_DAMAGE_H
#define TOOLMUTATE_DAMAGE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace toolmutate {

// The files of the project by name: main.o, sfr.o, helper.o, unused.o,
// libhelp.lib, app.lkr and the C sources the listings show.
using Files = std::map<std::string, std::string>;

// The files that each kind of target names.
constexpr std::size_t kObjectCount = 3;
extern const char *const kObjects[kObjectCount];  // damaged as object files
extern const char *const kLibrary;     // the library
extern const char *const kCommandFile; // the linker command file
extern const char *const kExecutable;  // the project linked (app.cof), for the converters
// Targets that are no file of the project.
extern const char *const kCommandLine; // a number of a command line (Mutant::linkArgs, codArgs, hexArgs)
extern const char *const kLongName;    // the outputs named at a length (Mutant::nameLength)

// A generator of numbers (splitmix64): the same seed gives the same mutants
// on every host.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : cState(seed) {}
    std::uint64_t next();
    // A number below n (n above 0).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t cState;
};

// What the commands must make of a mutant besides a sound answer.
enum class Expect {
    anything,     // refused or done
    refusal,      // refused: a memory outside the core's addresses, a malformed number, an executable
                  // that is damaged or no executable
    insideDevice, // when linked (converted), every section lies inside the device's memory
    success       // done: a well-formed number, a name the host takes
};

struct Mutant {
    Files files;         // the project with one file damaged
    std::string target;  // the damaged file, or kCommandLine, kLongName
    std::string kind;    // the damage kind
    std::string what;    // what was changed
    Expect expect = Expect::anything;
    std::string refusal;  // with Expect::refusal: a text every refusal holds (none: any message)
    // kCommandLine: the options of one program, one of them with a number.
    std::vector<std::string> linkArgs, codArgs, hexArgs;
    std::string number;  // the number as written, which a refusal names
    // kLongName: the length of the outputs' names (the executable's, the
    // library member's).
    std::size_t nameLength = 0;
};

// The names of the damage kinds, in table order.
std::vector<std::string> damageKinds();

// Mutant number index of the seed: of the kind at index % (number of kinds)
// in the table, or of the given kind.
Mutant makeMutant(const Files &project, std::uint64_t seed, std::uint64_t index, int kind = -1);

} // namespace toolmutate

#endif
