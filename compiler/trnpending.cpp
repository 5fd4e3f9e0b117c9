// Translation functions that this build does not have yet.
//
// The tree grammar calls every function below. Until its real version
// exists, each stops the compilation with internal error 100 naming the
// construct it cannot translate, so that nothing is passed off as
// translated. A real version replaces its stub here (delete the stub).
#include "cerror.h"
#include "driver.h"
#include "pcodell.h"
#include "trncall.h"
#include "trndecl.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trninit.h"
#include "trnmisc.h"
#include "trnstmt.h"

namespace {

[[noreturn]] void notYetTranslatable(const char *construct)
{
    cerror(100, construct);
    throw ErrorJump{100};
}

} // namespace

// ---------------------------------------------------------------------------
// Functions and statements (trnstmt.h).

void translateFunctionBegin(const char * /*name*/, SourcePos /*pos*/)
{
    notYetTranslatable("a function definition cannot be translated yet");
}

void translateParamsEnd()
{
    notYetTranslatable("a function definition cannot be translated yet");
}

PcodellList *translateFunctionEnd(SymtblEntry * /*function*/, PcodellList * /*params*/, PcodellList * /*body*/, SourcePos /*pos*/, SourcePos /*endPos*/)
{
    notYetTranslatable("a function definition cannot be translated yet");
}

PcodellList *translateUnitEnd(PcodellList * /*list*/)
{
    notYetTranslatable("the end of the translation unit cannot be translated yet");
}

PcodellList *translateCompound(PcodellList * /*stmts*/, PcodellList * /*decls*/, SourcePos /*pos*/, SourcePos /*endPos*/)
{
    notYetTranslatable("a compound statement cannot be translated yet");
}

PcodellList *translateIf(PcodellNode * /*condition*/, PcodellList * /*stmt*/, SourcePos /*pos*/)
{
    notYetTranslatable("an 'if' statement cannot be translated yet");
}

PcodellList *translateIfElse(PcodellNode * /*condition*/, PcodellList * /*thenPart*/, PcodellList * /*elsePart*/, SourcePos /*pos*/, SourcePos /*elsePos*/)
{
    notYetTranslatable("an 'if' statement cannot be translated yet");
}

LoopLabels beginLoop(const char * /*prefix*/)
{
    notYetTranslatable("a loop cannot be translated yet");
}

PcodellList *translateWhile(PcodellNode * /*condition*/, PcodellList * /*body*/, SymtblEntry * /*continueLabel*/, SymtblEntry * /*breakLabel*/, SourcePos /*pos*/)
{
    notYetTranslatable("a 'while' loop cannot be translated yet");
}

PcodellList *translateDoWhile(PcodellNode * /*condition*/, PcodellList * /*body*/, SymtblEntry * /*continueLabel*/, SymtblEntry * /*breakLabel*/, SourcePos /*pos*/)
{
    notYetTranslatable("a 'do' loop cannot be translated yet");
}

PcodellList *translateFor(PcodellNode * /*init*/, PcodellNode * /*condition*/, PcodellNode * /*step*/, PcodellList * /*body*/, SymtblEntry * /*continueLabel*/, SymtblEntry * /*breakLabel*/, SourcePos /*pos*/)
{
    notYetTranslatable("a 'for' loop cannot be translated yet");
}

PcodellNode *translateSwitchBegin(PcodellNode * /*expression*/)
{
    notYetTranslatable("a 'switch' statement cannot be translated yet");
}

PcodellList *translateCase(PcodellNode * /*value*/, PcodellList * /*stmt*/, SourcePos /*pos*/)
{
    notYetTranslatable("a 'case' label cannot be translated yet");
}

PcodellList *translateDefault(PcodellList * /*stmt*/, SourcePos /*pos*/)
{
    notYetTranslatable("a 'default' label cannot be translated yet");
}

PcodellList *translateSwitch(PcodellNode * /*expression*/, PcodellList * /*body*/, SourcePos /*pos*/)
{
    notYetTranslatable("a 'switch' statement cannot be translated yet");
}

PcodellList *translateBreak(SourcePos /*pos*/)
{
    notYetTranslatable("a 'break' statement cannot be translated yet");
}

PcodellList *translateContinue(SourcePos /*pos*/)
{
    notYetTranslatable("a 'continue' statement cannot be translated yet");
}

