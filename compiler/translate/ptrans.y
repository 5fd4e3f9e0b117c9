/* The tree grammar: walks the high-level tree of a translation unit in
 * prefix order (its tokens are the high-level operation codes, handed out by
 * zzlex) and calls the translation layer for every declaration, statement and
 * expression. Every production is in prefix form, so each reduction is made
 * without reading a token beyond its own; the empty nonterminals exist only
 * to run an action between the symbols of a longer production, and read the
 * entries already on the stack ($0, $-1, ...).
 *
 * Lists are left-recursive, so that their length does not grow the stacks:
 * the chain of list nodes (declarations, statements, file items, the values
 * of an initializer) comes as its first node, the items in order and the end
 * of the list (T_LISTEND, linkPrefixOrder), and an argument list as its
 * H_ARG nodes each followed by its value, then the closing T_NOP. */

%code requires {
#include "ptransvalue.h"
}

%code top {
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "cerror.h"
#include "interhl.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "ptrans.h"
#include "ptransinternal.h"
#include "symtbl.h"
#include "trncall.h"
#include "trndecl.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trninit.h"
#include "trnpragma.h"
#include "trnstmt.h"
#include "trntypes.h"
#include "type.h"
}

%code {
#include "trnlist.h"

void zzerror(const char *message);

namespace {

using trn::join;
using trn::single;

ZzValue cleared()
{
    ZzValue value;
    std::memset(&value, 0, sizeof value);
    return value;
}

// The last item of a list value: the one its production recorded, else
// found by walking the list (null for an empty list).
PcodellList *lastOf(const ZzValue &value)
{
    PcodellList *last = value.last != nullptr ? value.last : value.list;
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    return last;
}

// The lists of a list production (declarations, statements, external
// items) in order. The lists grow on the left, so the value keeps its last
// item: joining a long list to the next item costs no walk over it.
ZzValue joinValues(const ZzValue &first, const ZzValue &second)
{
    ZzValue value = cleared();
    PcodellList *firstLast = lastOf(first);
    PcodellList *secondLast = lastOf(second);
    if (firstLast == nullptr) {
        value.list = second.list;
        value.last = secondLast;
        return value;
    }
    value.list = first.list;
    value.last = firstLast;
    if (second.list != nullptr) {
        firstLast->next = second.list;
        second.list->prev = firstLast;
        value.last = secondLast;
    }
    return value;
}

SourcePos posOf(const ZzValue &token)
{
    return token.node->pos;
}

// The call context of a called expression.
ZzValue callContext(PcodellNode *called)
{
    ZzValue value = cleared();
    const Type *type = called != nullptr ? called->type : nullptr;
    if (isTypePointer(type) && isTypeFunction(type->next)) {
        const Type *function = type->next;
        value.params = function->data.func.params;
        if (function->data.func.flags & FF_PROTOTYPE)
            value.flags |= ZZ_PROTOTYPE;
        if (function->data.func.flags & FF_VARIADIC)
            value.flags |= ZZ_VARIADIC;
        value.callee = called;
    }
    return value;
}

// One argument, translated against the parameter that the preceding entry
// (the call context or the arguments before it) leaves to be matched. Its
// node is the list's first and last.
ZzValue argument(const ZzValue &preceding, PcodellNode *value, bool cast, SourcePos pos)
{
    ZzValue entry = cleared();
    entry.argNo = preceding.argNo + 1;
    const int unchecked =
        !(preceding.flags & ZZ_PROTOTYPE) || (preceding.flags & ZZ_VARIADIC) ? 1 : 0;
    const bool throughEllipsis = preceding.params == nullptr && (preceding.flags & ZZ_PROTOTYPE) &&
                                 (preceding.flags & ZZ_VARIADIC);
    if (throughEllipsis && !cast && !isAfterError(value))
        checkConstantThroughEllipsis(value, entry.argNo, pos);
    if (isAfterError(value)) {
        // An argument that an error refused is not matched with its
        // parameter (error recovery, above).
        freePcodellTree(value);
        entry.label = trnNop(pos);
    } else {
        entry.label = translateArgument(value, preceding.params, preceding.callee, entry.argNo,
                                        unchecked, pos);
    }
    entry.lastLabel = entry.label;
    entry.params = preceding.params != nullptr ? preceding.params->next : nullptr;
    entry.flags = preceding.flags;
    entry.callee = preceding.callee;
    return entry;
}

// The argument list `list` with the next argument `entry` (translated
// against what the list left to match) joined at its end: the argument
// nodes are chained through their left kids.
ZzValue nextArgument(const ZzValue &list, const ZzValue &entry)
{
    ZzValue value = entry;
    value.label = list.label;
    value.lastLabel = list.lastLabel;
    if (entry.label != nullptr) {
        if (value.lastLabel != nullptr)
            value.lastLabel->left = entry.label;
        else
            value.label = entry.label;
        value.lastLabel = entry.label;
    }
    return value;
}

ZzValue loop(const char *prefix)
{
    ZzValue value = cleared();
    LoopLabels labels = beginLoop(prefix);
    value.continueLabel = labels.continueLabel;
    value.breakLabel = labels.breakLabel;
    return value;
}

// Production 15: the declaration's trees, with its initial values when the
// declaration made one (its first tree is not an I_NOP).
PcodellList *declarationWithInit(const HlNode *decl, PcodellList *declared, InitItem *items)
{
    if (declared == nullptr || declared->tree == nullptr || isPcodellNop(declared->tree)) {
        // A refused declaration: its initial values go unused.
        dropInitItems(items);
        return declared;
    }
    if (items != nullptr && dropsInitializer(decl)) {
        dropInitItems(items);
        items = nullptr;
    }
    PcodellList *rest = declared->next;
    PcodellNode *first = declared->tree;
    if (rest != nullptr)
        rest->prev = nullptr;
    declared->tree = nullptr;
    declared->next = nullptr;
    freePcodellList(declared);
    return join(translateDeclarationInit(first, items), rest);
}

// The context of a declaration's initialiser: the value of an object of
// static storage is a constant expression.
ConstantContext initializerContext(const PcodellList *declared)
{
    if (declared == nullptr || declared->tree == nullptr || declared->tree->opcode != I_DECL)
        return ConstantContext::None;
    const SymtblEntry *sym = declared->tree->data.decl.sym;
    return sym != nullptr && sym->storage != STORAGE_AUTO ? ConstantContext::Initializer : ConstantContext::None;
}

// The right operand of || after a constant other than zero, and of && after
// a constant zero, is not evaluated.
bool skipsRightOperand(const HlNode *op, const PcodellNode *left)
{
    if (left == nullptr || !isPcodellConstant(left))
        return false;
    const bool zero = isPcodellConstantZero(left) != 0;
    return op->opcode == H_LOR ? !zero : zero;
}

// A constant condition selects one branch of ?: (`then` true for the first):
// the other one is not evaluated.
bool skipsBranch(const PcodellNode *condition, bool then)
{
    if (condition == nullptr || !isPcodellConstant(condition))
        return false;
    return (isPcodellConstantZero(condition) != 0) == then;
}

ZzValue treeValue(PcodellNode *tree)
{
    ZzValue value = cleared();
    value.tree = tree;
    return value;
}

// Error recovery. A value that an error refused (its operator reported the
// error, or it names no declared symbol) is marked afterError. An operator
// with such an operand is not translated, since its checks would only
// repeat the fault in other words: its value is that operand, still marked,
// and the other operands go. A translated operator's value is marked when
// the operator reported an error.
template <class Translate, class... Args>
PcodellNode *guarded(std::initializer_list<PcodellNode *> operands, Translate translate, Args... args)
{
    PcodellNode *refused = nullptr;
    for (PcodellNode *operand : operands) {
        if (refused == nullptr && isAfterError(operand))
            refused = operand;
    }
    if (refused != nullptr) {
        for (PcodellNode *operand : operands) {
            if (operand != refused)
                freePcodellTree(operand);
        }
        return refused;
    }
    const uint32_t errors = getErrorCount();
    PcodellNode *result = translate(args...);
    if (result != nullptr && getErrorCount() != errors)
        result->afterError = 1;
    return result;
}

using BinaryTranslation = PcodellNode *(*)(PcodellNode *, PcodellNode *, SourcePos);
using UnaryTranslation = PcodellNode *(*)(PcodellNode *, SourcePos);

PcodellNode *assignment(PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return translateAssign(target, value, 1, pos);
}

// An operator that writes its operand, or takes its address: a constant
// operand is error 1102 (checkModifiable), and the other value stands.
PcodellNode *writeOf(BinaryTranslation translate, PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    if (checkModifiable(target))
        return translate(target, value, pos);
    freePcodellTree(target);
    return value;
}

PcodellNode *writeOfOne(UnaryTranslation translate, PcodellNode *target, SourcePos pos)
{
    return checkModifiable(target) ? translate(target, pos) : target;
}

PcodellNode *modified(BinaryTranslation translate, PcodellNode *target, PcodellNode *value, SourcePos pos)
{
    return guarded({target, value}, writeOf, translate, target, value, pos);
}

PcodellNode *modified(UnaryTranslation translate, PcodellNode *target, SourcePos pos)
{
    return guarded({target}, writeOfOne, translate, target, pos);
}

// A call, its arguments translated already.
PcodellNode *call(PcodellNode *callee, PcodellNode *arguments, SourcePos pos)
{
    if (isAfterError(callee)) {
        freePcodellTree(arguments);
        return callee;
    }
    return guarded({}, translateCall, callee, arguments, pos);
}

} // namespace

// The parser's stacks: a few entries on the call stack, then 4096 entries
// and more from the heap, growing by half their size while memory lasts. The
// call stack is kept for the recursion of the declarations (nesting.h).
#define YYINITDEPTH 16
#define yyoverflow(message, states, stateBytes, values, valueBytes, size) \
    growParserStacks(states, stateBytes, values, valueBytes, size)
}

