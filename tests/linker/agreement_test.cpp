// Files compiled to disagree on how they call and address each other: the
// compile record at the end of an object's symbol table, which the
// executable leaves out, and the link's refusals (parameter passing, memory
// models, the large stack, references through the access bank, objects
// across a bank's end reached as one bank, varlocate banks, interrupt
// routines). Objects without a record link as before.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "compilerecord.h"
#include "linkrecord.h"
#include "linktestutil.h"

namespace {

using compilerecord::kAccessData;
using compilerecord::kLargeModel;
using compilerecord::kLargeStack;
using compilerecord::kStaticLocals;

// A record for an object: its options and the interface codes by symbol index.
struct Record {
    bool present = true;
    std::uint32_t options = 0;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> interfaces;
};

const Record kNoRecord{false, 0, {}};

void addRecord(ObjectBuilder &object, const Record &record)
{
    if (!record.present)
        return;
    object.symbol(".tqcc", record.options, N_DEBUG, 0);
    for (const auto &entry : record.interfaces)
        object.symbol(".romptr", entry.first, N_DEBUG, 0, entry.second);
}

// Instruction words, little-endian, with their operand fields 0.
std::vector<unsigned char> words(const std::vector<std::uint16_t> &list)
{
    std::vector<unsigned char> bytes;
    for (std::uint16_t w : list) {
        bytes.push_back(static_cast<unsigned char>(w & 0xFF));
        bytes.push_back(static_cast<unsigned char>(w >> 8));
    }
    return bytes;
}

constexpr std::uint16_t kMovwfAccess = 0x6E00;
constexpr std::uint16_t kMovwfBanked = 0x6F00;
constexpr std::uint16_t kMovlb = 0x0100;
constexpr std::uint16_t kMovlw = 0x0E00;
constexpr std::uint16_t kCall = 0xEC00;
constexpr std::uint16_t kWord2 = 0xF000;
constexpr std::uint16_t kReturn = 0x0012;

// Links the objects written in the current folder up to and including the
// agreement checks; the error, "" when the link went on.
std::string linkObjects(Linker &linker, const std::vector<std::string> &objects)
{
    std::string error;
    for (const std::string &name : objects)
        EXPECT_TRUE(linker.addObjectFile(name, error)) << error;
    if (runPhases(linker, error, "checkAgreement"))
        return "";
    return error.empty() ? "failed without a message" : error;
}

void expectOutcome(const std::string &error, const char *expected, const char *what)
{
    if (expected[0] == '\0')
        EXPECT_EQ(error, "") << what;
    else
        EXPECT_NE(error.find(expected), std::string::npos) << what << ": " << error;
}

// ---- the record ----

struct RecordCase {
    const char *what;
    std::vector<std::pair<const char *, std::uint8_t>> tail;  // name, storage class (all N_DEBUG)
    bool asAux;              // the last entry is the aux entry of the one before
    bool present;
    std::uint32_t start;     // where the run begins (the table's size when none)
};

TEST(CompileRecord, IsTheRunAtTheTableEnd)
{
    const std::vector<RecordCase> cases = {
        {"no record", {}, false, false, 2},
        {"options alone", {{".tqcc", 0}}, false, true, 2},
        {"options and two interfaces", {{".tqcc", 0}, {".romptr", 0}, {".romptr", 0}}, false, true, 2},
        {"options, an interface and a bank", {{".tqcc", 0}, {".romptr", 0}, {".bank", 0}}, false, true, 2},
        {"interfaces without options", {{".romptr", 0}, {".romptr", 0}}, false, false, 4},
        {"an entry of its own after it", {{".tqcc", 0}, {"later", 0}}, false, false, 4},
        {"another storage class", {{".tqcc", C_STAT}}, false, false, 3},
        {"an aux entry that reads like one", {{".tqcc", 0}}, true, false, 3},
    };
    for (const RecordCase &c : cases) {
        ObjectBuilder object("a.o");
        object.section("code", SCN_CODE, words({kReturn})).symbol("f", 0, 1, C_EXT, 0x20);
        object.symbol("g", 0, 0, C_EXT);
        for (const auto &entry : c.tail)
            object.symbol(entry.first, 5, N_DEBUG, entry.second, 0x8002);
        if (c.asAux) {
            // "g" announces one aux entry: the last entry is its aux entry.
            syment g = object.coff().cSymbolTbl[1].sym();
            g.n_numaux = 1;
            object.coff().cSymbolTbl[1] = SymEntry(g);
            object.coff().cAuxType.back() = AUX_FCN;
        }
        const Coff &coff = object.coff();
        EXPECT_EQ(compileRecordStart(coff), c.start) << c.what;
        const CompileRecord record = readCompileRecord(coff);
        EXPECT_EQ(record.present, c.present) << c.what;
        if (record.present) {
            const bool banked = c.tail.back().first == std::string(".bank");
            EXPECT_EQ(record.options, 5u) << c.what;
            EXPECT_EQ(record.interfaceOf(5), c.tail.size() > 1 ? 0x8002 : compilerecord::kInterfacePlain) << c.what;
            EXPECT_EQ(record.interfaceOf(6), compilerecord::kInterfacePlain) << c.what;
            using Banks = std::vector<std::pair<std::uint32_t, std::uint16_t>>;
            const Banks expected = banked ? Banks{{5, 0x8002}} : Banks{};
            EXPECT_EQ(record.banks, expected) << c.what;
        }
    }
}

// Two objects with code, line numbers and references to each other, linked
// with their records and without: the executable's symbol table, line
// numbers and string table are the same.
TEST(CompileRecord, StaysOutOfTheExecutable)
{
    auto outputOf = [](bool records) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "DATABANK", "gpr0", 0x60, 0xFF);
        for (const char *name : {"a", "b"}) {
            const std::string other = name[0] == 'a' ? "b" : "a";
            ObjectBuilder object(std::string(name) + ".o");
            object.section(std::string(".code_") + name, SCN_CODE, words({kCall, kWord2, kReturn}))
                .file(std::string(name) + ".c")
                .symbol(std::string("fn_") + name, 0, 1, C_EXT, 0x20)
                .symbol(std::string("fn_") + other, 0, 0, C_EXT, 0x20)
                .reloc(std::string(".code_") + name, 0, 3, RELOCT_CALL)
                .reloc(std::string(".code_") + name, 2, 3, RELOCT_CALL2)
                .line(std::string(".code_") + name, 0, 7, 0, 2)
                .line(std::string(".code_") + name, 0, 8, 4, 2);
            if (records)
                addRecord(object, Record{true, kLargeModel, {{2, 0x3}, {3, 0x3}}});
            object.write();
        }
        std::string error;
        for (const char *name : {"a.o", "b.o"})
            EXPECT_TRUE(linker.addObjectFile(name, error)) << error;
        EXPECT_EQ(runPhases(linker, error, "buildOutputHeaders"), 1) << error;
        std::vector<unsigned char> symbols;
        for (const SymEntry &entry : linker.cOutput.cSymbolTbl) {
            const syment s = entry.sym();
            symbols.insert(symbols.end(), s._n_name, s._n_name + 8);
            symbols.push_back(static_cast<unsigned char>(s.n_scnum & 0xFF));
            symbols.push_back(static_cast<unsigned char>(s.n_value & 0xFF));
        }
        std::vector<std::uint32_t> lines;
        for (const auto &section : linker.cOutput.cLineInfo) {
            for (const coff_lineno &l : section.second) {
                lines.push_back(l.l_srcndx);
                lines.push_back(l.l_fcnndx);
                lines.push_back(l.l_paddr);
            }
        }
        return std::make_tuple(symbols, lines, linker.cOutput.cStringTbl, linker.cOutput.cSymbolTbl.size());
    };
    const auto with = outputOf(true);
    const auto without = outputOf(false);
    EXPECT_EQ(std::get<0>(with), std::get<0>(without));
    EXPECT_EQ(std::get<1>(with), std::get<1>(without));
    EXPECT_EQ(std::get<2>(with), std::get<2>(without));
    EXPECT_EQ(std::get<3>(with), 8u);  // .file, its aux entry and two symbols per object
}

