// Rows that the 24- and 32-bit sequence tables share: the value at FSR0
// stepped by one, and the compound assignments of a variable b to it, b in
// the access bank and then (far) in a bank. The steps and the adds leave
// FSR0 on the value's top byte, the bit operations just past it; a |= b
// with a copy is read from the copy.
#ifndef WIDEROWS_H
#define WIDEROWS_H

#include <cstdint>
#include <vector>

#include "genwideseq.h"
#include "ltinstop.h"
#include "seqtable.h"

// The sequences of one width (gen24seq.h or gen32seq.h).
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

#endif
