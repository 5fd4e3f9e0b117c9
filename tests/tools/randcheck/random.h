// The checker's random numbers (see generator.h).
#ifndef RANDCHECK_RANDOM_H
#define RANDCHECK_RANDOM_H

#include <cstdint>
#include <vector>

namespace randcheck {

// splitmix64: the same numbers on every host and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : cState(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (cState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T> const T &pick(const std::vector<T> &v) { return v[below(static_cast<int>(v.size()))]; }

private:
    std::uint64_t cState;
};

} // namespace randcheck

#endif
