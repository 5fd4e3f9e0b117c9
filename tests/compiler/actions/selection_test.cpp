// C text through the matcher and the rule actions of statements, moves,
// objects, values, arguments and returns: the records of each function
// before the optimizer, and the reducer's trace.
#include "reduce_fixture.h"

#include <algorithm>

#include "gensettings.h"
#include "hlalloc.h"
#include "matcherstates.h"

namespace {

class SelectionTest : public ReduceTest {
protected:
    // The records of f in the unit.
    std::vector<std::string> code(const std::string &text, const std::string &f = "f")
    {
        return body(compile(text), f);
    }
    // The lines of `all` from the first that equals `first`, `count` of them.
    static std::vector<std::string> slice(const std::vector<std::string> &all, const std::string &first,
                                          std::size_t count)
    {
        auto at = std::find(all.begin(), all.end(), first);
        EXPECT_NE(at, all.end()) << "no line '" << first << "' in:\n" << showLines(all);
        if (at == all.end())
            return {};
        return std::vector<std::string>(at, at + static_cast<long>(std::min<std::size_t>(count, all.end() - at)));
    }
};

} // namespace

TEST_F(SelectionTest, DeclarationsAreRecordedUnlessExtern)
{
    const Reduction r = compile("extern char e;\nchar g;\nstatic int s;\nvoid h(void);\n");
    std::vector<std::string> decls;
    for (const std::string &line : r.lines) {
        if (line.compare(0, 7, "OC_DECL") == 0)
            decls.push_back(line);
    }
    EXPECT_EQ(decls, (std::vector<std::string>{"OC_DECL: g", "OC_DECL: s"})) << showLines(r.lines);
}

TEST_F(SelectionTest, MovesOfConstantsAndValues)
{
    EXPECT_EQ(code("int x;\nvoid f(void) { x = 0x00FF; }"),
              (std::vector<std::string>{"OC_BBLOCK", "movlb high( x )", "setf x, 1", "clrf x + 1, 1", "OC_EBLOCK",
                                        "OC_LABEL: #return_lbl00000", "return 0"}));
    // The matcher takes the value through W (cost 3) over two constant
    // stores (cost 4): one MOVLW serves both.
    EXPECT_EQ(code("#pragma udata access fast\nnear char a, b;\nvoid f(void) { a = b = 5; }"),
              (std::vector<std::string>{"OC_BBLOCK", "movlw 5", "movwf b, 0", "movwf a, 0", "OC_EBLOCK",
                                        "OC_LABEL: #return_lbl00000", "return 0"}));
    // Each action selects the bank of its own banked operand; an access
    // operand gets none.
    EXPECT_EQ(code("char far y;\nvoid f(void) { y = y = 5; }"),
              (std::vector<std::string>{"OC_BBLOCK", "movlw 5", "movlb high( y )", "movwf y, 1", "movlb high( y )",
                                        "movwf y, 1", "OC_EBLOCK", "OC_LABEL: #return_lbl00000", "return 0"}));
    // The value of a comma expression is its right operand's location.
    EXPECT_EQ(slice(code("short long v, w;\nint x;\nvoid f(void) { w = (x = 1, v); }"), "movff v", 6),
              (std::vector<std::string>{"movff v", "word2 w", "movff v + 1", "word2 w + 1", "movff v + 2",
                                        "word2 w + 2"}));
}

TEST_F(SelectionTest, ProgramMemoryObjects)
{
    // The table pointer, then each byte through TABLAT. (A constant store
    // and a read take the table pointer from the pointer rules' cover, whose
    // actions come with the pointer rules: built nodes test them.)
    EXPECT_EQ(code("rom int r;\nint v;\nvoid f(void) {\n  r = v;\n}"),
              (std::vector<std::string>{"OC_BBLOCK", "movlw r", "movwf TBLPTRL, 0", "movlw high( r )",
                                        "movwf TBLPTRL + 1, 0", "movff v", "word2 TABLAT", "tblwtpostinc",
                                        "movff v + 1", "word2 TABLAT", "tblwt", "OC_EBLOCK",
                                        "OC_LABEL: #return_lbl00000", "return 0"}));
}