PcodellList *translateGoto(const char * /*name*/, SourcePos /*pos*/)
{
    notYetTranslatable("a 'goto' statement cannot be translated yet");
}

PcodellList *translateLabelStatement(const char * /*name*/, PcodellList * /*stmt*/, SourcePos /*pos*/)
{
    notYetTranslatable("a labelled statement cannot be translated yet");
}

PcodellList *translateReturn(PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("a 'return' statement cannot be translated yet");
}

PcodellList *translateInlineAsm(HInst * /*list*/)
{
    notYetTranslatable("inline assembly cannot be translated yet");
}

// Not a stub: the grammar's empty statement. It moves with the statements.
PcodellNode *makeNop(SourcePos pos)
{
    return trnNop(pos);
}

// ---------------------------------------------------------------------------
// Expressions (trnexpr.h).

PcodellNode *translateIdentifier(const char * /*name*/, int /*isCalled*/, SourcePos /*pos*/)
{
    notYetTranslatable("an identifier cannot be translated yet");
}

PcodellNode *translateRvalue(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("the value of an object cannot be translated yet");
}

PcodellNode *makeConstant(ConstValue /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("a constant cannot be translated yet");
}

PcodellNode *translateCast(PcodellNode * /*x*/, Type * /*type*/, SourcePos /*pos*/)
{
    notYetTranslatable("a cast cannot be translated yet");
}

PcodellNode *translateSizeofExpr(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("'sizeof' cannot be translated yet");
}

PcodellNode *translateSizeofType(const typehl * /*specifiers*/, SourcePos /*pos*/)
{
    notYetTranslatable("'sizeof' cannot be translated yet");
}

PcodellNode *translateAddressOf(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '&' operator cannot be translated yet");
}

PcodellNode *translateIndirection(PcodellNode * /*p*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '*' operator cannot be translated yet");
}

PcodellNode *translateLogicalNot(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '!' operator cannot be translated yet");
}

PcodellNode *translateComplement(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '~' operator cannot be translated yet");
}

PcodellNode *translateUnaryPlus(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("the unary '+' operator cannot be translated yet");
}

PcodellNode *translateUnaryMinus(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("the unary '-' operator cannot be translated yet");
}

PcodellNode *translatePreIncrement(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '++' operator cannot be translated yet");
}

PcodellNode *translatePreDecrement(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '--' operator cannot be translated yet");
}

PcodellNode *translatePostIncrement(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '++' operator cannot be translated yet");
}

PcodellNode *translatePostDecrement(PcodellNode * /*x*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '--' operator cannot be translated yet");
}

PcodellNode *translateAdd(PcodellNode * /*a*/, PcodellNode * /*b*/, int /*scale*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '+' operator cannot be translated yet");
}

PcodellNode *translateSubtract(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '-' operator cannot be translated yet");
}

PcodellNode *translateMultiply(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '*' operator cannot be translated yet");
}

PcodellNode *translateDivide(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '/' operator cannot be translated yet");
}

PcodellNode *translateModulus(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '%' operator cannot be translated yet");
}

PcodellNode *translateShiftLeft(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '<<' operator cannot be translated yet");
}

PcodellNode *translateShiftRight(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '>>' operator cannot be translated yet");
}

PcodellNode *translateBitAnd(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '&' operator cannot be translated yet");
}

PcodellNode *translateBitOr(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '|' operator cannot be translated yet");
}

PcodellNode *translateBitXor(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '^' operator cannot be translated yet");
}

PcodellNode *translateLess(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '<' operator cannot be translated yet");
}

PcodellNode *translateLessEqual(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '<=' operator cannot be translated yet");
}

PcodellNode *translateGreater(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '>' operator cannot be translated yet");
}

PcodellNode *translateGreaterEqual(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '>=' operator cannot be translated yet");
}

PcodellNode *translateEqual(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '==' operator cannot be translated yet");
}

PcodellNode *translateNotEqual(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '!=' operator cannot be translated yet");
}

PcodellNode *translateLogicalOr(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '||' operator cannot be translated yet");
}

PcodellNode *translateLogicalAnd(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '&&' operator cannot be translated yet");
}

PcodellNode *translateComma(PcodellNode * /*a*/, PcodellNode * /*b*/, SourcePos /*pos*/)
{
    notYetTranslatable("the ',' operator cannot be translated yet");
}