// ---- parameter passing ----

struct ParamCase {
    const char *what;
    std::vector<int> takes;     // the parameter objects "#scale:N" that a.o defines
    std::vector<int> passes;    // those b.o refers to
    bool calls;                 // b.o calls scale (else it takes its address)
    Record a, b;
    const char *error;          // a part of the message, "" when the link goes on
};

TEST(Agreement, ACallPassesItsArgumentsWhereTheFunctionTakesThem)
{
    const Record plain{true, 0, {}};
    const Record statics{true, kStaticLocals, {}};
    const std::vector<ParamCase> cases = {
        {"both on the stack", {}, {}, true, plain, statics, ""},
        {"both in the objects", {0, 1}, {0, 1}, true, statics, statics, ""},
        {"the function takes them in objects", {0, 1}, {}, true, statics, plain,
         "file './b.o' (compiled without -Ol+) passes the arguments of 'scale' on the stack, but file './a.o' "
         "(compiled with -Ol+) defines 'scale' taking them in its static parameter objects '#scale:0', "
         "'#scale:1': compile both files with -Ol+ or both without it, or declare the parameters 'auto'."},
        {"the call passes them in objects that are not there", {}, {0, 1}, true, plain, statics,
         "file './b.o' (compiled with -Ol+) passes the arguments of 'scale' in the static parameter objects "
         "'#scale:0', '#scale:1', but file './a.o' (compiled without -Ol+) defines 'scale' taking them on the "
         "stack"},
        {"one parameter declared auto in one file only", {0, 1}, {1}, true, statics, statics,
         "passes the arguments of 'scale' in the static parameter objects '#scale:1', but file './a.o' defines "
         "'scale' taking them in '#scale:0', '#scale:1': declare its parameters 'auto' or 'static' alike"},
        {"its address taken", {0, 1}, {}, false, statics, plain,
         "file './b.o' takes the address of 'scale', and a call through a pointer passes the arguments on the "
         "stack"},
        {"a caller of another tool", {0, 1}, {}, true, statics, kNoRecord, ""},
        {"a function of another tool", {0, 1}, {}, true, kNoRecord, plain, ""},
    };
    for (const ParamCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "DATABANK", "gpr0", 0x60, 0xFF);
        ObjectBuilder a("a.o");
        a.section("fn", SCN_CODE, words({kReturn})).section("params", SCN_UDATA, 4u).symbol("scale", 0, 1, C_EXT, 0x24);
        for (int n : c.takes)
            a.symbol("#scale:" + std::to_string(n), 2 * n, 2, C_EXT, 4);
        addRecord(a, c.a);
        a.write();
        ObjectBuilder b("b.o");
        std::vector<std::uint16_t> code;
        for (std::size_t i = 0; i < c.passes.size(); ++i)
            code.push_back(kMovwfBanked);
        const std::uint32_t callAt = 2 * static_cast<std::uint32_t>(code.size());
        if (c.calls) {
            code.push_back(kCall);
            code.push_back(kWord2);
        } else {
            code.push_back(kMovlw);
        }
        b.section("main", SCN_CODE, words(code)).symbol("scale", 0, 0, C_EXT, 0x24);
        for (std::size_t i = 0; i < c.passes.size(); ++i) {
            b.symbol("#scale:" + std::to_string(c.passes[i]), 0, 0, C_EXT, 4);
            b.reloc("main", 2 * static_cast<std::uint32_t>(i), 1 + static_cast<std::uint32_t>(i), RELOCT_F);
        }
        if (c.calls)
            b.reloc("main", callAt, 0, RELOCT_CALL).reloc("main", callAt + 2, 0, RELOCT_CALL2);
        else
            b.reloc("main", callAt, 0, RELOCT_LOW);
        addRecord(b, c.b);
        b.write();
        addMemory(linker, "ACCESSBANK", "access", 0, 0x5F);
        expectOutcome(linkObjects(linker, {"a.o", "b.o"}), c.error, c.what);
    }
}

