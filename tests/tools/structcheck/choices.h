// The random choices of structcheck's generator: a sequence that is the same
// on every host for a seed (splitmix64).
#ifndef STRUCTCHECK_CHOICES_H
#define STRUCTCHECK_CHOICES_H

#include <cstdint>

namespace structcheck {

class Choices {
public:
    explicit Choices(std::uint64_t seed) : cState(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    std::uint64_t next()
    {
        std::uint64_t z = (cState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n at least 1).
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
    // lo .. hi.
    unsigned range(unsigned lo, unsigned hi) { return lo + below(hi - lo + 1); }
    bool percent(unsigned p) { return below(100) < p; }

private:
    std::uint64_t cState;
};

} // namespace structcheck

#endif
