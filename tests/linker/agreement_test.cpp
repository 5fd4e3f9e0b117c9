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
#include "compilerecordread.h"
#include "linktestutil.h"
#include "toolmsg.h"

namespace {

using compilerecord::kAccessData;
using compilerecord::kLargeModel;
using compilerecord::kLargeStack;
using compilerecord::kStaticLocals;

// A record for an object: its options and the interface codes by symbol index.
struct Record {
    // True by default, so Record{} means an object that has a record with no options and no
    // interfaces, not an object without a record.
    bool present = true;
    std::uint32_t options = 0;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> interfaces;
};

// For objects that the cases call another tool's: addRecord then adds nothing to the symbol table.
const Record kNoRecord{false, 0, {}};

// Appends the record at the current end of the symbol table. Call it after the object's ordinary
// symbols: the record is the run of entries at the table's end, and the indexes in interfaces must
// name symbols already there. Further record entries, such as ".isr" or ".bank", may be added
// after it.
void addRecord(ObjectBuilder &object, const Record &record)
{
    if (!record.present)
        return;
    // The options entry comes first because the reader refuses a record entry standing before it.
    // Its value carries the option bits; in an interface entry the value is the symbol's index and
    // the type is the code.
    object.symbol(".tqcc", record.options, N_DEBUG, 0);
    for (const auto &entry : record.interfaces)
        object.symbol(".romptr", entry.first, N_DEBUG, 0, entry.second);
}

// Instruction words, little-endian, with their operand fields 0.
std::vector<unsigned char> words(const std::vector<std::uint16_t> &list)
{
    // The low byte comes first, so 0x0012 becomes 0x12, 0x00. Each word takes two bytes, which is
    // why relocation offsets in the tests are twice the index of the word.
    std::vector<unsigned char> bytes;
    for (std::uint16_t w : list) {
        bytes.push_back(static_cast<unsigned char>(w & 0xFF));
        bytes.push_back(static_cast<unsigned char>(w >> 8));
    }
    return bytes;
}

// The two MOVWF words differ only in bit 8, the access bit: clear, the instruction reaches the
// access bank; set, it reaches the bank selected by BSR. kWord2 is the second word of a two-word
// CALL or GOTO, which gets a relocation of its own.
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
    // The phases run only up to the named one, so a case needs no complete program, just enough
    // memory and symbols to get through the phases before it.
    if (runPhases(linker, error, "checkAgreement"))
        return "";
    // A failure that left error empty must not look like success, for which this function returns
    // "". The test of a damaged record in the linker expects exactly this text.
    return error.empty() ? "failed without a message" : error;
}

void expectOutcome(const std::string &error, const char *expected, const char *what)
{
    // The empty expectation needs its own branch: searching for "" succeeds in every string, so a
    // case that should link would pass whatever the error was.
    if (expected[0] == '\0')
        EXPECT_EQ(error, "") << what;
    else
        EXPECT_NE(error.find(expected), std::string::npos) << what << ": " << error;
}

// ---- the record ----

// An entry of a record: its name, n_value and n_type (N_DEBUG, C_NULL).
struct Entry {
    const char *name;
    // What the value means depends on the name: option bits for ".tqcc", the index of a symbol for
    // the other tags.
    std::uint32_t value;
    std::uint16_t type;
};

// An object whose table holds, before what the case adds:
//   0 'f'     an external function of its code section
//   1 'g'     an external reference to a function
//   2 'v'     a static variable of its udata section
//   3 '.mine' a section reference
//   4 's'     a static function, with its aux entry 5
// and a record of the entries given (without a ".tqcc" when the first is
// none), then the entries of `after`.
Coff recordObject(const std::vector<Entry> &entries, const std::vector<std::pair<const char *, std::uint8_t>> &after = {})
{
    ObjectBuilder object("a.o");
    // The order of these calls gives the section numbers used below: code is section 1 and data is
    // section 2. Number 0 in a symbol marks a reference.
    object.section("code", SCN_CODE, words({kReturn, kReturn})).section("data", SCN_UDATA, 4u);
    // The aux entry of 's' takes a place in the table too, so these calls fill indexes 0 to 5. The
    // first entry of the record is therefore number 6, the next 7, and so on; the indexes in the
    // expected messages build on this.
    object.symbol("f", 0, 1, C_EXT, 0x20)
        .symbol("g", 0, 0, C_EXT, 0x20)
        .symbol("v", 0, 2, C_STAT, 4)
        .symbol(".mine", 0, 0, C_EXT)
        .symbol("s", 2, 1, C_STAT, 0x20, 1)
        .aux(SymEntry(aux_fcn()), AUX_FCN);
    for (const Entry &e : entries)
        object.symbol(e.name, e.value, N_DEBUG, 0, e.type);
    // Here the second member is the storage class, whereas the entries above are added with class
    // 0. That lets a case place something after the record that differs in its class or only in
    // its name.
    for (const auto &entry : after)
        object.symbol(entry.first, 0, N_DEBUG, entry.second);
    return object.coff();
}

// Checks where the run begins and what the simple form of the reader makes of it. With no record
// the start is the size of the table: 6 for the bare object. A ".tqcc" of class C_STAT is an
// ordinary symbol, so that table has 7 entries and the start is 7.
TEST(CompileRecord, IsTheRunAtTheTableEnd)
{
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        std::vector<std::pair<const char *, std::uint8_t>> after;
        bool present;
        std::uint32_t start;     // where the run begins (the table's size when none)
    };
    const std::vector<Case> cases = {
        {"no record", {}, {}, false, 6},
        {"options alone", {{".tqcc", 5, 0}}, {}, true, 6},
        {"options and two interfaces", {{".tqcc", 5, 0}, {".romptr", 0, 0x8002}, {".romptr", 1, 3}}, {}, true, 6},
        {"another storage class", {}, {{".tqcc", C_STAT}}, false, 7},
    };
    for (const Case &c : cases) {
        const Coff coff = recordObject(c.entries, c.after);
        EXPECT_EQ(compileRecordStart(coff), c.start) << c.what;
        const CompileRecord record = readCompileRecord(coff);
        EXPECT_EQ(record.present, c.present) << c.what;
        if (record.present) {
            EXPECT_EQ(record.options, 5u) << c.what;
            // Only the case with interface entries gives symbol 0 a code, 0x8002. A symbol without
            // an entry must answer kInterfacePlain, as index 4 does in the check after this one.
            EXPECT_EQ(record.interfaceOf(0), c.entries.size() > 1 ? 0x8002 : compilerecord::kInterfacePlain)
                << c.what;
            EXPECT_EQ(record.interfaceOf(4), compilerecord::kInterfacePlain) << c.what;
        }
    }

    // An aux entry that reads like one is no entry of a record.
    ObjectBuilder object("a.o");
    // The function announces one aux entry, which takes index 1. The bytes put there form a debug
    // symbol named ".tqcc", so its contents alone look like a record. The expected start, 2, is
    // the size of the table: aux entries have to be recognised by the symbol they belong to.
    object.section("code", SCN_CODE, words({kReturn})).symbol("f", 0, 1, C_EXT, 0x20, 1);
    syment lookalike;
    Coff::setName(lookalike, object.coff().cStringTbl, ".tqcc");
    lookalike.n_scnum = N_DEBUG;
    object.aux(SymEntry(lookalike), AUX_FCN);
    EXPECT_EQ(compileRecordStart(object.coff()), 2u);
    EXPECT_FALSE(readCompileRecord(object.coff()).present);
}

