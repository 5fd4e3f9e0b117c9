// Functions whose frame is (nearly) full: a local array leaves no room for
// a frame temporary holding a call's structure, so that the compiler takes
// the parts the statements read, the elements they take whole and the
// values they assign to volatile objects straight from the software stack.
// Written once for both sides, from the seed's own sequence of choices, so
// that the rest of the seed's program stays as it was.
//
// Without --interrupts (an interrupt routine would run on top of these
// frames), and unless --avoid names value-indexes or value-arrays: ff0 and
// ff1 hold a local array (big, 97 to 112 bytes) that leaves no room for a
// frame temporary of struct ffr, which ffv() returns (a few bytes, an array
// of two or three struct ffq of 5 to 8 bytes, a few bytes). Statements read
// the call's value at variable indexes (ffv().qa[big[0]].q[big[1]]), take an
// element whole into a global, a local, through a pointer, as an argument
// (also an arm of a '?:' passed on, and after a comma) and as the returned
// value, read a member of a '?:' and of a comma ending in one, and (unless
// volatile-targets is avoided) assign the call's value to a volatile ffvr
// and use it, and an element to a volatile ffvg. Each statement comes in
// three of four programs. In every program ff0 also assigns elements of ffra
// at an index a call computes (ffix) to one another and uses the value, and
// such an element to ffvr and ffvra[ffix(1)]; ff1 returns an element of
// such a value: neither side is read again, the value goes on the stack.
// The results (ffres), the globals written and the count of calls (ffn) are
// compared. Their locals are auto, so that with -Ol+ too the frames are full.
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
