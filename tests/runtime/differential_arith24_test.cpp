// 24-bit arithmetic run against the host: short long and unsigned short long
// values in a bank and in the access bank, through pointers, on the frame
// and in program memory; + - & | ^ ~, a zero-extended byte added, compound
// assignments, * / % through the math library and by constants, ++ and --,
// shifts by a variable count and by constants (differential.h tells how the
// rows are written and compared).
//
// A row is one operand form. The operation sits in a function of the row
// (f), which works on the row's globals x, y and r; the row's body gives x
// and y each pair of values in turn, calls f and keeps r (or what the form
// names) in a result of its own. So the operation's code is there once and
// runs over every pair, and a row's data stays small: results of 24 bits fill
// a bank fast. The rows go into several programs, each fitting the test
// device's program memory and banks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::replaced;
using runtime::expectAgreement;

// The edge values of 24 bits: zero, one, all ones, the largest and the
// smallest signed value, and the byte boundaries around 0x010000.
const uint32_t kEdges24[] = {0, 1, 0xFFFFFF, 0x7FFFFF, 0x800000, 0x00FFFF, 0x010000};
// Shift counts: none, one, the last bit, the whole width, beyond it.
const uint32_t kCounts[] = {0, 1, 23, 24, 30};

std::string hex24(uint32_t v)
{
    char text[12];
    std::snprintf(text, sizeof text, "0x%06X", v & 0xFFFFFFu);
    return text;
}

// How a row takes its values.
enum class Use {
    Pairs,          // x and y over pairs of edge values
    NonZeroY,       // the same without y = 0 (divisors; a constant 0 is folded away)
    ByteY,          // y a byte: the low byte of the pair's second value
    Counts,         // y a byte count from kCounts, x over the edge values
    XOnly,          // x over the edge values, y unused
};

std::vector<std::pair<uint32_t, uint32_t>> valuesOf(Use use)
{
    const int n = sizeof kEdges24 / sizeof kEdges24[0];
    std::vector<std::pair<uint32_t, uint32_t>> values;
    if (use == Use::XOnly) {
        for (uint32_t x : kEdges24)
            values.emplace_back(x, 0);
        return values;
    }
    if (use == Use::Counts) {
        for (uint32_t x : kEdges24)
            for (uint32_t count : kCounts)
                values.emplace_back(x, count);
        return values;
    }
    // Each value with itself, its neighbour and the value three on.
    for (int i = 0; i < n; ++i)
        for (int step : {0, 1, 3}) {
            uint32_t y = kEdges24[(i + step) % n];
            if (use == Use::ByteY)
                y &= 0xFF;
            if (use == Use::NonZeroY && y == 0)
                continue;
            values.emplace_back(kEdges24[i], y);
        }
    return values;
}

struct Form {
    int part;               // the program the row goes into
    const char *name;
    const char *decls;      // declares R(x), R(y), R(r) and what f uses ("@": the row's name)
    const char *type;       // of the results
    const char *function;   // the body of R(f)
    Use use;
    const char *result;     // what each pair keeps (default R(r))
};

CCase formRow(const Form &form)
{
    CCase row{form.name, replaced(form.decls, "@", form.name), "", {}};
    row.decls += "\nvoid R(f)(void)\n{\n" + std::string(form.function) + "\n}\n";
    const std::string result = form.result != nullptr ? form.result : "R(r)";
    int i = 0;
    for (const auto &value : valuesOf(form.use)) {
        const std::string r = "r" + std::to_string(i++);
        row.body += "R(x) = " + hex24(value.first) + "; R(y) = " + hex24(value.second) + "; R(f)(); R(" + r +
                    ") = " + result + ";\n";
        row.results.emplace_back(form.type, r);
    }
    return row;
}

// Operand places (@ stands for the row's name).
const char kBanked24[] = "u24 R(x), R(y), R(r);";
const char kSigned24[] = "s24 R(x), R(y), R(r);";
const char kAccessX24[] = "#pragma udata access acc_@\nnear u24 R(x);\n#pragma udata udata_@\nu24 R(y), R(r);";
const char kAccessXSigned[] =
    "#pragma udata access acc_@\nnear s24 R(x);\n#pragma udata udata_@\ns24 R(y), R(r);";
