// Functions whose frame is (nearly) full: a local array leaves no room for
// a frame temporary holding a call's structure, so that the compiler takes
// the parts the statements read, the elements they take whole and the
// values they assign to volatile objects straight from the software stack.
// Written once for both sides, from the seed's own sequence of choices, so
// that the rest of the seed's program stays as it was.
#ifndef STRUCTCHECK_FULLFRAME_H
#define STRUCTCHECK_FULLFRAME_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace structcheck {

struct FullFrame {
    std::string target;     // types, globals and functions for tqcc
    std::string host;       // the same for the host
    std::string call;       // the statement main ends with (both sides)
    // The globals both sides compare: names and sizes.
    std::vector<std::pair<std::string, unsigned>> globals;
    // The most bytes of .tmpdata each function may take.
    std::map<std::string, unsigned> tmpdataBounds;
};

// What a function whose frame is full may take of .tmpdata: two addresses
// and a value of at most 4 bytes a statement, never a structure of `struct
// ffr`'s 13 bytes or more held whole.
constexpr unsigned kFullFrameTmpdata = 12;

// With volatileTargets, no statement assigns a volatile object.
FullFrame makeFullFrame(std::uint64_t seed, bool volatileTargets);

} // namespace structcheck

#endif
