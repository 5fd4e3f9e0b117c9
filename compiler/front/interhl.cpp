// Builders of the high-level tree, typedef-name scopes, inline-assembly
// operands, and the release and dump of a tree.
#include "interhl.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cerror.h"
#include "ctokens.h"
#include "driver.h"
#include "hashtable.h"
#include "hlalloc.h"
#include "nesting.h"
#include "tqassert.h"

// ---------------------------------------------------------------------------
// Expressions and statements

HlNode *newHlIdent(char *name, SourcePos pos)
{
    // The node keeps the name pointer as given, so the text has to live as long as the tree does.
    HlNode *node = newHlNode(H_IDENT, nullptr, nullptr, pos);
    node->data.ident.name = name;
    // Starts at 0 because the grammar cannot tell yet what follows the name; newHlCall sets it
    // once the identifier proves to be a call's function expression.
    node->data.ident.isCalled = 0;
    return node;
}

HlNode *newHlConst(LiteralConst value, SourcePos pos)
{
    HlNode *node = newHlNode(H_CNST, nullptr, nullptr, pos);
    node->data.cnst = value;
    return node;
}

HlNode *newHlString(HlString text, SourcePos pos)
{
    HlNode *node = newHlNode(H_STRING, nullptr, nullptr, pos);
    node->data.string = text;
    return node;
}

HlNode *newHlIndex(HlNode *array, HlNode *index, SourcePos pos)
{
    return newHlNode(H_INDEX, array, index, pos);
}

HlNode *newHlCall(HlNode *function, HlNode *arguments, SourcePos pos)
{
    // Just a directly named function is marked: in `(*p)(x)` the function expression is an
    // H_INDIR, and the identifier below it keeps isCalled at 0.
    if (function->opcode == H_IDENT)
        function->data.ident.isCalled = 1;
    HlNode *call = newHlNode(H_CALL, function, arguments, pos);
    // The argument chain grew after its first node was made: the call is
    // one level above its deepest argument.
    uint32_t depth = function->depth;
    // The walk stops at the chain's final H_NOP, or at once when there are no arguments. With a
    // function of depth 0 and arguments of depths 2 and 5, the call must have a depth of at least
    // 6.
    for (const HlNode *arg = arguments; arg != nullptr && arg->opcode == H_ARG; arg = arg->right) {
        if (arg->left != nullptr && arg->left->depth > depth)
            depth = arg->left->depth;
    }
    // The depth is raised here but not lowered, so a larger one from newHlNode stands. setHlDepth
    // also refuses a call that passes the nesting limit.
    if (depth + 1 > call->depth)
        setHlDepth(call, depth + 1);
    return call;
}

// Builds the arguments as a right-linked chain that ends in an H_NOP: for `f(a, b)` it is ARG(a,
// ARG(b, NOP)). A chain that exists already keeps its head, so the pointer returned is the one
// passed in.
HlNode *appendHlArg(HlNode *chain, HlNode *argument, SourcePos pos)
{
    if (!chain)
        return newHlNode(H_ARG, argument, newHlNode(H_NOP, nullptr, nullptr, pos), pos);
    // The new argument takes the place of the chain's final NOP, which
    // becomes its right kid.
    HlNode *last = chain;
    while (last->right && last->right->opcode == H_ARG)
        last = last->right;
    // The link is made directly in the last node, and the depths of the nodes before it are not
    // computed again. newHlCall makes up for this by looking at each argument itself.
    last->right = newHlNode(H_ARG, argument, last->right, pos);
    return chain;
}

HlNode *newHlPreInc(HlNode *operand, SourcePos pos)
{
    return newHlNode(H_PREINC, operand, nullptr, pos);
}

HlNode *newHlPostInc(HlNode *operand, SourcePos pos)
{
    return newHlNode(H_PSTINC, operand, nullptr, pos);
}

HlNode *newHlPreDec(HlNode *operand, SourcePos pos)
{
    return newHlNode(H_PREDEC, operand, nullptr, pos);
}

HlNode *newHlPostDec(HlNode *operand, SourcePos pos)
{
    return newHlNode(H_PSTDEC, operand, nullptr, pos);
}

HlNode *newHlMember(HlNode *aggregate, char *member, int isDot, SourcePos pos)
{
    HlNode *node = newHlNode(H_MEMBER, aggregate, nullptr, pos);
    node->data.member.name = member;
    node->data.member.isDot = isDot;
    return node;
}

// The same character means another operation here than in the binary builders: '*' is H_INDIR
// rather than H_MUL, '&' is H_REF rather than H_BAND, and '-' is H_MINUS rather than H_SUB.
HlNode *newHlUnary(HlNode *operand, int op, SourcePos pos)
{
    int opcode = 0;
    switch (op) {
    case '!': opcode = H_LNOT; break;
    case '&': opcode = H_REF; break;
    case '*': opcode = H_INDIR; break;
    case '+': opcode = H_PLUS; break;
    case '-': opcode = H_MINUS; break;
    case '~': opcode = H_BNOT; break;
    }
    // The tree's opcodes begin at 1000, so 0 can stand for an operator that no case matched. The
    // other builders that map a token use the same test.
    TQ_ASSERT(opcode != 0);
    return newHlNode(opcode, operand, nullptr, pos);
}