// ---- memory models ----

struct ModelCase {
    const char *what;
    Record a, b;              // a.o defines first_char (index 0), b.o refers to it (index 0)
    const char *error;
};

TEST(Agreement, FilesOfTwoModelsSeeThePointersOfASymbolAlike)
{
    const std::vector<ModelCase> cases = {
        {"one model, other sizes: the declarations' own business", {true, 0, {{0, 0x3}}}, {true, 0, {{0, 0x2}}}, ""},
        {"two models, no program-memory pointer", {true, kLargeModel, {}}, {true, 0, {}}, ""},
        {"two models, far pointers in both", {true, kLargeModel, {{0, 0x3}}}, {true, 0, {{0, 0x3}}}, ""},
        {"two models, a pointer of 3 bytes and one of 2", {true, kLargeModel, {{0, 0x3}}}, {true, 0, {{0, 0x2}}},
         "file './b.o' (compiled without -ml) and file './a.o' (compiled with -ml) see the program-memory "
         "pointers of 'first_char' with other sizes (2 bytes in the first, 3 bytes in the second): compile both "
         "files with -ml or both without it, or declare the pointers 'near' or 'far'."},
        {"two models, a pointer in one file's declaration only", {true, 0, {}}, {true, kLargeModel, {{0, 0x5}}},
         "(2, 3 bytes in the first, none in the second)"},
        {"two models, a function without a prototype", {true, kLargeModel, {{0, 0x8001}}}, {true, 0, {{0, 0x8001}}},
         "share function 'first_char' without a prototype or with '...'"},
        {"two models, the reference of another tool", {true, kLargeModel, {{0, 0x3}}}, kNoRecord, ""},
    };
    for (const ModelCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        ObjectBuilder a("a.o");
        a.section("fn", SCN_CODE, words({kReturn})).symbol("first_char", 0, 1, C_EXT, 0x22);
        addRecord(a, c.a);
        a.write();
        ObjectBuilder b("b.o");
        b.section("main", SCN_CODE, words({kCall, kWord2}))
            .symbol("first_char", 0, 0, C_EXT, 0x22)
            .reloc("main", 0, 0, RELOCT_CALL)
            .reloc("main", 2, 0, RELOCT_CALL2);
        addRecord(b, c.b);
        b.write();
        expectOutcome(linkObjects(linker, {"a.o", "b.o"}), c.error, c.what);
    }
}

