// Bit-field sequences run in the test simulator: for fields of 1, 3, 7 and 8
// bits at bit 0 and at the highest start, signed and unsigned, in an
// access-bank byte and in a volatile banked byte (and at FSR0, in the frame
// and in program memory where a member works there), every field value is
// stored into a container whose other bits hold a known pattern; the code
// runs and the field must hold what C computes on the value as read (byte
// arithmetic, no integer promotion), the other bits must be kept, and W must
// hold the expression's value where one is wanted.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gendalvo16.h"
#include "gendalvobitfields.h"
#include "ltinstop.h"
#include "sequence_runner.h"
#include "targetsymbols.h"

namespace {

// Compares generated bit-field code with results worked out on the host. A test lists Case rows,
// each pairing a generator call with an Operation that gives the expected field; runCases turns
// every row, place and Field into a routine of its own, builds them together and then runs them
// one by one. For each run the order is start(), container, operand, run(), and after that the
// checks of field, neighbouring bits, W, pointers and written addresses. The mask helpers at the
// top give both the byte put in and the byte expected. One-bit moves involve two containers, so
// they have their own fixture and loop at the end.
struct Field {
    // Lowest bit of the field within its byte; start + width stays at or below 8, so a field never
    // crosses into a second byte.
    int32_t start;
    int32_t width;
    bool isSigned;
};

// A field of 3 bits gives 0x07, one of 8 bits 0xFF. The mask is not shifted: it fits values at bit
// 0, while placedOf gives the bits inside the container.
uint8_t fieldMask(const Field &f) { return static_cast<uint8_t>(f.width >= 8 ? 0xFF : (1 << f.width) - 1); }
// For 3 bits at bit 5 this is 0x07 << 5 = 0xE0.
uint8_t placedOf(const Field &f) { return static_cast<uint8_t>(fieldMask(f) << f.start); }
uint8_t bitsIn(uint8_t byte, const Field &f) { return static_cast<uint8_t>((byte >> f.start) & fieldMask(f)); }
// The value is cut to the width first, so surplus high bits cannot spill into the neighbours. With
// 3 bits at bit 5, byte 0xA5 and value 2: 0xA5 & ~0xE0 = 0x05, then | 0x40 gives 0x45.
uint8_t withBits(uint8_t byte, const Field &f, uint8_t value)
{
    return static_cast<uint8_t>((byte & ~placedOf(f)) | ((value & fieldMask(f)) << f.start));
}
// W as a read of the field leaves it: zero-extended, or sign-extended.
uint8_t asRead(const Field &f, uint8_t bits)
{
    bits &= fieldMask(f);
    // A signed field with its top bit set gets ones above it: 3 bits holding 5 become 0x05 | 0xF8
    // = 0xFD, that is -3, and a signed one-bit field holding 1 reads as 0xFF. At width 8 the byte
    // already carries its sign.
    if (f.isSigned && f.width < 8 && (bits >> (f.width - 1)) != 0)
        bits = static_cast<uint8_t>(bits | ~fieldMask(f));
    return bits;
}

// Where the container byte lies.
enum class Where { Access, VolatileBanked, Fsr0, Frame0, Frame3, Param, Rom };

// Offset from the frame pointer; the parameter slot lies below it. Places outside the frame also
// get 0, which their cases do not use.
int32_t frameOffset(Where w) { return w == Where::Frame3 ? 3 : w == Where::Param ? -2 : 0; }

const char *whereName(Where w)
{
    switch (w) {
    case Where::Access:
        return "access";
    case Where::VolatileBanked:
        return "volatile banked";
    case Where::Fsr0:
        return "FSR0";
    case Where::Frame0:
        return "frame 0";
    case Where::Frame3:
        return "frame 3";
    case Where::Param:
        return "frame -2";
    case Where::Rom:
        return "program memory";
    }
    return "?";
}

// What W is checked against after the run: nothing, the field re-read after the operation, or the
// value read before it.
enum class Result { None, New, Old };

// What the code of one case computes: the new field value from the field,
// its value as read and the operand (null: the field stays), and the
// operand's place.
using Operation = std::function<uint8_t(const Field &f, uint8_t value, uint8_t operand)>;
// Where runCases puts the operand before a run. With None it is placed nowhere, and the operations
// paired with it ignore the argument.
enum class Operand { None, W, Divisor };

// The container as the generator gets it, and the field.
struct Target {
    // x and a go together: the symbol and whether it is reached through the access bank or the
    // bank register. Frame cases use off instead, and program-memory cases only the field.
    SymOffset x;
    int32_t a;
    int32_t off;
    Field f;
};
using Gen = std::function<void(const Target &)>;

// One row: the code of one generator call for each of its places (gen),
// what C computes (op), what W must hold afterwards, and the operands the run
// puts into W or into BARGB0 (the divisor).
struct Case {
    std::string name;
    std::vector<Where> where;
    Gen gen;
    // A null operation means the code only reads, so the field is expected to keep its bits.
    Operation op;
    Result result = Result::None;
    Operand operand = Operand::None;
    // The single default entry makes the operand loop run once for cases without an operand; an
    // empty list would run nothing and still pass.
    std::vector<uint8_t> operands = {0};
};

// The opcode serves here only as a name for a C operator, so the literal and the file-register
// form share a result. SUBLW therefore means v - k, field minus operand, although the instruction
// itself subtracts W from the literal. Results wrap to a byte; cutting to the field width is left
// to runCases.
uint8_t byteOp(uint8_t op, uint8_t v, uint8_t k)
{
    switch (op) {
    case ADDLW:
    case ADDWF:
        return static_cast<uint8_t>(v + k);
    case SUBLW:
    case SUBWF:
        return static_cast<uint8_t>(v - k);
    case MULLW:
    case MULWF:
        return static_cast<uint8_t>(v * k);
    case ANDLW:
    case ANDWF:
        return static_cast<uint8_t>(v & k);
    case IORLW:
    case IORWF:
        return static_cast<uint8_t>(v | k);
    case XORLW:
    case XORWF:
        return static_cast<uint8_t>(v ^ k);
    // The rotate opcodes stand for whole shifts by k. Counts of 8 and more give 0, for signed
    // fields too.
    case RLCF:
        return k >= 8 ? 0 : static_cast<uint8_t>(v << k);
    // v is an unsigned byte, so zeros enter at bit 7 even for a signed field, but its
    // sign-extension bits still move down into it: 3 bits holding -3 are 0xFD, and 0xFD >> 3 =
    // 0x1F leaves 7 in the field, not 0.
    case RRCF:
        return k >= 8 ? 0 : static_cast<uint8_t>(v >> k);
    }
    // An opcode without a host operation fails the test instead of quietly expecting 0; runCases
    // then stops at its HasFailure check.
    ADD_FAILURE() << "no host operation for opcode " << int{op};
    return 0;
}

// Byte division as the library does it for the field's signedness.
uint8_t divide(const Field &f, uint8_t v, uint8_t d, bool quotient)
{
    if (f.isSigned) {
        // Both bytes are widened to int, so -128 / -1 is 128 without overflow and comes back as
        // 0x80. C truncates toward zero: 0xFD by 2 is -3 / 2 = -1, returned as 0xFF, with
        // remainder -1.
        const int a = static_cast<int8_t>(v), b = static_cast<int8_t>(d);
        return static_cast<uint8_t>(quotient ? a / b : a % b);
    }
    return static_cast<uint8_t>(quotient ? v / d : v % d);
}

// The host's side of the cases.
Operation storedW() { return [](const Field &, uint8_t, uint8_t w) { return w; }; }
Operation storedK(uint8_t k) { return [k](const Field &, uint8_t, uint8_t) { return k; }; }
// Uses the operand of the current run, whereas withK fixes its constant when the case is built and
// ignores the operand.
Operation withW(uint8_t op) { return [op](const Field &, uint8_t v, uint8_t w) { return byteOp(op, v, w); }; }
Operation withK(uint8_t op, int32_t k)
{
    return [op, k](const Field &, uint8_t v, uint8_t) { return byteOp(op, v, static_cast<uint8_t>(k)); };
}
// A step past either end wraps in the byte and is then cut by runCases: 0 - 1 = 0xFF becomes 7 in
// a 3-bit field.
Operation stepBy(int delta)
{
    return [delta](const Field &, uint8_t v, uint8_t) { return static_cast<uint8_t>(v + delta); };
}
// The constant passes through a byte, so 0xFF divides a signed field by -1 and an unsigned one by
// 255.
Operation dividedBy(bool quotient, int32_t k)
{
    return [quotient, k](const Field &f, uint8_t v, uint8_t) { return divide(f, v, static_cast<uint8_t>(k), quotient); };
}
Operation dividedByOperand(bool quotient)
{
    return [quotient](const Field &f, uint8_t v, uint8_t d) { return divide(f, v, d, quotient); };
}

const char *opName(uint8_t op)
{
    switch (op) {
    case ADDLW:
    case ADDWF:
        return "+=";
    case SUBLW:
    case SUBWF:
        return "-=";
    case MULLW:
    case MULWF:
        return "*=";
    case ANDLW:
    case ANDWF:
        return "&=";
    case IORLW:
    case IORWF:
        return "|=";
    case XORLW:
    case XORWF:
        return "^=";
    case RLCF:
        return "<<=";
    case RRCF:
        return ">>=";
    }
    return "?";
}

// The test parameter is the field width; start and signedness are varied inside each test by
// fields().
class BitfieldRun : public SequenceRunTest, public testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        SequenceRunTest::SetUp();
        // x is the access-bank container, vb the volatile banked one, and z the byte FSR0 points
        // at.
        x = var("x");
        vb = var("vb", 1, V_FAR | V_VOLATILE);
        z = var("z");
    }

    // The fields of the parameter's width: at bit 0 and at the highest
    // start, signed and unsigned.
    std::vector<Field> fields() const
    {
        // For width 8 the highest start is 0 as well, so listing it once avoids duplicate
        // routines. That gives two fields for width 8 and four for the others; width 3, for
        // example, starts at bits 0 and 5.
        const int32_t w = GetParam();
        std::vector<Field> out;
        for (int32_t start : w == 8 ? std::vector<int32_t>{0} : std::vector<int32_t>{0, 8 - w})
            for (bool isSigned : {false, true})
                out.push_back({start, w, isSigned});
        return out;
    }

    Target targetOf(Where w, const Field &f) const
    {
        switch (w) {
        case Where::Access:
            return {x, ACCESS_BANK, 0, f};
        case Where::VolatileBanked:
            return {vb, BANKED, 0, f};
        case Where::Fsr0:
            // Names the INDF0 register as the container, so members that take a symbol work
            // through the pointer unchanged; the byte they reach is z, once setContainer has
            // loaded FSR0.
            return {symAt(tsINDF0), ACCESS_BANK, 0, f};
        default:
            // Frame places need only the offset and program memory only the field; x fills the
            // symbol slot there and is not touched by those cases.
            return {x, ACCESS_BANK, frameOffset(w), f};
        }
    }

    // Besides the byte, this loads the pointer the code relies on: FSR0 for z, TBLPTR for program
    // memory. It has to come before run(), or the code would work on some other address.
    void setContainer(Where w, uint8_t byte)
    {
        switch (w) {
        case Where::Access:
        case Where::Fsr0:
            setVar(w == Where::Access ? x : z, byte);
            if (w == Where::Fsr0)
                setFsr(0, address(z));
            return;
        case Where::VolatileBanked:
            setVar(vb, byte);
            return;
        case Where::Rom:
            setProgram(romArea(), byte, 1);
            setTblptr(romArea());
            return;
        default:
            setFrame(frameOffset(w), byte, 1);
        }
    }

    // Reads the byte at its own address, not through FSR0 or TBLPTR, so the check does not depend
    // on where the code leaves those pointers.
    uint8_t container(Where w) const
    {
        switch (w) {
        case Where::Access:
            return static_cast<uint8_t>(varValue(x));
        case Where::Fsr0:
            return static_cast<uint8_t>(varValue(z));
        case Where::VolatileBanked:
            return static_cast<uint8_t>(varValue(vb));
        case Where::Rom:
            return static_cast<uint8_t>(program(romArea(), 1));
        default:
            return static_cast<uint8_t>(frame(frameOffset(w), 1));
        }
    }

    // The data bytes a run may change besides scratch and math registers.
    bool mayWrite(Where w, uint16_t at) const
    {
        // The byte FSR1 points at when the stack is balanced may serve as a temporary; a run must
        // still leave FSR1 itself at this address.
        if (at == kStackTop)
            return true;
        // A pair of first address and count, so the range excludes first + second.
        const auto math = mathRegisters();
        if (at >= math.first && at < math.first + math.second)
            return true;
        switch (w) {
        case Where::Access:
            return at == address(x);
        case Where::Fsr0:
            return at == address(z);
        case Where::VolatileBanked:
            return at == address(vb);
        // The container is not in data memory here, so no data address counts as a write to it.
        case Where::Rom:
            return false;
        default:
            // For the parameter slot this is kFrame - 2; the cast brings the signed sum back to
            // the type of the addresses.
            return at == static_cast<uint16_t>(kFrame + frameOffset(w));
        }
    }

    // Runs every case at each of its places for every field of the width,
    // over every field value, two patterns of the other bits and the
    // case's operands.
    void runCases(const std::vector<Case> &cases)
    {
        // Ties a routine number to what it was generated from. The Case pointer refers into the
        // caller's list, which outlives this call.
        struct Built {
            const Case *c;
            Where where;
            Field f;
            int routine;
        };
        std::vector<Built> built;
        for (const Case &c : cases)
            for (Where w : c.where)
                for (const Field &f : fields()) {
                    const Target t = targetOf(w, f);
                    // The running count keeps routine names unique across cases, places and
                    // fields.
                    const int r = routine("r" + std::to_string(built.size()), [&] { c.gen(t); });
                    built.push_back({&c, w, f, r});
                }
        // One build serves every routine, so generation has to be complete before the first run. A
        // failed build ends runCases here.
        ASSERT_TRUE(build());
        const SymOffset divisor = symAt(tsBARGB0);
        for (const Built &b : built) {
            const Field &f = b.f;
            // 0xA5 and 0x5A are complements, so each neighbouring bit is seen both as 0 and as 1,
            // and code that sets or clears it is caught by one of them. A field of 8 bits has no
            // neighbours and needs a single pass.
            const std::vector<uint8_t> patterns =
                f.width == 8 ? std::vector<uint8_t>{0} : std::vector<uint8_t>{0xA5, 0x5A};
            // The field counter is wider than a byte on purpose: with width 8 it has to pass 0xFF
            // for the loop to end.
            for (uint8_t pattern : patterns)
                for (uint32_t bits = 0; bits <= fieldMask(f); ++bits)
                    for (uint8_t operand : b.c->operands) {
                        // Division by zero has no result to compare with, and divide() would be
                        // undefined on the host.
                        if (b.c->operand == Operand::Divisor && operand == 0)
                            continue;
                        const uint8_t before = withBits(pattern, f, static_cast<uint8_t>(bits));
                        start(b.routine);
                        setContainer(b.where, before);
                        // The operand goes in after the container is set up, as the last state
                        // before run().
                        if (b.c->operand == Operand::W)
                            setW(operand);
                        if (b.c->operand == Operand::Divisor)
                            setVar(divisor, operand, 1);
                        ASSERT_TRUE(run());
                        // The operation works on the value as code reads it, sign extension
                        // included, not on the raw bits.
                        const uint8_t value = asRead(f, static_cast<uint8_t>(bits));
                        // Cutting to the width is what the store into the field does: 7 + 1 = 8 in
                        // 3 bits is expected as 0.
                        const uint8_t next = b.c->op ? static_cast<uint8_t>(b.c->op(f, value, operand) & fieldMask(f))
                                                     : bitsIn(before, f);
                        const uint8_t after = container(b.where);
                        // A lambda, because the streamed message is evaluated only when an
                        // expectation fails; the code listing is thus not put together for every
                        // run that passes.
                        const auto context = [&] {
                            return b.c->name + ", " + whereName(b.where) + ", " + std::to_string(f.width) +
                                   " bits at bit " + std::to_string(f.start) + (f.isSigned ? " signed" : "") +
                                   ": field " + std::to_string(bits) + ", operand " + std::to_string(operand) +
                                   ", container before " + std::to_string(before) + "\n" + code(b.routine);
                        };
                        EXPECT_EQ(bitsIn(after, f), next) << context();
                        // The complement is taken in int, so the final 0xFF limits the comparison
                        // to the container byte.
                        EXPECT_EQ(after & ~placedOf(f) & 0xFF, before & ~placedOf(f) & 0xFF) << context();
                        if (b.c->result == Result::New) {
                            // W must hold the new field as a later read would give it, not the
                            // uncut result: 3 + 1 in a signed 3-bit field is 4, which reads as
                            // 0xFC, or -4.
                            EXPECT_EQ(wreg(), asRead(f, next)) << context();
                        } else if (b.c->result == Result::Old) {
                            EXPECT_EQ(wreg(), value) << context();
                        }
                        // Whatever the code pushes it must pop again, and the frame pointer has to
                        // come back unchanged; otherwise the caller of such code would lose its
                        // own stack and locals.
                        EXPECT_EQ(fsr(1), kStackTop) << context();
                        EXPECT_EQ(fsr(2), kFrame) << context();
                        // Finds stray writes that the container checks cannot see, such as one
                        // into a wrong bank.
                        for (uint16_t at : written())
                            EXPECT_TRUE(mayWrite(b.where, at)) << "wrote " << at << ": " << context();
                        // Stops at the first failing run, since the same fault would usually
                        // repeat over hundreds of values.
                        if (HasFailure())
                            return;
                    }
        }
    }

    SymOffset x{}, vb{}, z{};
};