TEST_F(SelectionTest, FrameObjects)
{
    const std::vector<std::string> f = code("char g, g2;\nchar s[400];\nlong m;\n"
                                            "void f(void) {\n  char lc;\n  long ll;\n"
                                            "  lc = g;\n  g = lc;\n  g2 = lc = g;\n  s[300] = lc;\n  m = ll;\n}");
    EXPECT_EQ(slice(f, "movff g", 24),
              (std::vector<std::string>{
                  "movff g", "word2 INDF2",                                   // lc = g (84): slot 0 is INDF2
                  "movff INDF2", "word2 g",                                   // g = lc (2590)
                  "movlw 0", "movff g", "word2 PLUSW2", "movf PLUSW2, 0, 0",  // lc = g in W (85): MOVLW 0 too
                  "movlb high( g2 )", "movwf g2, 1",                          // g2 = W
                  "movff INDF2", "word2 s + 300",                             // byte 300 of s, whole offset
                  "movlw 1", "movff PLUSW2", "word2 m", "movlw 2", "movff PLUSW2", "word2 m + 1", "movlw 3",
                  "movff PLUSW2", "word2 m + 2", "movlw 4", "movff PLUSW2", "word2 m + 3"}));
    // Parameters lie below the saved frame pointer: negative offsets as
    // their low byte.
    EXPECT_EQ(slice(code("char g;\nvoid f(char p, char q) { g = q; }"), "movlw 253", 3),
              (std::vector<std::string>{"movlw 253", "movff PLUSW2", "word2 g"}));
}

TEST_F(SelectionTest, Returns)
{
    EXPECT_EQ(code("char f(void) { return 0; }"),
              (std::vector<std::string>{"OC_BBLOCK", "clrf PRODL, 0", "OC_BRANCH #return_lbl00000", "OC_EBLOCK",
                                        "OC_LABEL: #return_lbl00000", "return 0"}));
    EXPECT_EQ(slice(code("int x;\nint f(void) { return x; }"), "movff x", 5),
              (std::vector<std::string>{"movff x", "word2 PRODL", "movff x + 1", "word2 PRODL + 1",
                                        "OC_BRANCH #return_lbl00000"}));
    const std::vector<std::string> slot = {"subwf FSR2L, 0, 0", "movwf FSR0L, 0", "movlw 0", "subwfb FSR2H, 0, 0",
                                           "movwf FSR0H, 0", "movff v + 2", "word2 POSTDEC0", "movff v + 1",
                                           "word2 POSTDEC0", "movff v", "word2 INDF0",
                                           "OC_BRANCH #return_lbl00000"};
    const std::string wide = "short long v;\nshort long f(void) { return v; }";
    std::vector<std::string> small = {"movlw 2"};
    small.insert(small.end(), slot.begin(), slot.end());
    EXPECT_EQ(slice(code(wide), "movlw 2", small.size()), small);
    setLargeStack(1);
    std::vector<std::string> large = {"movlw 3"};
    large.insert(large.end(), slot.begin(), slot.end());
    EXPECT_EQ(slice(code(wide), "movlw 3", large.size()), large);
}

TEST_F(SelectionTest, ArgumentsAndCallStatements)
{
    EXPECT_EQ(code("void g(short long);\nvoid f(void) { g(0x12FF00); }"),
              (std::vector<std::string>{"OC_BBLOCK", "clrf POSTINC1, 0", "setf POSTINC1, 0", "movlw 18",
                                        "movwf POSTINC1, 0", "call g, 0", "word2 g", "movf POSTDEC1, 0, 0",
                                        "movf POSTDEC1, 0, 0", "movf POSTDEC1, 0, 0", "OC_EBLOCK",
                                        "OC_LABEL: #return_lbl00000", "return 0"}));
    // The last argument is pushed first: the first lies right below the
    // callee's saved frame pointer.
    EXPECT_EQ(slice(code("char far c;\nint i;\nvoid g(char, int);\nvoid f(void) { g(c, i); }"), "movff i", 6),
              (std::vector<std::string>{"movff i", "word2 POSTINC1", "movff i + 1", "word2 POSTINC1", "movff c",
                                        "word2 POSTINC1"}));
}