// Every kind of entry, read into the record: the functions' groups in their
// order with their calls, objects and saved sections.
TEST(CompileRecord, ReadsEveryKind)
{
    using namespace compilerecord;
    // A ".fn" entry opens a function's group, and the ".call", ".save" and ".keep" entries after
    // it belong to that function until the next ".fn". Here symbol 0 gets the calls {1, 4} and the
    // saved section 3, and symbol 4 gets the kept object 2. The ".save" is allowed because the
    // ".isr" entry makes symbol 0 an interrupt routine.
    const Coff coff = recordObject({{".tqcc", kStaticLocals, 0},
                                    {".romptr", 1, 0x8001},
                                    {".isr", 0, kIsrLow},
                                    {".bank", 2, kBankGroup | 1},
                                    {".fn", 0, 0},
                                    {".call", 1, 0},
                                    {".call", 4, 0},
                                    {".save", 3, 0},
                                    {".fn", 4, 0},
                                    {".keep", 2, 0}});
    CompileRecord record;
    std::string fault;
    ASSERT_TRUE(readCompileRecord(coff, record, fault)) << fault;
    EXPECT_EQ(record.options, kStaticLocals);
    EXPECT_EQ(record.interfaceOf(1), 0x8001);
    EXPECT_EQ(record.routines.at(0), kIsrLow);
    // The type is kept whole, with the group flag still in it, so whoever uses the record must
    // separate the flag from the number.
    EXPECT_EQ(record.banks, (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{2, kBankGroup | 1}}));
    ASSERT_EQ(record.functions.size(), 2u);
    EXPECT_EQ(record.functions[0].index, 0u);
    EXPECT_EQ(record.functions[0].calls, (std::vector<std::uint32_t>{1, 4}));
    EXPECT_EQ(record.functions[0].saves, (std::vector<std::uint32_t>{3}));
    EXPECT_TRUE(record.functions[0].keeps.empty());
    EXPECT_EQ(record.functions[1].index, 4u);
    EXPECT_EQ(record.functions[1].keeps, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(compileRecordStart(coff), 6u);
}

// A damaged record: refused, naming the entry and what is wrong; the
// record reads as none.
TEST(CompileRecord, RefusesADamagedRecord)
{
    using namespace compilerecord;
    // Most cases start with this entry, which becomes number 6. The entry at fault is then usually
    // 7, or 8 or 9 where a group or a first entry has to precede it.
    const Entry options{".tqcc", 0, 0};
    // The expected fault is a part of the message. Some cases give it nearly whole, others only
    // the words that tell their fault from similar ones.
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        const char *fault;
    };
    // The cases go from bad indexes (past the table, the entry itself, the record's own entries,
    // an aux entry) to symbols of the wrong kind, then repeated or contradicting entries, then
    // entries out of place. For the first, the six symbols, ".tqcc" and ".isr" make the 8 entries
    // that the message counts.
    const std::vector<Case> cases = {
        {"a routine past the table", {options, {".isr", 0xFFFFFFFF, kIsrHigh}},
         "entry 7 ('.isr') names entry 4294967295, past the symbol table's 8 entries"},
        {"a routine far past the table", {options, {".isr", 99999, kIsrHigh}}, "names entry 99999, past"},
        {"a routine that is the entry itself", {options, {".isr", 7, kIsrHigh}},
         "entry 7 ('.isr') names entry 7, itself"},
        {"a routine that is the options", {options, {".isr", 6, kIsrHigh}}, "names entry 6, an entry of the record"},
        {"an interface past the table", {options, {".romptr", 8, 3}}, "entry 7 ('.romptr') names entry 8, past"},
        {"an interface at an aux entry", {options, {".romptr", 5, 3}}, "entry 7 ('.romptr') names entry 5, an aux entry"},
        {"a bank at itself", {options, {".bank", 7, 1}}, "entry 7 ('.bank') names entry 7, itself"},
        {"a bank at an aux entry", {options, {".bank", 5, 1}}, "names entry 5, an aux entry"},
        {"a routine that is a reference", {options, {".isr", 1, kIsrHigh}},
         "entry 7 ('.isr') names entry 1 ('g'), which is no external function of the file"},
        {"a routine that is a variable", {options, {".isr", 2, kIsrHigh}}, "names entry 2 ('v'), which is no"},
        {"a routine that is static", {options, {".isr", 4, kIsrHigh}}, "names entry 4 ('s'), which is no"},
        {"a priority that is none", {options, {".isr", 0, 3}}, "entry 7 ('.isr') gives priority 3, neither"},
        {"an interface of a static symbol", {options, {".romptr", 2, 3}}, "which is no external symbol"},
        {"a bank of a function", {options, {".bank", 0, 1}}, "entry 7 ('.bank') names entry 0 ('f'), which is no variable"},
        {"one routine of both priorities", {options, {".isr", 0, kIsrHigh}, {".isr", 0, kIsrLow}},
         "entry 8 ('.isr') contradicts entry 7 on 'f' (0x0001 there, 0x0002 here)"},
        {"one routine twice", {options, {".isr", 0, kIsrHigh}, {".isr", 0, kIsrHigh}},
         "entry 8 ('.isr') records 'f' again, as entry 7 does"},
        {"two interfaces of a symbol", {options, {".romptr", 1, 3}, {".romptr", 1, 5}}, "contradicts entry 7 on 'g'"},
        {"two banks of a variable", {options, {".bank", 2, 1}, {".bank", 2, 1}}, "records 'v' again"},
        {"two options entries", {options, {".romptr", 1, 3}, options}, "entry 8 ('.tqcc') is a second '.tqcc' entry (the first is entry 6)"},
        {"entries without options", {{".romptr", 1, 3}, {".isr", 0, kIsrHigh}},
         "entry 6 ('.romptr') stands before the record's '.tqcc' entry"},
        {"an entry before the options", {{".isr", 0, kIsrHigh}, options}, "entry 6 ('.isr') stands before"},
        {"options of another tool's version", {{".tqcc", 0x12, 0}}, "entry 6 ('.tqcc') sets option bits 0x00000010"},
        {"a call outside a group", {options, {".call", 1, 0}}, "entry 7 ('.call') stands outside a function's group"},
        {"a group of a reference", {options, {".fn", 1, 0}}, "entry 7 ('.fn') names entry 1 ('g'), which is no function of the file"},
        {"a function's group twice", {options, {".fn", 0, 0}, {".fn", 0, 0}}, "entry 8 ('.fn') records 'f' again"},
        {"a call of a variable", {options, {".fn", 0, 0}, {".call", 2, 0}}, "names entry 2 ('v'), which is no function"},
        {"one call twice", {options, {".fn", 0, 0}, {".call", 1, 0}, {".call", 1, 0}}, "entry 9 ('.call') records 'g' again"},
        {"a static object that is a function", {options, {".fn", 0, 0}, {".keep", 4, 0}}, "which is no data object of the file"},
        {"a saved section that is a function", {options, {".isr", 0, kIsrHigh}, {".fn", 0, 0}, {".save", 1, 0}},
         "names entry 1 ('g'), which is no section reference"},
        {"a saved section of no routine", {options, {".fn", 0, 0}, {".save", 3, 0}},
         "entry 8 ('.save') lists a section saved by 'f', which no '.isr' entry makes an interrupt routine"},
    };
    for (const Case &c : cases) {
        const Coff coff = recordObject(c.entries);
        // A fresh record for each case, so that the check of present below sees what this reading
        // left, not the result of an earlier case.
        CompileRecord record;
        std::string fault;
        EXPECT_FALSE(readCompileRecord(coff, record, fault)) << c.what;
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
        EXPECT_FALSE(record.present) << c.what;
    }
    // An entry of its own after the record.
    CompileRecord record;
    std::string fault;
    // The entry "later" has the section number and class of a record entry, but its name is none
    // of the tags. At index 7 it directly follows ".tqcc", and the reader must refuse it instead
    // of ignoring it.
    EXPECT_FALSE(readCompileRecord(recordObject({options}, {{"later", 0}}), record, fault));
    EXPECT_NE(fault.find("entry 7 follows the record's '.tqcc' entry but is none of the record's"), std::string::npos)
        << fault;
}

