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
extern const char *const kObjects[];   // damaged as object files
extern const char *const kLibrary;     // the library
extern const char *const kCommandFile; // the linker command file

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

// What the link must make of a mutant besides a sound answer.
enum class Expect {
    anything,     // refused or linked
    refusal,      // refused: a memory lies outside the core's addresses
    insideDevice  // when linked, every section lies inside the device's memory (the map shows it)
};

struct Mutant {
    Files files;         // the project with one file damaged
    std::string target;  // the damaged file
    std::string kind;    // the damage kind
    std::string what;    // what was changed
    Expect expect = Expect::anything;
};

// The names of the damage kinds, in table order.
std::vector<std::string> damageKinds();

// Mutant number index of the seed: of the kind at index % (number of kinds)
// in the table, or of the given kind.
Mutant makeMutant(const Files &project, std::uint64_t seed, std::uint64_t index, int kind = -1);

} // namespace toolmutate

#endif