%define api.prefix {zz}
%define api.value.type {ZzValue}
%expect 0

%token T_NOP 1000 T_ADD 1001 T_SUB 1002 T_MUL 1003 T_DIV 1004 T_MOD 1005
%token T_PREINC 1006 T_PSTINC 1007 T_MINUS 1008 T_PLUS 1009 T_PREDEC 1010
%token T_PSTDEC 1011 T_INDIR 1012 T_REF 1013 T_INDEX 1014 T_EQ 1015 T_NE 1016
%token T_LT 1017 T_GT 1018 T_LTE 1019 T_GTE 1020 T_LNOT 1021 T_LAND 1022
%token T_LOR 1023 T_BNOT 1024 T_BAND 1025 T_BOR 1026 T_BXOR 1027 T_SHR 1028
%token T_SHL 1029 T_IF 1030 T_IFE 1031 T_JMP 1032 T_CALL 1033 T_SWITCH 1034
%token T_CASE 1035 T_WHILE 1036 T_DO 1037 T_FORPRE 1038 T_FORCOND 1039
%token T_FORPOST 1040 T_BREAK 1041 T_CONTINUE 1042 T_ELSE 1043 T_RETURN 1044
%token T_DEFAULT 1045 T_ASSIGN 1046 T_MULA 1047 T_DIVA 1048 T_MODA 1049
%token T_ADDA 1050 T_SUBA 1051 T_SHLA 1052 T_SHRA 1053 T_ANDA 1054 T_ORA 1055
%token T_XORA 1056 T_COMMA 1057 T_MEMBER 1058 T_COND 1059 T_CONDSEP 1060
%token T_IDENT 1061 T_CNST 1062 T_STRING 1063 T_ASM 1064 T_SIZEOFEXPR 1065
%token T_SIZEOFTYPE 1066 T_CAST 1067 T_STMTLST 1068 T_LABEL 1069 T_CSTMT 1070
%token T_DECL 1071 T_DECLLST 1072 T_FUNCT 1073 T_DEF 1074 T_DEFLST 1075
%token T_ARG 1076 T_ARGLST 1077 T_ILIST 1078 T_PRAGMA 1079
%token T_LISTEND 1080

