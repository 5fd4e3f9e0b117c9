// A seeded random source whose sequence is the same on every host.
#ifndef TQCPPDIFF_RANDOM_H
#define TQCPPDIFF_RANDOM_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Steps a 64-bit counter and scrambles it with shifts and multiplications, all in wrapping
// unsigned arithmetic, so a seed fixes the whole sequence.
class random_source {
public:
    explicit random_source(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0).
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // below(100) gives 0 to 99, so 0 percent never holds and 100 always does.
    bool chance(int percent) { return below(100) < percent; }
    // The vector must not be empty, since its size is the divisor in below.
    template <class T> const T &pick(const std::vector<T> &v) { return v[static_cast<size_t>(below(static_cast<int>(v.size())))]; }

private:
    uint64_t m_state;
};

#endif