// An entry names a symbol of the kind its tag needs, by the symbol's type as
// the compiler writes it (a function's entry has a function type), and has
// the n_type its tag gives: every other is refused naming the entry.
TEST(CompileRecord, RefusesAnEntryOfTheWrongKindOrType)
{
    using namespace compilerecord;
    // 0 'f' an external function, 1 'g' a referenced function, 2 'v' a
    // static variable, 3 '.mine' a section reference, 4 'WREG' a register
    // (a referenced variable), 5 'cnt' an external variable, 6 '.code' a
    // section's symbol, 7 'lbl' an external symbol of the code section
    // without a function type; the record from entry 8 on, its '.tqcc' of
    // the type given.
    auto object = [](std::uint16_t optionsType, const std::vector<Entry> &entries) {
        ObjectBuilder object("a.o");
        object.section("code", SCN_CODE, words({kReturn, kReturn})).section("data", SCN_UDATA, 4u);
        // Eight symbols without aux entries take indexes 0 to 7, so the ".tqcc" is entry 8 and a
        // case's first entry is 9. Where group comes first, the entry under test is 10; after
        // routine and group it is 11.
        object.symbol("f", 0, 1, C_EXT, 0x20)
            .symbol("g", 0, 0, C_EXT, 0x20)
            .symbol("v", 0, 2, C_STAT, 4)
            .symbol(".mine", 0, 0, C_EXT)
            .symbol("WREG", 0, 0, C_EXT, 12)
            .symbol("cnt", 2, 2, C_EXT, 4)
            .symbol(".code", 0, 1, C_STAT)
            .symbol("lbl", 2, 1, C_EXT);
        // The type is a parameter here only so that one case can give the options entry a type
        // other than 0.
        object.symbol(".tqcc", 0, N_DEBUG, 0, optionsType);
        for (const Entry &e : entries)
            object.symbol(e.name, e.value, N_DEBUG, 0, e.type);
        return object.coff();
    };
    // Opens the group of 'f', without which a ".call" or ".keep" would be refused for its place
    // and not for the symbol or type that the case is about.
    const Entry group{".fn", 0, 0};
    // Makes 'f' an interrupt routine, which a ".save" entry in its group requires.
    const Entry routine{".isr", 0, kIsrHigh};
    struct Case {
        const char *what;
        std::uint16_t optionsType;
        std::vector<Entry> entries;
        const char *fault;  // empty: the record is taken
    };
    // The refused cases come first, the accepted ones last. The second group guards against a
    // check that is too strict: a call may name the function's own symbol, a bank may be given for
    // a referenced register such as 'WREG', and an interface may belong to a variable as well as a
    // function. Code 0x8000 alone is refused while 0x8001 is accepted.
    const std::vector<Case> cases = {
        {"a call of a variable", 0, {group, {".call", 5, 0}}, "entry 10 ('.call') names entry 5 ('cnt'), which is no function"},
        {"a call of a register", 0, {group, {".call", 4, 0}}, "entry 10 ('.call') names entry 4 ('WREG'), which is no function"},
        {"a call of a section", 0, {group, {".call", 3, 0}}, "entry 10 ('.call') names entry 3 ('.mine'), which is no function"},
        {"a call of a section's symbol", 0, {group, {".call", 6, 0}}, "names entry 6 ('.code'), which is no function"},
        {"a call of code that is no function", 0, {group, {".call", 7, 0}}, "names entry 7 ('lbl'), which is no function"},
        {"a group of a section's symbol", 0, {{".fn", 6, 0}},
         "entry 9 ('.fn') names entry 6 ('.code'), which is no function of the file"},
        {"a routine that is no function", 0, {{".isr", 7, kIsrLow}},
         "names entry 7 ('lbl'), which is no external function of the file"},
        {"a bank of a referenced function", 0, {{".bank", 1, 2}}, "entry 9 ('.bank') names entry 1 ('g'), which is no variable"},
        {"a bank of a section", 0, {{".bank", 3, 2}}, "names entry 3 ('.mine'), which is no variable"},
        {"options with a type", 1, {}, "entry 8 ('.tqcc') has type 0x0001, where a '.tqcc' entry has type 0"},
        {"a group with a type", 0, {{".fn", 0, 2}}, "entry 9 ('.fn') has type 0x0002, where a '.fn' entry has type 0"},
        {"a call with a type", 0, {group, {".call", 1, 0x20}},
         "entry 10 ('.call') has type 0x0020, where a '.call' entry has type 0"},
        {"a static object with a type", 0, {group, {".keep", 2, 1}}, "entry 10 ('.keep') has type 0x0001"},
        {"a saved section with a type", 0, {routine, group, {".save", 3, 0x8000}}, "entry 11 ('.save') has type 0x8000"},
        {"an interface code of 0", 0, {{".romptr", 1, 0}},
         "entry 9 ('.romptr') gives interface code 0x0000, which tells no pointer sizes"},
        {"an open interface of no sizes", 0, {{".romptr", 1, kInterfaceOpen}}, "gives interface code 0x8000"},
        {"a priority of 7", 0, {{".isr", 0, 7}}, "entry 9 ('.isr') gives priority 7, neither 1 (high) nor 2 (low)"},
        // What the compiler writes.
        {"calls of functions", 0, {group, {".call", 1, 0}, {".call", 0, 0}}, ""},
        {"banks of variables and registers", 0, {{".bank", 5, 2}, {".bank", 4, kBankGroup | 3}, {".bank", 2, 0x7FFF}}, ""},
        {"interface codes", 0, {{".romptr", 1, 0x8001}, {".romptr", 4, 2}, {".romptr", 5, 0x4000}}, ""},
        {"a routine's group", 0, {routine, group, {".keep", 2, 0}, {".save", 3, 0}}, ""},
    };
    for (const Case &c : cases) {
        CompileRecord record;
        std::string fault;
        const bool read = readCompileRecord(object(c.optionsType, c.entries), record, fault);
        // An empty fault marks a record that must be read. The continue keeps such a case from the
        // checks for a refusal, where a search for an empty text would prove nothing.
        if (*c.fault == '\0') {
            EXPECT_TRUE(read) << c.what << ": " << fault;
            continue;
        }
        EXPECT_FALSE(read) << c.what;
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
    }
}

// The linker takes no object with a damaged record: the message names the
// file and the entry.
TEST(CompileRecord, TheLinkerRefusesADamagedRecord)
{
    ScratchDir dir;
    ObjectBuilder object("a.o");
    object.section("code", SCN_CODE, words({kReturn})).symbol("f", 0, 1, C_EXT, 0x20);
    // The function is entry 0, ".tqcc" is 1 and ".isr" is 2, which gives the "entry 2" and "3
    // entries" of the expected message.
    object.symbol(".tqcc", 0, N_DEBUG, 0).symbol(".isr", 99999, N_DEBUG, 0, compilerecord::kIsrHigh);
    object.write();
    Linker linker;
    addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
    // This refusal is printed and not returned in the error string. linkObjects therefore reports
    // a failure without a message, and the text itself has to be looked for in the captured
    // output.
    CaptureErr capture;
    EXPECT_EQ(linkObjects(linker, {"a.o"}), "failed without a message");
    EXPECT_NE(capture.text().find("Error - Coff file './a.o' has a damaged compile record: entry 2 ('.isr') names "
                                  "entry 99999, past the symbol table's 3 entries."),
              std::string::npos)
        << capture.text();
}

// Two objects with code, line numbers and references to each other, linked
// with their records and without: the executable's symbol table, line
// numbers and string table are the same.
TEST(CompileRecord, StaysOutOfTheExecutable)
{
    // Links the same two objects with or without records and returns what the comparison needs.
    // Each call has its own directory and linker, so nothing of one link can reach the other.
    auto outputOf = [](bool records) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "DATABANK", "gpr0", 0x60, 0xFF);
        for (const char *name : {"a", "b"}) {
            // Each object calls the function defined by the other one, so the references have to
            // be resolved across both files.
            const std::string other = name[0] == 'a' ? "b" : "a";
            // The ".file" symbol takes entries 0 and 1 with its aux entry, the object's own
            // function is entry 2 and the other's is 3. The relocations name entry 3, and the
            // record below gives interfaces for 2 and 3.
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
        // This link goes on past the agreement checks to the phase that builds the headers,
        // because the output's symbol, string and line tables are what the test compares.
        EXPECT_EQ(runPhases(linker, error, "buildOutputHeaders"), 1) << error;
        std::vector<unsigned char> symbols;
        for (const SymEntry &entry : linker.cOutput.cSymbolTbl) {
            const syment s = entry.sym();
            // All eight bytes of the name field are compared. A name too long for it is held as an
            // offset into the string table, which is compared separately.
            symbols.insert(symbols.end(), s._n_name, s._n_name + 8);
            symbols.push_back(static_cast<unsigned char>(s.n_scnum & 0xFF));
            symbols.push_back(static_cast<unsigned char>(s.n_value & 0xFF));
        }
        std::vector<std::uint32_t> lines;
        // Line entries refer to symbols by index. If leaving the record out moved a symbol without
        // correcting these indexes, the two links would differ here.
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
    // Comparing the two links alone would not notice a record left in both or a symbol lost from
    // both, so the size is also checked against a fixed number.
    EXPECT_EQ(std::get<3>(with), 8u);  // .file, its aux entry and two symbols per object
}

