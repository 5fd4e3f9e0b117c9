// Pragma lines: the records they become, the lines that vanish and the
// diagnostics of malformed ones.
#include "ctokens.h"
#include "frontend_fixture.h"

namespace {

class PragmaTest : public FrontEndTest {
protected:
    // Scans the text; true when its first token is a pragma, whose record
    // lands in `pragma`.
    bool scanPragma(const std::string &text)
    {
        std::vector<int> t = tokens(text);
        rest = t;
        if (t.empty() || t[0] != TK_PRAGMA)
            return false;
        rest.erase(rest.begin());
        return true;
    }
    // Scans the text to its end, not just its first line. The result tells whether the first token
    // was TK_PRAGMA; rest gets the tokens after it, or all tokens when the first is something
    // else.
    bool scanPragmaRecord(const std::string &text)
    {
        feed(text);
        // Diagnostics are printed while yylex runs, so the capture has to open before the first
        // token and stay open until the last.
        StdoutCapture capture;
        int t = yylex();
        rest.clear();
        // yylval is shared by all tokens, so the record is copied out before the loop below scans
        // on. The copy is shallow: names and the save list are still reached through the scanner's
        // pointers.
        if (t == TK_PRAGMA)
            pragma = *yylval.pragma;
        else if (t != 0)
            rest.push_back(t);
        // If the first token was already 0, this calls yylex once more past the end and relies on
        // getting 0 again.
        for (int u; (u = yylex()) != 0;)
            rest.push_back(u);
        output = capture.finish();
        return t == TK_PRAGMA;
    }

    std::vector<std::string> saveList() const
    {
        std::vector<std::string> items;
        for (PragmaSaveItem *i = pragma.interrupt.saveList; i; i = i->next)
            items.push_back(std::to_string(i->kind) + ":" + i->name);
        return items;
    }