HlNode *newHlSizeofExpr(HlNode *operand, SourcePos pos)
{
    return newHlNode(H_SIZEOFEXPR, operand, nullptr, pos);
}

HlNode *newHlSizeofType(typehl *typeName, SourcePos pos)
{
    HlNode *node = newHlNode(H_SIZEOFTYPE, nullptr, nullptr, pos);
    node->data.typeName = typeName;
    return node;
}

// The operand is the left kid and the target type travels in the node's data, so code that looks
// through a cast, as asmOperandFromExpr does, just steps to the left.
HlNode *newHlCast(HlNode *operand, typehl *typeName, SourcePos pos)
{
    HlNode *node = newHlNode(H_CAST, operand, nullptr, pos);
    node->data.typeName = typeName;
    return node;
}

HlNode *newHlMultiplicative(HlNode *left, HlNode *right, int op, SourcePos pos)
{
    int opcode = 0;
    switch (op) {
    case '*': opcode = H_MUL; break;
    case '/': opcode = H_DIV; break;
    case '%': opcode = H_MOD; break;
    }
    TQ_ASSERT(opcode != 0);
    return newHlNode(opcode, left, right, pos);
}

HlNode *newHlAdditive(HlNode *left, HlNode *right, int op, SourcePos pos)
{
    int opcode = 0;
    switch (op) {
    case '+': opcode = H_ADD; break;
    case '-': opcode = H_SUB; break;
    }
    TQ_ASSERT(opcode != 0);
    return newHlNode(opcode, left, right, pos);
}

HlNode *newHlShift(HlNode *left, HlNode *right, int token, SourcePos pos)
{
    int opcode = 0;
    switch (token) {
    case TK_LEFT_OP: opcode = H_SHL; break;
    case TK_RIGHT_OP: opcode = H_SHR; break;
    }
    TQ_ASSERT(opcode != 0);
    return newHlNode(opcode, left, right, pos);
}

HlNode *newHlRelational(HlNode *left, HlNode *right, int token, SourcePos pos)
{
    int opcode = 0;
    switch (token) {
    case '<': opcode = H_LT; break;
    case '>': opcode = H_GT; break;
    case TK_LE_OP: opcode = H_LTE; break;
    case TK_GE_OP: opcode = H_GTE; break;
    case TK_EQ_OP: opcode = H_EQ; break;
    case TK_NE_OP: opcode = H_NE; break;
    }
    TQ_ASSERT(opcode != 0);
    return newHlNode(opcode, left, right, pos);
}

HlNode *newHlBitwise(HlNode *left, HlNode *right, int op, SourcePos pos)
{
    int opcode = 0;
    switch (op) {
    case '&': opcode = H_BAND; break;
    case '^': opcode = H_BXOR; break;
    case '|': opcode = H_BOR; break;
    }
    TQ_ASSERT(opcode != 0);
    return newHlNode(opcode, left, right, pos);
}

HlNode *newHlLogical(HlNode *left, HlNode *right, int token, SourcePos pos)
{
    int opcode = 0;
    switch (token) {
    case TK_AND_OP: opcode = H_LAND; break;
    case TK_OR_OP: opcode = H_LOR; break;
    }
    TQ_ASSERT(opcode != 0);
    return newHlNode(opcode, left, right, pos);
}

// A node has two kids, so the third operand needs a helper node: `c ? a : b` becomes COND(c,
// CONDSEP(a, b)).
HlNode *newHlConditional(HlNode *condition, HlNode *whenTrue, HlNode *whenFalse, SourcePos pos)
{
    return newHlNode(H_COND, condition, newHlNode(H_CONDSEP, whenTrue, whenFalse, pos), pos);
}

// A compound assignment stays one node with its own opcode. `a += b` is ADDA(a, b) and not a = a +
// b, so the target occurs once in the tree and its side effects are not duplicated.
HlNode *newHlAssign(HlNode *target, HlNode *value, int token, SourcePos pos)
{
    int opcode = 0;
    switch (token) {
    case '=': opcode = H_ASSIGN; break;
    case TK_MUL_ASSIGN: opcode = H_MULA; break;
    case TK_DIV_ASSIGN: opcode = H_DIVA; break;
    case TK_MOD_ASSIGN: opcode = H_MODA; break;
    case TK_ADD_ASSIGN: opcode = H_ADDA; break;
    case TK_SUB_ASSIGN: opcode = H_SUBA; break;
    case TK_LEFT_ASSIGN: opcode = H_SHLA; break;
    case TK_RIGHT_ASSIGN: opcode = H_SHRA; break;
    case TK_AND_ASSIGN: opcode = H_ANDA; break;
    case TK_XOR_ASSIGN: opcode = H_XORA; break;
    case TK_OR_ASSIGN: opcode = H_ORA; break;
    }
    TQ_ASSERT(opcode != 0);
    return newHlNode(opcode, target, value, pos);
}

HlNode *newHlComma(HlNode *left, HlNode *right, SourcePos pos)
{
    return newHlNode(H_COMMA, left, right, pos);
}

HlNode *newHlConstantExpr(HlNode *expression)
{
    // Constant expressions are checked and folded by the tree translation.
    return expression;
}

