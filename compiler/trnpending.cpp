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
#include "trninit.h"

namespace {

[[noreturn]] void notYetTranslatable(const char *construct)
{
    cerror(100, construct);
    throw ErrorJump{100};
}

} // namespace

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

// Every string literal stops the compilation above, so a unit that reaches
// its end has none and no string table.
PcodellList *makeStringTable()
{
    return nullptr;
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

// Every declaration stops the compilation above, so no function has been
// declared when the end of a unit walks these lists.
const std::vector<SymtblEntry *> &staticFunctions()
{
    static const std::vector<SymtblEntry *> none;
    return none;
}

const std::vector<SymtblEntry *> &otherFunctions()
{
    static const std::vector<SymtblEntry *> none;
    return none;
}
