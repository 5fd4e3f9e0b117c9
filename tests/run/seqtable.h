// The sequences' semantic tables: each row states in C what one generator
// call must compute over operands of the target's widths; the host computes
// it (cint.h) and the generated code, run in the test simulator through the
// sequence runner, must agree for every combination of the operands' values.
// A disagreement is a failure naming the row's C, the operands, both values
// and the routine's code with a trace. (Whole C programs compiled by tqcc
// are compared with the host elsewhere: tests/runtime's differential table.)
//
//   class Add16Run : public SeqTableTest {};
//   TEST_F(Add16Run, Sums)
//   {
//       runTable({
//           C2(u16, u16, a + b).sequence([](const Operands &o) {
//               gen16BinaryOp(ADDWF, ADDWFC, o.result, o.a, o.b, ACCESS_BANK, o.pos);
//           }),
//           C2(i16, i16, a < b).sequence(...).read(Readout::CarryClear),
//       });
//   }
//
// C1(A, expr) and C2(A, B, expr) state a row's C expression over the operand
// a (and b) of the types given; the same text is computed by the host as the
// reference. C1K(A, K, value, expr) has a constant k of type K besides a
// (the code has it built in); a then also takes k - 1, k and k + 1. The
// operands take every combination of their values (by default the edge
// values of their type: 0, 1, -1, the limits and the byte boundaries;
// values(i, {...}) sets others).
//
// Target code: sequence(gen) appends the code of one generator call; the
// runner (sequence_runner.h) wraps it as a routine, all rows of a table in
// one program. The generator finds the operands in o.a and o.b (variables of
// 4 bytes: near ones, far ones in banked sections with far(), the bank of
// none selected), the result's place in o.result, a's address in FSR0, b's
// low byte in W (or w(value)), the frame at FSR2 (o.frame: a's slot with
// inFrame(offset); withLargeStack(base) generates the row with the large
// stack and runs it with FSR2 at base).
// read() says where the result is: the result variable (Readout::Result),
// a's place after an in-place operation (Readout::InPlace), 1 when the carry
// is clear (Readout::CarryClear: the compares), 1 when the instruction after
// the sequence was passed over (Readout::Skipped: the bool forms; it is the
// one record INCF probe,F), or W (Readout::W, with after() placing the case
// labels of a switch, see switchRow). Every run must also keep FSR1 and
// FSR2 and write no data byte but the result's, a's, the probe and the
// scratch byte at FSR1 (mayWrite() lists more), and fsr0At(i) checks that
// FSR0 ends on byte i of a. inW() gives a's low byte in W as well, inRom()
// puts a in program memory (TBLPTR on it, table writes landing at once,
// tblptrAt(i) checks where TBLPTR ends, and the bytes around a must stay).
#ifndef SEQTABLE_H
#define SEQTABLE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "cint.h"
#include "sequence_runner.h"

// Where the generated code finds its operands and leaves its result.
struct Operands {
    SymOffset a{}, b{}, result{};
    int32_t frame = 0;       // a's frame offset (inFrame)
    SourcePos pos{};
};

enum class Readout { Result, InPlace, CarryClear, Skipped, W };

struct SeqOperand {
    unsigned size = 1;
    bool isSigned = false;
    std::vector<uint32_t> values;   // the bytes of each value
};

struct SeqRow {
    std::string c;                  // "u16 a, u16 b: a + b"
    std::vector<SeqOperand> operands;
    unsigned resultSize = 2;
    bool resultSigned = true;
    // The host's result (its bytes) for the operands' bytes.
    std::function<uint32_t(const std::vector<uint32_t> &)> host;

    std::function<void(const Operands &)> gen;
    std::function<void(const Operands &)> tail;
    Readout readout = Readout::Result;
    bool farOperands = false;
    bool inFrameSlot = false;
    int32_t frameOffset = 0;
    bool largeStack = false;
    uint16_t frameBase = 0;         // 0: the runner's
    std::vector<std::pair<uint16_t, unsigned>> extraWrites;  // (address, bytes)
    bool wFixed = false;            // W holds wValue instead of b's low byte
    uint8_t wValue = 0;
    bool checkFsr0 = false;         // FSR0 must end at a's address + fsr0End
    int32_t fsr0End = 0;
    bool aInW = false;              // W holds a's low byte
    bool aInRom = false;            // a lies in program memory at TBLPTR
    bool checkTblptr = false;       // TBLPTR must end at a's address + tblptrEnd
    int32_t tblptrEnd = 0;
    bool mathRoutines = false;      // the math registers may be written