HlNode *newHlLabel(HlNode *statement, char *name, SourcePos pos)
{
    HlNode *node = newHlNode(H_LABEL, statement, nullptr, pos);
    node->data.label = name;
    return node;
}

HlNode *newHlCase(HlNode *expression, HlNode *statement, SourcePos pos)
{
    return newHlNode(H_CASE, expression, statement, pos);
}

HlNode *newHlDefault(HlNode *statement, SourcePos pos)
{
    return newHlNode(H_DEFAULT, statement, nullptr, pos);
}

HlNode *newHlIf(HlNode *condition, HlNode *statement, SourcePos pos)
{
    return newHlNode(H_IF, condition, statement, pos);
}

// The two branches hang below a helper node, IFE(condition, ELSE(then, else)), and that node
// carries the position of the 'else' part rather than that of the 'if'.
HlNode *newHlIfElse(HlNode *condition, HlNode *thenPart, HlNode *elsePart, SourcePos pos,
                    SourcePos elsePos)
{
    return newHlNode(H_IFE, condition, newHlNode(H_ELSE, thenPart, elsePart, elsePos), pos);
}

HlNode *newHlSwitch(HlNode *expression, HlNode *statement, SourcePos pos)
{
    return newHlNode(H_SWITCH, expression, statement, pos);
}

HlNode *newHlWhile(HlNode *condition, HlNode *body, SourcePos pos)
{
    return newHlNode(H_WHILE, condition, body, pos);
}

// The condition is the left kid although the source has the body first, which gives H_DO the same
// shape as H_WHILE.
HlNode *newHlDo(HlNode *condition, HlNode *body, SourcePos pos)
{
    return newHlNode(H_DO, condition, body, pos);
}

// The four parts nest to the right as FORPRE(first, FORCOND(condition, FORPOST(third, body))). The
// nodes are made from the inside out because each needs its right kid when it is built.
HlNode *newHlFor(HlNode *first, HlNode *condition, HlNode *third, HlNode *body, SourcePos pos)
{
    HlNode *post = newHlNode(H_FORPOST, third, body, pos);
    HlNode *cond = newHlNode(H_FORCOND, condition, post, pos);
    return newHlNode(H_FORPRE, first, cond, pos);
}

// The target label is held as an H_IDENT kid, whereas newHlLabel stores the label it defines in
// the node's own data.
HlNode *newHlGoto(char *label, SourcePos pos)
{
    return newHlNode(H_JMP, newHlIdent(label, pos), nullptr, pos);
}

HlNode *newHlContinue(SourcePos pos)
{
    return newHlNode(H_CONTINUE, nullptr, nullptr, pos);
}

HlNode *newHlBreak(SourcePos pos)
{
    return newHlNode(H_BREAK, nullptr, nullptr, pos);
}

HlNode *newHlReturn(HlNode *value, SourcePos pos)
{
    return newHlNode(H_RETURN, value, nullptr, pos);
}

HlNode *newHlCompound(HlNode *declarations, HlNode *statements, SourcePos pos, SourcePos openPos)
{
    // A missing half is replaced by an H_NOP, so a walker of an H_CSTMT finds both kids present
    // even for `{}`.
    if (!declarations)
        declarations = newHlNode(H_NOP, nullptr, nullptr, pos);
    if (!statements)
        statements = newHlNode(H_NOP, nullptr, nullptr, pos);
    HlNode *node = newHlNode(H_CSTMT, declarations, statements, pos);
    node->data.block.line = openPos.line;
    // The interned copy outlasts the arena and is shared by blocks of the same file, so the node
    // does not depend on the caller's text.
    node->data.block.file = hlInternText(openPos.file);
    return node;
}

HlNode *newHlInitList(HlNode *list, HlNode *element, SourcePos pos)
{
    return newHlNode(H_ILIST, list, element, pos);
}

// Braces add no node of their own. They are recorded as bit 0 of the list's outermost node and as
// one more level of depth, so that deeply nested braces still run into the nesting limit. The list
// must not be null.
HlNode *braceHlInitList(HlNode *list)
{
    list->data.ilist |= 1;
    setHlDepth(list, list->depth + 1);
    return list;
}

// The list so far becomes the left kid and the new item the right one, so lists grow to the left:
// adding c to (a, b) gives ((a, b), c).
HlNode *newHlList(int opcode, HlNode *list, HlNode *item, SourcePos pos)
{
    return newHlNode(opcode, list, item, pos);
}

// ---------------------------------------------------------------------------
// Declarations

int isTypedefSpecifier(const typehl *list)
{
    if (!list)
        return 0;
    // The whole list is searched because C allows 'typedef' at any place among the specifiers, as
    // in `int typedef T`.
    for (const TypehlSpec *s = list->head; s; s = s->next)
        if (s->code == D_TYPEDEF)
            return 1;
    return 0;
}

// Counts pointer, array and function items and ignores the plain specifiers: `int *a[3]` counts as
// 2. A count equal to the limit is still accepted, and a null list counts as 0.
void checkDeclaratorNesting(const typehl *list)
{
    uint32_t declarators = 0;
    for (const TypehlSpec *s = list != nullptr ? list->head : nullptr; s; s = s->next) {
        if (s->code == D_POINTER || s->code == D_ARRAY || s->code == D_FUNCTION)
            ++declarators;
    }
    if (declarators > kDeclarationNestingLimit)
        refuseNesting("declarators", kDeclarationNestingLimit);
}

