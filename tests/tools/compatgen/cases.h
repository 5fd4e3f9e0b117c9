// The cases of compatgen: declaration pairs (and triples, whose third
// declaration tests the composite type of the first two) of one object or
// function, uses of two pointers by the operators that need pointers to
// compatible types, and declarations of one name in several scopes with
// uses that hang on the type the name has in each (scopes.h). Each case is
// a whole program whose names end in its number, so that many cases can
// stand in one file for the host compiler; every case follows from the
// seed and its number alone.
#ifndef COMPATGEN_CASES_H
#define COMPATGEN_CASES_H

#include <cstdint>
#include <string>
#include <vector>

namespace compatgen {

struct Case {
    long number = 0;
    std::string kind;     // "declarations", "scopes" or the operator ("==", "-", "=", "arg", ...)
    std::string how;      // what the generator did to get the second type (scopes: each declaration,
                          // where it stands, and where C refuses the program)
    std::string dialect;  // the dialect's own difference the case touches, or ""
    std::string text;     // the program, one declaration or use a line
    // tqcc's warnings that the case draws on purpose where C is silent (2058:
    // a call without a prototype in scope): no answer either way, so the
    // comparison leaves them out.
    std::vector<unsigned> dialectWarnings;
};

Case makeCase(uint64_t seed, long number);

} // namespace compatgen

#endif