    Pragma pragma{};
    std::vector<int> rest;
};

TEST_F(PragmaTest, ListAndNolist)
{
    ASSERT_TRUE(scanPragmaRecord("#pragma list\n"));
    EXPECT_EQ(pragma.kind, PRAGMA_LIST);
    ASSERT_TRUE(scanPragmaRecord("#pragma nolist\n"));
    EXPECT_EQ(pragma.kind, PRAGMA_NOLIST);
    // A blank before '#' means the line does not start with it.
    EXPECT_FALSE(scanPragmaRecord(" #pragma nolist\n"));
}

TEST_F(PragmaTest, PragmaRecognizedOnlyAtTheStartOfALine)
{
    ASSERT_TRUE(scanPragmaRecord("# \t pragma nolist\nx"));
    EXPECT_EQ(pragma.kind, PRAGMA_NOLIST);
    EXPECT_EQ(rest, (std::vector<int>{TK_IDENTIFIER}));

    // Not at the start of a line: '#' is skipped and the words reach the parser.
    EXPECT_EQ(tokens("x #pragma list\n"),
              (std::vector<int>{TK_IDENTIFIER, TK_IDENTIFIER, TK_IDENTIFIER}));
}

TEST_F(PragmaTest, SectionPragmas)
{
    // A section word alone is complete: the null name and the cleared addressGiven tell it from a
    // named or placed section.
    ASSERT_TRUE(scanPragmaRecord("#pragma code\n"));
    EXPECT_EQ(pragma.kind, PRAGMA_SECTION);
    EXPECT_EQ(pragma.section.type, SECTION_CODE);
    EXPECT_EQ(pragma.section.name, nullptr);
    EXPECT_EQ(pragma.section.addressGiven, 0);

    ASSERT_TRUE(scanPragmaRecord("#pragma udata overlay shared mydata = 0x100\n"));
    EXPECT_EQ(pragma.section.type, SECTION_UDATA);
    EXPECT_EQ(pragma.section.overlay, 1);
    EXPECT_EQ(pragma.section.shared, 1);
    // Attributes that are not written stay 0, even when others are given on the same line.
    EXPECT_EQ(pragma.section.access, 0);
    EXPECT_STREQ(pragma.section.name, "mydata");
    EXPECT_EQ(pragma.section.addressGiven, 1);
    EXPECT_EQ(pragma.section.address, 256);

    // One row for each base: 010 is octal, 8; 300 is decimal; 0X7F is 7 * 16 + 15 = 127.
    const struct {
        const char *text;
        uint8_t type;
        int32_t address;
    } cases[] = {
        {"#pragma idata access d = 010\n", SECTION_IDATA, 8},
        {"#pragma romdata tab = 300\n", SECTION_ROMDATA, 300},
        {"#pragma code c = 0X7F\n", SECTION_CODE, 127},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(scanPragmaRecord(c.text)) << c.text;
        EXPECT_EQ(pragma.section.type, c.type) << c.text;
        EXPECT_EQ(pragma.section.address, c.address) << c.text;
    }
    EXPECT_EQ(output, "");
}

TEST_F(PragmaTest, MalformedSectionPragmas)
{
    const struct {
        const char *text;
        const char *output;
        // Tokens that still come through after the error. Only the last row has one: of its two
        // constants, one reaches the parser.
        std::vector<int> rest;
    } cases[] = {
        // '=' without an integer constant after it.
        {"#pragma udata d = x\n", "f.c:1:Error [1013] error in pragma directive\n", {}},
        {"#pragma udata d = \"s\"\n", "f.c:1:Error [1013] error in pragma directive\n", {}},
        {"#pragma udata d =\n", "f.c:1:Error [1013] error in pragma directive\n", {}},
        // An attribute given twice with no name after it: one error.
        {"#pragma udata access access\n", "f.c:1:Error [1013] error in pragma directive\n", {}},
        {"#pragma udata overlay\n", "f.c:1:Error [1013] error in pragma directive\n", {}},
        {"#pragma code 5\n", "f.c:1:Error [1013] error in pragma directive\n", {}},
        {"#pragma code a b\n", "f.c:1:Error [1013] error in pragma directive\n", {}},
        {"#pragma code a = 5 6\n", "f.c:1:Error [1013] error in pragma directive\n", {}},
        {"#pragma list now\n", "f.c:1:Error [1013] error in pragma directive\n", {}},
        // Not dropped: what follows reaches the parser.
        {"#pragma list 1 2\n", "f.c:1:Error [1013] error in pragma directive\n", {TK_CONSTANT}},
    };
    for (const auto &c : cases) {
        // Error counts run on from scan to scan, so every row starts from cleared diagnostics.
        resetDiagnostics();
        EXPECT_FALSE(scanPragmaRecord(c.text)) << c.text;
        EXPECT_EQ(output, c.output) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST_F(PragmaTest, AttributeGivenTwice)
{
    // The error names the section the line resumes.
    ASSERT_TRUE(scanPragmaRecord("#pragma udata shared shared s\n"));
    EXPECT_EQ(output, "f.c:1:Error [1014] attribute mismatch in resumption of section 's'\n");
    // The repeated attribute is an error, yet the record is still delivered, with the flag at 1
    // and the name in place.
    EXPECT_EQ(pragma.section.shared, 1);
    EXPECT_STREQ(pragma.section.name, "s");
    resetDiagnostics();
    // The two uses need not be adjacent: overlay stands between them here.
    ASSERT_TRUE(scanPragmaRecord("#pragma udata access overlay access s1 = 0x60\n"));
    EXPECT_EQ(output, "f.c:1:Error [1014] attribute mismatch in resumption of section 's1'\n");
    EXPECT_STREQ(pragma.section.name, "s1");
}

TEST_F(PragmaTest, InterruptPragmas)
{
    ASSERT_TRUE(scanPragmaRecord("#pragma interrupt isr\n"));
    EXPECT_EQ(pragma.kind, PRAGMA_INTERRUPT);
    EXPECT_STREQ(pragma.interrupt.function, "isr");
    EXPECT_EQ(pragma.interrupt.section, nullptr);
    EXPECT_EQ(pragma.interrupt.highPriority, 1);
    EXPECT_EQ(pragma.interrupt.saveList, nullptr);

    // A word between the function name and save is taken as the section.
    ASSERT_TRUE(scanPragmaRecord("#pragma interruptlow low lowsave save=a, b\n"));
    EXPECT_EQ(pragma.interrupt.highPriority, 0);
    EXPECT_STREQ(pragma.interrupt.section, "lowsave");
    EXPECT_EQ(saveList(), (std::vector<std::string>{"0:b", "0:a"}));

    // Items are put at the front: v first, then the section s.
    ASSERT_TRUE(scanPragmaRecord("#pragma interrupt isr save=section(\"s\"), v\n"));
    // The leading number is the item's kind: 0 for a plain symbol, 1 for section("...").
    EXPECT_EQ(saveList(), (std::vector<std::string>{"0:v", "1:s"}));

    ASSERT_TRUE(scanPragmaRecord("#pragma interrupt isr save\n"));
    EXPECT_EQ(pragma.interrupt.saveList, nullptr);
    EXPECT_EQ(output, "");
}

TEST_F(PragmaTest, ManagedResourcesAreNotSaved)
{
    ASSERT_TRUE(scanPragmaRecord("#pragma interrupt isr save=WREG, PRODL\n"));
    EXPECT_EQ(output, "f.c:1:Error [1019] 'WREG' is a compiler managed resource - it should "
                      "not appear in a save= list\n");
    // Unlike a token that is no name, a managed resource does not end the list: WREG is left out
    // and PRODL after it is still read.
    EXPECT_EQ(saveList(), (std::vector<std::string>{"0:PRODL"}));
}

TEST_F(PragmaTest, MalformedInterruptPragmas)
{
    const struct {
        const char *text;
        // Whether a record is delivered in spite of the error.
        bool complete;
        const char *output;
    } cases[] = {
        {"#pragma interrupt\n", false, "f.c:1:Error [1018] function name expected in 'interrupt' pragma\n"},
        {"#pragma interrupt 5\n", false, "f.c:1:Error [1018] function name expected in 'interrupt' pragma\n"},
        {"#pragma interrupt isr sec x\n", false, "f.c:1:Error [1020] unexpected input following 'interrupt'\n"},
        {"#pragma interrupt isr 5\n", false, "f.c:1:Error [1020] unexpected input following 'interrupt'\n"},
        {"#pragma interrupt isr save x\n", false, "f.c:1:Error [1002] syntax error, '=' expected\n"},
        // The list stops at the fault; the items read so far are kept.
        {"#pragma interrupt isr save=a, 5\n", true, "f.c:1:Error [1017] symbol name expected in 'interrupt' pragma\n"},
        {"#pragma interrupt isr save=section(x)\n",
         false,
         "f.c:1:Error [1002] syntax error, 'string constant' expected\n"
         "f.c:1:Error [1020] unexpected input following 'interrupt'\n"},
        {"#pragma interrupt isr save=section(\"s\" x\n",
         false,
         "f.c:1:Error [1002] syntax error, ')' expected\n"
         "f.c:1:Error [1020] unexpected input following 'interrupt'\n"},
    };
    for (const auto &c : cases) {
        resetDiagnostics();
        EXPECT_EQ(scanPragmaRecord(c.text), c.complete) << c.text;
        EXPECT_EQ(output, c.output) << c.text;
        EXPECT_TRUE(rest.empty()) << c.text;
    }
    // The table compares only messages, so this scans the one delivered case again to check its
    // list: a is kept and 5 ends it.
    ASSERT_TRUE(scanPragmaRecord("#pragma interrupt isr save=a, 5\n"));
    EXPECT_EQ(saveList(), (std::vector<std::string>{"0:a"}));
}

TEST_F(PragmaTest, UnknownAndMisspelledPragmasAreIgnored)
{
    EXPECT_FALSE(scanPragmaRecord("#pragma Interrupt isr\nx"));
    EXPECT_EQ(output, "f.c:1:Warning [2002] unknown pragma 'Interrupt'\n");
    EXPECT_EQ(rest, (std::vector<int>{TK_IDENTIFIER}));
    EXPECT_EQ(getWarningCount(), 1u);
    EXPECT_EQ(getErrorCount(), 0u);

    // A line that begins with a constant or a string is dropped quietly.
    for (const char *text : {"#pragma 5 list\nx", "#pragma \"s\" list\nx", "#pragma\nx"}) {
        resetDiagnostics();
        EXPECT_FALSE(scanPragmaRecord(text)) << text;
        EXPECT_EQ(output, "") << text;
        EXPECT_EQ(rest, (std::vector<int>{TK_IDENTIFIER})) << text;
    }
}

TEST_F(PragmaTest, VarlocateRecordsItemsForTheOptimizer)
{
    // Both calls return false although the lines are valid, since varlocate produces no token. The
    // items of both lines gather in one list, where 0x101 shows up as bank 1.
    EXPECT_FALSE(scanPragmaRecord("#pragma varlocate 0x101 a, b\n"));
    EXPECT_FALSE(scanPragmaRecord("#pragma varlocate \"sec\" c\n"));
    EXPECT_EQ(output, "");
    std::vector<std::string> items;
    for (VarlocateItem *i = getVarlocateList(); i; i = i->next)
        items.push_back(i->kind == VARLOCATE_BANK ? std::to_string(i->bank) + ":" + i->name
                                                  : std::string(i->section) + ":" + i->name);
    EXPECT_EQ(items, (std::vector<std::string>{"sec:c", "1:b", "1:a"}));

    // The first line names neither a bank nor a section; the second lacks the comma between a and
    // b.
    for (const char *text : {"#pragma varlocate x\n", "#pragma varlocate 1 a b\n"}) {
        resetDiagnostics();
        EXPECT_FALSE(scanPragmaRecord(text)) << text;
        // Looks only for the message within the output, so the test does not fix the position or
        // any further text.
        EXPECT_NE(output.find("[1013] error in pragma directive"), std::string::npos) << text;
    }
}

}  // namespace
