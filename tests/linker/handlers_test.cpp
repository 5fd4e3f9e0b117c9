// The Linker's definition handlers: what each accepts and the message of
// each refusal.
#include <functional>

#include <gtest/gtest.h>

#include "linker.h"

namespace {

// Feeds definitions to the add and set handlers of a Linker and checks the return value, the error
// text and the records kept. Small builders make memories and wrap a handler call as a Step, so
// that a table row can replay several definitions before the one that must fail. Order matters,
// because a stack or section may only name a memory that is already defined. Later tests give
// records a place in the command file and check how it is worked into a message, how lookups
// report a miss, and how records print and compare.
Memory mem(const std::string &name, std::uint32_t start, std::uint32_t end, std::uint8_t type = ram)
{
    return Memory(name, start, end, type, false, false, "");
}

// One definition handed to a linker: the handler's result and error text.
using Step = std::function<int(Linker &, std::string &)>;

// The lambda captures by value: a Step is stored in a table and runs long after the references
// passed in here have ended.
Step codePage(const std::string &n, std::uint32_t s, std::uint32_t e)
{
    return [=](Linker &l, std::string &err) { return l.addCodePage(mem(n, s, e, rom), err); };
}
Step dataBank(const std::string &n, std::uint32_t s, std::uint32_t e)
{
    return [=](Linker &l, std::string &err) { return l.addDataBank(mem(n, s, e), err); };
}
Step shareBank(const std::string &n, std::uint32_t s, std::uint32_t e)
{
    return [=](Linker &l, std::string &err) { return l.addShareBank(mem(n, s, e), err); };
}
Step accessBank(const std::string &n, std::uint32_t s, std::uint32_t e)
{
    return [=](Linker &l, std::string &err) { return l.addAccessBank(mem(n, s, e), err); };
}
// Inside this builder rom and ram are memory names and hide the type constants used by mem(). An
// empty string leaves that side of the SECTION without a memory.
Step section(const std::string &n, const std::string &rom, const std::string &ram)
{
    return [=](Linker &l, std::string &err) { return l.addSectionDesc(SectionDesc(n, rom, ram), err); };
}
Step stack(std::uint32_t size, const std::string &ram)
{
    return [=](Linker &l, std::string &err) { return l.setStackDesc(StackDesc(size, ram), err); };
}

struct HandlerCase {
    const char *what;
    // Run in order on a fresh linker, and each must return 1; they set up the state that the last
    // step clashes with.
    std::vector<Step> accepted;  // definitions that all pass
    Step refused;                // the one that fails
    const char *message;
};

TEST(LinkerHandlers, RefusalsAndTheirMessages)
{
    // Messages are compared whole, including a trailing space, after which a place can be
    // appended. Object names are compared as written, so "main.o" and "./main.o" are two objects.
    // The page "third" from 0x7FF to 0x900 touches both earlier pages, and the first is named.
    // Code and data are separate address spaces: gpr0 may cover the addresses of page0, but the
    // access bank clashes with gpr0. The share bank from 0x120 to 0x13F has 0x20 bytes where its
    // namesakes have 0x10; the one from 0x28 to 0x37 has the right length but overlaps.
    const std::vector<HandlerCase> cases = {
        {"second heap",
         {[](Linker &l, std::string &e) { return l.setMinHeapSize(16, e); }},
         [](Linker &l, std::string &e) { return l.setMinHeapSize(32, e); },
         "multiple min heap sizes declared: '16', '32'"},
        {"second map file",
         {[](Linker &l, std::string &e) { return l.setMapFile("a.map", e); }},
         [](Linker &l, std::string &e) { return l.setMapFile("b.map", e); },
         "multiple map files declared: 'a.map', 'b.map'"},
        {"second output file",
         {[](Linker &l, std::string &e) { return l.setOutputFile("a.cof", e); }},
         [](Linker &l, std::string &e) { return l.setOutputFile("b.cof", e); },
         "multiple output files declared: 'a.cof', 'b.cof'"},
        {"object twice",
         {[](Linker &l, std::string &e) { return l.addObjectFile("main.o", e); },
          [](Linker &l, std::string &e) { return l.addObjectFile("./main.o", e); }},
         [](Linker &l, std::string &e) { return l.addObjectFile("main.o", e); },
         "mutliple inclusion of object file 'main.o' "},
        {"library twice",
         {[](Linker &l, std::string &e) { return l.addLibraryFile("rt.lib", e); }},
         [](Linker &l, std::string &e) { return l.addLibraryFile("rt.lib", e); },
         "mutliple inclusion of library file 'rt.lib' "},
        {"code pages overlap",
         {codePage("page0", 0, 0x7FF), codePage("page1", 0x800, 0xFFF)},
         codePage("third", 0x7FF, 0x900),
         "memory 'third' overlaps memory 'page0' "},
        {"code page and bank apart",
         {codePage("page0", 0, 0x7FF), dataBank("gpr0", 0, 0x7FF)},
         accessBank("acc", 0x10, 0x20),
         "memory 'acc' overlaps memory 'gpr0' "},
        {"share bank length",
         {shareBank("gpr", 0x20, 0x2F), shareBank("gpr", 0xA0, 0xAF)},
         shareBank("gpr", 0x120, 0x13F),
         "inconsistent length definitions of SHAREBANK 'gpr' "},
        {"share bank overlap names itself",
         {shareBank("gpr", 0x20, 0x2F), shareBank("gpr", 0xA0, 0xAF)},
         shareBank("gpr", 0x28, 0x37),
         "memory 'gpr' overlaps memory 'gpr' "},
        {"bank named like a share bank",
         {shareBank("gpr", 0x20, 0x2F)},
         dataBank("gpr", 0x100, 0x1FF),
         "duplicate definition of memory 'gpr' "},
        {"share bank named like a bank",
         {dataBank("gpr", 0x100, 0x1FF)},
         shareBank("gpr", 0x20, 0x2F),
         "duplicate definition of memory 'gpr' "},
        {"code page named like a bank",
         {dataBank("x", 0x100, 0x1FF)},
         codePage("x", 0, 0xFF),
         "duplicate definition of memory 'x' "},
        {"stack before its bank",
         {},
         stack(0x40, "gpr1"),
         "undefined DATABANK/SHAREBANK 'gpr1' for STACK. "},
        {"second stack",
         {dataBank("gpr1", 0, 0xFF), stack(0x40, "gpr1")},
         stack(0x20, ""),
         "multiple STACK definitions "},
        {"section in a bank as ROM",
         {dataBank("gpr0", 0, 0xFF)},
         section(".code", "gpr0", ""),
         "undefined CODEPAGE 'gpr0' for SECTION '.code' "},
        {"section in a code page as RAM",
         {codePage("page", 0, 0xFF)},
         section(".data", "", "page"),
         "undefined DATABANK/SHAREBANK 'page' for SECTION '.data' "},
        {"section twice",
         {codePage("page", 0, 0xFF), codePage("page2", 0x100, 0x1FF), section(".code", "page", "")},
         section(".code", "page2", ""),
         "duplicate definitions of SECTION '.code' "},
    };
    for (const HandlerCase &c : cases) {
        Linker linker;
        std::string error;
        for (const Step &step : c.accepted)
            EXPECT_EQ(step(linker, error), 1) << c.what << ": " << error;
        // Cleared so that the text compared below can only come from the refused step.
        error.clear();
        EXPECT_EQ(c.refused(linker, error), 0) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
}

TEST(LinkerHandlers, AcceptedDefinitionsAreRecordedInOrder)
{
    Linker linker;
    std::string error;
    // The memories come first because the STACK and SECTION below look up "acc", "page" and "gpr0"
    // by name when they are added.
    ASSERT_TRUE(linker.addCodePage(mem("page", 0, 0x7FF, rom), error));
    ASSERT_TRUE(linker.addDataBank(mem("gpr0", 0x20, 0x7F), error));
    ASSERT_TRUE(linker.addShareBank(mem("sh", 0x80, 0x8F), error));
    // Share banks may repeat a name if their lengths agree and they do not overlap; both are 0x10
    // bytes and both are kept.
    ASSERT_TRUE(linker.addShareBank(mem("sh", 0x100, 0x10F), error));
    ASSERT_TRUE(linker.addAccessBank(mem("acc", 0, 0x1F), error));
    // An access bank will do for the stack, although the refusal text speaks only of DATABANK and
    // SHAREBANK.
    ASSERT_TRUE(linker.setStackDesc(StackDesc(0x40, "acc"), error));
    ASSERT_TRUE(linker.addSectionDesc(SectionDesc(".code", "page", "gpr0"), error));
    ASSERT_TRUE(linker.addLibPath("lib", error));
    // Unlike an object or library file, a repeated library path is accepted and kept twice.
    ASSERT_TRUE(linker.addLibPath("lib", error));
    ASSERT_TRUE(linker.setStrip(1, error));
    ASSERT_TRUE(linker.setMinHeapSize(64, error));

    EXPECT_EQ(linker.cCodePage.size(), 1u);
    EXPECT_EQ(linker.cDataBanks.size(), 1u);
    EXPECT_EQ(linker.cShareBanks.size(), 2u);
    EXPECT_EQ(linker.cAccessBanks.size(), 1u);
    EXPECT_EQ(linker.cHasStackDesc, 1u);
    EXPECT_EQ(linker.cStackDesc.size(), 0x40u);
    EXPECT_EQ(linker.cStackDesc.runMemory(), "acc");
    ASSERT_EQ(linker.cSectionDesc.size(), 1u);
    EXPECT_EQ(linker.cSectionDesc[0].loadMemory(), "page");
    EXPECT_EQ(linker.cSectionDesc[0].runMemory(), "gpr0");
    EXPECT_EQ(linker.cLibPath, (std::vector<std::string>{"lib", "lib"}));
    EXPECT_EQ(linker.cStrip, 1u);
    EXPECT_EQ(linker.cMinHeapSize, 64u);
    EXPECT_EQ(linker.cHasMinHeapSize, 1u);
}

// Places as the parser records them: "'./app.lkr:N'".
std::string lkrLine(int n) { return "'./app.lkr:" + std::to_string(n) + "'"; }

// Works on its own copy and returns it, so that a memory can be given its line inside the call
// that adds it.
Memory definedAtLine(Memory m, int n)
{
    m.setDefinedAt(lkrLine(n));
    return m;
}

TEST(LinkerHandlers, ARefusalNamesItsLineAndTheClashingOne)
{
    Linker linker;
    std::string error;
    // Each definition gets a line number of its own, 1 to 6, so the number in a message tells
    // which record was found to clash.
    ASSERT_TRUE(linker.addCodePage(definedAtLine(mem("page", 0, 0x7FF, rom), 1), error));
    ASSERT_TRUE(linker.addDataBank(definedAtLine(mem("gpr0", 0x000, 0x0FF), 2), error));
    ASSERT_TRUE(linker.addDataBank(definedAtLine(mem("gpr1", 0x100, 0x1FF), 3), error));
    ASSERT_TRUE(linker.addShareBank(definedAtLine(mem("sh", 0x200, 0x20F), 4), error));
    SectionDesc code(".code", "page", "");
    code.setDefinedAt(lkrLine(5));
    ASSERT_TRUE(linker.addSectionDesc(code, error));
    StackDesc stack(0x40, "gpr0");
    stack.setDefinedAt(lkrLine(6));
    ASSERT_TRUE(linker.setStackDesc(stack, error));

    // The other place is that of the memory, section or stack clashed with,
    // not of the latest definition.
    struct Case {
        std::function<int(std::string &)> define;
        const char *message;
    };
    // Names the existing "gpr1" as its memory, so that the repeated section name is the only
    // ground for refusal.
    SectionDesc again(".code", "", "gpr1");
    again.setDefinedAt(lkrLine(9));
    // "gpr9" must still be undefined when this is added. An earlier case tries to define a bank of
    // that name and is refused, so a refused memory must not stay in the list.
    SectionDesc nowhere(".data", "", "gpr9");
    nowhere.setDefinedAt(lkrLine(9));
    StackDesc second(0x20, "");
    second.setDefinedAt(lkrLine(9));
    const std::vector<Case> cases = {
        {[&](std::string &e) { return linker.addAccessBank(definedAtLine(mem("gpr0", 0xF00, 0xF5F), 9), e); },
         "duplicate definition of memory 'gpr0' in './app.lkr:9' (the other in './app.lkr:2')"},
        {[&](std::string &e) { return linker.addDataBank(definedAtLine(mem("gpr9", 0x180, 0x27F), 9), e); },
         "memory 'gpr9' overlaps memory 'gpr1' in './app.lkr:9' (the other in './app.lkr:3')"},
        {[&](std::string &e) { return linker.addShareBank(definedAtLine(mem("sh", 0x300, 0x31F), 9), e); },
         "inconsistent length definitions of SHAREBANK 'sh' in './app.lkr:9' (the other in './app.lkr:4')"},
        {[&](std::string &e) { return linker.addSectionDesc(again, e); },
         "duplicate definitions of SECTION '.code' in './app.lkr:9' (the other in './app.lkr:5')"},
        {[&](std::string &e) { return linker.addSectionDesc(nowhere, e); },
         "undefined DATABANK/SHAREBANK 'gpr9' for SECTION '.data' in './app.lkr:9'"},
        {[&](std::string &e) { return linker.setStackDesc(second, e); },
         "multiple STACK definitions in './app.lkr:9' (the other in './app.lkr:6')"},
    };
    // The cases share one linker, so a refusal that changed its state would show in the cases
    // after it.
    for (const Case &c : cases) {
        error.clear();
        EXPECT_EQ(c.define(error), 0) << c.message;
        EXPECT_EQ(error, c.message);
    }
}

TEST(LinkDefinitions, APlaceFollowsTheTextAsItStands)
{
    struct Case {
        const char *text, *place, *other, *result;
    };
    // The end of the text decides how the place is joined. After a space or a quote it continues
    // the sentence with "in", and a missing space is added. After a full stop, with or without a
    // space, it opens a new sentence with a capital and closes it with a full stop. The other
    // place goes in parentheses, except when it stands alone after a full stop. With no place at
    // all, the text comes back unchanged, trailing space included.
    const std::vector<Case> cases = {
        {"memory 'a' overlaps memory 'b' ", "", "", "memory 'a' overlaps memory 'b' "},
        {"memory 'a' overlaps memory 'b' ", "'x.lkr:2'", "", "memory 'a' overlaps memory 'b' in 'x.lkr:2'"},
        {"memory 'a' overlaps memory 'b' ", "'x.lkr:2'", "'x.lkr:1'",
         "memory 'a' overlaps memory 'b' in 'x.lkr:2' (the other in 'x.lkr:1')"},
        {"heap: '16', '32'", "'x.lkr:2'", "", "heap: '16', '32' in 'x.lkr:2'"},
        {"for STACK. ", "'x.lkr:2'", "", "for STACK. In 'x.lkr:2'."},
        {"length=0x10.", "'x.lkr:2'", "'x.lkr:1'", "length=0x10. In 'x.lkr:2' (the other in 'x.lkr:1')."},
        {"object file 'a.o' ", "", "'x.lkr:1'", "object file 'a.o' (the other in 'x.lkr:1')"},
        {"not found.", "", "'x.lkr:1'", "not found. The other in 'x.lkr:1'."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withPlace(c.text, c.place, c.other), c.result) << c.text;
}

TEST(LinkerHandlers, LookupsFindTheFirstOfAName)
{
    // Two memories share the name "b"; the start address 2 proves that the earlier one is
    // returned.
    std::list<Memory> list = {mem("a", 0, 1), mem("b", 2, 3), mem("b", 4, 5)};
    std::list<Memory>::iterator pos;
    ASSERT_EQ(findMemory(list, pos, "b"), 1);
    EXPECT_EQ(pos->start(), 2u);
    // A miss returns 0 and moves the iterator to the end, so it must not be dereferenced then.
    EXPECT_EQ(findMemory(list, pos, "c"), 0);
    EXPECT_TRUE(pos == list.end());

    const std::vector<SectionDesc> descs = {SectionDesc(".a", "p", ""), SectionDesc(".b", "q", "")};
    std::vector<SectionDesc>::const_iterator at;
    ASSERT_EQ(findSectionDesc(descs, at, ".b"), 1);
    EXPECT_EQ(at->loadMemory(), "q");
    EXPECT_EQ(findSectionDesc(descs, at, ".c"), 0);
    EXPECT_TRUE(at == descs.end());
}

TEST(LinkDefinitions, RecordsPrintAndCompare)
{
    std::ostringstream out;
    // The load memory is printed before the run memory, and an empty one leaves nothing after its
    // equals sign.
    SectionDesc(".code", "page", "").print(out);
    StackDesc(0x40, "gpr1").print(out);
    EXPECT_EQ(out.str(), "SectionDesc:  cName=.code, cLoadMemory=page, cRunMemory=\n"
                         "StackDesc:  cSize=0x00000040, cRunMemory=gpr1\n");
    // Section records are equal when their names are, whatever their memories.
    EXPECT_TRUE(SectionDesc("a", "x", "") == SectionDesc("a", "y", "z"));
    EXPECT_TRUE(SectionDesc("a", "", "") < SectionDesc("b", "", ""));
    // Size is compared before the memory name: 1 comes before 2 although "x" sorts after "a".
    EXPECT_TRUE(StackDesc(1, "x") < StackDesc(2, "a"));
}

} // namespace
