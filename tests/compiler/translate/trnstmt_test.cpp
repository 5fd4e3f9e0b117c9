// The translation of statements and functions: the trees of if, the loops
// and switch for constant and variable conditions, the targets of break and
// continue, labels and goto, returns, inline assembly and function frames.
#include <functional>
#include <string>
#include <vector>

#include "statement_fixture.h"
#include "trnswitch.h"

namespace {

using Lines = std::vector<std::string>;

// Each test here starts inside an open function "f" with a near char "x". Opening the function
// already uses label number 0 for its return label, so the first label a test makes is number 1,
// and the expected label names below count on that.
class StatementTranslationTest : public StatementTest {
protected:
    // The scopes must be open before a test body runs: read("x") needs the variable, and labels
    // and their error messages belong to the function "f".
    void SetUp() override
    {
        StatementTest::SetUp();
        openFunction("f", basic(BT_VOID, 0));
        variable("x", nearChar());
    }

    // A statement that stands for any other: the constant 7.
    static PcodellList *body() { return one(cnst(CHAR_TYPE, 7)); }

    // The diagnostics printed while the action ran.
    template <class Action>
    std::string diagnostics(Action action)
    {
        return captured(action);
    }
};

// The printed form of body(). Where it stands in an expected list shows where the translation put
// the statement.
const char *const kBody = "I_CNST8 7";
// The inverted test of x. I_IF jumps when its operand holds, so a jump over a statement needs the
// I_LNOT; only do ... while, which jumps back when x holds, is expected without it.
const char *const kTestOfX = "I_TST8(I_LNOT(I_TST8(I_IND8RAM8(I_IDRAM8 x))))";

// makeLabelName and makeLabel draw from the same counter whatever the prefix, so "switchexit" gets
// 1 and "if" gets 2. makeLabelName hands back a plain string that the caller must free, while
// makeLabel gives a symbol entry.
TEST_F(StatementTranslationTest, FunctionLabelsComeFromOneCounter)
{
    // openFunction made the return label first.
    char *next = makeLabelName("switchexit");
    EXPECT_STREQ(next, "#switchexit_lbl00001");
    std::free(next);
    SymtblEntry *label = makeLabel("if");
    EXPECT_STREQ(label->name, "#if_lbl00002");
}

// The number is padded to at least five digits and must not be cut to five, or labels 0 and 100000
// of one prefix could no longer be told apart.
TEST_F(StatementTranslationTest, LabelNumbersGrowPastFiveDigits)
{
    // With 0 used by the return label, this loop uses up 1 to 99998. The next two names are then
    // 99999, the last with five digits, and 100000, the first with six.
    for (int i = 0; i < 99998; ++i)
        std::free(makeLabelName("x"));
    char *last = makeLabelName("x");
    char *longer = makeLabelName("x");
    EXPECT_STREQ(last, "#x_lbl99999");
    EXPECT_STREQ(longer, "#x_lbl100000");
    std::free(last);
    std::free(longer);
}

// One row of the if, while and do ... while tables.
struct ConditionCase {
    const char *name;
    // A function rather than a finished node, so that the tree is built when its row runs, after
    // the reset at the top of the loop.
    std::function<PcodellNode *()> condition;
    Lines expected;
};

// A constant condition leaves no I_IF. For zero the statement stays in the list behind a jump over
// it; for non-zero neither jump nor label remains. In the other shapes an I_NOP follows the
// closing label.
TEST_F(StatementTranslationTest, IfShapesByCondition)
{
    const std::vector<ConditionCase> cases = {
        {"constant zero jumps over the statement", [] { return cnst(CHAR_TYPE, 0); },
         {"I_JMP #if_lbl00001", kBody, "I_LABEL #if_lbl00001", "I_NOP"}},
        {"constant non-zero is the statement alone", [] { return cnst(CHAR_TYPE, 1); }, {kBody}},
        {"a float constant 0.0 is false", [] { return floatConstant(0.0f); },
         {"I_JMP #if_lbl00001", kBody, "I_LABEL #if_lbl00001", "I_NOP"}},
        {"a variable is tested", [] { return read("x"); },
         {std::string("I_IF #if_lbl00001(") + kTestOfX + ")", kBody, "I_LABEL #if_lbl00001",
          "I_NOP"}},
    };
    for (const ConditionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset starts the label numbers again for each row. The name made and freed next uses
        // up number 0, as openFunction does for the return label, so each row can expect its first
        // label to be 1.
        resetStatementTranslation();
        std::free(makeLabelName("return"));
        EXPECT_EQ(lines(translateIf(c.condition(), body(), here())), c.expected);
    }
    // A plain if is silent even for a constant condition. The warnings 2055 and 2056 belong to if
    // with an else, which the next test covers.
    EXPECT_EQ(errors() + warnings(), 0u);
}

// The else statement is the constant 8. Both statements stay in the list for a constant condition:
// when it is false a jump goes to the else label, and when it is true the test and the else label
// are dropped but the jump over the 8 remains. The end label is number 1 and the else label number
// 2.
TEST_F(StatementTranslationTest, IfElseShapesAndWarnings)
{
    struct Case {
        const char *name;
        std::function<PcodellNode *()> condition;
        Lines expected;
        // Null means that nothing at all may be printed, which is checked against the empty
        // string; otherwise the text has to occur in the output.
        const char *diagnostic;
    };
    const std::vector<Case> cases = {
        {"constantly false", [] { return cnst(CHAR_TYPE, 0); },
         {"I_JMP #else_lbl00002", kBody, "I_JMP #if_lbl00001", "I_LABEL #else_lbl00002",
          "I_CNST8 8", "I_LABEL #if_lbl00001"},
         "Warning [2055] expression is always false"},
        {"constantly true", [] { return cnst(INT_TYPE, 5); },
         {kBody, "I_JMP #if_lbl00001", "I_CNST8 8", "I_LABEL #if_lbl00001"},
         "Warning [2056] expression is always true"},
        {"tested", [] { return read("x"); },
         {std::string("I_IF #else_lbl00002(") + kTestOfX + ")", kBody, "I_JMP #if_lbl00001",
          "I_LABEL #else_lbl00002", "I_CNST8 8", "I_LABEL #if_lbl00001"},
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetStatementTranslation();
        std::free(makeLabelName("return"));
        Lines result;
        // The translation runs inside the captured action, so its warnings land in out while the
        // list leaves through result.
        std::string out = diagnostics([&] {
            result = lines(translateIfElse(c.condition(), body(), one(cnst(CHAR_TYPE, 8)), here(),
                                           makeSourcePos(9, "unit.c")));
        });
        EXPECT_EQ(result, c.expected);
        if (c.diagnostic != nullptr)
            EXPECT_NE(out.find(c.diagnostic), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
    }
}

// Checks the source line of each item, not its shape. The jump over the else part is the unusual
// one: it takes the line before the else, but only if the else is in the same file and on a later
// line than the if.
TEST_F(StatementTranslationTest, IfElsePositionsFollowTheElse)
{
    struct Case {
        SourcePos elsePos;
        int32_t jumpLine;
    };
    static const char kOther[] = "other.c";
    const std::vector<Case> cases = {
        {makeSourcePos(9, "unit.c"), 8},   // a later line: the line before the else
        {makeSourcePos(7, "unit.c"), 7},   // the same line: the else's own
        {makeSourcePos(12, kOther), 12},   // another file: the else's own
    };
    for (const Case &c : cases) {
        PcodellList *list = translateIfElse(read("x"), body(), one(cnst(CHAR_TYPE, 8)), here(),
                                            c.elsePos);
        // The lines are copied out first because the list is freed before the comparison.
        std::vector<int32_t> positions;
        for (PcodellList *item = list; item != nullptr; item = item->next)
            positions.push_back(item->tree->pos.line);
        freePcodellList(list);
        const int32_t e = c.elsePos.line;
        EXPECT_EQ(positions, (std::vector<int32_t>{7, 7, c.jumpLine, e, 7, e}));
    }
}

// beginLoop makes both labels, continue as number 1 and break as number 2. The continue label
// stands before the test, so continue tests again. A constant true condition leaves an I_NOP where
// the test would be, and a constant false one a jump to the break label.
TEST_F(StatementTranslationTest, WhileShapesByCondition)
{
    const std::vector<ConditionCase> cases = {
        {"while (1) has no test", [] { return cnst(CHAR_TYPE, 1); },
         {"I_LABEL #while_lbl00001", "I_NOP", kBody, "I_JMP #while_lbl00001",
          "I_LABEL #while_lbl00002"}},
        {"while (0) leaves at once", [] { return cnst(CHAR_TYPE, 0); },
         {"I_LABEL #while_lbl00001", "I_JMP #while_lbl00002", kBody, "I_JMP #while_lbl00001",
          "I_LABEL #while_lbl00002"}},
        {"while (x) tests x", [] { return read("x"); },
         {"I_LABEL #while_lbl00001", std::string("I_IF #while_lbl00002(") + kTestOfX + ")",
          kBody, "I_JMP #while_lbl00001", "I_LABEL #while_lbl00002"}},
    };
    for (const ConditionCase &c : cases) {
        SCOPED_TRACE(c.name);
        resetStatementTranslation();
        std::free(makeLabelName("return"));
        // beginLoop has to come before the body is translated, since break and continue look up
        // their targets then. translateWhile closes the loop again.
        LoopLabels labels = beginLoop("while");
        PcodellList *list = translateWhile(c.condition(), body(), labels.continueLabel,
                                           labels.breakLabel, here());
        EXPECT_EQ(lines(list), c.expected);
        // Both targets must be gone after the loop; one left behind would let a later break or
        // continue outside any loop pass without an error.
        EXPECT_EQ(topBreakLabel(), nullptr);
        EXPECT_EQ(topContinueLabel(), nullptr);
    }
}

// The label at the start is made by translateDoWhile after beginLoop took 1 and 2, so it is number
// 3. The continue label stands between the body and the test, so continue still evaluates the
// condition. The test is not inverted here, because the jump goes back when x holds.
TEST_F(StatementTranslationTest, DoWhileShapesByCondition)
{
    const std::vector<ConditionCase> cases = {
        {"do ... while (1) jumps back", [] { return cnst(CHAR_TYPE, 1); },
         {"I_LABEL #do_lbl00003", kBody, "I_LABEL #do_lbl00001", "I_JMP #do_lbl00003",
          "I_LABEL #do_lbl00002"}},
        {"do ... while (0) falls through", [] { return cnst(CHAR_TYPE, 0); },
         {"I_LABEL #do_lbl00003", kBody, "I_LABEL #do_lbl00001", "I_NOP",
          "I_LABEL #do_lbl00002"}},
        {"do ... while (x) branches when x holds", [] { return read("x"); },
         {"I_LABEL #do_lbl00003", kBody, "I_LABEL #do_lbl00001",
          "I_IF #do_lbl00003(I_TST8(I_IND8RAM8(I_IDRAM8 x)))", "I_LABEL #do_lbl00002"}},
    };
    for (const ConditionCase &c : cases) {
        SCOPED_TRACE(c.name);
        resetStatementTranslation();
        std::free(makeLabelName("return"));
        LoopLabels labels = beginLoop("do");
        PcodellList *list = translateDoWhile(c.condition(), body(), labels.continueLabel,
                                             labels.breakLabel, here());
        EXPECT_EQ(lines(list), c.expected);
    }
}

// The start label, number 3, follows the first expression so that this runs once. The continue
// label stands before the step, so continue does not skip it. A missing first expression leaves an
// I_NOP, while a missing step or a missing or constant true condition leaves nothing.
TEST_F(StatementTranslationTest, ForShapesByParts)
{
    struct Case {
        const char *name;
        bool withInit;
        // An empty function stands for a condition left out of the source, which reaches
        // translateFor as a null pointer.
        std::function<PcodellNode *()> condition;
        bool withStep;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"for (;;) has no test", false, nullptr, false,
         {"I_NOP", "I_LABEL #for_lbl00003", kBody, "I_LABEL #for_lbl00001",
          "I_JMP #for_lbl00003", "I_LABEL #for_lbl00002"}},
        {"for (; 1;) is the same", false, [] { return cnst(CHAR_TYPE, 1); }, false,
         {"I_NOP", "I_LABEL #for_lbl00003", kBody, "I_LABEL #for_lbl00001",
          "I_JMP #for_lbl00003", "I_LABEL #for_lbl00002"}},
        {"for (; 0;) leaves at once", false, [] { return cnst(CHAR_TYPE, 0); }, false,
         {"I_NOP", "I_LABEL #for_lbl00003", "I_JMP #for_lbl00002", kBody,
          "I_LABEL #for_lbl00001", "I_JMP #for_lbl00003", "I_LABEL #for_lbl00002"}},
        {"for (i; x; s) has every part", true, [] { return read("x"); }, true,
         {"I_CNST8 1", "I_LABEL #for_lbl00003", std::string("I_IF #for_lbl00002(") + kTestOfX + ")",
          kBody, "I_LABEL #for_lbl00001", "I_CNST8 3", "I_JMP #for_lbl00003",
          "I_LABEL #for_lbl00002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetStatementTranslation();
        std::free(makeLabelName("return"));
        LoopLabels labels = beginLoop("for");
        // The first expression prints as I_CNST8 1 and the step as I_CNST8 3, so neither can be
        // mistaken for the body's 7 in the expected lists.
        PcodellList *list = translateFor(c.withInit ? cnst(CHAR_TYPE, 1) : nullptr,
                                         c.condition ? c.condition() : nullptr,
                                         c.withStep ? cnst(CHAR_TYPE, 3) : nullptr, body(),
                                         labels.continueLabel, labels.breakLabel, here());
        EXPECT_EQ(lines(list), c.expected);
    }
}

// A struct cannot be tested against zero. Each translation must report it under its own message
// and hand back the statement alone, without a test, jumps or labels.
TEST_F(StatementTranslationTest, NonScalarConditionsLeaveTheBody)
{
    // A struct type of 4 bytes put together by hand, with its size in the tag layout, and placed
    // in far RAM so that a variable can have it.
    Type *structType = newType();
    structType->type = SUE_TYPE;
    TagLayout *layout = newTagLayout();
    layout->type = STRUCT_TAG;
    layout->size = 4;
    structType->data.sue.type = layout;
    placed(structType, RAM_LOC, FAR_RANGE);
    variable("s", structType);

    struct Case {
        const char *message;
        // For the loops the function also calls beginLoop, so that opening and closing the loop
        // stay paired within one row.
        std::function<PcodellList *()> translate;
    };
    const std::vector<Case> cases = {
        {"Error [1117] scalar type expected in 'if' statement",
         [&] { return translateIf(read("s"), body(), here()); }},
        {"Error [1117] scalar type expected in 'if' statement",
         [&] { return translateIfElse(read("s"), body(), one(cnst(CHAR_TYPE, 8)), here(), here()); }},
        {"Error [1118] scalar type expected in 'while' statement",
         [&] {
             LoopLabels l = beginLoop("while");
             return translateWhile(read("s"), body(), l.continueLabel, l.breakLabel, here());
         }},
        {"Error [1119] scalar type expected in 'do..while' statement",
         [&] {
             LoopLabels l = beginLoop("do");
             return translateDoWhile(read("s"), body(), l.continueLabel, l.breakLabel, here());
         }},
        {"Error [1120] scalar type expected in 'for' statement",
         [&] {
             LoopLabels l = beginLoop("for");
             return translateFor(cnst(CHAR_TYPE, 1), read("s"), cnst(CHAR_TYPE, 2), body(),
                                 l.continueLabel, l.breakLabel, here());
         }},
    };
    for (const Case &c : cases) {
        Lines result;
        std::string out = diagnostics([&] { result = lines(c.translate()); });
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // The rest is dropped too: the 8 of the else, and the first expression 1 and step 2 of the
        // for.
        EXPECT_EQ(result, Lines{kBody});
        // The refused loops must close what beginLoop opened, just like the accepted ones.
        EXPECT_EQ(topBreakLabel(), nullptr);
    }
}

// Walks out of a switch inside a loop one level at a time. The loop holds labels 1 for continue
// and 2 for break, and the switch exit is 3. A switch hides the break target of the loop but not
// its continue target.
TEST_F(StatementTranslationTest, BreakAndContinueFindTheirTargets)
{
    LoopLabels loop = beginLoop("while");
    // Opens the switch and makes its exit label. The node returned has to be passed to
    // translateSwitch, which closes the switch and brings back the break target of the loop.
    PcodellNode *control = translateSwitchBegin(read("x"));
    // Inside the switch: break leaves the switch, continue the loop.
    EXPECT_EQ(lines(translateBreak(here())), Lines{"I_JMP #switchexit_lbl00003"});
    EXPECT_EQ(lines(translateContinue(here())), Lines{"I_JMP #while_lbl00001"});
    lines(translateSwitch(control, body(), here()));
    EXPECT_EQ(lines(translateBreak(here())), Lines{"I_JMP #while_lbl00002"});
    lines(translateWhile(read("x"), body(), loop.continueLabel, loop.breakLabel, here()));

    // With loop and switch both closed there is no target left. Each statement reports an error
    // and still yields one item, an I_NOP, so the caller gets a usable list.
    std::string out = diagnostics([&] {
        EXPECT_EQ(lines(translateBreak(here())), Lines{"I_NOP"});
        EXPECT_EQ(lines(translateContinue(here())), Lines{"I_NOP"});
    });
    EXPECT_NE(out.find("Error [1125] 'break' must appear in a loop or switch statement"),
              std::string::npos);
    EXPECT_NE(out.find("Error [1126] 'continue' must appear in a loop statement"), std::string::npos);

    // A switch alone takes break but not continue.
    control = translateSwitchBegin(read("x"));
    out = diagnostics([&] { EXPECT_EQ(lines(translateContinue(here())), Lines{"I_NOP"}); });
    EXPECT_NE(out.find("[1126]"), std::string::npos);
    lines(translateSwitch(control, body(), here()));
}

// Labels of the source print under their own names, without the # and number of generated ones.
// Since a goto may come first, an undefined label can only be reported at the end of the function.
TEST_F(StatementTranslationTest, GotoAndLabels)
{
    // A goto before its label is no error; the label places the jump target.
    EXPECT_EQ(lines(translateGoto("done", here())), Lines{"I_JMP done"});
    EXPECT_EQ(lines(translateLabelStatement("done", body(), here())),
              (Lines{"I_LABEL done", kBody}));
    // A goto after its label refers to the same label.
    EXPECT_EQ(lines(translateGoto("done", here())), Lines{"I_JMP done"});
    EXPECT_EQ(findLabel("done"), findLabel("done"));

    EXPECT_EQ(lines(translateGoto("nowhere", here())), Lines{"I_JMP nowhere"});
    EXPECT_EQ(lines(translateGoto("between", here())), Lines{"I_JMP between"});
    EXPECT_EQ(lines(translateGoto("missing", here())), Lines{"I_JMP missing"});
    // A label defined after others were referred to leaves them undefined.
    EXPECT_EQ(lines(translateLabelStatement("between", body(), here())), (Lines{"I_LABEL between", kBody}));
    // The function's scopes are closed before translateFunctionEnd, which looks through the labels
    // referred to and reports those still without a definition.
    closeFunction();
    SymtblEntry *function = lookupSymbol("f", LOOKUP_ALL);
    std::string out = diagnostics([&] {
        lines(translateFunctionEnd(function, nullptr, body(), here(), here()));
    });
    // Every label left undefined, newest first.
    EXPECT_EQ(out, "unit.c:7:Error [1111] undefined label 'missing' in 'f'\n"
                   "unit.c:7:Error [1111] undefined label 'nowhere' in 'f'\n");
}

// The second definition is reported but still translated to a label and its statement, so the
// statement is not lost after the error.
TEST_F(StatementTranslationTest, ALabelDefinedTwiceIsAnError)
{
    lines(translateLabelStatement("again", body(), here()));
    std::string out = diagnostics([&] {
        EXPECT_EQ(lines(translateLabelStatement("again", body(), here())),
                  (Lines{"I_LABEL again", kBody}));
    });
    EXPECT_EQ(out, "unit.c:7:Error [1000] label 'again' defined more than once in 'f'\n");
}

// Cases are recorded while they are translated, between translateSwitchBegin and translateSwitch,
// so they must come in that order. The numbers show it: exit label 1, case label 2, default label
// 3.
TEST_F(StatementTranslationTest, SwitchRecordsItsCases)
{
    PcodellNode *control = translateSwitchBegin(read("x"));
    SwitchRecord *record = nullptr;
    PcodellList *cases = translateCase(cnst(CHAR_TYPE, 3), body(), here());
    cases = appendPcodellList(cases, translateDefault(body(), here()));
    PcodellList *list = translateSwitch(control, cases, here());
    // The first item of the list is the switch node itself, and the record with its case table
    // hangs on it.
    record = list->tree->data.sw.table;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(lines(list), (Lines{"I_SWITCH8(I_IND8RAM8(I_IDRAM8 x))", "I_LABEL #case_3_lbl00002",
                                  kBody, "I_LABEL #default_lbl00003", kBody,
                                  "I_LABEL #switchexit_lbl00001"}));
    EXPECT_STREQ(record->exitLabel->name, "#switchexit_lbl00001");
    EXPECT_STREQ(record->defaultLabel->name, "#default_lbl00003");
    ASSERT_NE(record->cases, nullptr);
    EXPECT_EQ(record->cases->value, 3u);
    // The default has its own field and no entry among the cases, so the case 3 is the whole
    // chain.
    EXPECT_EQ(record->cases->next, nullptr);
    EXPECT_EQ(kind(record->controlType), "char");
    EXPECT_EQ(topBreakLabel(), nullptr);
}

// A case value is brought to the width of the control type before it is stored, so that it equals
// what the control expression can yield. For -1 a 16-bit int stores 65535 and an unsigned char
// 255. The label prints the stored 32 bits as a signed number, so 0xFFFFFFFF shows as -1 while the
// smaller patterns stay positive.
TEST_F(StatementTranslationTest, CaseValuesAsTheControlTypeReadsThem)
{
    struct Case {
        const char *name;
        Type *control;
        uint32_t value;
        const char *label;
    };
    const std::vector<Case> cases = {
        {"int switch: case -1 is 65535", intOfSize(2, true), 65535u, "#case_65535_lbl00002"},
        {"unsigned char switch: case -1 is 255", intOfSize(1, false), 255u, "#case_255_lbl00002"},
        {"short long switch: the 24-bit pattern", intOfSize(3, true), 0xFFFFFFFFu, "#case_-1_lbl00002"},
        {"long switch: the 32-bit pattern", intOfSize(4, true), 0xFFFFFFFFu, "#case_-1_lbl00002"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetStatementTranslation();
        std::free(makeLabelName("return"));
        // Each row gets a variable of its own, v0 to v3, as each needs another control type.
        std::string name = "v" + std::to_string(n++);
        variable(name.c_str(), c.control);
        PcodellNode *control = translateSwitchBegin(read(name.c_str()));
        // Built as minus applied to 1, as the source would have it, so the row also needs the
        // minus to be folded into a constant that a case accepts.
        PcodellNode *minusOne = translateUnaryMinus(cnst(CHAR_TYPE, 1), here());
        // The case is translated as an argument, hence before translateSwitch runs and while the
        // switch is still open to record it.
        PcodellList *list = translateSwitch(control, translateCase(minusOne, body(), here()), here());
        SwitchRecord *record = list->tree->data.sw.table;
        ASSERT_NE(record->cases, nullptr);
        EXPECT_EQ(record->cases->value, c.value);
        EXPECT_STREQ(record->cases->label->name, c.label);
        lines(list);
    }
}

// After each error the translation must go on: a refused case or default hands back its statement
// without a label, and the switch can still be closed.
TEST_F(StatementTranslationTest, SwitchDiagnostics)
{
    struct Case {
        const char *name;
        // Runs a whole scenario with its own checks; the loop below captures what it prints and
        // looks for the message.
        std::function<void()> translate;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"two equal case values",
         [&] {
             PcodellNode *control = translateSwitchBegin(read("x"));
             PcodellList *body1 = translateCase(cnst(CHAR_TYPE, 4), body(), here());
             // The same value as an int constant, where the first was a char. Duplicates are found
             // by value, not by the type of the constant.
             PcodellList *body2 = translateCase(cnst(INT_TYPE, 4), body(), here());
             PcodellList *list = translateSwitch(control, appendPcodellList(body1, body2), here());
             int count = 0;
             for (CaseEntry *e = list->tree->data.sw.table->cases; e != nullptr; e = e->next)
                 ++count;
             // The second 4 is reported and not recorded, so the table keeps one target per value.
             EXPECT_EQ(count, 1);
             lines(list);
         },
         "Error [1000] duplicate case value 4 in switch statement"},
        {"two defaults",
         [&] {
             PcodellNode *control = translateSwitchBegin(read("x"));
             PcodellList *a = translateDefault(body(), here());
             PcodellList *b = translateDefault(body(), here());
             // The second default gets no label; the first one stays the default of the switch.
             EXPECT_EQ(lines(b), Lines{kBody});
             lines(translateSwitch(control, a, here()));
         },
         "Error [1115] multiple default labels in switch statement"},
        {"a case outside a switch",
         [&] { EXPECT_EQ(lines(translateCase(cnst(CHAR_TYPE, 1), body(), here())), Lines{kBody}); },
         "Error [1114] case label outside switch statement detected"},
        {"a default outside a switch",
         [&] { EXPECT_EQ(lines(translateDefault(body(), here())), Lines{kBody}); },
         "Error [1114] case label outside switch statement detected"},
        {"a case value that is not a constant",
         [&] {
             PcodellNode *control = translateSwitchBegin(read("x"));
             EXPECT_EQ(lines(translateCase(read("x"), body(), here())), Lines{kBody});
             // The switch must be closed even though its case was refused, or its exit label would
             // stay as a break target for the rows that follow.
             lines(translateSwitch(control, body(), here()));
         },
         "Error [1113] integer constant expected for case label value"},
        {"a float case value",
         [&] {
             PcodellNode *control = translateSwitchBegin(read("x"));
             EXPECT_EQ(lines(translateCase(floatConstant(1.0f), body(), here())), Lines{kBody});
             lines(translateSwitch(control, body(), here()));
         },
         "Error [1113] integer constant expected for case label value"},
        {"a float control expression keeps the pairing",
         [&] {
             // A float cannot control a switch, but translateSwitchBegin still opens one. The case
             // and the break inside therefore find it and cause no errors of their own, and
             // translateSwitch puts an I_NOP where the switch node would be.
             variable("fl", placed(floatType(), RAM_LOC, FAR_RANGE));
             PcodellNode *control = translateSwitchBegin(read("fl"));
             PcodellList *cases = translateCase(cnst(CHAR_TYPE, 2), body(), here());
             EXPECT_EQ(lines(translateBreak(here())).size(), 1u);
             EXPECT_EQ(lines(translateSwitch(control, cases, here())),
                       (Lines{"I_NOP", "I_LABEL #case_2_lbl00002", kBody,
                              "I_LABEL #switchexit_lbl00001"}));
         },
         "Error [1112] integer type expected in switch control expression"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetStatementTranslation();
        std::free(makeLabelName("return"));
        std::string out = diagnostics(c.translate);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(topBreakLabel(), nullptr);
    }
}

// A case goes to the innermost open switch, and duplicates are looked for in that switch alone, so
// the value 1 may occur once in each.
TEST_F(StatementTranslationTest, NestedSwitchesKeepTheirOwnCases)
{
    PcodellNode *outer = translateSwitchBegin(read("x"));
    PcodellNode *inner = translateSwitchBegin(read("x"));
    // The inner case is translated before translateSwitch closes the inner switch. Once that is
    // closed, cases are recorded in the outer one again.
    PcodellList *innerList = translateSwitch(inner, translateCase(cnst(CHAR_TYPE, 1), body(), here()), here());
    SwitchRecord *innerRecord = innerList->tree->data.sw.table;
    // The same value in the outer switch is no duplicate.
    PcodellList *outerCases = translateCase(cnst(CHAR_TYPE, 1), innerList, here());
    PcodellList *outerList = translateSwitch(outer, outerCases, here());
    SwitchRecord *outerRecord = outerList->tree->data.sw.table;
    // The records are chained from the inner switch to the one around it, and the link remains
    // after both are closed.
    EXPECT_EQ(innerRecord->next, outerRecord);
    EXPECT_EQ(outerRecord->cases->value, 1u);
    EXPECT_EQ(innerRecord->cases->value, 1u);
    EXPECT_EQ(errors(), 0u);
    lines(outerList);
}

// Built on the plain statement fixture, as each row needs a function with its own return type
// rather than the void "f".
class ReturnTest : public StatementTest {
protected:
    // Opens a function returning `result` and translates `return value;`.
    std::string translate(Type *result, std::function<PcodellNode *()> value, Lines *out)
    {
        // A new name for each call, g0, g1 and so on, so that a row does not redeclare the
        // function of the row before.
        const std::string name = "g" + std::to_string(functions++);
        openFunction(name.c_str(), result);
        // The value is built and translated inside the capture, so messages about its conversion
        // are seen, while anything printed by openFunction is not. An empty value stands for a
        // return without an expression.
        return captured([&] {
            *out = lines(translateReturn(value ? value() : nullptr, here()));
        });
    }

    int functions = 0;
};

// A value is converted to the return type and given to I_RET of that width. Where no value can be
// returned, the statement becomes a plain jump to the return label, whether the value is missing,
// unwanted or of a type that is refused.
TEST_F(ReturnTest, ValuesAgainstTheReturnType)
{
    struct Case {
        const char *name;
        std::function<Type *()> result;
        std::function<PcodellNode *()> value;
        Lines expected;
        const char *message;
    };
    // Three pointer types that differ in what they point to. Pointers to RAM take 16 bits here and
    // far pointers to program memory 24, which is why the latter needs I_C24TO16 to be returned as
    // a data pointer.
    auto charPointer = [] { return pointerTo(placed(intOfSize(1, true), RAM_LOC, FAR_RANGE)); };
    auto voidPointer = [] { return pointerTo(placed(basic(BT_VOID, 0), RAM_LOC, FAR_RANGE)); };
    auto romPointer = [] { return pointerTo(placed(intOfSize(1, true), ROM_LOC, FAR_RANGE)); };
    const std::vector<Case> cases = {
        {"an int for a long is widened", [] { return intOfSize(4, true); },
         [] { return value(intOfSize(2, true)); },
         {"I_RET32 #return_lbl00000(I_C16TO32S(I_NOP))"}, nullptr},
        {"a constant is converted", [] { return intOfSize(2, true); },
         [] { return cnst(CHAR_TYPE, 5); }, {"I_RET16 #return_lbl00000(I_CNST16 5)"}, nullptr},
        {"no value for void", [] { return basic(BT_VOID, 0); }, nullptr,
         {"I_JMP #return_lbl00000"}, nullptr},
        {"a value for void is dropped", [] { return basic(BT_VOID, 0); },
         [] { return cnst(CHAR_TYPE, 5); }, {"I_JMP #return_lbl00000"},
         "Warning [2052] unexpected return value"},
        {"no value for int", [] { return intOfSize(2, true); }, nullptr,
         {"I_JMP #return_lbl00000"}, "Warning [2053] return value expected"},
        {"a null pointer constant", charPointer, [] { return cnst(CHAR_TYPE, 0); },
         {"I_RET16 #return_lbl00000(I_CNST16 0u)"}, nullptr},
        {"a void pointer for a char pointer", charPointer, [=] { return value(voidPointer()); },
         {"I_RET16 #return_lbl00000(I_NOP)"}, nullptr},
        {"an int for a pointer is suspicious", charPointer, [] { return value(intOfSize(2, true)); },
         {"I_RET16 #return_lbl00000(I_NOP)"}, "Warning [2054] suspicious pointer conversion"},
        {"a far program-memory pointer for a data pointer warns and is narrowed", charPointer,
         [=] { return value(romPointer()); }, {"I_RET16 #return_lbl00000(I_C24TO16(I_NOP))"},
         "Warning [2066] type qualifier mismatch in assignment"},
        {"a float for a pointer is refused", charPointer, [] { return value(floatType()); },
         {"I_JMP #return_lbl00000"}, "Error [1116] type mismatch in return statement"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the function of the row before. With the reset, the return label that
        // openFunction makes is number 0 again, as each expected list has it.
        closeFunction();
        resetStatementTranslation();
        Lines result;
        std::string out = translate(c.result(), c.value, &result);
        EXPECT_EQ(result, c.expected);
        // Rows without a message must print nothing, so an unexpected conversion warning fails
        // them too.
        if (c.message != nullptr)
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
    }
}

// Follows a function without parameters from its scope to its end. A result of 3 or 4 bytes needs
// room in the parameter area, and one of 2 bytes needs none, so the parameter bytes counted here
// are those of the result alone.
TEST_F(StatementTest, FunctionFrameAndTrees)
{
    struct Case {
        const char *name;
        Type *result;
        int32_t paramBytes;
    };
    const std::vector<Case> cases = {
        {"void", basic(BT_VOID, 0), 0},
        {"int: 2 bytes come back in registers", intOfSize(2, true), 0},
        {"short long: 3 bytes in the parameter area", intOfSize(3, true), 3},
        {"long", intOfSize(4, true), 4},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = "h" + std::to_string(n++);
        SymtblEntry *function = insertVariable(name.c_str(), functionReturning(c.result), EXTERNAL,
                                               STORAGE_EXTERN, 1);
        // The order matters: the function scope is open before translateFunctionBegin makes the
        // symbol current, and the size of the parameter area is settled by translateParamsEnd
        // before the block of the body opens.
        enterFunctionScope();
        translateFunctionBegin(name.c_str(), here());
        EXPECT_TRUE(function->defFlags & SYM_DEFINED);
        EXPECT_EQ(sCurrentFunctionSym, function);
        translateParamsEnd();
        EXPECT_EQ(sParamBytes, c.paramBytes);
        enterBlockScope();
        closeFunction();
        PcodellList *list = translateFunctionEnd(function, one(makeNop(here())),
                                                 translateCompound(nullptr, nullptr, here(), here()),
                                                 here(), makeSourcePos(20, "unit.c"));
        // The size is also kept on the I_BFUNCT node at the head of the list.
        EXPECT_EQ(list->tree->data.funct.paramBytes, c.paramBytes);
        PcodellList *last = list;
        while (last->next != nullptr)
            last = last->next;
        EXPECT_EQ(last->tree->pos.line, 20);
        EXPECT_EQ(last->prev->tree->pos.line, 20);
        // The label's name is read from the list because the numbers are not reset between rows,
        // so it differs from one function to the next.
        const std::string label = "I_LABEL " + std::string(last->prev->tree->data.label.sym->name);
        EXPECT_EQ(lines(list), (Lines{"I_BFUNCT " + name, "I_NOP", "I_BBLOCK", "I_EBLOCK", label,
                                      "I_EFUNCT " + name}));
        // The end of a function must clear both marks, or statements after it would count as part
        // of it.
        EXPECT_EQ(sCurrentFunctionSym, nullptr);
        EXPECT_EQ(sInFunction, 0);
    }
}

TEST_F(StatementTest, AFunctionRefusedAsARedeclarationStillTranslates)
{
    // int f; int f(void) { return 1; } : the declaration kept the int.
    variable("f", placed(intOfSize(2, true), RAM_LOC, FAR_RANGE));
    enterFunctionScope();
    translateFunctionBegin("f", here());
    translateParamsEnd();
    // The symbol's type is a plain int and not a function returning one, yet the return still
    // finds a 16-bit result type: the char constant 1 comes out as I_CNST16 1.
    EXPECT_EQ(lines(translateReturn(cnst(CHAR_TYPE, 1), here())),
              Lines{"I_RET16 #return_lbl00000(I_CNST16 1)"});
}

// One block uses a variable, a label it defines further on and a label defined nowhere. Resolving
// must tell these apart, and must leave the instructions independent of the operands they were
// built from.
TEST_F(StatementTranslationTest, InlineAssemblyResolvesItsNames)
{
    AsmOperand toX{};
    toX.name = text("x");
    AsmOperand toLater{};
    toLater.name = text("later");
    AsmOperand toNowhere{};
    toNowhere.name = text("nowhere");
    // A value other than zero, so that the comparison below notices if the copy drops it.
    toNowhere.value = -3;
    toX.next = &toLater;
    toLater.next = &toNowhere;
    HInst *first = newAsmInst("movf", &toX, here());
    HInst *label = newAsmLabel("later", here());
    // The label follows the instruction that uses it, so "later" is a forward reference when its
    // operand is resolved.
    first->next = label;
    SymtblEntry *x = lookupSymbol("x", LOOKUP_ALL);
    // Noted before the translation, to show that a use in assembly counts as one reference to x.
    const uint32_t uses = x->refCount;

    PcodellList *list = translateInlineAsm(first);
    EXPECT_EQ(lines(list), Lines{"I_ASM"});
    EXPECT_TRUE(hasInlineAsm(lookupSymbol("f", LOOKUP_ALL)));
    // The item holds copies of the grammar's operands (those go with the
    // high-level tree after the translation), resolved in the same order.
    const AsmOperand *operand = first->operands;
    for (const AsmOperand *grammars : {&toX, &toLater, &toNowhere}) {
        ASSERT_NE(operand, nullptr);
        EXPECT_NE(operand, grammars);
        EXPECT_STREQ(operand->name, grammars->name);
        // The text of the name must be copied as well; a shared pointer would dangle once the
        // grammar's operand is gone.
        EXPECT_NE(operand->name, grammars->name);
        EXPECT_EQ(operand->value, grammars->value);
        operand = operand->next;
    }
    // The copied chain ends after the third operand, with nothing added.
    EXPECT_EQ(operand, nullptr);
    const AsmOperand &keptX = *first->operands;
    EXPECT_EQ(keptX.symbol, x);
    EXPECT_EQ(x->refCount, uses + 1);
    EXPECT_EQ(keptX.next->symbol, findLabel("later"));
    EXPECT_EQ(label->label, findLabel("later"));
    // A name that is no variable and has no definition yet still gets a label entry, which lets
    // the end of the function report it.
    EXPECT_EQ(keptX.next->next->symbol, findLabel("nowhere"));

    closeFunction();
    std::string out = captured([&] {
        lines(translateFunctionEnd(lookupSymbol("f", LOOKUP_ALL), nullptr, body(), here(), here()));
    });
    // The label defined in the block is no forward reference any more.
    EXPECT_EQ(out, "unit.c:7:Error [1111] undefined label 'nowhere' in 'f'\n");
}

} // namespace