// ---- parameter passing ----

struct ParamCase {
    // One definition of scale in a.o and one use of it in b.o. takes and passes hold parameter
    // numbers counted from 0, while the messages count parameters from 1: "#scale:0" is "parameter
    // 1".
    const char *what;
    std::vector<int> takes;     // the parameter objects "#scale:N" that a.o defines
    std::vector<int> passes;    // those b.o refers to
    bool calls;                 // b.o calls scale (else it takes its address)
    Record a, b;
    const char *error;          // a part of the message, "" when the link goes on
};

// A call that puts its arguments where the function does not look for them would run with wrong
// values. The sets of "#scale:N" objects on the two sides must be equal, both empty meaning the
// stack. The text of the refusal then depends on the options in the two records. If either object
// has no record, the link goes on.
TEST(Agreement, ACallPassesItsArgumentsWhereTheFunctionTakesThem)
{
    const Record plain{true, 0, {}};
    const Record statics{true, kStaticLocals, {}};
    // With equal options the difference must come from the declarations, so the advice turns from
    // -Ol+ to 'static' and 'auto'. In the case of one parameter declared auto, a.o takes {0, 1}
    // and b.o passes {1}: both use objects, and still the sets differ. An address taken is refused
    // because a call through a pointer uses the stack.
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
        {"a parameter declared static in the caller's declaration, neither file -Ol+", {}, {0}, true, plain, plain,
         "file './b.o' (compiled without -Ol+, but its declaration of 'scale' makes parameter 1 'static') passes "
         "the arguments of 'scale' in the static parameter objects '#scale:0', but file './a.o' (compiled "
         "without -Ol+) defines 'scale' taking them on the stack: declare the parameters of 'scale' alike in both "
         "files, 'static' or 'auto' in both."},
        {"parameters declared static in the definition only", {0, 1}, {}, true, plain, plain,
         "file './a.o' (compiled without -Ol+, but its declaration of 'scale' makes parameters 1 and 2 'static') "
         "defines 'scale' taking them in its static parameter objects '#scale:0', '#scale:1': declare the "
         "parameters of 'scale' alike in both files"},
        {"parameters declared auto in the definition, both files -Ol+", {}, {0, 1}, true, statics, statics,
         "file './a.o' (compiled with -Ol+, but its declaration of 'scale' makes the parameters 'auto') defines "
         "'scale' taking them on the stack: declare the parameters of 'scale' alike in both files"},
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
        // The params section has 4 bytes, room for the two parameter objects of 2 bytes that a
        // case may define, at offsets 0 and 2.
        a.section("fn", SCN_CODE, words({kReturn})).section("params", SCN_UDATA, 4u).symbol("scale", 0, 1, C_EXT, 0x24);
        for (int n : c.takes)
            a.symbol("#scale:" + std::to_string(n), 2 * n, 2, C_EXT, 4);
        addRecord(a, c.a);
        a.write();
        ObjectBuilder b("b.o");
        std::vector<std::uint16_t> code;
        // One store for each parameter object passed, placed before the call. These stores are the
        // places where b.o refers to the objects.
        for (std::size_t i = 0; i < c.passes.size(); ++i)
            code.push_back(kMovwfBanked);
        // The byte offset of the word after the stores: two parameters passed put the call at 4,
        // none at 0.
        const std::uint32_t callAt = 2 * static_cast<std::uint32_t>(code.size());
        if (c.calls) {
            code.push_back(kCall);
            code.push_back(kWord2);
        } else {
            // A MOVLW with a RELOCT_LOW relocation loads a byte of the function's address. That is
            // how b.o takes the address of scale without calling it.
            code.push_back(kMovlw);
        }
        // scale becomes entry 0 in b.o, so the parameter objects added next are entries 1, 2 and
        // so on. The relocation of store i therefore names symbol 1 + i.
        b.section("main", SCN_CODE, words(code)).symbol("scale", 0, 0, C_EXT, 0x24);
        for (std::size_t i = 0; i < c.passes.size(); ++i) {
            b.symbol("#scale:" + std::to_string(c.passes[i]), 0, 0, C_EXT, 4);
            b.reloc("main", 2 * static_cast<std::uint32_t>(i), 1 + static_cast<std::uint32_t>(i), RELOCT_F);
        }
        if (c.calls)
            b.reloc("main", callAt, 0, RELOCT_CALL).reloc("main", callAt + 2, 0, RELOCT_CALL2);
        else
            b.reloc("main", callAt, 0, RELOCT_LOW);
        // Comes after the parameter symbols, so that the record stays the last run of the table.
        addRecord(b, c.b);
        b.write();
        addMemory(linker, "ACCESSBANK", "access", 0, 0x5F);
        expectOutcome(linkObjects(linker, {"a.o", "b.o"}), c.error, c.what);
    }
}

// ---- memory models ----

struct ModelCase {
    // The interfaces of both records use index 0, because first_char is the first symbol in each
    // of the two objects.
    const char *what;
    Record a, b;              // a.o defines first_char (index 0), b.o refers to it (index 0)
    const char *error;
};

// The memory model sets the size of a program-memory pointer whose declaration does not say 'near'
// or 'far', so one declaration can mean two sizes in two files. Only files of different models are
// compared; sizes that differ within one model are accepted.
TEST(Agreement, FilesOfTwoModelsSeeThePointersOfASymbolAlike)
{
    // In the messages code 0x3 reads as 3 bytes, 0x2 as 2 bytes and 0x5 as "2, 3 bytes". Three
    // bytes in the file with -ml against two in the file without is what the models themselves
    // produce, so the advice is to compile alike. The reverse, or a pointer in one file only,
    // cannot come from the models, and the message points to the declarations. Code 0x8001 on both
    // sides is refused although equal, since it marks a function without a full prototype.
    const std::vector<ModelCase> cases = {
        {"one model, other sizes: the declarations' own business", {true, 0, {{0, 0x3}}}, {true, 0, {{0, 0x2}}}, ""},
        {"two models, no program-memory pointer", {true, kLargeModel, {}}, {true, 0, {}}, ""},
        {"two models, far pointers in both", {true, kLargeModel, {{0, 0x3}}}, {true, 0, {{0, 0x3}}}, ""},
        {"two models, a pointer of 3 bytes and one of 2", {true, kLargeModel, {{0, 0x3}}}, {true, 0, {{0, 0x2}}},
         "file './b.o' (compiled without -ml) and file './a.o' (compiled with -ml) see the program-memory "
         "pointers of 'first_char' with other sizes (2 bytes in the first, 3 bytes in the second): compile both "
         "files with -ml or both without it, or declare the pointers 'near' or 'far'."},
        {"two models, a pointer in one file's declaration only", {true, 0, {}}, {true, kLargeModel, {{0, 0x5}}},
         "(2, 3 bytes in the first, none in the second), which the memory models do not make: the two files "
         "declare 'first_char' with other pointers ('near' or 'far' in one only, or other types). Declare it "
         "alike in both files."},
        {"two models, the larger pointer in the small model's file", {true, kLargeModel, {{0, 0x2}}},
         {true, 0, {{0, 0x3}}}, "(3 bytes in the first, 2 bytes in the second), which the memory models do not make"},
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
        // A real call with both of its relocations, so that b.o not only names first_char but uses
        // it.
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
    // One stack region and one object that may touch the stack pointer. error is a part of the
    // message, or empty when the link must go on.
    const char *what;
    std::uint32_t stackStart;    // the stack's DATABANK runs from here to 0x5FF
    Record b;
    bool movesStack;             // b.o names FSR1L
    const char *error;
};

// Code compiled without -ls keeps the stack pointers within one bank, which fails once the stack
// crosses a multiple of 0x100. The refusal needs three things together: a stack across a boundary,
// a record without kLargeStack, and code that uses FSR1L. Each accepted case takes away one of
// them or the record itself.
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
        // The size reaches from the start to 0x5FF: 0x600 - 0x4F0 = 0x110 bytes, more than one
        // bank, and 0x600 - 0x500 = 0x100 bytes, exactly one.
        ASSERT_EQ(linker.setStackDesc(StackDesc(0x600 - c.stackStart, "stack"), error), 1) << error;
        // Defines the registers at their absolute addresses so that b.o's references can be
        // resolved. The section covers 0xF60 to 0xFFF, 0xA0 bytes. It gets no record.
        ObjectBuilder sfr("sfr.o");
        sfr.section(".registers", SCN_UDATA, 0xA0u, STYP_ABS | STYP_ACCESS, 0xF60)
            .symbol("FSR1L", 0xFE1, 1)
            .symbol("FSR2L", 0xFD9, 1)
            .symbol("FSR2H", 0xFDA, 1);
        sfr.write();
        ObjectBuilder b("b.o");
        b.section("main", SCN_CODE, words({kMovwfAccess, kReturn}));
        // The object always names a stack register, but only FSR1L gets a relocation. With FSR2H
        // the same instruction has no relocation at all, so nothing in the code refers to a stack
        // pointer.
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
    // A row places level at an address and lets b.o reach it with one instruction. The same
    // instruction word can be right or wrong depending on the address, the relocation and the two
    // records.
    const char *what;
    std::uint32_t address;     // of "level" (2 bytes), in an absolute section of a.o
    std::uint16_t word;        // the instruction of b.o
    std::uint16_t type;        // its relocation
    // Added to the symbol's address, so the byte that is checked may lie elsewhere than the
    // symbol: 0x5F with offset 1 is 0x60.
    std::int16_t offset;
    bool accessReloc;          // the word has a RELOCT_ACCESS relocation too
    Record a, b;
    const char *error;
};