const char kAccessXR[] = "#pragma udata access acc_@\nnear u24 R(x), R(r);\n#pragma udata udata_@\nu24 R(y);";
const char kByteY24[] = "u24 R(x), R(r); u8 R(y);";
const char kAccessByteY24[] = "#pragma udata access acc_@\nnear u24 R(x), R(r);\n#pragma udata udata_@\nu8 R(y);";
const char kPointer24[] = "u24 R(x), R(y), R(r), R(v); u24 *R(p) = &R(v);";
const char kPointerSigned[] = "s24 R(x), R(y), R(r), R(v); s24 *R(p) = &R(v);";
const char kPointerAccessY24[] =
    "#pragma udata access acc_@\nnear u24 R(y);\n#pragma udata udata_@\nu24 R(x), R(r), R(v); u24 *R(p) = &R(v);";
const char kPointerCount[] = "u24 R(x), R(r), R(v); u8 R(y); u24 *R(p) = &R(v);";
const char kSignedCount[] = "s24 R(x), R(r); u8 R(y);";
const char kCount24[] = "u24 R(x), R(r); u8 R(y);";
const char kAccessCount[] = "#pragma udata access acc_@\nnear u24 R(x);\n#pragma udata udata_@\nu24 R(r); u8 R(y);";
const char kRom24[] = "u24 R(x), R(y), R(r); rom u24 R(o);";
const char kFarRom[] = "u24 R(x), R(y), R(r); far rom u24 R(o);";
const char kRomSigned[] = "s24 R(x), R(y), R(r); rom s24 R(o);";
const char kRomCount[] = "u24 R(x), R(r); u8 R(y); far rom u24 R(o);";

