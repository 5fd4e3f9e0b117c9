// The code that the interrupt vectors lead through, as placed by the link:
// what an interrupt runs before it reaches a routine (linkinterrupts.cpp).
#ifndef LINKVECTORS_H
#define LINKVECTORS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

class Linker;
class LinkView;

// The vectors of the Dalvo core: where the device starts after a reset and
// where it continues on a high- and a low-priority interrupt.
constexpr std::uint32_t kResetVector = 0x00;
constexpr std::uint32_t kHighVector = 0x08;
constexpr std::uint32_t kLowVector = 0x18;

struct VectorName {
    std::uint32_t address;
    const char *name;
};
constexpr VectorName kVectors[] = {{kResetVector, "reset vector"},
                                   {kHighVector, "high-priority interrupt vector"},
                                   {kLowVector, "low-priority interrupt vector"}};

// The jumps on the ways of the two vectors. A way starts at the word that
// an absolute code section puts at 0x08 or 0x18 and follows the words as
// the compiler does (genisrvectors.cpp): past every instruction that is no
// jump, past conditional branches, and past a GOTO, BRA, CALL, RCALL,
// RETURN, RETFIE or RESET that a skip instruction (BTFSC, DECFSZ, ...)
// stands before, so that "btfsc PIR1, 0, 0 / goto a / goto b" dispatches to
// two routines; it ends at any other GOTO, BRA, call or return, at the
// section's end, and the high vector's at 0x18, where the low one's begins.
// Every GOTO, BRA and conditional branch met on the way is the vector's.
class VectorJumps {
public:
    VectorJumps(const LinkView &view, const Linker &linker);

    // The vector (kHighVector or kLowVector) on whose way the jump whose
    // first word lies at the offset of the input's section stands, or 0.
    std::uint32_t vectorOf(std::size_t input, const std::string &section, std::uint32_t offset) const;

private:
    void follow(std::size_t input, const std::string &section, const unsigned char *bytes, std::uint32_t size,
                std::uint32_t start, std::uint32_t vector);

    std::map<std::tuple<std::size_t, std::string, std::uint32_t>, std::uint32_t> cJumps;
};

#endif