const std::vector<Where> kRam = {Where::Access, Where::VolatileBanked};
const std::vector<Where> kRamAndFsr0 = {Where::Access, Where::VolatileBanked, Where::Fsr0};
const std::vector<Where> kFrameSlots = {Where::Frame0, Where::Frame3, Where::Param};
// Several values have bits above a narrow field, so a store that forgets to cut W shows up in the
// neighbours: 0xAA must store 0 in a one-bit field.
const std::vector<uint8_t> kStored = {0x00, 0x01, 0x55, 0xAA, 0x7E, 0x80, 0xFF};
// 0x80 has no bit inside a narrow field, so adding it must leave such a field alone, while in 8
// bits it flips the top bit.
const std::vector<uint8_t> kOperands = {0x00, 0x01, 0x03, 0x80, 0xFF};

// MOVLB of the container, for the members whose caller selects the bank.
void selectBank(const Target &t)
{
    // Nothing is emitted for the access bank, which includes the INDF0 target.
    if (t.a == BANKED)
        emitMovlb(t.x, SourcePos{});
}

// The operations are null and the result is Old, so each load must leave the container untouched
// and W extended by the field's signedness. FSR0 is covered twice: through the INDF0 symbol and
// through the member that takes no symbol.
TEST_P(BitfieldRun, ReadsLeaveTheFieldInW)
{
    runCases({
        {"load", kRamAndFsr0,
         [](const Target &t) {
             selectBank(t);
             genBitfieldLoad(t.x, t.a, t.f.start, t.f.width, t.f.isSigned, SourcePos{});
         },
         nullptr, Result::Old},
        {"load at FSR0", {Where::Fsr0},
         [](const Target &t) { genBitfieldIndLoad(t.f.start, t.f.width, t.f.isSigned, SourcePos{}); }, nullptr,
         Result::Old},
        {"frame load", kFrameSlots,
         [](const Target &t) { genBitfieldFrameLoad(t.off, t.f.start, t.f.width, t.f.isSigned, SourcePos{}); },
         nullptr, Result::Old},
        {"program-memory load", {Where::Rom},
         [](const Target &t) { genBitfieldRomLoad(t.f.start, t.f.width, t.f.isSigned, SourcePos{}); }, nullptr,
         Result::Old},
    });
}

