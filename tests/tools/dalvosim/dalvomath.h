// Stand-ins for the routines of the target's math library, which the
// toolchain does not include. A program that calls a routine reaches its
// address (a RETURN in the test fixture tests/runtime/mathlib.desc); the
// simulator then does the routine's work natively on the math registers,
// overwrites everything the routine's contract does not promise to keep with
// a fixed junk pattern, and runs the RETURN.
//
// The contract, by register (an N-byte value lies from register N-1 up to
// register 0, least significant byte in the highest-numbered register, and
// the registers of a group lie at rising addresses AARGB7 .. AARGB0, AEXP;
// BARGB3 .. BARGB0, BEXP; REMB3 .. REMB0):
//   FXDnnnnU/S   A := A / B, REM := A % B on n = 1..4 bytes; signed division
//                truncates toward zero, the remainder takes the dividend's
//                sign; a divisor of 0 gives a quotient of all ones and the
//                dividend as remainder.
//   FXM1616U/S, FXM2424U/S, FXM3232
//                the 2n-byte product of the n-byte A and B from AARGB(2n-1);
//                FXM3232 forms the unsigned product (its low 4 bytes serve
//                both signednesses). FXM0808U/S: the 2-byte product of AARGB0
//                and BARGB0 in AARGB1 (low) and AARGB0.
//   FPA32, FPS32, FPM32, FPD32
//                float A (AARGB2, AARGB1, AARGB0, AEXP) := A op B (BARGB2,
//                BARGB1, BARGB0, BEXP), in the target's float layout, rounded
//                as IEEE single precision.
//   INT3208 .. INT3232
//                the float A truncated toward zero to an n-byte integer from
//                AARGB(n-1) (low n bytes of the exact value, so both signed
//                and unsigned results come out right; NaN gives 0).
//   FLOnn32S/U   the n-byte integer from AARGB(n-1) converted to float A.
//   TALTB32, TALEB32, TAGTB32, TAGEB32, TAEQB32
//                W := 1 when A < B (<=, >, >=, ==) as floats, else 0.
//   pow2x16      PRODH:PRODL := 1 << W (0 for a count of 16 or more);
//   pow2x8       PRODL := 1 << W (0 for a count of 8 or more).
// Every routine then fills with the junk pattern: the math registers that
// do not hold its result, W (unless it is the result), STATUS, BSR, PRODL
// and PRODH (unless they are the result), TABLAT and the free byte at FSR1.
// FSR0, FSR1, FSR2 and the table pointer are kept.
#ifndef DALVOMATH_H
#define DALVOMATH_H

#include <cstdint>
#include <functional>
#include <string>

#include "dalvocpu.h"

namespace dalvo {

constexpr std::uint8_t kJunk = 0xA5;

class MathStandIns : public StandIns {
public:
    // Finds a symbol's value; false when the program has no such symbol.
    using Lookup = std::function<bool(const std::string &name, std::uint32_t &value)>;

    // Marks the address of every routine the program defines. When it
    // defines any, the math registers must be there in their layout; false
    // with a message when they are not.
    bool attach(Cpu &cpu, const Lookup &lookup, std::string &error);

    const char *name(int id) const override;
    void perform(Cpu &cpu, int id) override;

    // The routines' names in stand-in order (id = index + 1).
    static int routineCount();
    static const char *routineName(int index);

private:
    // Data addresses of AARGB7 (then up to AEXP), BARGB3 (to BEXP), REMB3 (to REMB0).
    std::uint16_t cA = 0;
    std::uint16_t cB = 0;
    std::uint16_t cR = 0;
};

} // namespace dalvo

#endif