// ---- the large stack ----

struct StackCase {
    const char *what;
    std::uint32_t stackStart;    // the stack's DATABANK runs from here to 0x5FF
    Record b;
    bool movesStack;             // b.o names FSR1L
    const char *error;
};

TEST(Agreement, AStackAcrossABankWantsLargeStackCode)
{
    const Record small{true, 0, {}};
    const Record large{true, kLargeStack, {}};
    const std::vector<StackCase> cases = {
        {"across 0x500, compiled without -ls", 0x4F0, small, true,
         "the stack (0x04f0 to 0x05ff) lies across the bank boundary at 0x0500, but file './b.o' was compiled "
         "without -ls, which keeps FSR1 and FSR2 inside one bank: compile every file with -ls, or keep the stack "
         "in one bank."},
        {"across 0x500, compiled with -ls", 0x4F0, large, true, ""},
        {"across 0x500, code that leaves the stack pointers alone", 0x4F0, small, false, ""},
        {"in one bank", 0x500, small, true, ""},
        {"an object of another tool", 0x4F0, kNoRecord, true, ""},
    };
    for (const StackCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        std::string error;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "DATABANK", "stack", c.stackStart, 0x5FF, true);
        addMemory(linker, "ACCESSBANK", "sfr", 0xF60, 0xFFF, true);
        ASSERT_EQ(linker.setStackDesc(StackDesc(0x600 - c.stackStart, "stack"), error), 1) << error;
        ObjectBuilder sfr("sfr.o");
        sfr.section(".registers", SCN_UDATA, 0xA0u, STYP_ABS | STYP_ACCESS, 0xF60)
            .symbol("FSR1L", 0xFE1, 1)
            .symbol("FSR2L", 0xFD9, 1)
            .symbol("FSR2H", 0xFDA, 1);
        sfr.write();
        ObjectBuilder b("b.o");
        b.section("main", SCN_CODE, words({kMovwfAccess, kReturn}));
        b.symbol(c.movesStack ? "FSR1L" : "FSR2H", 0, 0, C_EXT);
        if (c.movesStack)
            b.reloc("main", 0, 0, RELOCT_F);
        addRecord(b, c.b);
        b.write();
        expectOutcome(linkObjects(linker, {"sfr.o", "b.o"}), c.error, c.what);
    }
}

// ---- references through the access bank ----

struct AccessCase {
    const char *what;
    std::uint32_t address;     // of "level" (2 bytes), in an absolute section of a.o
    std::uint16_t word;        // the instruction of b.o
    std::uint16_t type;        // its relocation
    std::int16_t offset;
    bool accessReloc;          // the word has a RELOCT_ACCESS relocation too
    Record a, b;
    const char *error;
};