// W is not checked after a store. The operand is deliberately not cut to the width beforehand;
// storedW and storedK return it whole and runCases reduces the expectation.
TEST_P(BitfieldRun, StoresWriteTheFieldAndKeepTheOtherBits)
{
    std::vector<Case> cases = {
        {"store W", kRamAndFsr0,
         [](const Target &t) {
             selectBank(t);
             genBitfieldStoreW(t.x, t.a, t.f.start, t.f.width, SourcePos{});
         },
         storedW(), Result::None, Operand::W, kStored},
        {"frame store W", kFrameSlots,
         [](const Target &t) { genBitfieldFrameStoreW(t.off, t.f.start, t.f.width, SourcePos{}); },
         storedW(), Result::None, Operand::W, kStored},
        {"program-memory store W", {Where::Rom},
         [](const Target &t) { genBitfieldRomStoreW(t.f.start, t.f.width, SourcePos{}); },
         storedW(), Result::None, Operand::W, kStored},
    };
    // Cut to 3 bits these are 0, 2, 5 and 7; in one bit 0, 0, 1 and 1, so narrow fields also meet
    // constants that are too wide.
    for (uint8_t k : {0x00, 0x2A, 0x55, 0xFF}) {
        cases.push_back({"store " + std::to_string(k), kRamAndFsr0,
                         [k](const Target &t) {
                             selectBank(t);
                             genBitfieldStoreLiteral(t.x, t.a, t.f.start, t.f.width, k, SourcePos{});
                         },
                         storedK(k)});
        cases.push_back({"frame store " + std::to_string(k), kFrameSlots,
                         [k](const Target &t) {
                             genBitfieldFrameStoreLiteral(t.off, t.f.start, t.f.width, k, SourcePos{});
                         },
                         storedK(k)});
        cases.push_back({"program-memory store " + std::to_string(k), {Where::Rom},
                         [k](const Target &t) { genBitfieldRomStoreLiteral(t.f.start, t.f.width, k, SourcePos{}); },
                         storedK(k)});
    }
    runCases(cases);
}