static HlNode *nopAt(SourcePos pos)
{
    return newHlNode(H_NOP, nullptr, nullptr, pos);
}

// A declaration's H_DECL; `scoped` when the name is declared in the
// innermost typedef-name scope (not so the parameters of a definition, which
// its body's scope declared).
static HlNode *buildDecl(typehl *specifiers, HlNode *name, typehl *declarator, HlNode *initializer,
                         bool scoped)
{
    // The declarator's list is extended in place: for `int *a` it holds D_POINTER and then gets
    // D_INT. The specifiers are copied because in `int *a, b` each declarator needs items with
    // links of its own. Null specifiers mean that the list is complete already, as for the
    // parameters of a definition.
    if (specifiers) {
        typehl *copy = copyTypehl(specifiers);
        appendTypehl(declarator, copy->head);
    }
    checkDeclaratorNesting(declarator);
    TQ_ASSERT(name != nullptr && name->opcode == H_IDENT);
    HlNode *decl;
    char *text = name->data.ident.name;
    bool redeclared = false;
    if (isTypedefSpecifier(declarator)) {
        // A typedef name is declared once in its scope, and no other name
        // of the scope may have its name.
        redeclared = findTypedefEntry(text, true) != nullptr;
        // This must follow the lookup above: the entry added here would make each typedef look
        // like a redeclaration of itself.
        addTypedefName(text, declarator);
        // An H_NOP in place of the initializer counts as none. A real one is reported and then
        // left out of the H_DECL built below.
        if (initializer && initializer->opcode != H_NOP)
            cerror(1220, text);
        // The left kid is an H_NOP and not the name, since a typedef declares no object. The name
        // is reached through the scope's entry instead.
        decl = newHlNode(H_DECL, nopAt(name->pos), nullptr, name->pos);
    } else {
        if (scoped)
            redeclared = addOrdinaryName(text);
        decl = newHlNode(H_DECL, name, initializer, name->pos);
    }
    decl->data.decl.list = declarator;
    decl->data.decl.redeclared = redeclared ? text : nullptr;
    return decl;
}

HlNode *newHlDecl(typehl *specifiers, HlNode *name, typehl *declarator, HlNode *initializer)
{
    return buildDecl(specifiers, name, declarator, initializer, true);
}

// Adds a further declarator of the same declaration. The specifiers are passed again each time,
// and buildDecl takes a fresh copy of them.
HlNode *appendHlDecl(HlNode *list, typehl *specifiers, HlNode *name, typehl *declarator,
                     HlNode *initializer)
{
    HlNode *decl = newHlDecl(specifiers, name, declarator, initializer);
    return newHlNode(H_DECLLST, list, decl, name->pos);
}

HlNode *appendHlDeclList(HlNode *list, HlNode *declaration)
{
    return newHlNode(H_DECLLST, list, declaration, declaration->pos);
}

// Handles a declaration without a declarator. `static struct S { int a; };` yields an H_DECL whose
// list begins at D_STRUCT, while `int;` has no tag and yields an H_NOP. The list passed in is
// changed itself, not a copy of it.
HlNode *newTagDecl(typehl *specifiers, SourcePos pos)
{
    TypehlSpec *tag = nullptr;
    if (specifiers) {
        for (TypehlSpec *s = specifiers->head; s; s = s->next) {
            if (s->code == D_STRUCT || s->code == D_UNION || s->code == D_ENUM) {
                tag = s;
                break;
            }
        }
    }
    if (!tag)
        return nopAt(pos);
    // The list starts at the tag specifier: what was written before it is
    // dropped, what follows it stays linked behind it.
    tag->prev = nullptr;
    specifiers->head = tag;
    specifiers->tail = tag;
    HlNode *decl = newHlNode(H_DECL, nopAt(pos), nullptr, pos);
    decl->data.decl.list = specifiers;
    return decl;
}

TypehlSpec *newStructMember(typehl *specifiers, HlNode *name, HlNode *width, typehl *declarator)
{
    TypehlSpec *member = newTypehlSpec(D_MEMBER);
    member->data.member.width = width;
    // The members of `int a, *b;` share their specifiers, so each takes a copy before items are
    // joined to it.
    typehl *specCopy = copyTypehl(specifiers);
    if (name) {
        TQ_ASSERT(name->opcode == H_IDENT);
        member->data.member.name = name->data.ident.name;
        // A name without derivations may come with no declarator list and then starts from an
        // empty one. The specifiers follow the derivations, the order that buildDecl gives too.
        typehl *list = declarator ? declarator : newTypehl();
        if (specCopy)
            appendTypehl(list, specCopy->head);
        member->data.member.list = list;
    } else {
        member->data.member.list = specCopy ? specCopy : newTypehl();
    }
    // The check follows the joining so that derivations from both the declarator and the
    // specifiers are counted.
    checkDeclaratorNesting(member->data.member.list);
    return member;
}