%start hl_program

%%

hl_program
    : hl_external                   { setUnitList(translateUnitEnd($1.list)); }
    ;

hl_external
    : hl_external_list
    | hl_decl_list
    | hl_function
    | T_PRAGMA                      { $$ = cleared();
                                      $$.list = single(translatePragma($1.node->data.pragma, posOf($1))); }
    ;

hl_external_list
    : T_DEFLST hl_external_items T_LISTEND
                                    { $$ = $2; }
    ;

hl_external_items
    : hl_external
    | hl_external_items hl_external { $$ = joinValues($1, $2); }
    ;

hl_function_begin
    : %empty                        { $$ = cleared();
                                      const char *name = $0.node->data.funct;
                                      enterFunctionScope();
                                      translateFunctionBegin(name, $0.node->pos);
                                      $$.sym = lookupSymbol(name, LOOKUP_ALL); }
    ;

hl_params_end
    : %empty                        { $$ = cleared(); translateParamsEnd(); }
    ;

hl_function
    : T_FUNCT hl_function_begin hl_params hl_params_end hl_compound
                                    { leaveFunctionScope();
                                      $$ = cleared();
                                      $$.list = translateFunctionEnd($2.sym, $3.list, $5.list,
                                                                     posOf($1), $5.blockPos); }
    ;

