// The math-routine stand-ins of the test simulator (see dalvomath.h).
#include "dalvomath.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "targetfloat.h"

namespace dalvo {

namespace {

enum class Op { Div, Mul, FAdd, FSub, FMul, FDiv, ToInt, ToFloat, Lt, Le, Gt, Ge, Eq, Pow2 };

struct Routine {
    const char *name;
    Op op;
    // For ToInt this is the width of the integer result, for ToFloat that of the integer source.
    // Float arithmetic and comparisons use fixed four-byte slots instead.
    int bytes;  // operand width in bytes (Pow2: result width)
    bool isSigned;
};

// A routine's id is its index here plus 1; attach hands the ids out, and name and perform subtract
// the 1 again. The order is therefore free, as long as the table stays the same between attach and
// perform.
const Routine kRoutines[] = {
    {"FXD0808U", Op::Div, 1, false}, {"FXD0808S", Op::Div, 1, true},
    {"FXD1616U", Op::Div, 2, false}, {"FXD1616S", Op::Div, 2, true},
    {"FXD2424U", Op::Div, 3, false}, {"FXD2424S", Op::Div, 3, true},
    {"FXD3232U", Op::Div, 4, false}, {"FXD3232S", Op::Div, 4, true},
    {"FXM0808U", Op::Mul, 1, false}, {"FXM0808S", Op::Mul, 1, true},
    {"FXM1616U", Op::Mul, 2, false}, {"FXM1616S", Op::Mul, 2, true},
    {"FXM2424U", Op::Mul, 3, false}, {"FXM2424S", Op::Mul, 3, true},
    {"FXM3232", Op::Mul, 4, false},
    {"FPA32", Op::FAdd, 4, true},    {"FPS32", Op::FSub, 4, true},
    {"FPM32", Op::FMul, 4, true},    {"FPD32", Op::FDiv, 4, true},
    {"INT3232", Op::ToInt, 4, true}, {"INT3224", Op::ToInt, 3, true},
    {"INT3216", Op::ToInt, 2, true}, {"INT3208", Op::ToInt, 1, true},
    {"FLO3232S", Op::ToFloat, 4, true}, {"FLO2432S", Op::ToFloat, 3, true},
    {"FLO1632S", Op::ToFloat, 2, true}, {"FLO0832S", Op::ToFloat, 1, true},
    {"FLO3232U", Op::ToFloat, 4, false}, {"FLO2432U", Op::ToFloat, 3, false},
    {"FLO1632U", Op::ToFloat, 2, false}, {"FLO0832U", Op::ToFloat, 1, false},
    {"TALTB32", Op::Lt, 4, true},    {"TALEB32", Op::Le, 4, true},
    {"TAGTB32", Op::Gt, 4, true},    {"TAGEB32", Op::Ge, 4, true},
    {"TAEQB32", Op::Eq, 4, true},
    {"pow2x16", Op::Pow2, 2, false}, {"pow2x8", Op::Pow2, 1, false},
};

constexpr int kRoutineCount = static_cast<int>(sizeof kRoutines / sizeof kRoutines[0]);

// The register blocks: A is AARGB7 .. AARGB0, AEXP (9 bytes), B is
// BARGB3 .. BARGB0, BEXP (5), R is REMB3 .. REMB0 (4). An n-byte integer
// starts at AARGB(n-1): offset 8 - n in A, 4 - n in B and R. A float starts
// at AARGB2 (offset 5 in A) and BARGB2 (offset 1 in B).
constexpr int kASize = 9;
constexpr int kBSize = 5;
constexpr int kRSize = 4;
// The float's four bytes are offsets 5 to 8, AARGB2, AARGB1, AARGB0 and AEXP; in B they are
// offsets 1 to 4, ending at BEXP.
constexpr int kAFloat = 5;
constexpr int kBFloat = 1;

// The byte at the lowest offset is the least significant: bytes 0x34, 0x12 read as 0x1234.
std::uint64_t get(const std::uint8_t *block, int offset, int n)
{
    std::uint64_t value = 0;
    for (int i = n - 1; i >= 0; --i)
        value = (value << 8) | block[offset + i];
    return value;
}

// The inverse of get. Bits above n bytes are dropped, which is how 64-bit results are cut to the
// routine's width.
void put(std::uint8_t *block, int offset, int n, std::uint64_t value)
{
    for (int i = 0; i < n; ++i)
        block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Flips the sign bit, then subtracts its weight. For n = 1 and 0xF0: 0xF0 ^ 0x80 is 0x70, and 0x70
// - 0x80 is -16. Eight bytes return early, since the mask's shift would lose the sign bit.
std::int64_t signExtend(std::uint64_t value, int n)
{
    if (n >= 8)
        return static_cast<std::int64_t>(value);
    const std::uint64_t sign = std::uint64_t(1) << (8 * n - 1);
    const std::uint64_t mask = (sign << 1) - 1;
    value &= mask;
    return static_cast<std::int64_t>((value ^ sign) - sign);
}

// The target's float layout back to an IEEE single.
float toFloat(std::uint32_t target)
{
    const std::uint32_t ieee = targetFloatToIeee(target);
    float value;
    std::memcpy(&value, &ieee, sizeof value);
    return value;
}

std::uint32_t fromFloat(float value)
{
    std::uint32_t ieee;
    std::memcpy(&ieee, &value, sizeof ieee);
    return ieeeToTargetFloat(ieee);
}

// A float truncated toward zero, as a 64-bit integer (limits at its range).
std::int64_t truncated(float value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(static_cast<double>(value));
    // As a double this constant rounds up to 2^63, so the test catches the first value that does
    // not fit; converting such a value to int64_t would be undefined.
    if (t >= 9223372036854775807.0)
        return INT64_MAX;
    if (t <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<std::int64_t>(t);
}

} // namespace

int MathStandIns::routineCount() { return kRoutineCount; }

const char *MathStandIns::routineName(int index) { return kRoutines[index].name; }

const char *MathStandIns::name(int id) const { return kRoutines[id - 1].name; }

bool MathStandIns::attach(Cpu &cpu, const Lookup &lookup, std::string &error)
{
    bool any = false;
    for (int i = 0; i < kRoutineCount; ++i) {
        std::uint32_t address;
        if (!lookup(kRoutines[i].name, address))
            continue;
        if (address % 2 != 0 || address >= cpu.programSize()) {
            error = std::string("routine ") + kRoutines[i].name + " lies outside program memory";
            return false;
        }
        cpu.setStandIn(address, i + 1);
        any = true;
    }
    // A program without math routines need not define the registers, so their check is skipped.
    if (!any)
        return true;
    struct Group {
        const char *prefix;
        int count;  // registers prefix(count-1) .. prefix0
        const char *exponent;
        std::uint16_t *base;
    };
    const Group groups[] = {{"AARGB", 8, "AEXP", &cA}, {"BARGB", 4, "BEXP", &cB}, {"REMB", 4, nullptr, &cR}};
    for (const Group &g : groups) {
        std::uint32_t base = 0;
        // Walks from the highest-numbered register, which has the lowest address, down to 0, with
        // -1 standing for the exponent. With AARGB7 at 0x20, AARGB0 must be at 0x27 and AEXP at
        // 0x28. perform addresses each block as base plus offset, so a gap or another order would
        // make it use the wrong bytes.
        for (int k = g.count - 1; k >= -1; --k) {
            if (k == -1 && g.exponent == nullptr)
                break;
            const std::string name = k >= 0 ? g.prefix + std::to_string(k) : std::string(g.exponent);
            std::uint32_t address;
            if (!lookup(name, address)) {
                error = "the program calls math routines but does not define " + name;
                return false;
            }
            if (k == g.count - 1)
                base = address;
            const std::uint32_t expected = base + static_cast<std::uint32_t>(g.count - 1 - k);
            if (address != expected || address >= kDataSize) {
                char text[128];
                std::snprintf(text, sizeof text, "math register %s at 0x%X breaks the layout (0x%X expected)",
                              name.c_str(), static_cast<unsigned>(address), static_cast<unsigned>(expected));
                error = text;
                return false;
            }
        }
        *g.base = static_cast<std::uint16_t>(base);
    }
    return true;
}

// Computes one routine on the host. Inputs are copied out first and results built in separate
// buffers, because operands and results share registers; the write-back at the end covers the
// blocks completely.
void MathStandIns::perform(Cpu &cpu, int id)
{
    const Routine &r = kRoutines[id - 1];
    std::uint8_t a[kASize], b[kBSize];
    for (int i = 0; i < kASize; ++i)
        a[i] = cpu.data(cA + static_cast<std::uint32_t>(i));
    for (int i = 0; i < kBSize; ++i)
        b[i] = cpu.data(cB + static_cast<std::uint32_t>(i));
    const int n = r.bytes;

    // The results, over a background of junk.
    std::uint8_t outA[kASize], outB[kBSize], outR[kRSize];
    // What no case below fills stays junk, so a program that relies on a leftover operand gets a
    // wrong value. B never receives a result and is junk after every routine.
    std::memset(outA, kJunk, sizeof outA);
    std::memset(outB, kJunk, sizeof outB);
    std::memset(outR, kJunk, sizeof outR);
    int w = -1;     // W's result, -1 for junk
    int prod = -1;  // PRODH:PRODL's result, -1 for junk

    // Both the integer and the float reading of the operands are made up front; each case uses the
    // one it needs. With n = 2, x comes from offsets 6 and 7, AARGB1 being the low byte.
    const std::uint64_t x = get(a, 8 - n, n);
    const std::uint64_t y = get(b, 4 - n, n);
    const float fa = toFloat(static_cast<std::uint32_t>(get(a, kAFloat, 4)));
    const float fb = toFloat(static_cast<std::uint32_t>(get(b, kBFloat, 4)));
    switch (r.op) {
    case Op::Div: {
        std::uint64_t quotient, remainder;
        // Tested before either division, as dividing by zero is undefined on the host. The
        // quotient becomes all ones and the remainder the dividend: 0x37 / 0 in one byte gives
        // 0xFF and 0x37.
        if (y == 0) {
            quotient = ~std::uint64_t(0);
            remainder = x;
        } else if (r.isSigned) {
            // C++ division truncates toward zero and the remainder takes the dividend's sign: -7 /
            // 2 gives -3 and -1, stored as 0xFD and 0xFF. Working in 64 bits keeps -128 / -1 from
            // overflowing; its 128 is stored as 0x80.
            const std::int64_t sx = signExtend(x, n), sy = signExtend(y, n);
            quotient = static_cast<std::uint64_t>(sx / sy);
            remainder = static_cast<std::uint64_t>(sx % sy);
        } else {
            quotient = x / y;
            remainder = x % y;
        }
        put(outA, 8 - n, n, quotient);
        put(outR, 4 - n, n, remainder);
        break;
    }
    case Op::Mul: {
        std::uint64_t product;
        if (r.isSigned)
            product = static_cast<std::uint64_t>(signExtend(x, n) * signExtend(y, n));
        else
            product = x * y;
        // The product is twice as wide as the operands, so it starts n bytes lower: 200 * 3 =
        // 0x0258 puts 0x58 at offset 6 and 0x02 at offset 7. Four-byte operands fill offsets 0 to
        // 7.
        put(outA, 8 - 2 * n, 2 * n, product);
        break;
    }
    case Op::FAdd: put(outA, kAFloat, 4, fromFloat(fa + fb)); break;
    case Op::FSub: put(outA, kAFloat, 4, fromFloat(fa - fb)); break;
    case Op::FMul: put(outA, kAFloat, 4, fromFloat(fa * fb)); break;
    case Op::FDiv: put(outA, kAFloat, 4, fromFloat(fa / fb)); break;
    case Op::ToInt:
        // Only the low n bytes are kept, without limiting to the narrower range: 300.7 becomes
        // 300, or 0x12C, and in one byte 0x2C.
        put(outA, 8 - n, n, static_cast<std::uint64_t>(truncated(fa)));
        break;
    case Op::ToFloat: {
        const float value = r.isSigned ? static_cast<float>(signExtend(x, n)) : static_cast<float>(x);
        put(outA, kAFloat, 4, fromFloat(value));
        break;
    }
    // The comparisons answer in W, 1 for true and 0 for false; A keeps only junk.
    case Op::Lt: w = fa < fb; break;
    case Op::Le: w = fa <= fb; break;
    case Op::Gt: w = fa > fb; break;
    case Op::Ge: w = fa >= fb; break;
    case Op::Eq: w = fa == fb; break;
    case Op::Pow2: {
        const unsigned count = cpu.w();
        // Counts of 8 * n or more give 0, which also keeps the host's shift in range. For one
        // byte, W = 3 gives 8 and W = 8 gives 0; for two bytes, W = 8 gives 0x0100.
        const unsigned value = count < 8u * static_cast<unsigned>(n) ? 1u << count : 0u;
        // The one-byte form defines only PRODL, so PRODH gets junk.
        prod = n == 2 ? static_cast<int>(value) : static_cast<int>((kJunk << 8) | value);
        break;
    }
    }

    for (int i = 0; i < kASize; ++i)
        cpu.setData(cA + static_cast<std::uint32_t>(i), outA[i]);
    for (int i = 0; i < kBSize; ++i)
        cpu.setData(cB + static_cast<std::uint32_t>(i), outB[i]);
    for (int i = 0; i < kRSize; ++i)
        cpu.setData(cR + static_cast<std::uint32_t>(i), outR[i]);
    // 0 is a real result, of a false comparison for instance, so only a negative value stands for
    // junk.
    cpu.setW(w >= 0 ? static_cast<std::uint8_t>(w) : kJunk);
    cpu.setData(sfr::PRODL, prod >= 0 ? static_cast<std::uint8_t>(prod) : kJunk);
    cpu.setData(sfr::PRODH, prod >= 0 ? static_cast<std::uint8_t>(prod >> 8) : kJunk);
    // STATUS, BSR and TABLAT do not survive a routine; the calling code has to set them again
    // before relying on them.
    cpu.setData(sfr::STATUS, kJunk);
    cpu.setData(sfr::BSR, kJunk);
    cpu.setData(sfr::TABLAT, kJunk);
    // The byte FSR1 points to is overwritten too, so nothing can be kept there across a call. The
    // bound leaves addresses from kAreaStart upward alone.
    const std::uint16_t free = cpu.fsr(1);
    if (free < sfr::kAreaStart)
        cpu.setData(free, kJunk);
}

} // namespace dalvo