// An instruction with the access bit clear reaches only the access bank, so for a variable outside
// it the instruction would touch another byte. The access bank here is 0 to 0x5F and 0xF60 to
// 0xFFF. The check follows the instruction and not the declaration: a banked MOVWF, a literal
// loaded by MOVLW, and a word whose access bit the linker sets itself are all accepted at 0x60.
TEST(Agreement, AReferenceThroughTheAccessBankFindsItsVariableThere)
{
    const Record plain{true, 0, {}};
    const Record access{true, kAccessData, {}};
    // The advice depends on how the files were compiled. If b.o lacks -Oa+, it must have declared
    // the variable 'near'. If both have it, the definition's section is at fault and 'far' is
    // suggested. If only b.o has it, the files are to be compiled alike. With offset 1 on 0x5F the
    // message gives the address reached, 0x0060, not that of the symbol.
    const std::vector<AccessCase> cases = {
        {"in the access bank", 0x10, kMovwfAccess, RELOCT_F, 0, false, plain, plain, ""},
        {"in a bank", 0x60, kMovwfAccess, RELOCT_F, 0, false, plain, plain,
         "file './b.o', section 'main', reaches symbol 'level' through the access bank, without a bank select, "
         "but file './a.o' defines it at 0x0060, outside the access bank: the file, compiled without -Oa+, "
         "reaches it so because its declaration of 'level' is 'near', but section 'vars' is no access section. "
         "Declare a variable 'near' only where an access section holds it (#pragma udata access)."},
        {"compiled with -Oa+, defined so in a section of its own", 0x60, kMovwfAccess, RELOCT_F, 0, false, access,
         access, "the file, compiled with -Oa+, takes a variable declared without 'near' or 'far' to lie in the "
         "access bank, but section 'vars' is no access section. Declare it 'far' there"},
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
        // The register area is the second part of the access bank, which makes the case at 0xF80
        // valid although its address is far above 0x5F.
        addMemory(linker, "ACCESSBANK", "accesssfr", 0xF60, 0xFFF, true);
        // The variable's section: two bytes from the variable, or ending
        // with it where it is the access bank's last byte.
        const std::uint32_t start = c.address == 0x5F ? 0x5E : c.address;
        // A section inside either access range is marked as an access section, in keeping with the
        // memory it lies in. At 0x5F the section starts at 0x5E, so its two bytes end exactly at
        // the last one of the lower range.
        const bool inAccess = c.address < 0x60 || c.address >= 0xF60;
        ObjectBuilder a("a.o");
        a.section("vars", SCN_UDATA, 2u, STYP_ABS | (inAccess ? STYP_ACCESS : 0), start)
            .symbol("level", c.address, 1, C_EXT, 4);
        addRecord(a, c.a);
        a.write();
        ObjectBuilder b("b.o");
        b.section("main", SCN_CODE, words({c.word, kReturn})).symbol("level", 0, 0, C_EXT, 4);
        b.reloc("main", 0, 0, c.type, c.offset);
        // A second relocation at the same offset tells that the linker fills in the access bit.
        // The bit found in the word is then not final and must not be judged.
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
    // The same placement and instruction as the refused case at 0x60 above, with records in both
    // objects. Only the ACCESSBANK regions are left out, so the link has to go on.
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
    // Steps of code that all refer to second, in order. The offset in a step selects the byte of
    // the object, and with it the side of the boundary.
    const char *what;
    // b.o's code: a MOVLB of second + offset (select) or a banked MOVWF of it.
    std::vector<std::pair<bool, std::int16_t>> code;
    // Applies to the MOVLB words only; the stores always use RELOCT_F. Both ways of relocating a
    // bank select, RELOCT_HIGH and RELOCT_MOVLB, have to be recognised.
    std::uint16_t selectType;
    Record b;
    const char *error;
};

// second starts at 0x1C8 and is 200 bytes long, so it crosses 0x200. Offset 50 is 0x1FA, still in
// bank 1, while offset 100 is 0x22C, in bank 2. One MOVLB serves the stores after it until the
// next MOVLB, so a store into the other bank than the one selected would hit the wrong byte.
TEST(Agreement, AnObjectAcrossABankIsNotReachedAsOneBank)
{
    const Record plain{true, 0, {}};
    // In the first case the MOVLB selects bank 1 for 0x1C8, and the store at offset 100 needs bank
    // 2. The second goes the other way: bank 2 selected, offset 1 at 0x1C9 in bank 1. Stores
    // without any MOVLB of the object are accepted, since nothing shows which bank they were meant
    // for.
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
        // One region over both banks, 0x100 to 0x2FF, lets the absolute section of 400 bytes lie
        // across 0x200.
        addMemory(linker, "DATABANK", "wide", 0x100, 0x2FF, true);
        aux_arr size;
        // The aux entry gives the array's size in bytes. Both arrays use it, and 2 * 200 fills the
        // section: first from 0x100 to 0x1C7, second from 0x1C8 to 0x28F.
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
        // One word for each step, so step i lies at byte 2 * i, which is where its relocation is
        // placed below.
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
    // Two addresses and one promise. mine matters only when countBank is kBankGroup; with a bank
    // number, count is checked alone.
    const char *what;
    std::uint32_t count;      // the address of a.o's count
    std::uint32_t mine;       // the address of b.o's own mine
    std::uint16_t countBank;  // the ".bank" entry of count (kBankGroup: in mine's group)
    const char *error;
};

TEST(Agreement, AVarlocatePromiseHolds)
{
    using compilerecord::kBankGroup;
    // The bank is named either by its number, here 2, or by a group: kBankGroup says that count
    // shares a bank with mine, whichever that is. 0x264 and 0x265 therefore satisfy the group, and
    // 0x264 and 0x100 do not. The message names both variables only in the second form.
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
        // A single region over three banks, so that the absolute sections can be put into any of
        // them without a change to the memory.
        addMemory(linker, "DATABANK", "gpr", 0x60, 0x2FF);
        ObjectBuilder a("a.o");
        a.section("log", SCN_UDATA, 1u, STYP_ABS, c.count).symbol("count", c.count, 1, C_EXT, 12);
        addRecord(a, Record{});
        a.write();
        ObjectBuilder b("b.o");
        // mine is entry 0 and count is entry 1. The code stores into both with no bank select
        // between them, as code relying on the promise does.
        b.section("own", SCN_UDATA, 1u, STYP_ABS, c.mine)
            .section("main", SCN_CODE, words({kMovwfBanked, kMovwfBanked}))
            .symbol("mine", c.mine, 1, C_STAT, 12)
            .symbol("count", 0, 0, C_EXT, 12)
            .reloc("main", 0, 0, RELOCT_F)
            .reloc("main", 2, 1, RELOCT_F);
        addRecord(b, Record{});
        // Added after ".tqcc", so it still belongs to the record. The value 1 is the index of
        // count.
        b.symbol(".bank", 1, N_DEBUG, 0, c.countBank);
        // A group needs a member with a known place, so mine gets an entry of the same group. With
        // a bank number count needs no partner.
        if (c.countBank == kBankGroup)
            b.symbol(".bank", 0, N_DEBUG, 0, kBankGroup);
        b.write();
        expectOutcome(linkObjects(linker, {"a.o", "b.o"}), c.error, c.what);
    }
}