const Form kForms[] = {
    // Two values into a third place.
    {1, "add_bb", kBanked24, "u24", "R(r) = R(x) + R(y);", Use::Pairs, nullptr},
    {1, "add_ab", kAccessX24, "u24", "R(r) = R(x) + R(y);", Use::Pairs, nullptr},
    {1, "add_ba", kAccessX24, "u24", "R(r) = R(y) + R(x);", Use::Pairs, nullptr},
    {1, "sub_bb", kSigned24, "s24", "R(r) = R(x) - R(y);", Use::Pairs, nullptr},
    {1, "sub_ab", kAccessX24, "u24", "R(r) = R(x) - R(y);", Use::Pairs, nullptr},
    {1, "sub_ba", kAccessXSigned, "s24", "R(r) = R(y) - R(x);", Use::Pairs, nullptr},
    {1, "and_ba", kAccessX24, "u24", "R(r) = R(y) & R(x);", Use::Pairs, nullptr},
    {1, "or_bb", kBanked24, "u24", "R(r) = R(x) | R(y);", Use::Pairs, nullptr},
    {1, "xor_ab", kAccessX24, "u24", "R(r) = R(x) ^ R(y);", Use::Pairs, nullptr},
    {1, "com", kSigned24, "s24", "R(r) = ~R(x);", Use::XOnly, nullptr},
    {1, "com_sum", kAccessX24, "u24", "R(r) = ~(R(x) + R(y));", Use::Pairs, nullptr},
    {1, "add_k", kBanked24, "u24", "R(r) = R(x) + (u24)0x012345;", Use::XOnly, nullptr},
    {1, "sub_k_signed", kSigned24, "s24", "R(r) = R(x) - (s24)0x7FFFFF;", Use::XOnly, nullptr},
    {1, "rom_address", "far rom u8 R(tbl)[8] = {1, 2, 3, 4, 5, 6, 7, 8}; u24 R(x), R(y), R(r); far rom u8 *R(q);",
     "u24", "R(q) = R(tbl) + (R(y) & 7); R(r) = *R(q);", Use::Pairs, nullptr},
    // A zero-extended byte, values in place, compound assignments.
    {2, "add_w", kByteY24, "u24", "R(r) = R(x) + R(y);", Use::ByteY, nullptr},
    {2, "add_w_access", kAccessByteY24, "u24", "R(r) = R(x) + R(y);", Use::ByteY, nullptr},
    {2, "add_w_inplace", kByteY24, "u24", "R(x) = R(x) + R(y);", Use::ByteY, "R(x)"},
    {2, "add_w_inplace_access", kAccessByteY24, "u24", "R(x) = R(x) + R(y);", Use::ByteY, "R(x)"},
    {2, "add_inplace", kBanked24, "u24", "R(x) = R(x) + R(y);", Use::Pairs, "R(x)"},
    {2, "sub_inplace", kAccessX24, "u24", "R(x) = R(x) - R(y);", Use::Pairs, "R(x)"},
    {2, "addeq", kBanked24, "u24", "R(x) += R(y);", Use::Pairs, "R(x)"},
    {2, "subeq", kAccessXSigned, "s24", "R(x) -= R(y);", Use::Pairs, "R(x)"},
    {2, "andeq", kBanked24, "u24", "R(x) &= R(y);", Use::Pairs, "R(x)"},
    {2, "oreq", kAccessX24, "u24", "R(x) |= R(y);", Use::Pairs, "R(x)"},
    {2, "xoreq_value", kAccessX24, "u24", "R(r) = (R(x) ^= R(y));", Use::Pairs, nullptr},
    {2, "addeq_value", kBanked24, "u24", "R(r) = (R(x) += R(y));", Use::Pairs, nullptr},
    // Through a pointer and on the frame.
    {3, "ptr_addeq", kPointer24, "u24", "R(v) = R(x); *R(p) += R(y);", Use::Pairs, "R(v)"},
    {3, "ptr_addeq_access", kPointerAccessY24, "u24", "R(v) = R(x); *R(p) += R(y);", Use::Pairs, "R(v)"},
    {3, "ptr_addeq_k", kPointer24, "u24", "R(v) = R(x); *R(p) += (u24)0x00FF01;", Use::XOnly, "R(v)"},
    {3, "ptr_subeq_value", kPointerSigned, "s24", "R(v) = R(x); R(r) = (*R(p) -= R(y));", Use::Pairs, nullptr},
    {3, "ptr_subeq_k_value", kPointer24, "u24", "R(v) = R(x); R(r) = (*R(p) -= 5);", Use::XOnly, nullptr},
    {3, "ptr_andeq", kPointer24, "u24", "R(v) = R(x); *R(p) &= R(y);", Use::Pairs, "R(v)"},
    {3, "ptr_oreq_value", kPointerAccessY24, "u24", "R(v) = R(x); R(r) = (*R(p) |= R(y));", Use::Pairs, nullptr},
    {3, "ptr_xoreq_k", kPointer24, "u24", "R(v) = R(x); *R(p) ^= 0x00FF00; R(r) = (*R(p) ^= (u24)0x800001);",
     Use::XOnly, "R(r) + R(v)"},
    {3, "frame_addeq_k", kSigned24, "s24", "s24 l; l = R(x); l += (s24)0x010001; R(r) = l;", Use::XOnly, nullptr},
    {3, "frame_subeq_k_value", kSigned24, "s24", "s24 l0, l; l0 = R(y); l = R(x); R(r) = (l -= 0x000102) + l0;",
     Use::Pairs, nullptr},
    {3, "frame_addeq_one", kBanked24, "u24", "u24 l0, l; l0 = R(y); l = R(x); l += 1; R(r) = l - l0;", Use::Pairs,
     nullptr},
    // Products, quotients and remainders through the library.
    {4, "mul_u", kBanked24, "u24", "R(r) = R(x) * R(y);", Use::Pairs, nullptr},
    {4, "mul_s", kSigned24, "s24", "R(r) = R(x) * R(y);", Use::Pairs, nullptr},
    {4, "div_u", kBanked24, "u24", "R(r) = R(x) / R(y);", Use::NonZeroY, nullptr},
    {4, "div_s", kSigned24, "s24", "R(r) = R(x) / R(y);", Use::NonZeroY, nullptr},
    {4, "mod_u", kAccessX24, "u24", "R(r) = R(x) % R(y);", Use::NonZeroY, nullptr},
    {4, "mod_s", kSigned24, "s24", "R(r) = R(x) % R(y);", Use::NonZeroY, nullptr},
    {4, "muleq", kSigned24, "s24", "R(x) *= R(y);", Use::Pairs, "R(x)"},
    {4, "diveq_access", kAccessXSigned, "s24", "R(x) /= R(y);", Use::NonZeroY, "R(x)"},
    {4, "modeq", kBanked24, "u24", "R(x) %= R(y);", Use::NonZeroY, "R(x)"},
    {4, "ptr_muleq_value", kPointer24, "u24", "R(v) = R(x); R(r) = (*R(p) *= R(y)); R(r) += R(v);", Use::Pairs,
     nullptr},
    {4, "ptr_diveq", kPointerSigned, "s24", "R(v) = R(x); *R(p) /= R(y);", Use::NonZeroY, "R(v)"},
    {4, "ptr_modeq_value", kPointerSigned, "s24", "R(v) = R(x); R(r) = (*R(p) %= R(y)); R(r) -= R(v);", Use::NonZeroY,
     nullptr},
    // Signed products by constants: inline where the constant allows.
    {5, "mulk_0", kSigned24, "s24", "R(r) = R(x) * 0;", Use::XOnly, nullptr},
    {5, "mulk_1", kSigned24, "s24", "R(r) = R(x) * 1;", Use::XOnly, nullptr},
    {5, "mulk_m1", kSigned24, "s24", "R(r) = R(x) * -1;", Use::XOnly, nullptr},
    {5, "mulk_2", kSigned24, "s24", "R(r) = R(x) * 2;", Use::XOnly, nullptr},
    {5, "mulk_4", kSigned24, "s24", "R(r) = R(x) * 4;", Use::XOnly, nullptr},
    {5, "mulk_m4", kSigned24, "s24", "R(r) = R(x) * -4;", Use::XOnly, nullptr},
    {5, "mulk_8", kSigned24, "s24", "R(r) = R(x) * 8;", Use::XOnly, nullptr},
    {5, "mulk_256", kSigned24, "s24", "R(r) = R(x) * 256;", Use::XOnly, nullptr},
    {5, "mulk_m256", kSigned24, "s24", "R(r) = R(x) * -256;", Use::XOnly, nullptr},
    {5, "mulk_3", kSigned24, "s24", "R(r) = R(x) * 3;", Use::XOnly, nullptr},
    {5, "mulk_m3", kSigned24, "s24", "R(r) = R(x) * -3;", Use::XOnly, nullptr},
    {5, "mulk_64k", kSigned24, "s24", "R(r) = R(x) * (s24)0x010000;", Use::XOnly, nullptr},
    {5, "mulk_top", kSigned24, "s24", "R(r) = R(x) * (s24)0x800000;", Use::XOnly, nullptr},
    {5, "mulk_u4", kBanked24, "u24", "R(r) = R(x) * 4;", Use::XOnly, nullptr},
    {5, "muleqk_4", kSigned24, "s24", "R(x) *= 4;", Use::XOnly, "R(x)"},
    {5, "muleqk_m256", kSigned24, "s24", "R(x) *= -256;", Use::XOnly, "R(x)"},
    {5, "muleqk_1", kSigned24, "s24", "R(x) *= 1;", Use::XOnly, "R(x)"},
    {5, "divk_s", kSigned24, "s24", "R(r) = R(x) / -3;", Use::XOnly, nullptr},
    {5, "divk_u", kBanked24, "u24", "R(r) = R(x) / 256;", Use::XOnly, nullptr},
    {5, "modk_s", kSigned24, "s24", "R(r) = R(x) % 7;", Use::XOnly, nullptr},
    {5, "divk_m1", kSigned24, "s24", "R(r) = R(x) / -1;", Use::XOnly, nullptr},
    {5, "modk_m8", kSigned24, "s24", "R(r) = R(x) % -8;", Use::XOnly, nullptr},
    {5, "divk_top_u", kBanked24, "u24", "R(r) = R(x) / (u24)0x800000;", Use::XOnly, nullptr},
    {5, "modk_all_u", kBanked24, "u24", "R(r) = R(x) % (u24)0xFFFFFF;", Use::XOnly, nullptr},
    // Increments and decrements: named objects, through a pointer, on the
    // frame (offset 0 and above), in program memory.
    {6, "inc_banked", kBanked24, "u24", "R(x)++; ++R(x);", Use::XOnly, "R(x)"},
    {6, "dec_access", kAccessX24, "u24", "R(x)--; --R(x);", Use::XOnly, "R(x)"},
    {6, "postinc_value", kBanked24, "u24", "R(r) = R(x)++;", Use::XOnly, "R(r) ^ R(x)"},
    {6, "postdec_value_access", kAccessXR, "u24", "R(r) = R(x)--;", Use::XOnly, "R(r) ^ R(x)"},
    {6, "predec_value", kSigned24, "s24", "R(r) = --R(x); R(r) += R(x);", Use::XOnly, nullptr},
    {6, "member_preinc", "struct { u8 c; u24 m; } R(s); u24 R(x), R(y), R(r);", "u24",
     "R(s).m = R(x); R(r) = ++R(s).m;", Use::XOnly, nullptr},
    {6, "ptr_inc", kPointer24, "u24", "R(v) = R(x); (*R(p))++; ++*R(p);", Use::XOnly, "R(v)"},
    {6, "ptr_dec_value", kPointer24, "u24", "R(v) = R(x); R(r) = (*R(p))--; R(r) ^= --*R(p);", Use::XOnly,
     "R(r) + R(v)"},
    {6, "ptr_preinc_value", kPointerSigned, "s24", "R(v) = R(x); R(r) = ++*R(p);", Use::XOnly, nullptr},
    {6, "frame_inc", kSigned24, "s24", "s24 l; l = R(x); l++; --l; ++l; R(r) = l;", Use::XOnly, nullptr},
    {6, "frame_postinc_value", kBanked24, "u24", "u24 l0, l; l0 = R(x); l = R(x); R(r) = l++; R(r) ^= l + l0;",
     Use::XOnly, nullptr},
    {6, "frame_predec_value", kBanked24, "u24", "u24 l; l = R(x); R(r) = --l; R(r) += l--; R(r) ^= l;", Use::XOnly,
     nullptr},
    {6, "rom_inc", kRom24, "u24", "R(o) = R(x); R(o)++; ++R(o); R(r) = R(o);", Use::XOnly, nullptr},
    {6, "rom_dec", kFarRom, "u24", "R(o) = R(x); R(o)--; --R(o); R(r) = R(o);", Use::XOnly, nullptr},
    {6, "rom_far_inc", kFarRom, "u24", "R(o) = R(x); R(o)++; ++R(o); R(r) = R(o);", Use::XOnly, nullptr},
    {6, "rom_far_inc_value", kFarRom, "u24", "R(o) = R(x); R(r) = ++R(o); R(r) += R(o)++; R(r) ^= R(o);", Use::XOnly,
     nullptr},
    {6, "rom_dec_value", kRom24, "u24", "R(o) = R(x); R(r) = R(o)--; R(r) ^= --R(o);", Use::XOnly, nullptr},
    {6, "rom_inc_value", kRom24, "u24", "R(o) = R(x); R(r) = ++R(o); R(r) += R(o)++; R(r) ^= R(o);", Use::XOnly,
     nullptr},
    // Shifts by a byte count and by constants (right shifts logical).
    {7, "shl_n", kCount24, "u24", "R(r) = R(x) << R(y);", Use::Counts, nullptr},
    {7, "shr_n_signed", kSignedCount, "s24", "R(r) = SHR(R(x), R(y));", Use::Counts, nullptr},
    {7, "shr_n_temp", kCount24, "u24", "R(r) = (R(x) >> R(y)) ^ R(x);", Use::Counts, nullptr},
    {7, "shleq_n", kAccessCount, "u24", "R(x) <<= R(y);", Use::Counts, "R(x)"},
    {7, "shreq_n", kCount24, "u24", "R(x) >>= R(y);", Use::Counts, "R(x)"},
    {7, "ptr_shleq_n", kPointerCount, "u24", "R(v) = R(x); *R(p) <<= R(y);", Use::Counts, "R(v)"},
    {7, "ptr_shreq_n_value", kPointerCount, "u24", "R(v) = R(x); R(r) = (*R(p) >>= R(y));", Use::Counts, nullptr},
    {7, "shift_k", kSigned24, "s24",
     "R(r) = R(x) << 0; R(r) ^= R(x) << 1; R(r) += R(x) << 23; R(r) ^= SHR(R(x), 1); R(r) += SHR(R(x), 23);\n"
     "R(r) ^= R(x) << 24; R(r) += SHR(R(x), 24);",
     Use::XOnly, nullptr},
    {7, "shifteq_k", kSigned24, "s24", "R(x) <<= 8; R(r) = R(x); R(x) >>= 16; R(r) ^= R(x); R(x) <<= 24;", Use::XOnly,
     "R(r) + R(x)"},
    // Compound assignments in program memory.
    {8, "rom_addeq", kRom24, "u24", "R(o) = R(x); R(o) += R(y); R(r) = R(o);", Use::Pairs, nullptr},
    {8, "rom_subeq_far", kFarRom, "u24", "R(o) = R(x); R(o) -= R(y); R(r) = R(o);", Use::Pairs, nullptr},
    {8, "rom_bits", kRom24, "u24", "R(o) = R(x); R(o) &= R(y); R(r) = R(o); R(o) |= R(y); R(r) ^= R(o);", Use::Pairs,
     nullptr},
    {8, "rom_xoreq_far", kFarRom, "u24", "R(o) = R(x); R(o) ^= R(y); R(r) = R(o);", Use::Pairs, nullptr},
    {8, "rom_muleq", kRomSigned, "s24", "R(o) = R(x); R(o) *= R(y); R(r) = R(o);", Use::Pairs, nullptr},
    {8, "rom_diveq", kRomSigned, "s24", "R(o) = R(x); R(o) /= R(y); R(r) = R(o);", Use::NonZeroY, nullptr},
    {8, "rom_modeq_far", kFarRom, "u24", "R(o) = R(x); R(o) %= R(y); R(r) = R(o);", Use::NonZeroY, nullptr},
    {8, "rom_shifts_near", "u24 R(x), R(r); u8 R(y); rom u24 R(o);", "u24",
     "R(o) = R(x); R(o) >>= R(y); R(r) = R(o); R(o) = R(x); R(o) <<= R(y);", Use::Counts, "R(r) ^ R(o)"},
    {8, "rom_shifts", kRomCount, "u24", "R(o) = R(x); R(o) <<= R(y); R(r) = R(o); R(o) = R(x); R(o) >>= R(y);",
     Use::Counts, "R(r) ^ R(o)"},
};