// Wraps the struct or union in a list of one item, so the grammar can treat it like any other type
// specifier. Null members mean that no body was written, as in `struct S *p`.
typehl *newStructSpecifier(int isUnion, char *tag, typehl *members, typehl *base)
{
    TypehlSpec *spec = newTypehlSpec(isUnion ? D_UNION : D_STRUCT);
    spec->data.sue.tag = tag;
    spec->data.sue.base = base;
    spec->data.sue.mlist = members;
    typehl *list = newTypehl();
    appendTypehl(list, spec);
    return list;
}

HlNode *newHlFunction(typehl *specifiers, typehl *declarator, const char *name, HlNode *body,
                      SourcePos pos)
{
    (void)specifiers;
    // The body has been read by now: a fault of the declarator is reported
    // at its line, not at the closing brace.
    DiagnosticPosition at(pos);
    // A list runs from the name outwards, so a function has D_FUNCTION at its head. `int *f(void)`
    // passes, with the pointer of the return type behind it; `int (*f)(void)` begins with
    // D_POINTER and is refused with 1100.
    if (!declarator || !declarator->head || declarator->head->code != D_FUNCTION) {
        cerror(1100);
        return nopAt(pos);
    }
    HlNode *params = nullptr;
    int number = 0;
    for (HlParam *p = declarator->head->data.function.params; p && !p->isEllipsis; p = p->next) {
        // Counted before the test for a name, so that for `f(int a, int)` the message speaks of
        // parameter 2.
        ++number;
        if (!p->decl) {
            // A definition needs every parameter's name; report the one
            // missing and leave the parameter out of the tree.
            char text[128];
            // snprintf cuts the message when a long function name would overrun the buffer.
            std::snprintf(text, sizeof text, "parameter %d of '%s' has no name", number, name);
            cerror(1000, text);
            continue;
        }
        HlNode *decl = buildDecl(nullptr, p->decl, p->typehl, nopAt(p->decl->pos), false);
        // A single parameter is a bare H_DECL; H_DECLLST links appear from the second on. Three
        // parameters give DECLLST(DECLLST(d1, d2), d3).
        params = params ? appendHlDeclList(params, decl) : decl;
    }
    if (!params)
        params = nopAt(pos);
    HlNode *funct = newHlNode(H_FUNCT, params, body, pos);
    funct->data.funct = hlStrdup(name);
    return funct;
}

// ---------------------------------------------------------------------------
// Typedef-name scopes

namespace {

// The top of the scope stack, which is the innermost scope; the next links lead outwards.
TypedefScope *sTypedefScopes = nullptr;
const uint32_t kTypedefScopeLoad = 2;  // names per bucket before a scope's table grows
int sTypedefScopeCount = 0;  // the scopes on the stack

// The hash and the comparison look at the name alone. A key therefore needs no list, and typedef
// names and ordinary names compete for the same entry.
uint32_t hashTypedefName(const void *key, uint32_t)
{
    return hashString(static_cast<const TypedefEntry *>(key)->name);
}

int compareTypedefName(const void *key, const void *stored, uint32_t)
{
    return std::strcmp(static_cast<const TypedefEntry *>(key)->name,
                       static_cast<const TypedefEntry *>(stored)->name);
}

void freeTypedefEntry(void *payload)
{
    // The name and the list live in the front end's arena.
    freeTypehl(static_cast<TypedefEntry *>(payload)->typehl);
}

// The parameters that the next scope declares (those of a definition whose
// body begins).
const HlParam *sBodyParameters = nullptr;

// A storage class written beside 'typedef', as written: each declarator of
// the declaration holds a copy, and the fault is reported with the first.
const TypehlSpec *sReportedConflict = nullptr;


void insertEntry(char *name, typehl *list)
{
    TypedefEntry key = {};
    key.name = name;
    // A null result is treated as exhausted memory.
    TypedefEntry *entry = static_cast<TypedefEntry *>(hashInsert(sTypedefScopes->table, &key));
    if (!entry) {
        cerror(101);
        return;
    }
    // The entry is filled before the table may grow, because hashGrown can hand back another table
    // and this pointer is not used after it.
    entry->name = name;
    entry->typehl = list;
    // A scope can hold thousands of names (a long enumeration's constants).
    sTypedefScopes->table = hashGrown(sTypedefScopes->table, kTypedefScopeLoad);
}

} // namespace

void setBodyParameters(const HlParam *params)
{
    // The list is just remembered here; the next pushTypedefScope declares its names and forgets
    // it.
    sBodyParameters = params;
}

// The first declaration in a scope keeps its entry. After `typedef int T;` a further `int T;`
// returns true and T stays a typedef name; a second `int x;` returns false and adds nothing.
bool addOrdinaryName(char *name)
{
    TQ_ASSERT(sTypedefScopes != nullptr);
    // A name declared twice as an object is the translation's to judge.
    if (const TypedefEntry *entry = findTypedefEntry(name, true))
        return entry->typehl != nullptr;
    // The null list is what marks the entry as an ordinary name.
    insertEntry(name, nullptr);
    return false;
}