    SeqRow &sequence(std::function<void(const Operands &)> g)
    {
        gen = std::move(g);
        return *this;
    }
    SeqRow &after(std::function<void(const Operands &)> t)
    {
        tail = std::move(t);
        return *this;
    }
    SeqRow &read(Readout r)
    {
        readout = r;
        return *this;
    }
    SeqRow &far()
    {
        farOperands = true;
        return *this;
    }
    // a lives in the frame at FSR2 + offset (a parameter's offset negative).
    SeqRow &inFrame(int32_t offset)
    {
        inFrameSlot = true;
        frameOffset = offset;
        return *this;
    }
    // Generated with the large stack, run with FSR2 at base.
    SeqRow &withLargeStack(uint16_t base)
    {
        largeStack = true;
        frameBase = base;
        return *this;
    }
    SeqRow &frameAt(uint16_t base)
    {
        frameBase = base;
        return *this;
    }
    SeqRow &values(std::size_t operand, std::vector<uint32_t> v)
    {
        operands.at(operand).values = std::move(v);
        return *this;
    }
    // W holds this on entry (a frame offset, a count) instead of b's low byte.
    SeqRow &w(uint8_t value)
    {
        wFixed = true;
        wValue = value;
        return *this;
    }
    // FSR0 ends on byte i of a (a's address + i).
    SeqRow &fsr0At(int32_t i)
    {
        checkFsr0 = true;
        fsr0End = i;
        return *this;
    }
    // W holds a's low byte on entry (the W sequences).
    SeqRow &inW()
    {
        aInW = true;
        return *this;
    }
    // a lies in program memory with TBLPTR on it; the bytes around it must
    // stay as they are.
    SeqRow &inRom()
    {
        aInRom = true;
        return *this;
    }
    // TBLPTR ends on byte i of a in program memory.
    SeqRow &tblptrAt(int32_t i)
    {
        checkTblptr = true;
        tblptrEnd = i;
        return *this;
    }
    // The sequence calls math routines: their registers may change.
    SeqRow &callsRoutines()
    {
        mathRoutines = true;
        return *this;
    }
    // The run may also write these bytes.
    SeqRow &mayWrite(uint16_t address, unsigned size)
    {
        extraWrites.emplace_back(address, size);
        return *this;
    }
    SeqRow &named(const std::string &note)
    {
        c += " [" + note + "]";
        return *this;
    }
};

// The edge values of an integer of that size (as bytes).
std::vector<uint32_t> edgeValues(unsigned size);

// Where the frame tables put a slot: offset 0, small positive offsets and a
// parameter's negative offset, with the small and the large stack; with the
// large stack also with FSR2 just below a page boundary (base 0x5FE) and
// just above one (0x603), so that reaching the slot carries into or borrows
// from FSR2H. base 0: the runner's frame, inside a page.
struct FramePlace {
    int32_t offset;
    bool large;
    uint16_t base;
};
extern const std::vector<FramePlace> kFramePlaces;
// The row with a in the frame at that place, named after it.
SeqRow placed(SeqRow row, const FramePlace &p);

