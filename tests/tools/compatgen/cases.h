// The cases of compatgen: declaration pairs (and triples, whose third
// declaration tests the composite type of the first two) of one object or
// function, and uses of two pointers by the operators that need pointers to
// compatible types. Each case is a whole program whose names end in its
// number, so that many cases can stand in one file for the host compiler;
// every case follows from the seed and its number alone.
#ifndef COMPATGEN_CASES_H
#define COMPATGEN_CASES_H

#include <cstdint>
#include <string>

namespace compatgen {

struct Case {
    long number = 0;
    std::string kind;     // "declarations" or the operator ("==", "-", "=", "arg", ...)
    std::string how;      // what the generator did to get the second type
    std::string dialect;  // the dialect's own difference the case touches, or ""
    std::string text;     // the program, one declaration or use a line
};

Case makeCase(uint64_t seed, long number);

} // namespace compatgen

#endif