hl_params
    : T_NOP                         { $$ = cleared(); $$.list = single(makeNop(posOf($1))); }
    | hl_decl_list
    ;

hl_decl_list
    : T_DECLLST hl_decl_items T_LISTEND
                                    { $$ = $2; }
    | hl_decl
    ;

hl_decl_items
    : hl_decl_list
    | hl_decl_items hl_decl_list    { $$ = joinValues($1, $2); }
    ;

hl_decl_begin
    : %empty                        { $$ = cleared();
                                      $$.list = declareName($-1.node, $0.node);
                                      $$.flags = static_cast<uint32_t>(
                                          setConstantContext(initializerContext($$.list))); }
    ;

hl_decl
    : T_DECL T_IDENT hl_decl_begin hl_init
                                    { setConstantContext(static_cast<ConstantContext>($3.flags));
                                      $$ = cleared(); $$.list = declarationWithInit($1.node, $3.list, $4.init); }
    | T_DECL T_NOP                  { $$ = cleared(); $$.list = declareTagsOnly($1.node); }
    ;

hl_init
    : T_NOP                         { $$ = cleared(); }
    | hl_expr                       { $$ = cleared(); $$.init = newExprInitItem($1.tree); }
    | T_ILIST hl_init_items T_LISTEND
                                    { $$ = cleared();
                                      $$.init = joinInitItems($2.init, nullptr, $1.node->data.ilist & 1); }
    ;

hl_init_items
    : hl_init
    | hl_init_items hl_init         { $$ = cleared(); $$.init = joinInitItems($1.init, $2.init, 0); }
    ;