// No case here calls selectBank, so for the banked container the bank is left to the generator.
// Each operator comes with and without the result, and W is compared only when it was asked for.
TEST_P(BitfieldRun, CompoundAssignmentsOfW)
{
    std::vector<Case> cases;
    for (uint8_t op : {ADDWF, SUBWF, MULWF, ANDWF, IORWF, XORWF})
        for (int32_t result : {0, 1})
            cases.push_back({std::string("x.f ") + opName(op) + " W" + (result ? " with the result" : ""), kRam,
                             [op, result](const Target &t) {
                                 genBitfieldOpAssignW(op, t.x, t.a, t.f.start, t.f.width, t.f.isSigned, result,
                                                      SourcePos{});
                             },
                             withW(op),
                             result ? Result::New : Result::None, Operand::W, kOperands});
    runCases(cases);
}

TEST_P(BitfieldRun, CompoundAssignmentsOfAConstant)
{
    // k: 1, 3, the power of two just above the field (2^w, kept) and the
    // next one (too wide: warned about and cut); 0xFF and 0x80 for the
    // widest fields.
    const int32_t w = GetParam();
    // In a 3-bit field the list is 1, 3, 8 and 16. From width 7 on the shifted forms would leave
    // the byte (2 << 7 is 256), hence the fixed constants.
    const std::vector<int32_t> ks =
        w >= 7 ? std::vector<int32_t>{1, 3, 0x80, 0xFF} : std::vector<int32_t>{1, 3, 1 << w, 2 << w};
    std::vector<Case> cases;
    for (uint8_t op : {ADDLW, SUBLW, MULLW, ANDLW, IORLW, XORLW})
        for (int32_t k : ks) {
            // One constant runs without the result, so both forms are covered without doubling the
            // number of routines.
            const int32_t result = k == 3 ? 0 : 1;
            cases.push_back({std::string("x.f ") + opName(op) + " " + std::to_string(k), kRam,
                             [op, k, result](const Target &t) {
                                 genBitfieldOpAssignLiteral(op, t.x, t.a, t.f.start, t.f.width, t.f.isSigned, k,
                                                            result, SourcePos{});
                             },
                             withK(op, k),
                             result ? Result::New : Result::None});
        }
    runCases(cases);
}