TEST(Agreement, AReferenceThroughTheAccessBankFindsItsVariableThere)
{
    const Record plain{true, 0, {}};
    const Record access{true, kAccessData, {}};
    const std::vector<AccessCase> cases = {
        {"in the access bank", 0x10, kMovwfAccess, RELOCT_F, 0, false, plain, plain, ""},
        {"in a bank", 0x60, kMovwfAccess, RELOCT_F, 0, false, plain, plain,
         "file './b.o', section 'main', reaches symbol 'level' through the access bank, without a bank select, "
         "but file './a.o' defines it at 0x0060, outside the access bank: declare a variable 'near' only where "
         "an access section holds it (#pragma udata access), and compile the files that share it alike for "
         "-Oa+."},
        {"compiled with -Oa+, defined without", 0x60, kMovwfAccess, RELOCT_F, 0, false, plain, access,
         "outside the access bank: compile both files with -Oa+ or both without it (the first is compiled with "
         "it)"},
        {"its second byte past the access bank's end", 0x5F, kMovwfAccess, RELOCT_LOW, 1, false, plain, plain,
         "reaches symbol 'level' + 1 through the access bank, without a bank select, but file './a.o' defines it "
         "at 0x0060"},
        {"in the register area", 0xF80, kMovwfAccess, RELOCT_F, 0, false, plain, plain, ""},
        {"reached banked", 0x60, kMovwfBanked, RELOCT_F, 0, false, plain, plain, ""},
        {"the access bit the linker sets", 0x60, kMovwfAccess, RELOCT_F, 0, true, plain, plain, ""},
        {"a literal, not a register", 0x60, kMovlw, RELOCT_LOW, 0, false, plain, plain, ""},
        {"code of another tool", 0x60, kMovwfAccess, RELOCT_F, 0, false, plain, kNoRecord, ""},
    };
    for (const AccessCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "ACCESSBANK", "accessram", 0, 0x5F);
        addMemory(linker, "DATABANK", "gpr0", 0x60, 0xFF);
        addMemory(linker, "ACCESSBANK", "accesssfr", 0xF60, 0xFFF, true);
        // The variable's section: two bytes from the variable, or ending
        // with it where it is the access bank's last byte.
        const std::uint32_t start = c.address == 0x5F ? 0x5E : c.address;
        const bool inAccess = c.address < 0x60 || c.address >= 0xF60;
        ObjectBuilder a("a.o");
        a.section("vars", SCN_UDATA, 2u, STYP_ABS | (inAccess ? STYP_ACCESS : 0), start)
            .symbol("level", c.address, 1, C_EXT, 4);
        addRecord(a, c.a);
        a.write();
        ObjectBuilder b("b.o");
        b.section("main", SCN_CODE, words({c.word, kReturn})).symbol("level", 0, 0, C_EXT, 4);
        b.reloc("main", 0, 0, c.type, c.offset);
        if (c.accessReloc)
            b.reloc("main", 0, 0, RELOCT_ACCESS, c.offset);
        addRecord(b, c.b);
        b.write();
        expectOutcome(linkObjects(linker, {"a.o", "b.o"}), c.error, c.what);
    }
}

// A command file that describes no access bank leaves nothing to compare.
TEST(Agreement, NoAccessBankNoCheck)
{
    ScratchDir dir;
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
    addMemory(linker, "DATABANK", "gpr0", 0x60, 0xFF);
    ObjectBuilder a("a.o");
    a.section("vars", SCN_UDATA, 2u, STYP_ABS, 0x60).symbol("level", 0x60, 1, C_EXT, 4);
    addRecord(a, Record{});
    a.write();
    ObjectBuilder b("b.o");
    b.section("main", SCN_CODE, words({kMovwfAccess})).symbol("level", 0, 0, C_EXT, 4).reloc("main", 0, 0, RELOCT_F);
    addRecord(b, Record{});
    b.write();
    EXPECT_EQ(linkObjects(linker, {"a.o", "b.o"}), "");
}

// ---- objects across a bank's end ----

struct SpanCase {
    const char *what;
    // b.o's code: a MOVLB of second + offset (select) or a banked MOVWF of it.
    std::vector<std::pair<bool, std::int16_t>> code;
    std::uint16_t selectType;
    Record b;
    const char *error;
};