// ---- interrupt routines ----

// A relocation of b.o's section naming a routine of a.o: "fast" (high
// priority) or "slow" (low). One of a GOTO or CALL gets its second word's
// relocation too.
struct RoutineRef {
    // In bytes from the start of the section, so it is twice the index of the instruction's word.
    std::uint32_t offset;
    std::uint16_t type;
    const char *target;
};

// One block of code at a fixed address with its references to the two routines. refs lists only
// the first word of a two-word instruction, because the test adds the relocation of the second.
struct RoutineCase {
    const char *what;
    std::uint32_t at;                   // where b.o's section lies (absolute)
    std::vector<std::uint16_t> code;    // its words
    std::vector<RoutineRef> refs;
    Record b;
    const char *error;
    // Comes last and has a default, so only the case of a table in program memory has to name it.
    int kind = SCN_CODE;
};

// An interrupt routine ends with RETFIE, which turns the interrupts on, so it may be entered only
// from the code at 0x08 or 0x18. The cases combine where the code lies, which instruction refers
// to a routine and the routine's priority. A high-priority routine reached from the low vector is
// refused as well, whereas a low-priority one may be reached from the high vector.
TEST(Agreement, AnInterruptRoutineIsReachedFromItsVectorOnly)
{
    constexpr std::uint16_t kGoto = 0xEF00;
    constexpr std::uint16_t kBra = 0xD000;
    // BRA and RCALL carry the same relocation type, RELOCT_BRA. Only the instruction word tells a
    // jump from a call, so the check has to read the code: 0xD000 jumps, 0xD800 calls.
    constexpr std::uint16_t kRcall = 0xD800;
    constexpr std::uint16_t kBz = 0xE000;
    constexpr std::uint16_t kBnz = 0xE100;
    constexpr std::uint16_t kBtfsc = 0xB000;
    constexpr std::uint16_t kBtfss = 0xA000;
    constexpr std::uint16_t kRetfie = 0x0010;
    constexpr std::uint16_t kNop = 0x0000;
    const Record plain{true, 0, {}};
    // The part shared by the messages about a high-priority routine on the low vector's way. It
    // stops before the address, so cases can use it wherever the jump lies.
    const char *const lowToHigh = "sends the low-priority interrupts (";
    // Addresses follow from the words. In the dispatch past 0x28, the last GOTO is word 9, at byte
    // 18, so it lies at 0x18 + 0x12 = 0x2A. The way reaches it because each jump and the RETFIE
    // before it can be skipped or not taken. After an unconditional GOTO the way ends: the second
    // one lies at 0x18 + 4 = 0x1C and is refused. From 0x08, a BZ and seven NOPs take 16 bytes, so
    // the next GOTO is at 0x18 and counts as the low vector's.
    const std::vector<RoutineCase> cases = {
        {"the low vector to a low-priority routine", 0x18, {kGoto, kWord2}, {{0, RELOCT_GOTO, "slow"}}, plain, ""},
        {"the high vector to a high-priority routine", 0x08, {kGoto, kWord2}, {{0, RELOCT_GOTO, "fast"}}, plain, ""},
        {"the high vector to a low-priority routine", 0x08, {kBra}, {{0, RELOCT_BRA, "slow"}}, plain, ""},
        {"the low vector to a high-priority routine", 0x18, {kGoto, kWord2}, {{0, RELOCT_GOTO, "fast"}}, plain,
         "file './b.o' sends the low-priority interrupts (0x0018) to 'fast', a high-priority routine of file "
         "'./a.o' (#pragma interrupt), whose RETFIE 1 restores W, STATUS and BSR from the fast-return registers, "
         "which only a high-priority interrupt fills: declare it with #pragma interruptlow, or send the "
         "high-priority interrupts (0x08) to it."},
        {"a branch from the low vector", 0x18, {kBra}, {{0, RELOCT_BRA, "fast"}}, plain, lowToHigh},
        {"a conditional branch from the low vector", 0x18, {kBz, kGoto, kWord2},
         {{0, RELOCT_CONDBRA, "fast"}, {2, RELOCT_GOTO, "slow"}}, plain, "sends the low-priority interrupts (0x0018)"},
        {"a call", 0x100, {kCall, kWord2}, {{0, RELOCT_CALL, "slow"}}, plain,
         "file './b.o', section 'main', calls 'slow', an interrupt routine of file './a.o', as a function: its "
         "RETFIE turns the interrupts on."},
        {"a relative call", 0x100, {kRcall}, {{0, RELOCT_BRA, "fast"}}, plain, "calls 'fast', an interrupt routine"},
        {"a call at a vector", 0x08, {kCall, kWord2}, {{0, RELOCT_CALL, "fast"}}, plain, "calls 'fast', an interrupt"},
        {"a jump from other code", 0x100, {kNop, kGoto, kWord2}, {{2, RELOCT_GOTO, "fast"}}, plain,
         "file './b.o', section 'main', jumps to 'fast', an interrupt routine of file './a.o', from code that is no "
         "interrupt vector's (in 'kick', at 0x0102): its RETFIE returns to that code's caller with the interrupts "
         "on. Jump to a routine only from its vector (the code that an absolute section puts at 0x08 or 0x18), and "
         "call a function of its own from both."},
        {"a branch from other code", 0x100, {kBra}, {{0, RELOCT_BRA, "slow"}}, plain, "jumps to 'slow', an interrupt"},
        {"a conditional branch from other code", 0x100, {kBnz}, {{0, RELOCT_CONDBRA, "slow"}}, plain,
         "jumps to 'slow', an interrupt"},
        {"the address in code", 0x100, {kMovlw, kMovlw}, {{0, RELOCT_LOW, "fast"}, {2, RELOCT_HIGH, "fast"}}, plain,
         "file './b.o', section 'main', takes the address of 'fast', an interrupt routine of file './a.o' (in "
         "'kick', at 0x0100): a call through it runs the routine as a function, whose RETFIE turns the interrupts "
         "on. Point at an ordinary function instead, which the routine may call too."},
        {"the address in a rom table", 0x300, {0, 0}, {{2, RELOCT_LOW, "slow"}, {3, RELOCT_HIGH, "slow"}}, plain,
         "section 'main', takes the address of 'slow', an interrupt routine of file './a.o' (in 'kick', at 0x0302)",
         SCN_ROMDATA},
        // The vector's way: a dispatch, past 0x28; what follows its end is
        // no vector's; the high vector's way ends where the low one's begins.
        {"a dispatch at the high vector", 0x08, {kBtfsc, kGoto, kWord2, kGoto, kWord2},
         {{2, RELOCT_GOTO, "fast"}, {6, RELOCT_GOTO, "slow"}}, plain, ""},
        {"a dispatch at the low vector past 0x28", 0x18,
         {kBtfsc, kGoto, kWord2, kBtfss, kRetfie, kBz, kBtfsc, kBra, kBtfsc, kGoto, kWord2},
         {{2, RELOCT_GOTO, "slow"}, {10, RELOCT_CONDBRA, "slow"}, {14, RELOCT_BRA, "slow"}, {18, RELOCT_GOTO, "slow"}},
         plain, ""},
        {"a high-priority routine past 0x28 on the low vector's way", 0x18,
         {kBtfsc, kGoto, kWord2, kBtfss, kRetfie, kBz, kBtfsc, kBra, kBtfsc, kGoto, kWord2},
         {{2, RELOCT_GOTO, "slow"}, {10, RELOCT_CONDBRA, "slow"}, {14, RELOCT_BRA, "slow"}, {18, RELOCT_GOTO, "fast"}},
         plain, "sends the low-priority interrupts (0x002a) to 'fast'"},
        {"a jump after the vector's goto", 0x18, {kGoto, kWord2, kGoto, kWord2},
         {{0, RELOCT_GOTO, "slow"}, {4, RELOCT_GOTO, "slow"}}, plain,
         "jumps to 'slow', an interrupt routine of file './a.o', from code that is no interrupt vector's (in 'kick', "
         "at 0x001c)"},
        {"a jump after the vector's retfie", 0x08, {kRetfie, kBra}, {{2, RELOCT_BRA, "fast"}}, plain,
         "jumps to 'fast', an interrupt routine of file './a.o', from code that is no interrupt vector's"},
        {"the high vector's way up to 0x18", 0x08, {kBz, kNop, kNop, kNop, kNop, kNop, kNop, kNop, kGoto, kWord2},
         {{0, RELOCT_CONDBRA, "fast"}, {16, RELOCT_GOTO, "fast"}}, plain,
         "sends the low-priority interrupts (0x0018) to 'fast'"},
        // Code of another tool: its routines are unknown, its references
        // to those of a compiled file are judged alike.
        {"code of another tool at its vector", 0x08, {kGoto, kWord2}, {{0, RELOCT_GOTO, "fast"}}, kNoRecord, ""},
        {"code of another tool from the low vector", 0x18, {kGoto, kWord2}, {{0, RELOCT_GOTO, "fast"}}, kNoRecord,
         lowToHigh},
        {"code of another tool that calls", 0x100, {kCall, kWord2}, {{0, RELOCT_CALL, "fast"}}, kNoRecord,
         "calls 'fast', an interrupt routine"},
        {"code of another tool that jumps", 0x100, {kGoto, kWord2}, {{0, RELOCT_GOTO, "slow"}}, kNoRecord,
         "jumps to 'slow', an interrupt routine"},
    };
    for (const RoutineCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        ObjectBuilder a("a.o");
        // Placed at 0x200, clear of the addresses where the cases put b.o's section: 0x08, 0x18,
        // 0x100 and 0x300. The two routines are one word each, at 0x200 and 0x202.
        a.section("isr", SCN_CODE, words({kReturn, kReturn}), STYP_ABS, 0x200)
            .symbol("fast", 0x200, 1, C_EXT, 0x20)
            .symbol("slow", 0x202, 1, C_EXT, 0x20);
        addRecord(a, Record{});
        // fast is entry 0 and slow is entry 1. These entries make them interrupt routines; without
        // them both would be ordinary functions, which may be called and jumped to from anywhere.
        a.symbol(".isr", 0, N_DEBUG, 0, compilerecord::kIsrHigh).symbol(".isr", 1, N_DEBUG, 0, compilerecord::kIsrLow);
        a.write();
        ObjectBuilder b("b.o");
        // The symbol kick marks the start of the block. The messages give it as the place of a
        // reference, together with the address: a jump at offset 2 from 0x100 is "in 'kick', at
        // 0x0102".
        b.section("main", c.kind, words(c.code), STYP_ABS, c.at)
            .symbol("fast", 0, 0, C_EXT, 0x20)
            .symbol("slow", 0, 0, C_EXT, 0x20)
            .symbol("kick", c.at, 1, C_EXT, 0x20);
        for (const RoutineRef &ref : c.refs) {
            // These are the indexes of b.o's references, fast 0 and slow 1. Every name other than
            // "fast" is taken as slow.
            const std::uint32_t target = std::string(ref.target) == "fast" ? 0 : 1;
            b.reloc("main", ref.offset, target, ref.type);
            // GOTO and CALL are two words long, and the second holds the rest of the address.
            // RELOCT_CALL2 serves both instructions.
            if (ref.type == RELOCT_GOTO || ref.type == RELOCT_CALL)
                b.reloc("main", ref.offset + 2, target, RELOCT_CALL2);
        }
        addRecord(b, c.b);
        b.write();
        expectOutcome(linkObjects(linker, {"a.o", "b.o"}), c.error, c.what);
    }
}

} // namespace