hl_expr
    : T_ADD hl_expr hl_expr         { $$ = treeValue(guarded({$2.tree, $3.tree}, translateAdd, $2.tree, $3.tree, 1, posOf($1))); }
    | T_SUB hl_expr hl_expr         { $$ = treeValue(guarded({$2.tree, $3.tree}, translateSubtract, $2.tree, $3.tree, posOf($1))); }
    | T_MUL hl_expr hl_expr         { $$ = treeValue(guarded({$2.tree, $3.tree}, translateMultiply, $2.tree, $3.tree, posOf($1))); }
    | T_DIV hl_expr hl_expr         { $$ = treeValue(guarded({$2.tree, $3.tree}, translateDivide, $2.tree, $3.tree, posOf($1))); }
    | T_MOD hl_expr hl_expr         { $$ = treeValue(guarded({$2.tree, $3.tree}, translateModulus, $2.tree, $3.tree, posOf($1))); }
    | T_BAND hl_expr hl_expr        { $$ = treeValue(guarded({$2.tree, $3.tree}, translateBitAnd, $2.tree, $3.tree, posOf($1))); }
    | T_BOR hl_expr hl_expr         { $$ = treeValue(guarded({$2.tree, $3.tree}, translateBitOr, $2.tree, $3.tree, posOf($1))); }
    | T_BXOR hl_expr hl_expr        { $$ = treeValue(guarded({$2.tree, $3.tree}, translateBitXor, $2.tree, $3.tree, posOf($1))); }
    | T_SHL hl_expr hl_expr         { $$ = treeValue(guarded({$2.tree, $3.tree}, translateShiftLeft, $2.tree, $3.tree, posOf($1))); }
    | T_SHR hl_expr hl_expr         { $$ = treeValue(guarded({$2.tree, $3.tree}, translateShiftRight, $2.tree, $3.tree, posOf($1))); }
    | T_BNOT hl_expr                { $$ = treeValue(guarded({$2.tree}, translateComplement, $2.tree, posOf($1))); }
    | T_ASSIGN hl_lvalue hl_expr    { $$ = treeValue(modified(assignment, $2.tree, $3.tree, posOf($1))); }
    | T_ADDA hl_lvalue hl_expr      { $$ = treeValue(modified(translateAddAssign, $2.tree, $3.tree, posOf($1))); }
    | T_SUBA hl_lvalue hl_expr      { $$ = treeValue(modified(translateSubAssign, $2.tree, $3.tree, posOf($1))); }
    | T_MULA hl_lvalue hl_expr      { $$ = treeValue(modified(translateMulAssign, $2.tree, $3.tree, posOf($1))); }
    | T_DIVA hl_lvalue hl_expr      { $$ = treeValue(modified(translateDivAssign, $2.tree, $3.tree, posOf($1))); }
    | T_MODA hl_lvalue hl_expr      { $$ = treeValue(modified(translateModAssign, $2.tree, $3.tree, posOf($1))); }
    | T_SHLA hl_lvalue hl_expr      { $$ = treeValue(modified(translateShiftLeftAssign, $2.tree, $3.tree, posOf($1))); }
    | T_SHRA hl_lvalue hl_expr      { $$ = treeValue(modified(translateShiftRightAssign, $2.tree, $3.tree, posOf($1))); }
    | T_ANDA hl_lvalue hl_expr      { $$ = treeValue(modified(translateBitAndAssign, $2.tree, $3.tree, posOf($1))); }
    | T_ORA hl_lvalue hl_expr       { $$ = treeValue(modified(translateBitOrAssign, $2.tree, $3.tree, posOf($1))); }
    | T_XORA hl_lvalue hl_expr      { $$ = treeValue(modified(translateBitXorAssign, $2.tree, $3.tree, posOf($1))); }
    | T_EQ hl_expr hl_expr          { $$ = treeValue(guarded({$2.tree, $3.tree}, translateEqual, $2.tree, $3.tree, posOf($1))); }
    | T_NE hl_expr hl_expr          { $$ = treeValue(guarded({$2.tree, $3.tree}, translateNotEqual, $2.tree, $3.tree, posOf($1))); }
    | T_LT hl_expr hl_expr          { $$ = treeValue(guarded({$2.tree, $3.tree}, translateLess, $2.tree, $3.tree, posOf($1))); }
    | T_LTE hl_expr hl_expr         { $$ = treeValue(guarded({$2.tree, $3.tree}, translateLessEqual, $2.tree, $3.tree, posOf($1))); }
    | T_GT hl_expr hl_expr          { $$ = treeValue(guarded({$2.tree, $3.tree}, translateGreater, $2.tree, $3.tree, posOf($1))); }
    | T_GTE hl_expr hl_expr         { $$ = treeValue(guarded({$2.tree, $3.tree}, translateGreaterEqual, $2.tree, $3.tree, posOf($1))); }
    | T_LOR hl_expr hl_logic_right hl_expr
                                    { setUnevaluated($3.unevaluated);
                                      $$ = treeValue(guarded({$2.tree, $4.tree}, translateLogicalOr, $2.tree, $4.tree, posOf($1))); }
    | T_LAND hl_expr hl_logic_right hl_expr
                                    { setUnevaluated($3.unevaluated);
                                      $$ = treeValue(guarded({$2.tree, $4.tree}, translateLogicalAnd, $2.tree, $4.tree, posOf($1))); }
    | T_COND hl_expr T_CONDSEP hl_cond_then hl_expr hl_cond_else hl_expr
                                    { setUnevaluated($4.unevaluated);
                                      $$ = treeValue(guarded({$2.tree, $5.tree, $7.tree}, translateConditional, $2.tree,
                                                         $5.tree, $7.tree, posOf($1))); }
    | T_COMMA hl_expr hl_expr       { $$ = treeValue(guarded({$2.tree, $3.tree}, translateComma, $2.tree, $3.tree, posOf($1))); }
    | hl_lvalue                     { $$ = treeValue(guarded({$1.tree}, translateRvalue, $1.tree, $1.tree->pos)); }
    | T_REF hl_lvalue               { $$ = treeValue(modified(translateAddressOf, $2.tree, posOf($1))); }
    | T_LNOT hl_expr                { $$ = treeValue(guarded({$2.tree}, translateLogicalNot, $2.tree, posOf($1))); }
    | T_PLUS hl_expr                { $$ = treeValue(guarded({$2.tree}, translateUnaryPlus, $2.tree, posOf($1))); }
    | T_MINUS hl_expr               { $$ = treeValue(guarded({$2.tree}, translateUnaryMinus, $2.tree, posOf($1))); }
    | T_PREINC hl_lvalue            { $$ = treeValue(modified(translatePreIncrement, $2.tree, posOf($1))); }
    | T_PSTINC hl_lvalue            { $$ = treeValue(modified(translatePostIncrement, $2.tree, posOf($1))); }
    | T_PREDEC hl_lvalue            { $$ = treeValue(modified(translatePreDecrement, $2.tree, posOf($1))); }
    | T_PSTDEC hl_lvalue            { $$ = treeValue(modified(translatePostDecrement, $2.tree, posOf($1))); }
    | T_CAST hl_expr                { $$ = treeValue(guarded({$2.tree}, translateCast, $2.tree,
                                                         typeFromSpecifiers($1.node->data.typeName), posOf($1)));
                                      $$.flags = ZZ_CAST; }
    | T_CNST                        { $$ = treeValue(translateLiteral($1.node->data.cnst, posOf($1))); }
    | T_SIZEOFEXPR hl_sizeof_begin hl_expr
                                    { setConstantContext(static_cast<ConstantContext>($2.flags));
                                      setUnevaluated($2.unevaluated);
                                      $$ = treeValue(guarded({$3.tree}, translateSizeofExpr, $3.tree, posOf($1))); }
    | T_SIZEOFTYPE                  { $$ = treeValue(guarded({}, translateSizeofType, $1.node->data.typeName, posOf($1))); }
    | T_CALL hl_expr hl_call_begin hl_args
                                    { $$ = treeValue(call($2.tree, $4.label, posOf($1))); }
    ;