TEST(Agreement, AnObjectAcrossABankIsNotReachedAsOneBank)
{
    const Record plain{true, 0, {}};
    const std::vector<SpanCase> cases = {
        {"one MOVLB for bytes on both sides of 0x200", {{true, 0}, {false, 0}, {false, 100}}, RELOCT_HIGH, plain,
         "symbol 'second' of file './a.o' lies across the bank boundary at 0x0200, and file './b.o' reaches it "
         "as one bank (its byte at 0x022c in the bank of 0x01c8): give the object a section of its own, which "
         "the linker keeps in one bank."},
        {"selected by a bank select of the other type", {{true, 100}, {false, 1}}, RELOCT_MOVLB, plain,
         "its byte at 0x01c9 in the bank of 0x022c"},
        {"each byte its own MOVLB", {{true, 0}, {false, 0}, {true, 100}, {false, 100}}, RELOCT_HIGH, plain, ""},
        {"bytes on one side only", {{true, 0}, {false, 0}, {false, 50}}, RELOCT_HIGH, plain, ""},
        {"the byte the MOVLB selected", {{true, 100}, {false, 100}}, RELOCT_HIGH, plain, ""},
        {"no MOVLB of its own: the bank comes from elsewhere", {{false, 0}, {false, 100}}, RELOCT_HIGH, plain, ""},
        {"code of another tool", {{true, 0}, {false, 100}}, RELOCT_HIGH, kNoRecord, ""},
    };
    for (const SpanCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "ACCESSBANK", "accessram", 0, 0x5F);
        addMemory(linker, "DATABANK", "wide", 0x100, 0x2FF, true);
        aux_arr size;
        size.x_size = 200;
        ObjectBuilder a("a.o");
        a.section("pair", SCN_UDATA, 400u, STYP_ABS, 0x100)
            .symbol("first", 0x100, 1, C_EXT, 0x3C, 1)
            .aux(SymEntry(size), AUX_ARR)
            .symbol("second", 0x1C8, 1, C_EXT, 0x3C, 1)
            .aux(SymEntry(size), AUX_ARR);
        addRecord(a, plain);
        a.write();
        ObjectBuilder b("b.o");
        std::vector<std::uint16_t> code;
        for (const auto &step : c.code)
            code.push_back(step.first ? kMovlb : kMovwfBanked);
        b.section("main", SCN_CODE, words(code)).symbol("second", 0, 0, C_EXT, 0x3C);
        for (std::size_t i = 0; i < c.code.size(); ++i)
            b.reloc("main", 2 * static_cast<std::uint32_t>(i), 0, c.code[i].first ? c.selectType : static_cast<std::uint16_t>(RELOCT_F),
                    c.code[i].second);
        addRecord(b, c.b);
        b.write();
        expectOutcome(linkObjects(linker, {"a.o", "b.o"}), c.error, c.what);
    }
}

// ---- the banks of varlocate pragmas ----

struct VarlocateCase {
    const char *what;
    std::uint32_t count;      // the address of a.o's count
    std::uint32_t mine;       // the address of b.o's own mine
    std::uint16_t countBank;  // the ".bank" entry of count (kBankGroup: in mine's group)
    const char *error;
};

TEST(Agreement, AVarlocatePromiseHolds)
{
    using compilerecord::kBankGroup;
    const std::vector<VarlocateCase> cases = {
        {"in the bank it says", 0x200, 0x100, 2, ""},
        {"in another bank", 0xC4, 0x100, 2,
         "file './b.o' takes 'count' to lie in bank 2 (#pragma varlocate), but 'count' (file './a.o') lies at "
         "0x00c4, in bank 0: assign its section to that bank (a SECTION line of the command file), or mend the "
         "pragma."},
        {"in one bank with the section's own variable", 0x264, 0x265, kBankGroup, ""},
        {"in another bank than the section's own variable", 0x264, 0x100, kBankGroup,
         "file './b.o' takes 'count' and 'mine' to lie in one bank (#pragma varlocate of a section), but 'count' "
         "(file './a.o') lies at 0x0264, in bank 2, and 'mine' lies at 0x0100, in bank 1: put them in one "
         "section, or mend the pragma."},
    };
    for (const VarlocateCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "DATABANK", "gpr", 0x60, 0x2FF);
        ObjectBuilder a("a.o");
        a.section("log", SCN_UDATA, 1u, STYP_ABS, c.count).symbol("count", c.count, 1, C_EXT, 12);
        addRecord(a, Record{});
        a.write();
        ObjectBuilder b("b.o");
        b.section("own", SCN_UDATA, 1u, STYP_ABS, c.mine)
            .section("main", SCN_CODE, words({kMovwfBanked, kMovwfBanked}))
            .symbol("mine", c.mine, 1, C_STAT, 12)
            .symbol("count", 0, 0, C_EXT, 12)
            .reloc("main", 0, 0, RELOCT_F)
            .reloc("main", 2, 1, RELOCT_F);
        addRecord(b, Record{});
        b.symbol(".bank", 1, N_DEBUG, 0, c.countBank);
        if (c.countBank == kBankGroup)
            b.symbol(".bank", 0, N_DEBUG, 0, kBankGroup);
        b.write();
        expectOutcome(linkObjects(linker, {"a.o", "b.o"}), c.error, c.what);
    }
}