// This member takes the file-register opcodes even though the operand is a literal, and it handles
// shifts as well; byteOp accepts either form.
TEST_P(BitfieldRun, FrameCompoundAssignmentsOfAConstant)
{
    std::vector<Case> cases;
    for (uint8_t op : {ADDWF, SUBWF, MULWF, ANDWF, IORWF, XORWF, RLCF, RRCF}) {
        const bool isShift = op == RLCF || op == RRCF;
        // Count 0 must change nothing, and 8 moves every bit out of the byte. Among the other
        // constants 0xFE acts as -2 in byte arithmetic.
        const std::vector<int32_t> ks = isShift ? std::vector<int32_t>{0, 1, 2, 7, 8} : std::vector<int32_t>{1, 2, 3, 0xFE};
        for (int32_t k : ks) {
            // 2 is in both lists, so shifts and the other operators each get a form without the
            // result.
            const int32_t result = k == 2 ? 0 : 1;
            cases.push_back({std::string("frame f ") + opName(op) + " " + std::to_string(k), kFrameSlots,
                             [op, k, result](const Target &t) {
                                 genBitfieldFrameOpAssignLiteral(op, t.off, t.f.start, t.f.width, t.f.isSigned, k,
                                                                 result, SourcePos{});
                             },
                             withK(op, k),
                             result ? Result::New : Result::None});
        }
    }
    runCases(cases);
}