TEST_F(SelectionTest, ATemporaryIsFreeAgainOnceReadAndTheNextStatementReusesThem)
{
    // Each assignment's value is computed into a temporary and pushed from
    // there: once pushed, its bytes serve the next argument.
    const std::vector<std::string> f = code("int i, j;\nvoid g(int, int);\nvoid f(void) {\n  int li, lj;\n"
                                            "  g(li = i, lj = j);\n  g(li = i, lj = j);\n}");
    std::vector<std::string> temps;
    for (const std::string &line : f) {
        if (line.compare(0, 11, "word2 tmp_0") == 0)
            temps.push_back(line.substr(6));
    }
    const std::vector<std::string> twice = {"tmp_0", "tmp_0 + 1", "tmp_0", "tmp_0 + 1"};
    std::vector<std::string> both = twice;
    both.insert(both.end(), twice.begin(), twice.end());
    EXPECT_EQ(temps, both) << showLines(f);
}

TEST_F(SelectionTest, InlineAssemblyComesInPlaceOneLevelDeep)
{
    // The block's label and instructions lie between the statements around
    // it, as written, and only they carry the nesting level.
    const Reduction r = compile("char c;\nvoid f(void)\n{\n    c = 1;\n    _asm\n    nop\n  here:\n"
                                "    movlw 5\n    bra here\n    _endasm\n    c = 2;\n}\n");
    EXPECT_EQ(getErrorCount(), 0u) << r.printed;
    const std::vector<std::string> lines = body(r, "f");
    EXPECT_EQ(slice(lines, "nop", 4), (std::vector<std::string>{"nop", "OC_LABEL: here", "movlw 5", "bra here"}));
    std::vector<int> levels;
    bool inside = false;
    for (const OCode *record : r.records) {
        inside = inside || record->type == OC_BFUNCT;
        if (inside && record->type == OC_INST)
            levels.push_back(record->asmLevel);
    }
    EXPECT_EQ(std::count(levels.begin(), levels.end(), 1), 3) << showLines(lines);
    EXPECT_EQ(std::count_if(levels.begin(), levels.end(), [](int level) { return level > 1; }), 0);
}

TEST_F(SelectionTest, WhatTheCodeGeneratorReadsOutlivesTheHighLevelTree)
{
    // The driver releases the front end's arena after the translation: the
    // section pragma's name and the assembly operands must be the
    // translation's own (under the sanitizers a read of the arena fails).
    const Reduction r = compileEdited("#pragma code mine\nchar c;\nvoid f(void)\n{\n    _asm\n    movf c + 1, 0, 1\n"
                                      "    _endasm\n}\n",
                                      [](PcodellList *) { hlReleaseAll(); });
    EXPECT_EQ(getErrorCount(), 0u) << r.printed;
    EXPECT_EQ(hlAllocatedBytes(), 0u);
    EXPECT_EQ(slice(body(r, "f"), "movf c + 1, 0, 1", 1), std::vector<std::string>{"movf c + 1, 0, 1"});
    auto section = std::find_if(r.records.begin(), r.records.end(),
                                [](const OCode *record) { return record->type == OC_SECTION; });
    ASSERT_NE(section, r.records.end()) << showLines(r.lines);
    EXPECT_STREQ((*section)->data.section.name, "mine");
}

