// Multiplication, division and shifts of 24- and 32-bit values by constants
// run against C: the edge constants (0, 1, -1, powers of two, whole-byte
// moves, top-bit divisors read unsigned) signed and unsigned, in place and
// into another variable, near and far (the sequences select a far
// destination's bank), the frame multiplication at every place of
// kFramePlaces, and the shifts over counts from 0 to 40.
#include "gendalvo16.h"
#include "genmulconst.h"
#include "seqtable.h"

namespace {

class GenMulConstRun : public SeqTableTest {};

template <class F>
void bothPlaces(std::vector<SeqRow> &rows, SeqRow row, F gen)
{
    for (bool far : {false, true})
        for (bool inPlace : {false, true}) {
            SeqRow r = row;
            r.sequence([gen, far, inPlace](const Operands &o) {
                 gen(inPlace ? o.a : o.result, o.a, far ? BANKED : ACCESS_BANK, o);
             })
                .read(inPlace ? Readout::InPlace : Readout::Result)
                .callsRoutines();
            if (far)
                r.far().named("far");
            if (inPlace)
                r.named("in place");
            rows.push_back(r);
        }
}

TEST_F(GenMulConstRun, Multiplication)
{
    std::vector<SeqRow> rows;
    for (int32_t k : {0, 1, 2, 3, 4, 8, 10, 256, 0x10000, 0x123456, 0x7FFFFF, 0x800000, 0xFFFFFF, -1, -2, -256}) {
        const uint32_t bits = static_cast<uint32_t>(k) & 0xFFFFFF;
        bothPlaces(rows, C1K(u24, u24, bits, a * k), [k](SymOffset dst, SymOffset src, int32_t a, const Operands &o) {
            gen24MulLiteral(dst, src, k, a, o.pos);
        });
    }
    for (uint32_t k : {0u, 1u, 2u, 4u, 8u, 3u, 10u, 256u, 0x10000u, 0x1000000u, 0x12345678u, 0x7FFFFFFFu,
                       0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFF00u}) {
        const int32_t kk = static_cast<int32_t>(k);
        bothPlaces(rows, C1K(u32, u32, k, a * k), [kk](SymOffset dst, SymOffset src, int32_t a, const Operands &o) {
            gen32MulLiteral(dst, src, kk, a, o.pos);
        });
    }
    runTable(rows);
}

TEST_F(GenMulConstRun, Division)
{
    std::vector<SeqRow> rows;
    // Unsigned: k read as an unsigned 32-bit number, top bit set included.
    for (uint32_t k : {1u, 2u, 4u, 8u, 256u, 3u, 10u, 0x10000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFF00u, 0xFFFFFFFEu,
                       0xFFFFFFFFu}) {
        const int32_t kk = static_cast<int32_t>(k);
        bothPlaces(rows, C1K(u32, u32, k, a / k), [kk](SymOffset dst, SymOffset src, int32_t a, const Operands &o) {
            gen32DivLiteral(dst, src, kk, a, 0, o.pos);
        });
    }
    // Signed: -1 negates, every other divisor calls the library.
    for (int32_t k : {1, 2, 3, 8, 256, -1, -2, -3, -256, 0x7FFFFFFF, INT32_MIN}) {
        bothPlaces(rows, C1K(i32, i32, static_cast<uint32_t>(k), a / k),
                   [k](SymOffset dst, SymOffset src, int32_t a, const Operands &o) {
                       gen32DivLiteral(dst, src, k, a, 1, o.pos);
                   });
    }
    runTable(rows);
}

TEST_F(GenMulConstRun, FrameMultiplication)
{
    std::vector<SeqRow> rows;
    for (const FramePlace &p : kFramePlaces)
        for (int32_t k : {-1, 0, 1, 2, 10, 0x10000, 0x7FFFFFFF}) {
            const int32_t off = p.offset;
            rows.push_back(placed(C1K(u32, u32, static_cast<uint32_t>(k), a * k), p)
                               .sequence([off, k](const Operands &o) {
                                   gen32FrameMulLiteral(o.result, off, k, ACCESS_BANK, o.pos);
                               })
                               .callsRoutines());
        }
    // A far destination.
    rows.push_back(C1K(u32, u32, 10, a * k)
                       .inFrame(3)
                       .far()
                       .sequence([](const Operands &o) { gen32FrameMulLiteral(o.result, 3, 10, BANKED, o.pos); })
                       .callsRoutines()
                       .named("far"));
    runTable(rows);
}

TEST_F(GenMulConstRun, Shifts)
{
    std::vector<SeqRow> rows;
    for (uint32_t n : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 25u, 31u, 32u, 40u}) {
        const int32_t count = static_cast<int32_t>(n);
        bothPlaces(rows, C1K(u32, u8, n, k < 32 ? a << k : u32(0)),
                   [count](SymOffset dst, SymOffset src, int32_t a, const Operands &o) {
                       gen32ShlLiteral(src, a, dst, a, count, o.pos);
                   });
        bothPlaces(rows, C1K(u32, u8, n, k < 32 ? a >> k : u32(0)),
                   [count](SymOffset dst, SymOffset src, int32_t a, const Operands &o) {
                       gen32ShrLiteral(src, a, dst, a, count, o.pos);
                   });
        // A negative value shifted right fills with zeros.
        bothPlaces(rows, C1K(i32, u8, n, k < 32 ? a >> k : i32(0)),
                   [count](SymOffset dst, SymOffset src, int32_t a, const Operands &o) {
                       gen32ShrLiteral(src, a, dst, a, count, o.pos);
                   });
    }
    runTable(rows);
}

} // namespace