// ---- interrupt routines and the static objects they share ----

namespace {

// A function of one object: its name, what it calls (names), the static
// objects it keeps (in its object's section "NAME_data"), and, for a
// routine, its priority and the sections of its save= list.
struct Fn {
    // The defaults make a plain function short to write: {"main", {"divide"}} is a function with
    // one call, no static objects and no priority. The constructor is not explicit, so such lists
    // turn into an Fn inside the tables.
    Fn(std::string n, std::vector<std::string> c = {}, int k = 0, std::uint16_t p = 0,
       std::vector<std::string> s = {})
        : name(std::move(n)), calls(std::move(c)), keeps(k), priority(p), saves(std::move(s))
    {
    }
    std::string name;
    std::vector<std::string> calls;
    // How many objects, not which: writeFunctions names them itself, "divide_k0" and "divide_k1"
    // for two.
    int keeps;
    // Zero means an ordinary function, for which no ".isr" entry is written.
    std::uint16_t priority;
    // Section names without the leading dot; writeFunctions adds it to form the section reference.
    std::vector<std::string> saves;
};

// Writes an object of these functions, one code section each, a call
// (CALL) of each name they call; with a record or without.
void writeFunctions(const std::string &file, const std::vector<Fn> &functions, bool record = true)
{
    ObjectBuilder object(file);
    // The file name up to its first dot begins the section names: "lib.o" has the section
    // "lib_data", which is the name a save list has to use.
    const std::string base = file.substr(0, file.find('.'));
    std::vector<std::string> names;     // symbol entries in order
    // Returns the index of a name and appends the name if it is new. A caller can tell the two
    // apart by comparing the result with the size of the list before the call.
    auto indexOf = [&](const std::string &name) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return static_cast<std::uint32_t>(i);
        }
        names.push_back(name);
        return static_cast<std::uint32_t>(names.size() - 1);
    };
    // Made first, so the data section is number 1 and the function at position f of the list has
    // section f + 2. The symbols below rely on that.
    object.section(base + "_data", SCN_UDATA, 8u);
    for (const Fn &fn : functions) {
        std::vector<std::uint16_t> code;
        for (std::size_t i = 0; i < fn.calls.size(); ++i) {
            code.push_back(kCall);
            code.push_back(kWord2);
        }
        code.push_back(kReturn);
        object.section(base + "_" + fn.name, SCN_CODE, words(code));
    }
    // Definitions first (functions, then their objects), references after.
    for (std::size_t f = 0; f < functions.size(); ++f) {
        object.symbol(functions[f].name, 0, static_cast<std::int16_t>(f + 2), C_EXT, 0x20);
        indexOf(functions[f].name);
    }
    for (const Fn &fn : functions) {
        for (int k = 0; k < fn.keeps; ++k) {
            const std::string name = fn.name + "_k" + std::to_string(k);
            // Object k lies at offset k of the data section, whose 8 bytes limit how many objects
            // the functions of a file can keep.
            object.symbol(name, static_cast<std::uint32_t>(k), 1, C_EXT, 4);
            indexOf(name);
        }
    }
    for (const Fn &fn : functions) {
        for (const std::string &callee : fn.calls) {
            const std::size_t before = names.size();
            // An index equal to the old size means that the name was new, and only then is a
            // reference added. A function defined in this file, or called twice, keeps its one
            // entry.
            if (indexOf(callee) == before)
                object.symbol(callee, 0, 0, C_EXT, 0x20);
        }
        for (const std::string &section : fn.saves) {
            const std::size_t before = names.size();
            if (indexOf("." + section) == before)
                object.symbol("." + section, 0, 0, C_EXT);
        }
    }
    for (const Fn &fn : functions) {
        // Each call is two words, so call i starts at byte 4 * i and its second word is at 4 * i +
        // 2.
        for (std::size_t i = 0; i < fn.calls.size(); ++i) {
            const std::string section = base + "_" + fn.name;
            object.reloc(section, static_cast<std::uint32_t>(4 * i), indexOf(fn.calls[i]), RELOCT_CALL)
                .reloc(section, static_cast<std::uint32_t>(4 * i + 2), indexOf(fn.calls[i]), RELOCT_CALL2);
        }
    }
    // By now every name is in the list, so indexOf only looks up and the indexes stay as they are.
    // Without a record the object still has the same code, symbols and relocations.
    if (record) {
        object.symbol(".tqcc", compilerecord::kStaticLocals, N_DEBUG, 0);
        // The priorities go before the groups, so each routine is already marked when its ".save"
        // entries follow.
        for (const Fn &fn : functions) {
            if (fn.priority != 0)
                object.symbol(".isr", indexOf(fn.name), N_DEBUG, 0, fn.priority);
        }
        for (const Fn &fn : functions) {
            object.symbol(".fn", indexOf(fn.name), N_DEBUG, 0);
            for (const std::string &callee : fn.calls)
                object.symbol(".call", indexOf(callee), N_DEBUG, 0);
            for (int k = 0; k < fn.keeps; ++k)
                object.symbol(".keep", indexOf(fn.name + "_k" + std::to_string(k)), N_DEBUG, 0);
            for (const std::string &section : fn.saves)
                object.symbol(".save", indexOf("." + section), N_DEBUG, 0);
        }
    }
    object.write();
}

} // namespace

