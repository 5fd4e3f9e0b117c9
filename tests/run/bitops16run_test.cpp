// The 16-bit mask, merge and program-memory rules run in the test simulator:
// each routine is what a rule's actions append for built nodes (the
// selector's action tables called as the reducer calls them), with the
// count in W and the operands in variables, in program memory or in PROD.
// The values must be those C gives: masks 1 << n and ~(1 << n) for every
// count (a count of 16 leaves the loops' constant unchanged, the count
// being taken modulo 16), bit tests leaving Z clear exactly when a bit is
// common, merges with signed and unsigned low bytes, and compound
// assignments in program memory leaving TBLPTR on the object's low byte.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gendalvo.h"
#include "gendalvo16.h"
#include "matchertables.h"
#include "pcodell.h"
#include "sequence_runner.h"
#include "targetsymbols.h"

namespace {

// Builds small operand trees by hand, lets numbered rules append their code for them, and runs
// that code in the simulator. A test declares its variables, wraps the rule actions in routines,
// and calls build(); the routine numbers then select what start() runs. Before a run W, variables
// or program memory are loaded, and afterwards a variable, the Z flag or program memory is
// compared with a value computed on the host. Operands whose code is taken as already run appear
// in a tree just as a location, or as an empty I_NOP when the rule finds them in a fixed place.
class Bitops16Run : public SequenceRunTest {
protected:
    static PcodellNode *node(int opcode, PcodellNode *l = nullptr, PcodellNode *r = nullptr)
    {
        return newPcodellNode(opcode, l, r, pos());
    }
    // The constant goes into both the expression data and the operand, so an action that reads
    // either one finds the same unsigned value.
    static PcodellNode *constant16(uint32_t k)
    {
        PcodellNode *p = node(I_CNST16);
        p->data.expr.cnst.value = makeConstValue(UINT_TYPE, k);
        p->operand = p->data.expr.cnst.value;
        return p;
    }
    // Stands for a 16-bit operand that is already evaluated: result names the variable holding it,
    // and no code for a load is appended. Compare object(), which fills loc, the place of the
    // object itself.
    static PcodellNode *value(SymOffset at)
    {
        PcodellNode *p = node(I_IND16RAM16);
        p->result = at;
        return p;
    }
    // The default opcode is the byte load even where the place is a 16-bit variable, as in the |=
    // and &= trees below; what those tests supply is the location.
    static PcodellNode *object(SymOffset at, int opcode = I_IND8RAM8)
    {
        PcodellNode *p = node(opcode);
        p->loc = at;
        return p;
    }
    // Returns its argument so that a destination can be set inside a nested tree expression.
    static PcodellNode *withDest(PcodellNode *p, SymOffset dest)
    {
        p->dest = dest;
        return p;
    }
    // The rule's pre-action (when it has one), then its post-action, as the
    // reducer runs them around the kids (whose own code the test supplies).
    static void reduce(int rule, PcodellNode *p)
    {
        // A rule may lack a pre-action, but a missing post-action is a failure. ASSERT_NE returns
        // from reduce alone: the failure is recorded and the calling lambda goes on with its next
        // step.
        if (kMatcherTables.preActions[rule] != nullptr)
            kMatcherTables.preActions[rule](p);
        ASSERT_NE(kMatcherTables.postActions[rule], nullptr) << rule;
        kMatcherTables.postActions[rule](p);
    }
    // Z is bit 2 of the PIC18 STATUS register.
    static bool zero(uint8_t status) { return (status & 0x04) != 0; }
};

TEST_F(Bitops16Run, ConstantsShiftedByTheCountInW)
{
    const SymOffset nearWord = var("w", 2);
    const SymOffset farWord = var("fw", 2, V_FAR);
    struct Case {
        int rule;
        uint32_t k;
        SymOffset dest;
        int routine;
    };
    // The constant is compiled into the code, so a routine is needed per k and rule, while the
    // count varies from run to run. The routine number is therefore kept beside the inputs that
    // shaped it.
    std::vector<Case> cases;
    for (uint32_t k : {0x0001u, 0x1234u, 0x8001u})
        for (int rule : {948, 949}) {
            const SymOffset dest = rule == 948 ? nearWord : farWord;
            // The I_CNST8 kid completes the shape of the tree and carries no number, since the
            // count is read from W at run time.
            const int r = routine("shl_" + std::to_string(rule) + "_" + std::to_string(k), [rule, k, dest] {
                reduce(rule, withDest(node(I_SHL16, constant16(k), node(I_CNST8)), dest));
            });
            cases.push_back({rule, k, dest, r});
        }
    ASSERT_TRUE(build());
    for (const Case &c : cases)
        for (uint32_t n = 0; n <= 16; ++n) {
            start(c.routine);
            setW(static_cast<uint8_t>(n));
            ASSERT_TRUE(run()) << code(c.routine);
            // The shift is done in 32 bits and then cut to the word: 0x8001 << 1 is 0x10002, so
            // 0x0002 is expected. For n = 16 the count becomes 0 and 0x1234 must come out as
            // 0x1234.
            EXPECT_EQ(varValue(c.dest), (c.k << (n & 15)) & 0xFFFF)
                << "rule " << c.rule << ": " << c.k << " << " << n << "\n" << code(c.routine);
        }
}

TEST_F(Bitops16Run, ComplementedSingleBitMasks)
{
    const SymOffset nearWord = var("w", 2);
    const SymOffset farWord = var("fw", 2, V_FAR);
    const SymOffset stored = var("stored", 2);
    // Makes a fresh tree per call, so that the three reductions don't share nodes on which an
    // action or withDest has set fields.
    const auto comOne = [] { return node(I_COM16, node(I_SHL16, constant16(1), node(I_CNST8))); };
    const int into = routine("com_952", [&] { reduce(952, withDest(comOne(), nearWord)); });
    const int intoFar = routine("com_953", [&] { reduce(953, withDest(comOne(), farWord)); });
    // 951 builds the same mask in PROD through the library's pow2x16; it is
    // copied out for the check.
    const int prod = routine("com_951", [&] {
        reduce(951, comOne());
        genCopyBytes(symAt(tsPRODL), stored, 2, pos());
    });
    ASSERT_TRUE(build());
    for (uint32_t n = 0; n <= 15; ++n) {
        // For n = 0 this is 0xFFFE and for n = 15 it is 0x7FFF; the mask drops the upper half of
        // the 32-bit complement.
        const uint32_t want = ~(1u << n) & 0xFFFF;
        for (const auto &c : {std::make_pair(into, nearWord), std::make_pair(intoFar, farWord),
                              std::make_pair(prod, stored)}) {
            start(c.first);
            setW(static_cast<uint8_t>(n));
            ASSERT_TRUE(run()) << code(c.first);
            EXPECT_EQ(varValue(c.second), want) << "n = " << n << "\n" << code(c.first);
        }
    }
    // The loops take the count modulo 16.
    start(into);
    // Count 16 acts as count 0, hence ~1 = 0xFFFE. Just the near routine of rule 952 is held to
    // this.
    setW(16);
    ASSERT_TRUE(run());
    EXPECT_EQ(varValue(nearWord), 0xFFFEu);
}

TEST_F(Bitops16Run, BitsTestedSetAndClearedAtRunTime)
{
    const SymOffset x = var("x", 2);
    const SymOffset fx = var("fx", 2, V_FAR);
    const SymOffset d = var("d", 2);
    const auto mask = [] { return node(I_SHL16, constant16(1), node(I_CNST8)); };
    // x & (1 << n) as a condition: Z after the test.
    const int testNear = routine("test_964", [&] {
        // The mask code has to be appended before the test. The right kid of the next tree is an
        // I_NOP without a location, so rule 964 relies on the mask being where rule 950 left it.
        reduce(950, mask());
        reduce(964, node(I_TST16, node(I_BAND16, value(x), node(I_NOP))));
    });
    const int testFar = routine("test_965", [&] {
        reduce(950, mask());
        reduce(965, node(I_TST16, node(I_BAND16, value(fx), node(I_NOP))));
    });
    // x |= 1 << n, fx &= ~(1 << n), d = fx & (1 << n), d = x | (1 << n).
    const int setBit = routine("set_962", [&] {
        reduce(950, mask());
        reduce(962, node(I_BOR16A, object(x), node(I_NOP)));
    });
    const int clearBit = routine("clear_958", [&] {
        // Clearing needs the complemented mask, so rule 951 takes the place of 950 here; ANDing
        // with the plain mask would keep the one bit and clear the other fifteen.
        reduce(951, node(I_COM16, mask()));
        reduce(958, node(I_BAND16A, object(fx), node(I_NOP)));
    });
    const int andValue = routine("and_955", [&] {
        reduce(950, mask());
        reduce(955, withDest(node(I_BAND16, value(fx), node(I_NOP)), d));
    });
    const int orValue = routine("or_959", [&] {
        reduce(950, mask());
        reduce(959, withDest(node(I_BOR16, value(x), node(I_NOP)), d));
    });
    ASSERT_TRUE(build());
    // The values put bits at both ends of each byte, fill one byte at a time, and mix set and
    // clear bits, so a mask built in the wrong byte shows up.
    for (uint32_t v : {0x0000u, 0x0001u, 0x0080u, 0x0100u, 0x8000u, 0x00FFu, 0xFF00u, 0xFFFFu, 0x5AA5u})
        for (uint32_t n = 0; n <= 15; ++n) {
            const uint32_t bit = 1u << n;
            for (int r : {testNear, testFar}) {
                start(r);
                setVar(r == testNear ? x : fx, v);
                setW(static_cast<uint8_t>(n));
                ASSERT_TRUE(run()) << code(r);
                // Z has the opposite sense of the condition: 0x0080 with n = 7 has a common bit
                // and must leave Z clear, with n = 8 it has none and must leave Z set.
                EXPECT_EQ(!zero(status()), (v & bit) != 0) << v << " & (1 << " << n << ")\n" << code(r);
            }
            // The first two routines change their input in place, so in and out are the same
            // variable; the others write d. For v = 0x00FF and n = 3 the wanted values are 0x00FF,
            // 0x00F7, 0x0008 and 0x00FF.
            const struct {
                int routine;
                SymOffset in, out;
                uint32_t want;
            } stores[] = {{setBit, x, x, v | bit},
                          {clearBit, fx, fx, v & ~bit & 0xFFFF},
                          {andValue, fx, d, v & bit},
                          {orValue, x, d, v | bit}};
            for (const auto &s : stores) {
                start(s.routine);
                setVar(s.in, v);
                setW(static_cast<uint8_t>(n));
                ASSERT_TRUE(run()) << code(s.routine);
                EXPECT_EQ(varValue(s.out), s.want) << v << ", n = " << n << "\n" << code(s.routine);
            }
        }
}

TEST_F(Bitops16Run, BytesMergedIntoAWord)
{
    const SymOffset high = var("high", 2);
    const SymOffset low = var("low", 1);
    const SymOffset farLow = var("flow", 1, V_FAR);
    const SymOffset d = var("d", 2);
    const SymOffset fd = var("fd", 2, V_FAR);
    // The left operand's code: a copy of `high` into the destination the
    // pre-action handed it.
    const auto merge = [&](int rule, int widen, SymOffset byte, SymOffset dest) {
        // Captures by value, because rule, widen, byte and dest are parameters that are gone once
        // merge has returned.
        return [=] {
            PcodellNode *left = node(I_ADD16);
            PcodellNode *p = withDest(node(I_BOR16, left, node(widen, object(byte))), dest);
            // The pre-action has to run before the copy, since it sets left->dest. That is also
            // why reduce() can't be used: the left operand's code belongs between the two actions.
            // The pre-action is called without a null test, so a rule listed below must have one.
            kMatcherTables.preActions[rule](p);
            genCopyBytes(high, left->dest, 2, pos());
            kMatcherTables.postActions[rule](p);
        };
    };
    struct Case {
        int rule;
        bool isSigned;
        SymOffset byte, dest;
        int routine = 0;
    };
    // The signed rules cover the four pairings of near and far byte with near and far destination;
    // the unsigned ones run with both near or both far.
    std::vector<Case> cases = {{940, false, low, d},     {943, false, farLow, fd}, {944, true, low, d},
                               {945, true, farLow, d},   {946, true, low, fd},     {947, true, farLow, fd}};
    for (Case &c : cases)
        c.routine = routine("merge_" + std::to_string(c.rule),
                            merge(c.rule, c.isSigned ? I_C8TO16S : I_C8TO16U, c.byte, c.dest));
    // k | W with the byte zero-extended (938, 939).
    const int orConst = routine("or_938", [&] {
        reduce(938, withDest(node(I_BOR16, constant16(0x1230), node(I_C8TO16U, node(I_CNST8))), d));
    });
    ASSERT_TRUE(build());
    for (uint32_t h : {0x0000u, 0x1200u, 0xFF00u, 0x0001u})
        for (uint32_t b : {0x00u, 0x01u, 0x7Fu, 0x80u, 0xFFu}) {
            for (const Case &c : cases) {
                start(c.routine);
                setVar(high, h);
                setVar(c.byte, b);
                ASSERT_TRUE(run()) << code(c.routine);
                // Only a signed byte from 0x80 up brings in a high byte of ones. With h = 0x1200
                // and b = 0x80 the signed merge gives 0xFF80 and the unsigned one 0x1280.
                const uint32_t widened = c.isSigned && b >= 0x80 ? 0xFF00u | b : b;
                EXPECT_EQ(varValue(c.dest), h | widened) << "rule " << c.rule << ": " << h << " | " << b << "\n"
                                                         << code(c.routine);
            }
            // This result doesn't depend on h. It shares d with some of the merges, so d is read
            // straight after this run.
            start(orConst);
            setW(static_cast<uint8_t>(b));
            ASSERT_TRUE(run()) << code(orConst);
            EXPECT_EQ(varValue(d), 0x1230u | b);
        }
}

TEST_F(Bitops16Run, ProgramMemoryOperatorsLeaveTblptrOnTheLowByte)
{
    // Three bytes wide so that the same variable serves the rules with a 16-bit and with a 24-bit
    // pointer.
    const SymOffset pointer = var("ptr", 3);
    const SymOffset y = var("y", 2);
    const SymOffset fy = var("fy", 2, V_FAR);
    // The library's second operand as its chain rule leaves it.
    const auto toBarg = [&] { genCopyBytes(y, symAt(tsBARGB1), 2, pos()); };
    struct Case {
        const char *name;
        int rule;
        int opcode;
        bool far;        // a 3-byte pointer
        bool banked;     // the operand fy
        // The C result computed in 32 bits; the comparison cuts it to 16, so these functions
        // needn't wrap.
        std::function<uint32_t(uint32_t, uint32_t)> c;
        int routine = 0;
    };
    std::vector<Case> cases = {
        {"add", 643, I_ADD16A, false, false, [](uint32_t a, uint32_t b) { return a + b; }},
        {"sub", 685, I_SUB16A, true, true, [](uint32_t a, uint32_t b) { return a - b; }},
        {"and", 846, I_BAND16A, false, true, [](uint32_t a, uint32_t b) { return a & b; }},
        {"or", 862, I_BOR16A, true, false, [](uint32_t a, uint32_t b) { return a | b; }},
        {"xor", 878, I_BXOR16A, false, true, [](uint32_t a, uint32_t b) { return a ^ b; }},
        {"mulu", 696, I_MUL16AU, false, false, [](uint32_t a, uint32_t b) { return a * b; }},
        {"muls", 699, I_MUL16AS, true, false, [](uint32_t a, uint32_t b) { return a * b; }},
        {"divu", 749, I_DIV16AU, false, false, [](uint32_t a, uint32_t b) { return b == 0 ? 0 : a / b; }},
        {"divs", 752, I_DIV16AS, true, false,
         [](uint32_t a, uint32_t b) {
             // The casts give the operands their sign, and the division is done in the host's
             // wider int. So 0x8000 / 0xFFFF, that is -32768 / -1, is 32768 without overflow and
             // is compared as 0x8000.
             const int16_t x = static_cast<int16_t>(a), z = static_cast<int16_t>(b);
             return static_cast<uint32_t>(z == 0 ? 0 : x / z);
         }},
        {"modu", 753, I_MOD16AU, false, false, [](uint32_t a, uint32_t b) { return b == 0 ? 0 : a % b; }},
        {"mods", 756, I_MOD16AS, true, false,
         [](uint32_t a, uint32_t b) {
             // The remainder takes the sign of the dividend: 0x8000 % 3 is -32768 % 3 = -2,
             // compared as 0xFFFE.
             const int16_t x = static_cast<int16_t>(a), z = static_cast<int16_t>(b);
             return static_cast<uint32_t>(z == 0 ? 0 : x % z);
         }},
    };
    for (Case &c : cases) {
        // True for the multiply, divide and remainder rules, 696 to 756 in this table. Add and
        // subtract lie below the range, the bitwise rules above it. A new row must fit these
        // bounds or its operand is passed the wrong way.
        const bool library = c.rule < 832 && c.rule > 690;
        c.routine = routine(c.name, [&, library] {
            PcodellNode *target = node(c.far ? I_IND16ROM24 : I_IND16ROM16, value(pointer));
            // A library rule gets no right operand in the tree, as toBarg() has placed it.
            // toBarg() copies y, so a library row must keep banked false; otherwise the test would
            // set fy and the routine would use y.
            PcodellNode *right = library ? node(I_NOP) : value(c.banked ? fy : y);
            if (library)
                toBarg();
            reduce(c.rule, node(c.opcode, target, right));
        });
    }
    ASSERT_TRUE(build());
    const uint32_t at = romArea() + 2;
    for (uint32_t a : {0x0000u, 0x0001u, 0x00FFu, 0x7FFFu, 0x8000u, 0xFFFFu, 0x1234u})
        for (uint32_t b : {0x0001u, 0x0003u, 0x00FFu, 0x0100u, 0x8000u, 0xFFFFu, 0xFF01u}) {
            for (const Case &c : cases) {
                start(c.routine);
                setVar(pointer, at);
                setVar(c.banked ? fy : y, b);
                setProgram(at, a, 2);
                ASSERT_TRUE(run()) << code(c.routine);
                // The mask wraps what the host computed in 32 bits: 0x0000 - 0x0001 is 0xFFFFFFFF
                // there and 0xFFFF in the object.
                EXPECT_EQ(program(at, 2), c.c(a, b) & 0xFFFF)
                    << c.name << " " << a << ", " << b << "\n" << code(c.routine);
                EXPECT_EQ(tblptr(), at) << c.name << "\n" << code(c.routine);
            }
        }
}

} // namespace