// The generator takes a direction flag; the opcode serves only the host's side and the case name.
// Counts in W go past 8 to check that long shifts end in 0.
TEST_P(BitfieldRun, Shifts)
{
    std::vector<Case> cases;
    for (int32_t left : {1, 0}) {
        const uint8_t op = left ? RLCF : RRCF;
        for (int32_t result : {0, 1})
            cases.push_back({std::string("x.f ") + opName(op) + " W" + (result ? " with the result" : ""), kRam,
                             [left, result](const Target &t) {
                                 genBitfieldShiftAssignW(left, t.x, t.f.start, t.f.width, t.f.isSigned, result, t.a,
                                                         SourcePos{});
                             },
                             withW(op),
                             result ? Result::New : Result::None, Operand::W,
                             std::vector<uint8_t>{0, 1, 2, 3, 7, 8, 9}});
        for (int32_t n : {1, 3, 7})
            cases.push_back({std::string("x.f ") + opName(op) + " " + std::to_string(n), kRam,
                             [left, n](const Target &t) {
                                 genBitfieldShiftAssignLiteral(left, t.x, t.f.start, t.f.width, t.f.isSigned, n, 1,
                                                               t.a, SourcePos{});
                             },
                             withK(op, n),
                             Result::New});
    }
    runCases(cases);
}

