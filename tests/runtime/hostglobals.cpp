/*
 * Builds a C program with the host's compiler, runs it and turns its printed lines into a map from
 * global name to bytes. Writing, compiling, running and the size check follow in that order, and a
 * stage that fails returns at once with problem set and ok still false. Callers must therefore
 * test ok before they use bytes.
 */
#include "hostglobals.h"

#include <fstream>
#include <sstream>

#include "runtimefixture.h"

namespace runtime {

HostGlobals runHostProgram(const std::string &hostCc, const std::string &source,
                           const std::vector<std::pair<std::string, std::size_t>> &expected,
                           const std::string &dir, int seconds)
{
    HostGlobals values;
    {
        // The inner block closes the stream, so the source is on disk before the compiler opens
        // it.
        std::ofstream out(dir + "/host.c", std::ios::binary);
        out << source;
        if (!out) {
            values.problem = "cannot write " + dir + "/host.c";
            return values;
        }
    }
    const Result built = runCommandIn(dir, {hostCc, "-std=c99", "-O1", "-w", "-o", "host", "host.c"}, seconds);
    if (built.status != 0 || built.timedOut) {
        values.problem = "the host compiler failed:\n" + built.out + built.err;
        return values;
    }
    const Result ran = runCommandIn(dir, {dir + "/host"}, seconds);
    if (ran.status != 0 || ran.timedOut) {
        values.problem = "the host program failed:\n" + ran.out + ran.err;
        return values;
    }
    std::istringstream lines(ran.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        std::string equals;
        words >> name >> equals;
        std::vector<std::uint8_t> &bytes = values.bytes[name];
        unsigned byte = 0;
        // Read as unsigned: extracting into a uint8_t would take one character, not a hexadecimal
        // number.
        while (words >> std::hex >> byte)
            bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    for (const auto &global : expected) {
        // A name never printed gets an empty entry here and fails by its size.
        if (values.bytes[global.first].size() != global.second) {
            values.problem = "the host program printed no " + global.first;
            return values;
        }
    }
    values.ok = true;
    return values;
}

} // namespace runtime
