// Rows that the 24- and 32-bit sequence tables share: the arithmetic on
// variables, the value at FSR0 and the steps of frame slots.
#ifndef WIDEROWS_H
#define WIDEROWS_H

#include <cstdint>
#include <vector>

#include "genwideseq.h"
#include "ltinstop.h"
#include "seqtable.h"

// a op b through W, into the result and in place; a +/- k for 16-bit
// constants k (the bytes above take only the carry); ~a in place and the
// zero test (an nbool: the next instruction is passed over when a is 0).
// U and S: the unsigned and signed type of the width (cint::u24, cint::i24).
template <class U, class S>
void addWideArithmeticRows(std::vector<SeqRow> &rows)
{
    using seqtable::row1;
    using seqtable::row1k;
    using seqtable::row2;
    constexpr int n = U::kSize;
    struct Op {
        uint8_t low, carry;
    };
    const auto binary = [](Op op, bool inPlace) {
        return [op, inPlace](const Operands &o) {
            wideBinaryOp(n, op.low, op.carry, inPlace ? o.a : o.result, o.a, o.b, ACCESS_BANK, o.pos);
        };
    };
    for (bool inPlace : {false, true}) {
        const Readout read = inPlace ? Readout::InPlace : Readout::Result;
        rows.push_back(row2<U, U>("a + b", [](U a, U b) { return a + b; })
                           .sequence(binary({ADDWF, ADDWFC}, inPlace))
                           .read(read));
        rows.push_back(row2<S, S>("a - b", [](S a, S b) { return a - b; })
                           .sequence(binary({SUBWF, SUBWFB}, inPlace))
                           .read(read));
        rows.push_back(row2<U, U>("a & b", [](U a, U b) { return a & b; })
                           .sequence(binary({ANDWF, ANDWF}, inPlace))
                           .read(read));
        rows.push_back(row2<U, U>("a | b", [](U a, U b) { return a | b; })
                           .sequence(binary({IORWF, IORWF}, inPlace))
                           .read(read));
        rows.push_back(row2<U, U>("a ^ b", [](U a, U b) { return a ^ b; })
                           .sequence(binary({XORWF, XORWF}, inPlace))
                           .read(read));
    }
    for (uint32_t k : {0x0000u, 0x0001u, 0x00FFu, 0x0100u, 0xFFFFu})
        for (bool inPlace : {false, true}) {
            const auto gen = [k, inPlace](Op op) {
                return [k, inPlace, op](const Operands &o) {
                    wideBinaryOpLiteral(n, op.low, op.carry, inPlace ? o.a : o.result, o.a, k, ACCESS_BANK, o.pos);
                };
            };
            const Readout read = inPlace ? Readout::InPlace : Readout::Result;
            rows.push_back(row1k<U, cint::u16>("a + k", k, [](U a, cint::u16 c) { return a + c; })
                               .sequence(gen({ADDWF, ADDWFC}))
                               .read(read));
            rows.push_back(row1k<U, cint::u16>("a - k", k, [](U a, cint::u16 c) { return a - c; })
                               .sequence(gen({SUBWF, SUBWFB}))
                               .read(read));
        }
    const auto whole = [](void (*op)(int, SymOffset, int32_t, SourcePos)) {
        return [op](const Operands &o) { op(n, o.a, ACCESS_BANK, o.pos); };
    };
    rows.push_back(row1<U>("~a", [](U a) { return ~a; }).sequence(whole(wideCom)).read(Readout::InPlace));
    rows.push_back(row1<U>("a == 0", [](U a) { return a == 0; }).sequence(whole(wideTest)).read(Readout::Skipped));
}

// The value at FSR0 stepped by one, and the compound assignments of a
// variable b to it, b in the access bank and then (far) in a bank. The
// steps and the adds leave FSR0 on the value's top byte, the bit
// operations just past it; a |= b with a copy is read from the copy.
// The sequences of one width (gen24seq.h or gen32seq.h) that do so:
struct WideIndSequences {
    void (*incBy)(SourcePos pos);
    void (*decBy)(SourcePos pos);
    void (*addAssign)(SymOffset src, int32_t a, SourcePos pos);
    void (*subAssign)(SymOffset src, int32_t a, SourcePos pos);
};