// Far program-memory pointers to ints step by 2: as frame locals (at offset
// 0 and above), through a RAM pointer and as named objects.
const CCase kFarPointerSteps = {
    "far_pointer_steps",
    "far rom s16 R(tbl)[8] = {10, -20, 30, -40, 50, -60, 70, -80};\n"
    "far rom s16 *R(fp); far rom s16 **R(pp) = &R(fp);",
    "{ far rom s16 *lp; lp = R(tbl); lp++; R(a) = *lp; ++lp; R(b) = *lp; R(c) = *lp++; R(d) = *lp; lp--;\n"
    "  R(e) = *--lp; }\n"
    "{ s24 pad; far rom s16 *lp; pad = 0; lp = R(tbl) + pad; lp++; lp++; R(f) = *lp; R(g) = *lp--; R(h) = *lp; }\n"
    "R(fp) = R(tbl); R(fp)++; R(i) = *R(fp); (*R(pp))++; R(j) = *R(fp); R(k) = *(*R(pp))++; R(l) = *R(fp);\n"
    "R(m) = *--*R(pp); --*R(pp); R(n) = *R(fp);",
    {{"s16", "a"}, {"s16", "b"}, {"s16", "c"}, {"s16", "d"}, {"s16", "e"}, {"s16", "f"}, {"s16", "g"},
     {"s16", "h"}, {"s16", "i"}, {"s16", "j"}, {"s16", "k"}, {"s16", "l"}, {"s16", "m"}, {"s16", "n"}}};

std::vector<CCase> table(int part)
{
    std::vector<CCase> rows;
    for (const Form &form : kForms)
        if (form.part == part)
            rows.push_back(formRow(form));
    if (part == 6)
        rows.push_back(kFarPointerSteps);
    return rows;
}

} // namespace

TEST(DifferentialArith24, TwoValues)
{
    expectAgreement(table(1));
}

TEST(DifferentialArith24, BytesInPlaceAndCompoundAssignments)
{
    expectAgreement(table(2));
}

TEST(DifferentialArith24, ThroughPointersAndOnTheFrame)
{
    expectAgreement(table(3));
}

TEST(DifferentialArith24, LibraryProductsQuotientsRemainders)
{
    expectAgreement(table(4));
}

TEST(DifferentialArith24, ByConstants)
{
    expectAgreement(table(5));
}

TEST(DifferentialArith24, IncrementsAndDecrements)
{
    expectAgreement(table(6));
}

TEST(DifferentialArith24, Shifts)
{
    expectAgreement(table(7));
}

TEST(DifferentialArith24, ProgramMemoryCompoundAssignments)
{
    expectAgreement(table(8));
}
