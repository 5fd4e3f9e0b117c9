// Statements: compound statements, if and if-else, the three loops, break,
// continue, goto and labelled statements. Control flow becomes labels,
// jumps and conditional branches; a constant condition makes no test.
#include <string>

#include "cerror.h"
#include "trnlist.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trninternal.h"
#include "trnlabels.h"
#include "trnstmt.h"
#include "type.h"

namespace {

using trn::join;
using trn::single;


// The exit test of a condition: the branch that leaves the statement is
// taken when the condition does not hold.
PcodellNode *exitTest(PcodellNode *condition, SourcePos pos)
{
    // For a constant condition such as 5 the negation is 0, so callers read a constant exit test
    // of zero as "the condition always holds".
    return translateTruthValue(translateLogicalNot(condition, pos), pos);
}

// A condition that the statement refuses: one that is not scalar, or that
// an error refused already.
bool refusedCondition(const PcodellNode *condition)
{
    // The error check comes first, so the type of a condition that already failed is not looked
    // at.
    return isAfterError(condition) || !isTypeScalar(condition->type);
}

// A statement refused for its condition stands for its body alone; the
// error is the condition's own when it has one.
PcodellList *refused(int number, PcodellNode *condition, PcodellList *body)
{
    // One message per mistake: a condition that already failed gives no second error here.
    if (!isAfterError(condition))
        cerror(number);
    // The condition is consumed here, and the body is handed back so that its code stays in the
    // statement list. Callers that own other parts, such as an else part or a for step, free those
    // before the call.
    freePcodellTree(condition);
    return body;
}

// A constant test: true when it is not zero. The node goes.
bool constantTruth(PcodellNode *test)
{
    // The value must be read before the node is freed. The caller must not use the test
    // afterwards.
    const bool truth = !isZeroValuedConstant(test);
    freePcodellTree(test);
    return truth;
}

// Undoes the two pushes of beginLoop. Each loop function calls it before its first return, so that
// a refused condition leaves the target stacks balanced too.
void popTargets()
{
    popBreakLabel();
    popContinueLabel();
}

// The label placed before the statement.
PcodellList *placeLabel(SymtblEntry *label, PcodellList *stmt, SourcePos pos)
{
    defineLabel(label);
    return join(single(trnLabel(label, pos)), stmt);
}

} // namespace

// The declarations go ahead of the statements, although they come second in the parameters. The
// end node takes its own position, that of the end of the block.
PcodellList *translateCompound(PcodellList *stmts, PcodellList *decls, SourcePos pos,
                               SourcePos endPos)
{
    PcodellList *list = single(trnBeginBlock(pos));
    list = join(list, decls);
    list = join(list, stmts);
    return join(list, trnEndBlock(endPos));
}

// Result for a tested condition: branch to the label when the condition fails, the statement, the
// label, a no-op. Takes over the condition and the statement.
PcodellList *translateIf(PcodellNode *condition, PcodellList *stmt, SourcePos pos)
{
    DiagnosticPosition at(pos);
    if (refusedCondition(condition))
        return refused(1117, condition, stmt);
    PcodellNode *test = exitTest(condition, pos);
    if (isPcodellConstant(test)) {
        // The exit test is inverted: for "if (1)" it is 0, so the statement is returned bare. The
        // label is made only after this point, so none is left unplaced.
        if (!constantTruth(test))
            return stmt;        // always true: the statement alone
        test = nullptr;         // always false: jump over the statement
    }
    SymtblEntry *label = makeLabel("if");
    // An always false condition gives a plain jump over the statement. The statement stays in the
    // list, so labels inside it keep their place.
    PcodellList *list = single(test != nullptr ? trnIf(test, label, pos) : trnJump(label, pos));
    list = join(list, stmt);
    return join(list, placeLabel(label, single(trnNop(pos)), pos));
}

// Result for a tested condition: branch to the else label, then part, jump to the end label, else
// label, else part, end label. With a constant condition the test goes, but both parts stay in the
// list.
PcodellList *translateIfElse(PcodellNode *condition, PcodellList *thenPart, PcodellList *elsePart,
                             SourcePos pos, SourcePos elsePos)
{
    DiagnosticPosition at(pos);
    if (refusedCondition(condition)) {
        // Only the then part survives a refused condition, so the else part is freed here.
        freePcodellList(elsePart);
        return refused(1117, condition, thenPart);
    }
    SymtblEntry *endLabel = makeLabel("if");
    SymtblEntry *elseLabel = makeLabel("else");
    PcodellNode *test = exitTest(condition, pos);
    if (isPcodellConstant(test)) {
        // A true exit test means the condition never holds, as in "if (0)": control jumps straight
        // to the else part.
        if (constantTruth(test)) {
            cerror(2055);
            PcodellList *list = single(trnJump(elseLabel, pos));
            list = join(list, thenPart);
            list = join(list, trnJump(endLabel, pos));
            list = join(list, trnLabel(elseLabel, pos));
            list = join(list, elsePart);
            return join(list, trnLabel(endLabel, pos));
        }
        cerror(2056);
        // The condition always holds, so control falls into the then part and jumps over the else
        // part. Nothing jumps to the else label here, so it is not placed.
        PcodellList *list = join(thenPart, trnJump(endLabel, pos));
        list = join(list, elsePart);
        return join(list, trnLabel(endLabel, pos));
    }
    // The jump over the else part belongs to the end of the then part: the
    // line before the 'else' when that stands on a later line.
    SourcePos jumpPos = elsePos;
    if (elsePos.line > pos.line && elsePos.file != nullptr && pos.file != nullptr &&
        std::string(elsePos.file) == pos.file)
        jumpPos.line = elsePos.line - 1;
    PcodellList *list = single(trnIf(test, elseLabel, pos));
    list = join(list, thenPart);
    list = join(list, trnJump(endLabel, jumpPos));
    list = join(list, trnLabel(elseLabel, elsePos));
    list = join(list, elsePart);
    return join(list, trnLabel(endLabel, elsePos));
}

