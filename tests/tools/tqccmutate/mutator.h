// The mutator of tqccmutate: a C source cut into tokens (each keeping the
// blanks, comments and line breaks before it; a preprocessor line is one
// token) and changed by a few edits that a seeded generator chooses.
#ifndef TQCCMUTATE_MUTATOR_H
#define TQCCMUTATE_MUTATOR_H

#include <cstdint>
#include <string>
#include <vector>

namespace tqccmutate {

// A small generator whose sequence depends on its seed alone (splitmix64),
// the same on every host.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // A number below bound (bound above 0).
    size_t below(size_t bound) { return static_cast<size_t>(next() % bound); }

private:
    uint64_t state_;
};

struct Token {
    std::string before;  // what stands between the token before and this one
    std::string text;
};

std::vector<Token> tokenize(const std::string &source);
std::string render(const std::vector<Token> &tokens);

// A mutant of the source: one or two edits (delete, duplicate or swap
// tokens, replace a number by an edge value, insert an operator, put one
// name for another, copy a run of tokens elsewhere). `edits` names them.
std::string mutate(const std::string &source, Random &random, std::string &edits);

} // namespace tqccmutate

#endif