// A static object has one place for all calls of its function, so a routine that interrupts divide
// and calls it again would overwrite the values of the interrupted call. The link is refused if a
// routine and code that it may interrupt both reach a function keeping such objects, unless the
// routine saves their section. Calls are followed through other functions and files, and the
// message shows the path.
TEST(Agreement, ARoutineSavesTheStaticObjectsItSharesWithOtherCode)
{
    using compilerecord::kIsrHigh;
    using compilerecord::kIsrLow;
    struct Case {
        const char *what;
        std::vector<Fn> isr, main;
        // False writes main.o without a record. Its calls are then known only from its
        // relocations, and the message speaks of "code of file './main.o'" instead of naming a
        // function.
        bool mainRecorded;
        const char *error;
    };
    // In the case of two routines main calls nothing, yet the link is refused: the high-priority
    // tick may interrupt the low-priority tock while that is in divide. Saving a section other
    // than the one with the objects does not help, as "isr_data" against "lib_data" shows. In the
    // last case both routines save it, so main and tock are both protected.
    const std::vector<Case> cases = {
        {"the routine and main call it", {{"tick", {"divide"}, 0, kIsrHigh, {}}}, {{"main", {"divide"}}}, true,
         "interrupt routine 'tick' of file './isr.o' calls 'divide' of file './lib.o' (tick -> divide), which keeps "
         "'divide_k0' and 'divide_k1' in static objects, and 'main' of file './main.o' calls it too: the routine "
         "may interrupt that call and overwrite its values. Save the section that holds them in the routine's "
         "save= list (section(\"lib_data\")), or declare the parameters and locals of 'divide' 'auto'."},
        {"saved", {{"tick", {"divide"}, 0, kIsrHigh, {"lib_data"}}}, {{"main", {"divide"}}}, true, ""},
        {"another section saved", {{"tick", {"divide"}, 0, kIsrHigh, {"isr_data"}}}, {{"main", {"divide"}}}, true,
         "(section(\"lib_data\"))"},
        {"the routine alone calls it", {{"tick", {"divide"}, 0, kIsrHigh, {}}}, {{"main", {}}}, true, ""},
        {"through a function of a third file", {{"tick", {"middle"}, 0, kIsrHigh, {}}}, {{"main", {"divide"}}}, true,
         "calls 'divide' of file './lib.o' (tick -> middle -> divide)"},
        {"main through a function", {{"tick", {"divide"}, 0, kIsrHigh, {}}}, {{"main", {"middle"}}}, true,
         "and 'main' of file './main.o' calls it too (main -> middle -> divide)"},
        {"main of another tool", {{"tick", {"divide"}, 0, kIsrHigh, {}}}, {{"main", {"divide"}}}, false,
         "and code of file './main.o' calls it too"},
        {"a low routine under a high one", {{"tick", {"divide"}, 0, kIsrHigh, {}}, {"tock", {"divide"}, 0, kIsrLow, {}}},
         {{"main", {}}}, true, "interrupt routine 'tick' of file './isr.o' calls 'divide'"},
        {"the low one saves, the high one too",
         {{"tick", {"divide"}, 0, kIsrHigh, {"lib_data"}}, {"tock", {"divide"}, 0, kIsrLow, {"lib_data"}}},
         {{"main", {"divide"}}}, true, ""},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "DATABANK", "gpr0", 0x60, 0xFF);
        writeFunctions("isr.o", c.isr);
        // divide is the only function in these links that keeps static objects: two of them, in
        // "lib_data".
        writeFunctions("lib.o", {{"divide", {}, 2}});
        writeFunctions("main.o", c.main, c.mainRecorded);
        // A function of a third file, linked where a case calls it: any
        // function outside the routine's calls may run, and calls divide.
        std::vector<std::string> objects = {"isr.o", "lib.o", "main.o"};
        for (const std::vector<Fn> *side : {&c.isr, &c.main}) {
            for (const Fn &fn : *side) {
                // Looks only at a function's first call, so a case has to name middle first. The
                // test of the size keeps mid.o from being written and linked twice when more than
                // one function calls middle.
                if (!fn.calls.empty() && fn.calls[0] == "middle" && objects.size() == 3) {
                    writeFunctions("mid.o", {{"middle", {"divide"}}});
                    objects.push_back("mid.o");
                }
            }
        }
        expectOutcome(linkObjects(linker, objects), c.error, c.what);
    }
}

// A routine that no vector leads to never runs, but this is only worth a warning: the link must
// succeed both times. The object at the vector has no record, so a jump from such code counts as a
// way to the routine.
TEST(Agreement, ARoutineThatNoCodeLeadsToIsWarnedOf)
{
    // The verbosity belongs to the whole process and not to one linker, so it is set back to 0 at
    // the end for the tests that follow.
    setVerbose(1);
    for (const bool reached : {false, true}) {
        ScratchDir dir;
        Linker linker;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "DATABANK", "gpr0", 0x60, 0xFF);
        writeFunctions("isr.o", {{"tick", {}, 0, compilerecord::kIsrHigh, {}}});
        // The code of another tool, with a goto at the high vector or none.
        ObjectBuilder vector("main.o");
        // The word of a GOTO stands at 0x08 in both rounds, and the symbol tick is referenced in
        // both. Only the relocations differ, so neither the word nor the mere reference may count
        // as reaching the routine.
        vector.section("vector", SCN_CODE, words({0xEF00, kWord2}), STYP_ABS, 0x08).symbol("tick", 0, 0, C_EXT, 0x20);
        if (reached)
            vector.reloc("vector", 0, 0, RELOCT_GOTO).reloc("vector", 2, 0, RELOCT_CALL2);
        vector.write();
        // The count keeps running over links and tests, so only its growth during this link says
        // anything.
        const int warnings = warningCount();
        CaptureErr capture;
        EXPECT_EQ(linkObjects(linker, {"isr.o", "main.o"}), "");
        // One warning for the routine without a way to it, and none once the relocations exist.
        // The second half shows that the link gives no other warning that could hide a mistake in
        // the first.
        EXPECT_EQ(warningCount() - warnings, reached ? 0 : 1);
        if (!reached) {
            EXPECT_NE(capture.text().find("Warning - interrupt routine 'tick' of file './isr.o' is reached by no code "
                                          "of the link: no vector leads to it"),
                      std::string::npos)
                << capture.text();
        }
    }
    setVerbose(0);
}