void pushTypedefScope()
{
    // The nothrow form turns a failed allocation into a null pointer, so that it ends in the
    // diagnostic below and not in an exception.
    TypedefScope *scope = new (std::nothrow) TypedefScope();
    HashTable *table = scope ? hashCreate(sizeof(TypedefEntry), 0, 128) : nullptr;
    // Covers a failure of either allocation: the table stays null when the scope could not be
    // made, and deleting a null scope does nothing.
    if (!table) {
        delete scope;
        cerror(101);
        return;
    }
    hashSetHash(table, hashTypedefName);
    hashSetCompare(table, compareTypedefName);
    // Once the arena has been released, a specifier of the new tree could have the address of the
    // one remembered from the last parse, and its fault would go unreported.
    if (sTypedefScopes == nullptr)
        sReportedConflict = nullptr;  // a new parse
    scope->table = table;
    scope->next = sTypedefScopes;
    sTypedefScopes = scope;
    ++sTypedefScopeCount;
    // A definition's body shares its scope with the parameters, which
    // hide typedef names of the file.
    const HlParam *params = sBodyParameters;
    // Cleared before the names are declared, so that the blocks nested in the body do not declare
    // the parameters again and hide the body's own names.
    sBodyParameters = nullptr;
    for (; params != nullptr; params = params->next) {
        // A parameter without a name declares nothing. The result can be ignored because the scope
        // is new and has ordinary names at most.
        if (params->decl != nullptr)
            addOrdinaryName(params->decl->data.ident.name);
    }
}

// The test comes before the push. If the limit were 3, the file's scope and three blocks would
// make a depth of 4, and a fourth block would be refused.
void pushBlockScope()
{
    // The file's scope is the first: the one more is the block's level.
    if (typedefScopeDepth() > static_cast<int>(kNestingLimit))
        refuseNesting("blocks and statements", kNestingLimit);
    pushTypedefScope();
}

void popTypedefScope()
{
    TypedefScope *scope = sTypedefScopes;
    if (!scope)
        return;
    // The scope leaves the stack before its table is destroyed, so sTypedefScopes does not point
    // at a dying scope. Popping an empty stack does nothing.
    sTypedefScopes = scope->next;
    --sTypedefScopeCount;
    // The table and its entries go, but the lists they point to stay in the arena, where
    // declarations made with the names may still share their data.
    hashDestroy(scope->table, freeTypedefEntry);
    delete scope;
}

static bool isStorageClassCode(int code)
{
    return code == D_EXTERN || code == D_STATIC || code == D_REGISTER || code == D_TYPEDEF ||
           code == D_AUTO;
}

// Takes a specifier out of its list; the list's tail is set again by the caller.
static void unlinkTypehlSpec(typehl *list, TypehlSpec *s)
{
    if (s->prev)
        s->prev->next = s->next;
    else
        list->head = s->next;
    if (s->next)
        s->next->prev = s->prev;
}

void addTypedefName(char *name, typehl *list)
{
    TQ_ASSERT(sTypedefScopes != nullptr);
    // The items are removed from a copy because the H_DECL keeps the original list, D_TYPEDEF
    // included.
    typehl *copy = copyTypehl(list);
    TypehlSpec *s = copy->head;
    while (s && s->code != D_TYPEDEF)
        s = s->next;
    // The caller has to pass a list that contains D_TYPEDEF; buildDecl checks this with
    // isTypedefSpecifier.
    TQ_ASSERT(s != nullptr);
    unlinkTypehlSpec(copy, s);
    // A typedef has no storage class of its own: one written beside it would
    // pass silently to every object declared with the name ('static typedef
    // int T; T v;' made v static, a second 'typedef' made v a typedef name).
    const TypehlSpec *conflict = nullptr;
    for (s = copy->head; s;) {
        // The successor is read first, since the item may be taken out of the list in this step.
        TypehlSpec *next = s->next;
        if (isStorageClassCode(s->code)) {
            unlinkTypehlSpec(copy, s);
            // The specifier as written identifies the fault, not the copy at hand. In `static
            // typedef int A, B;` A and B hold different copies of 'static' with the same origin,
            // so the test below reports 1160 once.
            if (conflict == nullptr)
                conflict = s->origin != nullptr ? s->origin : s;
        }
        s = next;
    }
    if (conflict != nullptr && conflict != sReportedConflict) {
        sReportedConflict = conflict;
        cerror(1160);
    }
    // With no type written, as in `typedef T;`, the name stands for int. The tail is cleared
    // before the append because it may still point at an item that was taken out.
    if (!copy->head) {
        copy->tail = nullptr;
        appendTypehl(copy, newTypehlSpec(D_INT));
    } else {
        TypehlSpec *last = copy->head;
        // The last item may have been one of those removed, so the tail is found again from the
        // head.
        while (last->next)
            last = last->next;
        copy->tail = last;
    }
    insertEntry(name, copy);
}

TypedefEntry *findTypedefEntry(const char *name, bool innermostOnly)
{
    TypedefEntry key = {};
    // The lookup reads the name without changing it; the cast is needed because TypedefEntry holds
    // a plain char pointer.
    key.name = const_cast<char *>(name);
    for (TypedefScope *scope = sTypedefScopes; scope; scope = scope->next) {
        if (auto *found = static_cast<TypedefEntry *>(hashFind(scope->table, &key)))
            return found;
        if (innermostOnly)
            break;
    }
    return nullptr;
}