/* The operand of sizeof is not evaluated: it need not be constant where
   a constant expression is required. */
hl_sizeof_begin
    : %empty                        { $$ = cleared();
                                      $$.flags = static_cast<uint32_t>(setConstantContext(ConstantContext::None));
                                      $$.unevaluated = setUnevaluated(true); }
    ;

/* The right operand of && and ||, and the branch of ?: that a constant
   before it skips, are not evaluated: a constant operation there that
   overflows is no fault. Each keeps the state it replaces. */
hl_logic_right
    : %empty                        { $$ = cleared();
                                      $$.unevaluated = setUnevaluated(isUnevaluated() ||
                                                                      skipsRightOperand($-1.node, $0.tree)); }
    ;

hl_cond_then
    : %empty                        { $$ = cleared();
                                      $$.unevaluated = setUnevaluated(isUnevaluated() || skipsBranch($-1.tree, true)); }
    ;

hl_cond_else
    : %empty                        { $$ = cleared();
                                      setUnevaluated($-1.unevaluated);
                                      $$.unevaluated = setUnevaluated(isUnevaluated() || skipsBranch($-3.tree, false)); }
    ;

hl_lvalue
    : T_IDENT                       { $$ = treeValue(guarded({}, translateIdentifier, $1.node->data.ident.name,
                                                         $1.node->data.ident.isCalled, posOf($1))); }
    | T_INDIR hl_expr               { $$ = treeValue(guarded({$2.tree}, translateIndirection, $2.tree, posOf($1))); }
    | T_INDEX hl_expr hl_expr       { $$ = treeValue(guarded({$2.tree, $3.tree}, translateSubscript, $2.tree, $3.tree, posOf($1))); }
    | T_MEMBER hl_expr              { $$ = treeValue(guarded({$2.tree}, translateMember, $2.tree, $1.node->data.member.name,
                                                         $1.node->data.member.isDot, posOf($1))); }
    | T_STRING                      { $$ = treeValue(translateStringLiteral($1.node->data.string, posOf($1))); }
    ;