// Must run before the loop's body is translated, because break and continue in the body take the
// top targets. The caller keeps the two labels and passes them to the translate function of the
// loop, which pops the targets again.
LoopLabels beginLoop(const char *prefix)
{
    LoopLabels labels;
    labels.continueLabel = makeLabel(prefix);
    labels.breakLabel = makeLabel(prefix);
    pushBreakLabel(labels.breakLabel);
    pushContinueLabel(labels.continueLabel);
    return labels;
}

// Result: continue label, exit test, body, jump back, break label. The continue label stands
// before the test, so a continue evaluates the condition again.
PcodellList *translateWhile(PcodellNode *condition, PcodellList *body, SymtblEntry *continueLabel,
                            SymtblEntry *breakLabel, SourcePos pos)
{
    DiagnosticPosition at(pos);
    popTargets();
    if (refusedCondition(condition))
        return refused(1118, condition, body);
    PcodellNode *test = exitTest(condition, pos);
    // For "while (1)" the exit test is 0 and a no-op takes its place; for "while (0)" it is a jump
    // to the break label.
    if (isPcodellConstant(test))
        test = constantTruth(test) ? trnJump(breakLabel, pos) : trnNop(pos);
    else
        test = trnIf(test, breakLabel, pos);
    PcodellList *list = single(trnLabel(continueLabel, pos));
    list = join(list, test);
    list = join(list, body);
    list = join(list, trnJump(continueLabel, pos));
    return join(list, trnLabel(breakLabel, pos));
}

// The body runs before the first test. The continue label stands after the body and ahead of the
// test, so a continue still evaluates the condition.
PcodellList *translateDoWhile(PcodellNode *condition, PcodellList *body, SymtblEntry *continueLabel,
                              SymtblEntry *breakLabel, SourcePos pos)
{
    DiagnosticPosition at(pos);
    popTargets();
    if (refusedCondition(condition))
        return refused(1119, condition, body);
    SymtblEntry *topLabel = makeLabel("do");
    // Not negated, unlike in the other loops: the branch goes back to the top while the condition
    // holds. For "do ... while (0)" the test is a no-op and control falls out of the loop.
    PcodellNode *test = translateTruthValue(condition, pos);
    if (isPcodellConstant(test))
        test = constantTruth(test) ? trnJump(topLabel, pos) : trnNop(pos);
    else
        test = trnIf(test, topLabel, pos);
    PcodellList *list = single(trnLabel(topLabel, pos));
    list = join(list, body);
    list = join(list, trnLabel(continueLabel, pos));
    list = join(list, test);
    return join(list, trnLabel(breakLabel, pos));
}

// Result: init, top label, exit test, body, continue label, step, jump to the top, break label. A
// continue therefore runs the step before the next test.
PcodellList *translateFor(PcodellNode *init, PcodellNode *condition, PcodellNode *step,
                          PcodellList *body, SymtblEntry *continueLabel, SymtblEntry *breakLabel,
                          SourcePos pos)
{
    DiagnosticPosition at(pos);
    popTargets();
    SymtblEntry *topLabel = makeLabel("for");
    // A missing condition becomes the constant 1. Its exit test is 0, so no test is made and the
    // loop runs until something jumps out of it.
    if (condition == nullptr)
        condition = makeConstant(makeConstValue(CHAR_TYPE, 1), pos);
    if (refusedCondition(condition)) {
        // A refused loop keeps its body alone, so the init and step trees are freed here.
        freePcodellTree(init);
        freePcodellTree(step);
        return refused(1120, condition, body);
    }
    // A no-op stands in for a missing init, so the list has a first node in either case.
    PcodellList *list = single(init != nullptr ? init : trnNop(pos));
    list = join(list, trnLabel(topLabel, pos));
    PcodellNode *test = exitTest(condition, pos);
    if (isPcodellConstant(test)) {
        if (constantTruth(test))
            list = join(list, trnJump(breakLabel, pos));
    } else {
        list = join(list, trnIf(test, breakLabel, pos));
    }
    list = join(list, body);
    list = join(list, trnLabel(continueLabel, pos));
    if (step != nullptr)
        list = join(list, step);
    list = join(list, trnJump(topLabel, pos));
    return join(list, trnLabel(breakLabel, pos));
}

PcodellList *translateBreak(SourcePos pos)
{
    DiagnosticPosition at(pos);
    // The target is that of the innermost open loop or switch, as both push a break label.
    SymtblEntry *target = topBreakLabel();
    if (target == nullptr) {
        cerror(1125);
        return single(makeNop(pos));
    }
    return single(trnJump(target, pos));
}

PcodellList *translateContinue(SourcePos pos)
{
    DiagnosticPosition at(pos);
    // A switch pushes no continue label, so a continue inside a switch goes to the enclosing loop.
    SymtblEntry *target = topContinueLabel();
    if (target == nullptr) {
        cerror(1126);
        return single(makeNop(pos));
    }
    return single(trnJump(target, pos));
}

PcodellList *translateGoto(const char *name, SourcePos pos)
{
    SymtblEntry *label = findLabel(name);
    // A name not seen yet is entered at once and recorded as a forward reference, so the jump can
    // be made before the label statement is reached.
    if (label == nullptr) {
        label = insertLabel(name);
        addLabelForwardReference(label);
    }
    return single(trnJump(label, pos));
}

PcodellList *translateLabelStatement(const char *name, PcodellList *stmt, SourcePos pos)
{
    DiagnosticPosition at(pos);
    return placeLabel(functionLabel(name), stmt, pos);
}
