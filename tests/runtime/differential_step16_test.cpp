// Differential rows of the 16-bit steps and shifts that the named-word rows
// do not reach: ++ and -- on words in program memory (named, through near
// and far pointers), <<= and >>= by a byte on program-memory words, the
// value of a shift assignment through a pointer, and pointer steps of 2
// and 4 (pointers to words and to longs) in a bank, in the access bank, in
// the frame and through a pointer to the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agreement.h"
#include "differential.h"
#include "steprows.h"

namespace {

using runtime::CCase;
using runtime::replaced;
using runtime::expectAgreement;

struct StepWord {
    std::string type;
    std::vector<std::string> values;
};
const StepWord kStepU16 = {"u16", {"0", "0xFF", "0x100", "0xFFFF"}};
const StepWord kStepS16 = {"s16", {"0", "-1", "0x7FFF", "(s16)0x8000"}};

// The forms on a place X: prefix and postfix, as statements and as values.
const std::vector<std::string> kStepForms = {
    "X++; r = 0;", "++X; r = 0;", "X--; r = 0;", "--X; r = 0;",
    "r = X++;",    "r = ++X;",    "r = X--;",    "r = --X;",
};

// A word in program memory: named, through a near and a far pointer. The
// word is set and read back by name; X is the place the step works on.
struct RomPlace {
    std::string name;
    std::string decls;   // "T" stands for the type
    std::string place;
};
const std::vector<RomPlace> kStepRomPlaces = {
    {"named", "rom T R(x);\n", "R(x)"},
    {"near", "rom T R(x);\nrom T *R(q);\n", "(*R(q))"},
    {"far", "rom T R(x);\nfar rom T *R(q);\n", "(*R(q))"},
};

std::vector<CCase> romStepRows(const StepWord &t)
{
    std::vector<CCase> rows;
    for (const RomPlace &place : kStepRomPlaces) {
        CCase row{"romstep_" + t.type + "_" + place.name, replaced(place.decls, "T", t.type), "", {}};
        if (place.place != "R(x)")
            row.body += "R(q) = &R(x);\n";
        for (std::size_t i = 0; i < t.values.size(); ++i) {
            for (std::size_t f = 0; f < kStepForms.size(); ++f) {
                const std::string id = std::to_string(i) + "_" + std::to_string(f);
                const std::string form =
                    replaced(replaced(kStepForms[f], "r =", "R(r" + id + ") ="), "X", place.place);
                row.body += "R(x) = " + t.values[i] + "; " + form + " R(s" + id + ") = R(x);\n";
                row.results.push_back({t.type, "r" + id});
                row.results.push_back({t.type, "s" + id});
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// <<= and >>= by a byte on a program-memory word, named and through a
// pointer (>>= on unsigned words only: the host shifts a negative value
// arithmetically).
CCase romShiftRow(const StepWord &t)
{
    const bool isUnsigned = t.type == "u16";
    CCase row{"romshift_" + t.type, "rom " + t.type + " R(x);\nrom " + t.type + " *R(q) = &R(x);\nu8 R(n);\n", "", {}};
    const std::vector<std::string> counts = {"0", "1", "7", "8", "15", "16"};
    for (std::size_t i = 0; i < t.values.size(); ++i) {
        for (std::size_t c = 0; c < counts.size(); ++c) {
            const std::string id = std::to_string(i) + "_" + std::to_string(c);
            row.body += "R(n) = " + counts[c] + ";\n";
            row.body += "R(x) = " + t.values[i] + "; R(x) <<= R(n); R(l" + id + ") = R(x);\n";
            row.body += "R(x) = " + t.values[i] + "; *R(q) <<= R(n); R(m" + id + ") = R(x);\n";
            row.results.push_back({t.type, "l" + id});
            row.results.push_back({t.type, "m" + id});
            if (!isUnsigned)
                continue;
            row.body += "R(x) = " + t.values[i] + "; R(x) >>= R(n); R(r" + id + ") = R(x);\n";
            row.body += "R(x) = " + t.values[i] + "; *R(q) >>= R(n); R(s" + id + ") = R(x);\n";
            row.results.push_back({t.type, "r" + id});
            row.results.push_back({t.type, "s" + id});
        }
    }
    return row;
}

// The value of *p <<= k and *p >>= k (FSR0 must end on the word's low
// byte for the copy), and the word afterwards.
CCase pointerShiftValueRow()
{
    const std::vector<std::string> values = {"0x8001", "0xFFFF", "0x1234"};
    CCase row{"ptrshiftvalue", "u16 R(t);\nu16 *R(p) = &R(t);\n", "", {}};
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (int k : {1, 2, 3, 5, 8, 9, 15}) {
            const std::string id = std::to_string(i) + "_" + std::to_string(k);
            const std::string kk = std::to_string(k);
            row.body += "R(t) = " + values[i] + "; R(l" + id + ") = (*R(p) <<= " + kk + "); R(m" + id + ") = R(t);\n";
            row.body += "R(t) = " + values[i] + "; R(r" + id + ") = (*R(p) >>= " + kk + "); R(s" + id + ") = R(t);\n";
            for (const char *r : {"l", "m", "r", "s"})
                row.results.push_back({"u16", r + id});
        }
    }
    return row;
}

// Pointer steps: a pointer to words (step 2) and to longs (step 4) into an
// array, stepped in every form; each form's value is read through the
// pointer it yields and the pointer afterwards.
struct PointerPlace {
    std::string name;
    std::string decls;    // "T" the element type
    std::string locals;
    std::string place;    // the pointer lvalue P
};
const std::vector<PointerPlace> kPointerPlaces = {
    {"banked", "T *R(p);\n", "", "R(p)"},
    {"access", "#pragma udata access acc_ROW\nnear T * near R(p);\n#pragma udata udata_ROW\n", "", "R(p)"},
    {"frame", "", "T *l;\n", "l"},
    {"pointer", "T *R(p);\nT **R(pp) = &R(p);\n", "", "(*R(pp))"},
};

std::vector<CCase> pointerStepRows(const std::string &type, const std::string &elements)
{
    const std::vector<std::string> forms = {
        "P++; r = *P;", "++P; r = *P;", "P--; r = *P;", "--P; r = *P;",
        "r = *P++;",    "r = *++P;",    "r = *P--;",    "r = *--P;",
    };
    std::vector<CCase> rows;
    for (const PointerPlace &place : kPointerPlaces) {
        const std::string name = "ptrstep_" + type + "_" + place.name;
        CCase row{name, type + " R(a)[4] = " + elements + ";\n" + replaced(replaced(place.decls, "T", type), "ROW", name),
                  replaced(place.locals, "T", type), {}};
        for (std::size_t f = 0; f < forms.size(); ++f) {
            const std::string id = std::to_string(f);
            const std::string form = replaced(replaced(forms[f], "r =", "R(r" + id + ") ="), "P", place.place);
            row.body += place.place + " = &R(a)[1]; " + form + " R(s" + id + ") = *" + place.place + ";\n";
            row.results.push_back({type, "r" + id});
            row.results.push_back({type, "s" + id});
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(DifferentialStep16, ProgramMemoryWordSteps)
{
    std::vector<CCase> rows = romStepRows(kStepU16);
    for (const CCase &row : romStepRows(kStepS16))
        rows.push_back(row);
    expectAgreement(rows);
}

TEST(DifferentialStep16, ProgramMemoryWordShiftsAndShiftValuesThroughPointers)
{
    expectAgreement({romShiftRow(kStepU16), romShiftRow(kStepS16), pointerShiftValueRow()});
}

TEST(DifferentialStep16, PointerStepsOfTwoAndFour)
{
    std::vector<CCase> rows = pointerStepRows("s16", "{-5, 0x1234, (s16)0x8000, 7}");
    for (const CCase &row : pointerStepRows("u32", "{0x11223344, 0xFFFFFFFF, 0x80000000, 5}"))
        rows.push_back(row);
    expectAgreement(rows);
}
