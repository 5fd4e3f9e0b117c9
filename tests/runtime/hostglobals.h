// A checker's program as the host runs it: compiled by the host's C
// compiler, it prints one line per global, "name = b0 b1 ..." with the
// bytes in hexadecimal, which the checkers compare with the target's.
#ifndef RUNTIME_HOSTGLOBALS_H
#define RUNTIME_HOSTGLOBALS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace runtime {

// The host's bytes of every global, or what went wrong.
struct HostGlobals {
    bool ok = false;
    std::string problem;
    std::map<std::string, std::vector<std::uint8_t>> bytes;
};

// Writes source to dir/host.c, compiles it with hostCc and runs it; every
// global of `expected` (name, size) must come with as many bytes.
HostGlobals runHostProgram(const std::string &hostCc, const std::string &source,
                           const std::vector<std::pair<std::string, std::size_t>> &expected,
                           const std::string &dir, int seconds);

} // namespace runtime

#endif