int checkModifiable(PcodellNode * /*x*/)
{
    notYetTranslatable("an assignment cannot be translated yet");
}

// ---------------------------------------------------------------------------
// Assignments, conditionals, member access, calls and initializer items (trncall.h).

PcodellNode *translateAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, int /*checkConst*/, SourcePos /*pos*/)
{
    notYetTranslatable("an assignment cannot be translated yet");
}

PcodellNode *translateAddAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '+=' operator cannot be translated yet");
}

PcodellNode *translateSubAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '-=' operator cannot be translated yet");
}

PcodellNode *translateMulAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '*=' operator cannot be translated yet");
}

PcodellNode *translateDivAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '/=' operator cannot be translated yet");
}

PcodellNode *translateModAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '%=' operator cannot be translated yet");
}

PcodellNode *translateShiftLeftAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '<<=' operator cannot be translated yet");
}

PcodellNode *translateShiftRightAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '>>=' operator cannot be translated yet");
}

PcodellNode *translateBitAndAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '&=' operator cannot be translated yet");
}

PcodellNode *translateBitOrAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '|=' operator cannot be translated yet");
}

PcodellNode *translateBitXorAssign(PcodellNode * /*target*/, PcodellNode * /*value*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '^=' operator cannot be translated yet");
}

PcodellNode *translateConditional(PcodellNode * /*condition*/, PcodellNode * /*whenTrue*/, PcodellNode * /*whenFalse*/, SourcePos /*pos*/)
{
    notYetTranslatable("the '?:' operator cannot be translated yet");
}

PcodellNode *translateSubscript(PcodellNode * /*array*/, PcodellNode * /*index*/, SourcePos /*pos*/)
{
    notYetTranslatable("a subscript cannot be translated yet");
}

PcodellNode *translateMember(PcodellNode * /*aggregate*/, const char * /*memberName*/, int /*isDot*/, SourcePos /*pos*/)
{
    notYetTranslatable("member access cannot be translated yet");
}

PcodellNode *translateCall(PcodellNode * /*function*/, PcodellNode * /*firstArgument*/, SourcePos /*pos*/)
{
    notYetTranslatable("a function call cannot be translated yet");
}

PcodellNode *translateArgument(PcodellNode * /*value*/, TypeParam * /*parameter*/, PcodellNode * /*callee*/, int32_t /*number*/, int /*unchecked*/, SourcePos /*pos*/)
{
    notYetTranslatable("a function call cannot be translated yet");
}

InitItem *newExprInitItem(PcodellNode * /*tree*/)
{
    notYetTranslatable("an initializer cannot be translated yet");
}

InitItem *joinInitItems(InitItem * /*first*/, InitItem * /*rest*/, int /*braced*/)
{
    notYetTranslatable("an initializer cannot be translated yet");
}

// ---------------------------------------------------------------------------
// Initialisers and string literals (trninit.h).

PcodellList *dalvoInitializer(PcodellNode * /*decl*/, InitItem * /*items*/)
{
    notYetTranslatable("an initializer cannot be translated yet");
}

PcodellNode *translateStringLiteral(const char * /*text*/, SourcePos /*pos*/)
{
    notYetTranslatable("a string literal cannot be translated yet");
}

PcodellList *makeStringTable()
{
    notYetTranslatable("a string literal cannot be translated yet");
}

// ---------------------------------------------------------------------------
// Declarations of names (trndecl.h).

SymtblEntry *translateDeclaration(const char * /*name*/, Type * /*type*/, uint8_t /*linkage*/, uint8_t /*storage*/, SourcePos /*pos*/)
{
    notYetTranslatable("a declaration cannot be translated yet");
}

PcodellList *translateDeclarationNode(SymtblEntry * /*sym*/, SourcePos /*pos*/)
{
    notYetTranslatable("a declaration cannot be translated yet");
}

PcodellList *translateDeclarationInit(PcodellNode * /*declTree*/, InitItem * /*items*/)
{
    notYetTranslatable("a declaration cannot be translated yet");
}

// ---------------------------------------------------------------------------
// Pragmas (trnmisc.h).

PcodellNode *translatePragma(Pragma /*pragma*/, SourcePos /*pos*/)
{
    notYetTranslatable("a pragma cannot be translated yet");
}
