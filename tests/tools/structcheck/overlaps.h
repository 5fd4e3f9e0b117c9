// Copies of a structure onto itself in every form the compiler has (a named
// object, a pointer, a computed index, a frame object, a volatile target, a
// chain of assignments, a comma, a '?:', members of a union at one offset),
// which must leave it as it was; and copies between objects that overlap in
// part where the compiler keeps the source's old contents (both named, both
// reached through addresses, within a frame object), which the host does
// with memmove. Written once for both sides, from the seed's own sequence
// of choices, so that the rest of the seed's program stays as it was.
//
// The function coall copies structures of 3 to 7 bytes (5 and more by the
// structure rules, the others as scalars): onto the same bytes as cov0 = *cop
// with cop == &cov0, *cop = cov0, covs[i] = covs[1], chains, commas, '?:', a
// union's two members at one offset, a volatile target, a frame local
// through a pointer, pointer parameters, computed addresses in a byte array;
// in part, a union's members one or two bytes apart (both named or both
// through pointers), computed addresses in a byte array, and a frame local
// union's members.
#ifndef STRUCTCHECK_OVERLAPS_H
#define STRUCTCHECK_OVERLAPS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace structcheck {

struct Overlaps {
    std::string target;     // types, globals and the function for tqcc
    std::string host;       // the same for the host
    std::string call;       // main's statement that calls it (both sides)
    // The globals both sides compare: names and sizes.
    std::vector<std::pair<std::string, unsigned>> globals;
};

Overlaps makeOverlaps(std::uint64_t seed);

} // namespace structcheck

#endif