hl_call_begin
    : %empty                        { $$ = callContext($0.tree); }
    ;

hl_args
    : hl_arg_list T_NOP             { $$ = $1;
                                      if ($1.params != nullptr)
                                          cerror(1203);
                                      PcodellNode *end = makeNop(posOf($2));
                                      if ($$.lastLabel != nullptr)
                                          $$.lastLabel->left = end;
                                      else
                                          $$.label = end; }
    | T_NOP                         { $$ = cleared();
                                      if ($0.params != nullptr)
                                          cerror(1203);
                                      $$.label = makeNop(posOf($1)); }
    ;

/* Each argument is translated against the parameter that the call context
   ($0) or the arguments before it leave to be matched. */
hl_arg_list
    : T_ARG hl_expr                 { $$ = argument($0, $2.tree, ($2.flags & ZZ_CAST) != 0, posOf($1)); }
    | hl_arg_list T_ARG hl_expr     { $$ = nextArgument($1, argument($1, $3.tree, ($3.flags & ZZ_CAST) != 0, posOf($2))); }
    ;

hl_compound
    : hl_block_begin hl_decl_list hl_stmt_list
                                    { leaveBlockScope();
                                      $$ = cleared();
                                      $$.list = translateCompound($3.list, $2.list, $1.node->pos,
                                                                  $1.node->data.block);
                                      $$.blockPos = $1.node->data.block; }
    | hl_block_begin T_NOP hl_stmt_list
                                    { leaveBlockScope();
                                      $$ = cleared();
                                      $$.list = translateCompound($3.list, nullptr, $1.node->pos,
                                                                  $1.node->data.block);
                                      $$.blockPos = $1.node->data.block; }
    ;

hl_block_begin
    : T_CSTMT                       { enterBlockScope(); $$ = $1; }
    ;

hl_stmt_list
    : T_STMTLST hl_stmt_items T_LISTEND
                                    { $$ = $2; }
    | hl_stmt
    ;

hl_stmt_items
    : hl_stmt
    | hl_stmt_items hl_stmt         { $$ = joinValues($1, $2); }
    ;