TEST_F(SelectionTest, TheTraceNamesEachRule)
{
    const Reduction r = compile("void f(void)\n{\n    char lc = 3;\n}\n");
    auto at = std::find(r.trace.begin(), r.trace.end(), "   3:    stmt: I_MOV8(obj8stk,cnst8)");
    ASSERT_NE(at, r.trace.end()) << showLines(r.trace);
    EXPECT_EQ(std::vector<std::string>(at + 1, at + 4),
              (std::vector<std::string>{"   3:        obj8stk: I_IND8RAM16(pstk)", "   3:            pstk: I_IDSTK",
                                        "   3:        cnst8: I_CNST8"}));
    EXPECT_EQ(slice(body(r, "f"), "movlw 3", 2), (std::vector<std::string>{"movlw 3", "movwf INDF2, 0"}));
}

TEST_F(SelectionTest, CallsWithResults)
{
    // 4 bytes back, 2 argument bytes: 2 more reserved before the pushes,
    // the result copied from the stack straight into w, 4 bytes popped.
    EXPECT_EQ(slice(code("long g(int);\nlong w;\nvoid f(void) { w = g(0x1234); }"), "OC_BBLOCK", 19),
              (std::vector<std::string>{"OC_BBLOCK", "movf POSTINC1, 0, 0", "movf POSTINC1, 0, 0", "movlw 52",
                                        "movwf POSTINC1, 0", "movlw 18", "movwf POSTINC1, 0", "call g, 0", "word2 g",
                                        "movff POSTINC0", "word2 w", "movff POSTINC0", "word2 w + 1",
                                        "movff POSTINC0", "word2 w + 2", "movff POSTINC0", "word2 w + 3", "movlw 4",
                                        "subwf FSR1L, 1, 0"}));
}

// A call returning a structure whose value is not used: room made for the
// result, the call, the room popped, no copy.
TEST_F(SelectionTest, CallsWhoseStructureResultIsUnused)
{
    struct Row {
        const char *what;
        const char *decls;
        const char *body;
        std::vector<std::string> code;
    };
    const std::vector<Row> rows = {
        {"a structure result not used: room made, the call, the room popped, no copy (2834)",
         "struct S { char a[5]; }; struct S g(char);\n", "g(1);",
         {"movlw 4", "addwf FSR1L, 1, 0", "movlw 1", "movwf POSTINC1, 0", "call g, 0", "word2 g", "movlw 5",
          "subwf FSR1L, 1, 0"}},
        {"through a pointer (2836)", "struct S { char a[5]; }; struct S (*gp)(void);\n", "gp();",
         {"movlw 5", "addwf FSR1L, 1, 0", "OC_BRANCH 6", "movff gp + 1", "word2 PCLATH", "movff gp", "word2 WREG",
          "movwf PCL, 0", "rcall -6", "movlw 5", "subwf FSR1L, 1, 0"}},
    };
    for (const Row &row : rows) {
        const Reduction r = compile(std::string(row.decls) + "void f(void)\n{\n" + row.body + "\n}\n");
        EXPECT_EQ(getErrorCount(), 0u) << row.what << "\n" << r.printed;
        EXPECT_EQ(blockOf(r), row.code) << row.what << "\n" << row.body;
    }
}