// ---- interrupt routines ----

struct RoutineCase {
    const char *what;
    std::uint32_t at;         // where b.o's code lies (absolute)
    std::uint16_t word;       // its jump or call, to the routine
    std::uint16_t type;
    const char *target;       // "fast" (high priority) or "slow" (low)
    Record b;
    const char *error;
};

TEST(Agreement, AnInterruptRoutineIsReachedFromItsVectorOnly)
{
    constexpr std::uint16_t kGoto = 0xEF00;
    constexpr std::uint16_t kBra = 0xD000;
    constexpr std::uint16_t kRcall = 0xD800;
    const Record plain{true, 0, {}};
    const std::vector<RoutineCase> cases = {
        {"the low vector to a low-priority routine", 0x18, kGoto, RELOCT_GOTO, "slow", plain, ""},
        {"the high vector to a high-priority routine", 0x08, kGoto, RELOCT_GOTO, "fast", plain, ""},
        {"the low vector to a high-priority routine", 0x18, kGoto, RELOCT_GOTO, "fast", plain,
         "file './b.o' sends the low-priority interrupts (0x0018) to 'fast', a high-priority routine of file "
         "'./a.o' (#pragma interrupt), whose RETFIE 1 restores W, STATUS and BSR from the fast-return registers, "
         "which only a high-priority interrupt fills: declare it with #pragma interruptlow, or send the "
         "high-priority interrupts (0x08) to it."},
        {"a branch from the low vector", 0x18, kBra, RELOCT_BRA, "fast", plain, "sends the low-priority"},
        {"a call", 0x100, kCall, RELOCT_CALL, "slow", plain,
         "file './b.o', section 'main', calls 'slow', an interrupt routine of file './a.o', as a function: its "
         "RETFIE turns the interrupts on."},
        {"a relative call", 0x100, kRcall, RELOCT_BRA, "fast", plain, "calls 'fast', an interrupt routine"},
        {"a jump from other code", 0x100, kGoto, RELOCT_GOTO, "fast", plain, ""},
        {"code of another tool", 0x18, kGoto, RELOCT_GOTO, "fast", kNoRecord, ""},
    };
    for (const RoutineCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        ObjectBuilder a("a.o");
        a.section("isr", SCN_CODE, words({kReturn, kReturn}), STYP_ABS, 0x200)
            .symbol("fast", 0x200, 1, C_EXT, 0x20)
            .symbol("slow", 0x202, 1, C_EXT, 0x20);
        addRecord(a, Record{});
        a.symbol(".isr", 0, N_DEBUG, 0, compilerecord::kIsrHigh).symbol(".isr", 1, N_DEBUG, 0, compilerecord::kIsrLow);
        a.write();
        ObjectBuilder b("b.o");
        const bool twoWords = c.word == kGoto || c.word == kCall;
        b.section("main", SCN_CODE, words(twoWords ? std::vector<std::uint16_t>{c.word, kWord2}
                                                   : std::vector<std::uint16_t>{c.word}),
                  STYP_ABS, c.at)
            .symbol(c.target, 0, 0, C_EXT, 0x20)
            .reloc("main", 0, 0, c.type);
        if (twoWords)
            b.reloc("main", 2, 0, RELOCT_CALL2);
        addRecord(b, c.b);
        b.write();
        expectOutcome(linkObjects(linker, {"a.o", "b.o"}), c.error, c.what);
    }
}

} // namespace