TEST_P(BitfieldRun, IncrementsAndDecrements)
{
    using Step = void (*)(SymOffset, int32_t, int32_t, int32_t, int32_t, int32_t, SourcePos);
    // pre decides two things below: who selects the bank, and whether W must hold the new or the
    // old value.
    struct Form {
        const char *name;
        Step step;
        bool pre;
        int delta;
    };
    const Form forms[] = {
        {"++x.f", genBitfieldPreInc, true, 1},
        {"--x.f", genBitfieldPreDec, true, -1},
        {"x.f++", genBitfieldPostInc, false, 1},
        {"x.f--", genBitfieldPostDec, false, -1},
    };
    std::vector<Case> cases;
    for (const Form &form : forms)
        for (int32_t result : {0, 1}) {
            const Step step = form.step;
            const bool pre = form.pre;
            cases.push_back({std::string(form.name) + (result ? " with the result" : ""), kRamAndFsr0,
                             [step, pre, result](const Target &t) {
                                 // The pre forms select the bank themselves.
                                 if (!pre)
                                     selectBank(t);
                                 // For x.f++ on an unsigned 3-bit field holding 7, the field
                                 // becomes 0 and W must still be 7; ++x.f gives 0 in both.
                                 step(t.x, t.f.start, t.f.width, t.f.isSigned, result, t.a, SourcePos{});
                             },
                             stepBy(form.delta),
                             result ? (pre ? Result::New : Result::Old) : Result::None});
        }
    // The frame form covered is the pre-decrement, so its result is the new value.
    for (int32_t result : {0, 1})
        cases.push_back({std::string("frame --f") + (result ? " with the result" : ""), kFrameSlots,
                         [result](const Target &t) {
                             genBitfieldFramePreDec(t.off, t.f.start, t.f.width, t.f.isSigned, result, SourcePos{});
                         },
                         stepBy(-1),
                         result ? Result::New : Result::None});
    runCases(cases);
}

// Variable divisors are put into BARGB0 by runCases before each run; constants are part of the
// generated code. For signed fields 0x80 and 0xFF divide by -128 and -1.
TEST_P(BitfieldRun, DivisionAndRemainder)
{
    std::vector<Case> cases;
    for (bool quotient : {true, false}) {
        for (int32_t copy : {0, 1}) {
            const char *opText = quotient ? "/=" : "%=";
            cases.push_back(
                {std::string("x.f ") + opText + " b" + (copy ? " with the result" : ""), kRam,
                 [quotient, copy](const Target &t) {
                     (quotient ? gen8BitfieldDivAssign : gen8BitfieldModAssign)(t.x, t.f.start, t.f.width,
                                                                                 t.f.isSigned, t.a, copy, SourcePos{});
                 },
                 dividedByOperand(quotient), copy ? Result::New : Result::None, Operand::Divisor,
                 std::vector<uint8_t>{1, 2, 3, 0x7F, 0x80, 0xFF}});
        }
        for (int32_t k : {1, 2, 3, 0xFF})
            cases.push_back({std::string("frame f ") + (quotient ? "/= " : "%= ") + std::to_string(k), kFrameSlots,
                             [quotient, k](const Target &t) {
                                 // The argument order differs from the other members: the constant
                                 // follows the offset, and width comes before start. They are
                                 // integers alike, so a swap would still compile.
                                 gen8FrameBitfieldDivModLiteral(t.off, k, t.f.isSigned, t.f.width, t.f.start,
                                                                k == 2 ? 0 : 1, quotient ? 1 : 0, SourcePos{});
                             },
                             dividedBy(quotient, k), k == 2 ? Result::None : Result::New});
    }
    runCases(cases);
}