TypedefEntry *findTypedefName(const char *name)
{
    // The innermost declaration of the name decides: an ordinary name hides
    // a typedef name of an outer scope.
    TypedefEntry *found = findTypedefEntry(name, false);
    // After `typedef int T;` an inner `int T;` leaves an entry with a null list. The search ends
    // at that entry and the answer is null, so the outer typedef stays hidden until the inner
    // scope is popped.
    return found != nullptr && found->typehl != nullptr ? found : nullptr;
}

int typedefScopeDepth()
{
    return sTypedefScopeCount;
}

// ---------------------------------------------------------------------------
// Inline-assembly operands

int32_t evalAsmOperand(HlNode *expression)
{
    // Evaluated with an explicit stack, so that a long chain of operators
    // cannot exhaust the machine stack.
    struct Frame {
        const HlNode *node;
        // 0 when the node has not been started, 1 while its left kid is evaluated, 2 while its
        // right kid is.
        int stage;
        // Keeps a binary operator's left value while the right kid is evaluated; unary operators
        // do not use it.
        int32_t left;
    };
    std::vector<Frame> frames;
    // Each finished frame leaves exactly one value here for its parent to take. For 2 + 3 the 2 is
    // pushed and moved to the frame's left field, then the 3 is pushed and taken, and finally the
    // 5 is pushed.
    std::vector<int32_t> values;
    frames.push_back({expression, 0, 0});
    while (!frames.empty()) {
        // The frame is addressed by index because push_back may move the vector's storage, which
        // would leave a reference dangling.
        std::size_t top = frames.size() - 1;
        const HlNode *n = frames[top].node;
        int stage = frames[top].stage;
        TQ_ASSERT(n != nullptr);
        switch (n->opcode) {
        case H_CNST:
            values.push_back(const_int_value(n->data.cnst.value));
            frames.pop_back();
            continue;
        case H_MINUS:
        case H_PLUS:
        case H_BNOT:
        case H_LNOT:
        case H_CAST:
            if (stage == 0) {
                frames[top].stage = 1;
                frames.push_back({n->left, 0, 0});
                continue;
            } else {
                // Negation is done on unsigned values, where it wraps: minus INT32_MIN gives
                // INT32_MIN again, while the signed operation would be undefined. Unary plus and a
                // cast pass the value on as it is.
                uint32_t v = static_cast<uint32_t>(values.back());
                values.pop_back();
                int32_t r = static_cast<int32_t>(v);
                if (n->opcode == H_MINUS)
                    r = static_cast<int32_t>(0u - v);
                else if (n->opcode == H_BNOT)
                    r = static_cast<int32_t>(~v);
                else if (n->opcode == H_LNOT)
                    r = v == 0;
                values.push_back(r);
                frames.pop_back();
                continue;
            }
        case H_ADD:
        case H_SUB:
        case H_MUL:
        case H_DIV:
        case H_MOD:
        case H_BAND:
        case H_BOR:
        case H_BXOR:
        case H_SHL:
        case H_SHR:
        case H_EQ:
        case H_NE:
        case H_LT:
        case H_GT:
        case H_LTE:
        case H_GTE:
        case H_LAND:
        case H_LOR:
            if (stage == 0) {
                frames[top].stage = 1;
                frames.push_back({n->left, 0, 0});
                continue;
            }
            if (stage == 1) {
                int32_t l = values.back();
                values.pop_back();
                // The right kid is not evaluated when the left one decides, so `0 && 1 / 0` gives
                // 0 without the error for a zero divisor.
                if (n->opcode == H_LAND && l == 0) {
                    values.push_back(0);
                    frames.pop_back();
                    continue;
                }
                // The result is 1 and not the left value: `5 || x` gives 1.
                if (n->opcode == H_LOR && l != 0) {
                    values.push_back(1);
                    frames.pop_back();
                    continue;
                }
                frames[top].left = l;
                frames[top].stage = 2;
                frames.push_back({n->right, 0, 0});
                continue;
            } else {
                int32_t l = frames[top].left;
                int32_t r = values.back();
                values.pop_back();
                // Sums, differences and products are computed unsigned so that an overflow wraps
                // modulo 2^32 and is not undefined.
                uint32_t ul = static_cast<uint32_t>(l), ur = static_cast<uint32_t>(r);
                int32_t result = 0;
                switch (n->opcode) {
                case H_ADD: result = static_cast<int32_t>(ul + ur); break;
                case H_SUB: result = static_cast<int32_t>(ul - ur); break;
                case H_MUL: result = static_cast<int32_t>(ul * ur); break;
                case H_DIV:
                case H_MOD:
                    // A zero divisor is reported and still yields a value, so the value stack
                    // keeps its balance and the evaluation can go on.
                    if (r == 0) {
                        cerror(1104);
                        result = 0;
                    } else if (r == -1) {
                        // INT32_MIN / -1 wraps to INT32_MIN; any remainder by -1 is 0.
                        result = n->opcode == H_DIV ? static_cast<int32_t>(0u - ul) : 0;
                    } else {
                        // The quotient is cut towards zero and the remainder takes the sign of the
                        // dividend: -7 / 2 is -3 and -7 % 2 is -1.
                        result = n->opcode == H_DIV ? l / r : l % r;
                    }
                    break;
                case H_BAND: result = l & r; break;
                case H_BOR: result = l | r; break;
                case H_BXOR: result = l ^ r; break;
                // The count is taken modulo 32, because shifting a 32-bit value by 32 or more is
                // undefined: 1 << 33 gives 2.
                case H_SHL: result = static_cast<int32_t>(ul << (ur & 31)); break;
                case H_SHR: {
                    unsigned s = ur & 31;
                    // Arithmetic shift: the sign fills the vacated bits.
                    uint32_t shifted = ul >> s;
                    // For -8 >> 1 the unsigned shift gives 0x7FFFFFFC; the mask adds 0x80000000,
                    // and 0xFFFFFFFC is -4.
                    if (l < 0 && s)
                        shifted |= ~(0xFFFFFFFFu >> s);
                    result = static_cast<int32_t>(shifted);
                    break;
                }
                case H_EQ: result = l == r; break;
                case H_NE: result = l != r; break;
                case H_LT: result = l < r; break;
                case H_GT: result = l > r; break;
                case H_LTE: result = l <= r; break;
                case H_GTE: result = l >= r; break;
                // These two get here when the left value did not decide, so the right value alone
                // gives the result, reduced to 0 or 1.
                case H_LAND:
                case H_LOR: result = r != 0; break;
                }
                values.push_back(result);
                frames.pop_back();
                continue;
            }
        default:
            // A node that has no constant value, such as an identifier, is reported and counts as
            // 1. A division by it therefore does not raise the zero-divisor error as well.
            cerror(1253);
            values.push_back(1);
            frames.pop_back();
            continue;
        }
    }
    TQ_ASSERT(values.size() == 1);
    return values.back();
}