// T: cint::u24 or cint::u32.
template <class T>
void addWideIndRows(std::vector<SeqRow> &rows, const WideIndSequences &s)
{
    using seqtable::row1;
    using seqtable::row2;
    const int32_t top = T::kSize - 1;
    rows.push_back(row1<T>("a + 1", [](T a) { return a + 1; })
                       .sequence([s](const Operands &o) { s.incBy(o.pos); })
                       .read(Readout::InPlace)
                       .fsr0At(top));
    rows.push_back(row1<T>("a - 1", [](T a) { return a - 1; })
                       .sequence([s](const Operands &o) { s.decBy(o.pos); })
                       .read(Readout::InPlace)
                       .fsr0At(top));
    for (bool far : {false, true}) {
        const int32_t acc = far ? BANKED : ACCESS_BANK;
        const auto mark = [far](SeqRow row) {
            if (far)
                row.far().named("far source");
            return row.read(Readout::InPlace);
        };
        rows.push_back(mark(row2<T, T>("a + b", [](T a, T b) { return a + b; }).sequence([s, acc](const Operands &o) {
                           s.addAssign(o.b, acc, o.pos);
                       })).fsr0At(top));
        rows.push_back(mark(row2<T, T>("a - b", [](T a, T b) { return a - b; }).sequence([s, acc](const Operands &o) {
                           s.subAssign(o.b, acc, o.pos);
                       })).fsr0At(top));
        rows.push_back(mark(row2<T, T>("a & b", [](T a, T b) { return a & b; }).sequence([s, acc](const Operands &o) {
                           wideIndBitOpAssign(T::kSize, ANDWF, ANDWF, SymOffset{}, o.b, acc, o.pos);
                       })).fsr0At(top + 1));
        rows.push_back(mark(row2<T, T>("a ^ b", [](T a, T b) { return a ^ b; }).sequence([s, acc](const Operands &o) {
                           wideIndBitOpAssign(T::kSize, XORWF, XORWF, o.result, o.b, acc, o.pos);
                       })).fsr0At(top + 1));
        // The copy into dst is the new value.
        rows.push_back(mark(row2<T, T>("a | b", [](T a, T b) { return a | b; }).sequence([s, acc](const Operands &o) {
                           wideIndBitOpAssign(T::kSize, IORWF, IORWF, o.result, o.b, acc, o.pos);
                       })).read(Readout::Result).named("the copy"));
    }
}

// The frame-slot members of one width (gen24seq.h or gen32seq.h) that step
// the slot or add a constant to it.
struct WideFrameSequences {
    void (*incBy)(int32_t o, SourcePos pos);
    void (*decBy)(int32_t o, SourcePos pos);
    void (*postInc)(int32_t o, SymOffset dst, SourcePos pos);
    void (*postDec)(int32_t o, SymOffset dst, SourcePos pos);
    void (*preInc)(int32_t o, SymOffset dst, SourcePos pos);
    void (*preDec)(int32_t o, SymOffset dst, SourcePos pos);
    void (*addAssignLiteral)(int32_t o, uint32_t k, SourcePos pos);
    void (*subAssignLiteral)(int32_t o, uint32_t k, SourcePos pos);
    void (*addAssignLiteralValue)(int32_t o, uint32_t k, SymOffset dst, SourcePos pos);
    void (*subAssignLiteralValue)(int32_t o, uint32_t k, SymOffset dst, SourcePos pos);
};

// The slot at the place stepped by one; a++, a--, ++a, --a read in the slot
// and from the value copied; += and -= of each constant, and with the new
// value copied (read in the slot and from the copy).
template <class T>
void addWideFrameStepRows(std::vector<SeqRow> &rows, const FramePlace &place, const WideFrameSequences &s,
                          const std::vector<uint32_t> &constants)
{
    using seqtable::row1;
    using seqtable::row1k;
    using Step = void (*)(int32_t, SymOffset, SourcePos);
    const int32_t off = place.offset;
    const auto slot = [&place](SeqRow row) { return placed(row, place).read(Readout::InPlace); };
    const auto copy = [&place](SeqRow row) { return placed(row, place).read(Readout::Result).named("the copy"); };
    const auto step = [off](Step f) { return [off, f](const Operands &o) { f(off, o.result, o.pos); }; };
    const auto plus1 = [] { return row1<T>("a + 1", [](T a) { return a + 1; }); };
    const auto minus1 = [] { return row1<T>("a - 1", [](T a) { return a - 1; }); };
    const auto same = [] { return row1<T>("a", [](T a) { return a; }); };
    rows.push_back(slot(plus1()).sequence([off, s](const Operands &o) { s.incBy(off, o.pos); }));
    rows.push_back(slot(minus1()).sequence([off, s](const Operands &o) { s.decBy(off, o.pos); }));
    rows.push_back(slot(plus1()).sequence(step(s.postInc)).named("a++"));
    rows.push_back(copy(same()).sequence(step(s.postInc)).named("a++"));
    rows.push_back(slot(minus1()).sequence(step(s.postDec)).named("a--"));
    rows.push_back(copy(same()).sequence(step(s.postDec)).named("a--"));
    rows.push_back(slot(plus1()).sequence(step(s.preInc)).named("++a"));
    rows.push_back(copy(plus1()).sequence(step(s.preInc)).named("++a"));
    rows.push_back(slot(minus1()).sequence(step(s.preDec)).named("--a"));
    rows.push_back(copy(minus1()).sequence(step(s.preDec)).named("--a"));
    for (uint32_t k : constants) {
        const auto plusK = [k] { return row1k<T, T>("a + k", k, [](T a, T c) { return a + c; }); };
        const auto minusK = [k] { return row1k<T, T>("a - k", k, [](T a, T c) { return a - c; }); };
        rows.push_back(slot(plusK()).sequence([off, k, s](const Operands &o) { s.addAssignLiteral(off, k, o.pos); }));
        rows.push_back(slot(minusK()).sequence([off, k, s](const Operands &o) { s.subAssignLiteral(off, k, o.pos); }));
        rows.push_back(copy(plusK()).sequence([off, k, s](const Operands &o) {
            s.addAssignLiteralValue(off, k, o.result, o.pos);
        }));
        rows.push_back(slot(minusK()).sequence([off, k, s](const Operands &o) {
            s.subAssignLiteralValue(off, k, o.result, o.pos);
        }).named("with the copy"));
        rows.push_back(copy(minusK()).sequence([off, k, s](const Operands &o) {
            s.subAssignLiteralValue(off, k, o.result, o.pos);
        }));
    }
}

#endif