namespace seqtable {

template <class T>
struct TypeOf {
    using type = T;
};
// A host int or bool result (a ?: of constants, a switch's case number) is a C int.
template <>
struct TypeOf<int> {
    using type = cint::i16;
};
template <>
struct TypeOf<bool> {
    using type = cint::i16;
};

template <class A>
std::string typeName()
{
    static const char *const names[2][5] = {{"", "u8", "u16", "u24", "u32"}, {"", "i8", "i16", "i24", "i32"}};
    return names[A::kSigned ? 1 : 0][A::kSize];
}

template <class A>
SeqOperand operandOf()
{
    return SeqOperand{static_cast<unsigned>(A::kSize), A::kSigned, edgeValues(A::kSize)};
}

template <class A, class F>
SeqRow row1(const char *text, F f)
{
    using R = typename TypeOf<decltype(f(A()))>::type;
    SeqRow row;
    row.c = typeName<A>() + " a: " + text;
    row.operands = {operandOf<A>()};
    row.resultSize = R::kSize;
    row.resultSigned = R::kSigned;
    row.host = [f](const std::vector<uint32_t> &v) { return R(f(A::fromBits(v.at(0)))).bits(); };
    return row;
}

template <class A, class B, class F>
SeqRow row2(const char *text, F f)
{
    using R = typename TypeOf<decltype(f(A(), B()))>::type;
    SeqRow row;
    row.c = typeName<A>() + " a, " + typeName<B>() + " b: " + text;
    row.operands = {operandOf<A>(), operandOf<B>()};
    row.resultSize = R::kSize;
    row.resultSigned = R::kSigned;
    row.host = [f](const std::vector<uint32_t> &v) {
        return R(f(A::fromBits(v.at(0)), B::fromBits(v.at(1)))).bits();
    };
    return row;
}

// A row over a and a constant k of type K that the code has built in.
template <class A, class K, class F>
SeqRow row1k(const char *text, uint32_t k, F f)
{
    const K constant = K::fromBits(k);
    using R = typename TypeOf<decltype(f(A(), constant))>::type;
    SeqRow row;
    char value[16];
    std::snprintf(value, sizeof value, "0x%0*X", 2 * K::kSize, static_cast<unsigned>(constant.bits()));
    row.c = typeName<A>() + " a, const " + typeName<K>() + " k = " + value + ": " + text;
    row.operands = {operandOf<A>()};
    // a also takes k and its neighbours (as a's bytes).
    std::vector<uint32_t> &values = row.operands[0].values;
    for (uint32_t v : {k - 1, k, k + 1}) {
        const uint32_t bits = A::fromBits(v).bits();
        if (std::find(values.begin(), values.end(), bits) == values.end())
            values.push_back(bits);
    }
    row.resultSize = R::kSize;
    row.resultSigned = R::kSigned;
    row.host = [f, constant](const std::vector<uint32_t> &v) { return R(f(A::fromBits(v.at(0)), constant)).bits(); };
    return row;
}

} // namespace seqtable

#define C1(A, expr) seqtable::row1<cint::A>(#expr, []([[maybe_unused]] cint::A a) { using namespace cint; return expr; })
#define C2(A, B, expr)                                                                                       \
    seqtable::row2<cint::A, cint::B>(#expr, []([[maybe_unused]] cint::A a, [[maybe_unused]] cint::B b) {                                      \
        using namespace cint;                                                                                \
        return expr;                                                                                         \
    })

#define C1K(A, K, value, expr)                                                                               \
    seqtable::row1k<cint::A, cint::K>(#expr, value, []([[maybe_unused]] cint::A a, [[maybe_unused]] cint::K k) {                                  \
        using namespace cint;                                                                                \
        return expr;                                                                                         \
    })

class SeqTableTest : public SequenceRunTest {
protected:
    void SetUp() override;
    // Builds every row's code into one program and runs each row over all
    // combinations of its operands' values.
    void runTable(std::vector<SeqRow> rows);

    // A switch over a of type A: each case value gives its place in the list
    // (from 1), the default (when asked for) the number after the last case,
    // no match without a default 0xFF (the exit label). gen appends the
    // switch's code for the table.
    template <class A>
    SeqRow switchRow(const std::vector<uint32_t> &cases, bool withDefault,
                      std::function<void(const Operands &, const SwitchRecord *)> gen);

private:
    SeqRow makeSwitchRow(unsigned size, bool isSigned, const std::vector<uint32_t> &cases, bool withDefault,
                          std::function<void(const Operands &, const SwitchRecord *)> gen);

    SymOffset cNear[3]{}, cFar[3]{};
};

template <class A>
SeqRow SeqTableTest::switchRow(const std::vector<uint32_t> &cases, bool withDefault,
                                 std::function<void(const Operands &, const SwitchRecord *)> gen)
{
    return makeSwitchRow(A::kSize, A::kSigned, cases, withDefault, std::move(gen));
}

#endif