// Splits an operand into a symbol and an offset, or into a constant alone, in which case the name
// stays null. The symbol is recognised on the left side: `sym + 4` is accepted, while `4 + sym`
// goes to evalAsmOperand as a whole and is reported there.
void asmOperandFromExpr(AsmOperand *operand, HlNode *expression)
{
    // This clears the symbol and the next link too, so an operand has to be linked into its list
    // after this call.
    std::memset(operand, 0, sizeof *operand);
    // One outer cast is dropped, so that `(int)sym` is still seen as a symbol.
    if (expression->opcode == H_CAST)
        expression = expression->left;
    if (expression->opcode == H_IDENT) {
        operand->name = expression->data.ident.name;
        operand->value = 0;
        return;
    }
    if ((expression->opcode == H_ADD || expression->opcode == H_SUB) &&
        expression->left->opcode == H_IDENT) {
        operand->name = expression->left->data.ident.name;
        uint32_t v = static_cast<uint32_t>(evalAsmOperand(expression->right));
        // A subtraction is stored as a negative offset: `sym - 4` gives the name sym and the value
        // -4.
        operand->value = static_cast<int32_t>(expression->opcode == H_SUB ? 0u - v : v);
        return;
    }
    operand->value = evalAsmOperand(expression);
}

// ---------------------------------------------------------------------------
// Release and dumps

void freeHlTree(HlNode *node)
{
    // Nodes, texts and lists live in the front end's arena (hlalloc.h) and
    // are released with it at the end of the run: the tree shares its
    // parameter, member and enumerator lists with typedef names and with the
    // translation, so nothing is released piece by piece.
    (void)node;
}

void freeTypehl(typehl *list)
{
    (void)list;  // arena storage, see freeHlTree
}

void printHlTree(const HlNode *node)
{
    // Prefix order with an explicit stack: statement and declaration lists
    // are left-deep and can be as deep as the file is long.
    std::vector<std::pair<const HlNode *, int>> stack;
    if (node)
        stack.push_back({node, 0});
    while (!stack.empty()) {
        const HlNode *n = stack.back().first;
        int depth = stack.back().second;
        stack.pop_back();
        const char *name = hlOpcodeName(n->opcode);
        // The field width pads an empty string with four spaces per level. An opcode without a
        // name still gets a line, so its kids appear below something.
        std::printf("%*s%s\n", 4 * depth, "", name ? name : "--ERRROR--");
        // The right kid is pushed first because the stack returns the last one pushed: the left
        // subtree is printed completely before the right one.
        if (n->right)
            stack.push_back({n->right, depth + 1});
        if (n->left)
            stack.push_back({n->left, depth + 1});
    }
}

void printTypehl(const typehl *list)
{
    // Indexed by the D_ codes, so the order must follow that enumeration from D_CHAR (0) to
    // D_FUNCTION (22). `int *a` prints as "* int ", the derivation first.
    static const char *const words[] = {
        "char ", "int ", "float ", "double ", "void ", "unsigned ", "signed ", "short ",
        "long ", "const ", "volatile ", "rom ", "ram ", "near ", "far ", "extern ",
        "static ", "register ", "typedef ", "auto ", "* ", "[] ", "() ",
    };
    if (list) {
        for (const TypehlSpec *s = list->head; s; s = s->next) {
            // Codes from D_STRUCT (23) on have no word in the table and would read past its end;
            // they print as a placeholder.
            if (s->code < sizeof words / sizeof words[0])
                std::fputs(words[s->code], stdout);
            else
                std::fputs("xxxx ", stdout);
        }
    }
    // A null or empty list still prints its line end, so each call makes one line.
    std::fputs("\n", stdout);
}