class BitfieldMoveRun : public SequenceRunTest {};

// Covers copies between different bits, banks and volatile bytes, and moves inside a single byte,
// where source and destination share their storage.
TEST_F(BitfieldMoveRun, OneBitCopiesAndComplements)
{
    const SymOffset x = var("x"), y = var("y"), v = var("v", 1, V_VOLATILE), f = var("f", 1, V_FAR),
                    g = var("g", 1, V_FAR), vb = var("vb", 1, V_FAR | V_VOLATILE);
    // b and e are the bit numbers in the destination and the source; a complement of 1 inverts the
    // copied bit.
    struct Move {
        const char *name;
        SymOffset dst;
        int32_t b, aDst;
        SymOffset src;
        int32_t e, aSrc, complement;
    };
    const std::vector<Move> moves = {
        {"x.7 = y.0", x, 7, ACCESS_BANK, y, 0, ACCESS_BANK, 0},
        {"x.0 = !y.7", x, 0, ACCESS_BANK, y, 7, ACCESS_BANK, 1},
        {"v.3 = y.3, v volatile", v, 3, ACCESS_BANK, y, 3, ACCESS_BANK, 0},
        {"f.0 = y.5, f banked", f, 0, BANKED, y, 5, ACCESS_BANK, 0},
        {"x.6 = !g.1, g banked", x, 6, ACCESS_BANK, g, 1, BANKED, 1},
        {"f.2 = g.6, both banked", f, 2, BANKED, g, 6, BANKED, 0},
        {"vb.4 = !g.4, vb volatile and banked", vb, 4, BANKED, g, 4, BANKED, 1},
        {"x.1 = x.6", x, 1, ACCESS_BANK, x, 6, ACCESS_BANK, 0},
        {"f.5 = !f.0, one banked byte", f, 5, BANKED, f, 0, BANKED, 1},
        {"x.3 = !x.3", x, 3, ACCESS_BANK, x, 3, ACCESS_BANK, 1},
        {"f.7 = f.7", f, 7, BANKED, f, 7, BANKED, 0},
    };
    // Runs parallel to moves: the routine at an index belongs to the move at that index.
    std::vector<int> routines;
    for (const Move &m : moves)
        routines.push_back(routine("m" + std::to_string(routines.size()), [&] {
            genBitfieldMove(m.dst, m.b, m.aDst, m.src, m.e, m.aSrc, m.complement, pos());
        }));
    ASSERT_TRUE(build());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const Move &m = moves[i];
        const bool oneByte = m.dst.sym == m.src.sym;
        for (uint8_t d : {0x00, 0xA5, 0x5A, 0xFF})
            for (uint8_t s : {0x00, 0xA5, 0x5A, 0xFF}) {
                // With one shared byte there is no separate source value, so a single pass of the
                // inner loop is enough.
                if (oneByte && s != 0)
                    continue;
                start(routines[i]);
                setVar(m.dst, d);
                if (!oneByte)
                    setVar(m.src, s);
                ASSERT_TRUE(run());
                // Taken from the byte as it was before the run, which matters when the move
                // changes its own source byte.
                const uint8_t source = oneByte ? d : s;
                const int bit = ((source >> m.e) & 1) ^ m.complement;
                // For f.5 = !f.0 with 0x5A: bit 0 is 0, its complement 1 goes to bit 5, and the
                // byte must become 0x7A.
                const uint8_t expected = static_cast<uint8_t>((d & ~(1 << m.b)) | (bit << m.b));
                EXPECT_EQ(varValue(m.dst), expected) << m.name << ": " << int{d} << ", " << int{s} << "\n"
                                                     << code(routines[i]);
                // A separate source must survive the move; in the one-byte case the check above
                // already covers the whole byte.
                if (!oneByte) {
                    EXPECT_EQ(varValue(m.src), s) << m.name;
                }
            }
    }
}

// Width 1 is a field that is nothing but its sign bit when signed, 7 leaves a single neighbour to
// protect, and 8 fills the container.
INSTANTIATE_TEST_SUITE_P(Widths, BitfieldRun, testing::Values(1, 3, 7, 8),
                         [](const testing::TestParamInfo<int32_t> &info) {
                             return std::to_string(info.param) + "bits";
                         });

} // namespace