hl_stmt
    : hl_compound
    | T_ASM                         { $$ = cleared(); $$.list = translateInlineAsm($1.node->data.asmList); }
    | hl_expr                       { $$ = cleared(); $$.list = single($1.tree); }
    | T_NOP                         { $$ = cleared(); $$.list = single(makeNop(posOf($1))); }
    | T_PRAGMA                      { $$ = cleared();
                                      $$.list = single(translatePragma($1.node->data.pragma, posOf($1))); }
    | T_IF hl_expr hl_stmt          { $$ = cleared(); $$.list = translateIf($2.tree, $3.list, posOf($1)); }
    | T_IFE hl_expr T_ELSE hl_stmt hl_stmt
                                    { $$ = cleared();
                                      $$.list = translateIfElse($2.tree, $4.list, $5.list, posOf($1), posOf($3)); }
    | T_JMP T_IDENT                 { $$ = cleared();
                                      $$.list = translateGoto($2.node->data.ident.name, posOf($1)); }
    | T_SWITCH hl_expr hl_switch_begin hl_stmt
                                    { $$ = cleared(); $$.list = translateSwitch($2.tree, $4.list, posOf($1)); }
    | T_WHILE hl_while_begin hl_expr hl_stmt
                                    { $$ = cleared();
                                      $$.list = translateWhile($3.tree, $4.list, $2.continueLabel,
                                                               $2.breakLabel, posOf($1)); }
    | T_DO hl_do_begin hl_expr hl_stmt
                                    { $$ = cleared();
                                      $$.list = translateDoWhile($3.tree, $4.list, $2.continueLabel,
                                                                 $2.breakLabel, $3.tree->pos); }
    | T_FORPRE hl_opt_expr hl_for_begin T_FORCOND hl_opt_expr T_FORPOST hl_opt_expr hl_stmt
                                    { $$ = cleared();
                                      $$.list = translateFor($2.tree, $5.tree, $7.tree, $8.list,
                                                             $3.continueLabel, $3.breakLabel, posOf($1)); }
    | T_RETURN T_NOP                { $$ = cleared(); $$.list = translateReturn(nullptr, posOf($1)); }
    | T_RETURN hl_expr              { $$ = cleared(); $$.list = translateReturn($2.tree, posOf($1)); }
    | T_BREAK                       { $$ = cleared(); $$.list = translateBreak(posOf($1)); }
    | T_CONTINUE                    { $$ = cleared(); $$.list = translateContinue(posOf($1)); }
    | T_LABEL hl_stmt               { $$ = cleared();
                                      $$.list = translateLabelStatement($1.node->data.label, $2.list, posOf($1)); }
    | T_CASE hl_case_begin hl_expr hl_case_end hl_stmt
                                    { $$ = cleared(); $$.list = translateCase($3.tree, $5.list, posOf($1)); }
    | T_DEFAULT hl_stmt             { $$ = cleared(); $$.list = translateDefault($2.list, posOf($1)); }
    ;

/* A case label's value is a constant expression; the statement after it
   is not. */
hl_case_begin
    : %empty                        { $$ = cleared();
                                      $$.flags = static_cast<uint32_t>(setConstantContext(ConstantContext::CaseLabel)); }
    ;

/* A floating operand makes the label's value no integer constant
   expression: the label is refused as one that is no constant. */
hl_case_end
    : %empty                        { setConstantContext(static_cast<ConstantContext>($-1.flags));
                                      if (reportFloatingOperand($-2.node->left, 1113) && $0.tree != nullptr)
                                          $0.tree->afterError = 1;
                                      $$ = cleared(); }
    ;

hl_switch_begin
    : %empty                        { $0.tree = translateSwitchBegin($0.tree); $$ = cleared(); }
    ;

hl_while_begin
    : %empty                        { $$ = loop("while"); }
    ;

hl_do_begin
    : %empty                        { $$ = loop("do"); }
    ;

hl_for_begin
    : %empty                        { $$ = loop("for"); }
    ;

hl_opt_expr
    : hl_expr
    | T_NOP                         { $$ = cleared(); }
    ;

%%

void zzerror(const char *message)
{
    reportTreeGrammarError(message);
}

// The token codes are the high-level operation codes.
static_assert(int(T_NOP) == int(H_NOP) && int(T_ADD) == int(H_ADD) && int(T_IF) == int(H_IF) &&
                  int(T_ASSIGN) == int(H_ASSIGN) && int(T_IDENT) == int(H_IDENT) &&
                  int(T_CSTMT) == int(H_CSTMT) && int(T_DECL) == int(H_DECL) &&
                  int(T_FUNCT) == int(H_FUNCT) && int(T_DEFLST) == int(H_DEFLST) &&
                  int(T_ARG) == int(H_ARG) && int(T_ILIST) == int(H_ILIST) &&
                  int(T_PRAGMA) == int(H_PRAGMA),
              "tree-grammar tokens are the high-level operation codes");