TEST_F(SelectionTest, ACallStatementInsideAnExpressionSavesTheLiveTemporaries)
{
    // pa()'s result waits in a temporary while clobber() runs; clobber
    // shares the temporary-data block, so the call statement saves and
    // restores it.
    const std::vector<std::string> f =
        code("int *pa(void);\nint v7(void);\nvoid clobber(void);\nvoid f(void) { *pa() = (clobber(), v7()); }");
    const std::vector<std::string> save = {"movff tmp_0", "word2 POSTINC1", "movff tmp_0 + 1", "word2 POSTINC1"};
    const std::vector<std::string> restore = {"movf POSTDEC1, 0, 0", "movff POSTDEC1", "word2 tmp_0 + 1",
                                              "movff INDF1", "word2 tmp_0"};
    std::vector<std::string> expected = {"OC_BBLOCK", "call pa, 0", "word2 pa", "movff PRODL + 1", "word2 tmp_0 + 1",
                                         "movff PRODL", "word2 tmp_0"};
    for (const std::vector<std::string> &part :
         {save, {"call clobber, 0", "word2 clobber"}, restore, save,
          // v7's own result temporary (tmp_0 + 2) is not saved.
          {"call v7, 0", "word2 v7", "movff PRODL + 1", "word2 tmp_0 + 3", "movff PRODL", "word2 tmp_0 + 2"}, restore,
          {"movff tmp_0", "word2 FSR0L", "movff tmp_0 + 1", "word2 FSR0L + 1", "movff tmp_0 + 2", "word2 POSTINC0",
           "movff tmp_0 + 3", "word2 POSTDEC0", "OC_EBLOCK", "OC_LABEL: #return_lbl00000", "return 0"}})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(f, expected);
    // At the top of a tree nothing is live: no pushes, no pops.
    EXPECT_EQ(code("void clobber(void);\nvoid f(void) { clobber(); }"),
              (std::vector<std::string>{"OC_BBLOCK", "call clobber, 0", "word2 clobber", "OC_EBLOCK",
                                        "OC_LABEL: #return_lbl00000", "return 0"}));
}

TEST_F(SelectionTest, SwitchesAndMemberChains)
{
    // Cases 1, 2, 5 in source order are tested 5 first.
    EXPECT_EQ(slice(code("char c;\nvoid f(void) {\n  switch (c) { case 1: c = 2; break; case 2: c = 3; break; case 5: c = 4; }\n}"),
                    "movf c, 0, 1", 8),
              (std::vector<std::string>{"movf c, 0, 1", "xorlw 5", "OC_BZ #case_5_lbl00004", "xorlw 7",
                                        "OC_BZ #case_2_lbl00003", "xorlw 3", "OC_BZ #case_1_lbl00002",
                                        "OC_BRANCH #switchexit_lbl00001"}));
    // A member of a member through a pointer: FSR0 loaded once, then only
    // the offsets 5 and 2 added.
    EXPECT_EQ(code("struct I { char k; char pad; int m; };\nstruct O { char a; char b[4]; struct I in; };\n"
                   "struct O *po;\nint x;\nvoid f(void) { x = po->in.m; }"),
              (std::vector<std::string>{"OC_BBLOCK", "movff po", "word2 FSR0L", "movff po + 1", "word2 FSR0L + 1",
                                        "movlw 5", "addwf FSR0L, 1, 0", "movlw 0", "addwfc FSR0L + 1, 1, 0",
                                        "movf POSTINC0, 1, 0", "movf POSTINC0, 1, 0", "movff POSTINC0", "word2 x",
                                        "movff POSTINC0", "word2 x + 1", "OC_EBLOCK", "OC_LABEL: #return_lbl00000",
                                        "return 0"}));
}

TEST_F(SelectionTest, AReducedStatementHasGivenBackTheStatesOfItsNodes)
{
    // Each tree reduced in order, as the selector does, but kept: once its
    // cover is reduced, neither its rules' nodes nor the nodes their
    // patterns cover (c = d + 3 is matched with deep patterns) hold a state.
    translate("near char c, d; int i, *p; void f(void) { c = d + 3; i = *p + 1; p[1] = i; }");
    ASSERT_EQ(getErrorCount(), 0u) << output;
    std::vector<std::size_t> kept;
    for (PcodellList *item = unit; item != nullptr; item = item->next) {
        const std::size_t before = countLiveMatcherStates();
        const Reduction r = reduce(item->tree);
        EXPECT_EQ(r.fatal, 0u) << r.printed;
        kept.push_back(countLiveMatcherStates() - before);
    }
    EXPECT_GE(kept.size(), 5u);
    EXPECT_EQ(kept, std::vector<std::size_t>(kept.size(), 0));
}
