// Constructors of high-level nodes and specifier lists, and the opcode names.
//
// Every node records the levels of nesting below it (`depth`): its kids'
// deepest, plus one unless it is a link of a list or a part that continues
// its construct (H_ELSE, H_CONDSEP, H_FORCOND, H_FORPOST). An operator that
// groups from the left is one above its right operand and level with its
// left one, so `a + b + c` is as deep as `a + b`; a braced initializer list
// is a level, and a call is one above its deepest argument. A node past
// 65535 levels is error 1313 naming blocks and statements, expressions or
// initializer braces (a block's `{` past 65535 open blocks and a declarator
// list past 256 declarators are checked in interhl.cpp); 1313 ends the
// compilation at once.
#include <cstring>

#include "hlalloc.h"
#include "interhl.h"
#include "nesting.h"
#include "tqassert.h"

namespace {

const char *const sHlOpcodeNames[] = {
    "H_NOP", "H_ADD", "H_SUB", "H_MUL", "H_DIV", "H_MOD", "H_PREINC", "H_PSTINC", "H_MINUS",
    "H_PLUS", "H_PREDEC", "H_PSTDEC", "H_INDIR", "H_REF", "H_INDEX", "H_EQ", "H_NE", "H_LT",
    "H_GT", "H_LTE", "H_GTE", "H_LNOT", "H_LAND", "H_LOR", "H_BNOT", "H_BAND", "H_BOR",
    "H_BXOR", "H_SHR", "H_SHL", "H_IF", "H_IFE", "H_JMP", "H_CALL", "H_SWITCH", "H_CASE",
    "H_WHILE", "H_DO", "H_FORPRE", "H_FORCOND", "H_FORPOST", "H_BREAK", "H_CONTINUE",
    "H_ELSE", "H_RETURN", "H_DEFAULT", "H_ASSIGN", "H_MULA", "H_DIVA", "H_MODA", "H_ADDA",
    "H_SUBA", "H_SHLA", "H_SHRA", "H_ANDA", "H_ORA", "H_XORA", "H_COMMA", "H_MEMBER",
    "H_COND", "H_CONDSEP", "H_IDENT", "H_CNST", "H_STRING", "H_ASM", "H_SIZEOFEXPR",
    "H_SIZEOFTYPE", "H_CAST", "H_STMTLST", "H_LABEL", "H_CSTMT", "H_DECL", "H_DECLLST",
    "H_FUNCT", "H_DEF", "H_DEFLST", "H_ARG", "H_ARGLST", "H_ILIST", "H_PRAGMA",
};

static_assert(sizeof sHlOpcodeNames / sizeof sHlOpcodeNames[0] == H_PRAGMA - H_NOP + 1,
              "one name per high-level opcode");

// How a node of the opcode nests its kids. The links of a list nest
// nothing, so that a list is as deep as its deepest item however long it
// is, nor do the parts that continue their construct: an else-if chain or a
// chain of ?: is one level per 'if' or '?'. A binary operator that groups
// from the left continues the chain its left operand begins: a + b + c is
// one level above its operands, as written; only its right operand nests.
// A braced initializer list is a level when the grammar marks it
// (braceHlInitList).
enum class Nesting { Link, Chain, Level };

Nesting nestingOf(int opcode)
{
    switch (opcode) {
    case H_STMTLST:
    case H_DECLLST:
    case H_DEFLST:
    case H_ARG:
    case H_ILIST:
    case H_ELSE:
    case H_CONDSEP:
    case H_FORCOND:
    case H_FORPOST:
        return Nesting::Link;
    case H_MUL:
    case H_DIV:
    case H_MOD:
    case H_ADD:
    case H_SUB:
    case H_SHL:
    case H_SHR:
    case H_LT:
    case H_GT:
    case H_LTE:
    case H_GTE:
    case H_EQ:
    case H_NE:
    case H_BAND:
    case H_BXOR:
    case H_BOR:
    case H_LAND:
    case H_LOR:
    case H_COMMA:
        return Nesting::Chain;
    default:
        return Nesting::Level;
    }
}

// What a node of the opcode nests, as error 1313 names it.
const char *nestingWhat(int opcode)
{
    switch (opcode) {
    case H_ILIST:
        return "initializer braces";
    case H_IF:
    case H_IFE:
    case H_ELSE:
    case H_JMP:
    case H_SWITCH:
    case H_CASE:
    case H_WHILE:
    case H_DO:
    case H_FORPRE:
    case H_FORCOND:
    case H_FORPOST:
    case H_BREAK:
    case H_CONTINUE:
    case H_RETURN:
    case H_DEFAULT:
    case H_ASM:
    case H_STMTLST:
    case H_LABEL:
    case H_CSTMT:
    case H_DECL:
    case H_DECLLST:
    case H_FUNCT:
    case H_DEF:
    case H_DEFLST:
    case H_PRAGMA:
        return "blocks and statements";
    default:
        return "expressions";
    }
}

} // namespace

void setHlDepth(HlNode *node, uint32_t depth)
{
    if (depth > kNestingLimit)
        refuseNesting(nestingWhat(node->opcode), kNestingLimit);
    node->depth = depth;
}

HlNode *newHlNode(int opcode, HlNode *left, HlNode *right, SourcePos pos)
{
    HlNode *node = hlNew<HlNode>();
    node->opcode = static_cast<uint16_t>(opcode);
    node->left = left;
    node->right = right;
    node->pos.line = pos.line;
    node->pos.file = hlInternText(pos.file);
    const uint32_t leftDepth = left != nullptr ? left->depth : 0;
    const uint32_t rightDepth = right != nullptr ? right->depth : 0;
    uint32_t depth = leftDepth > rightDepth ? leftDepth : rightDepth;
    switch (nestingOf(opcode)) {
    case Nesting::Link:
        break;
    case Nesting::Chain:
        depth = leftDepth > rightDepth + 1 ? leftDepth : rightDepth + 1;
        break;
    case Nesting::Level:
        ++depth;
        break;
    }
    setHlDepth(node, depth);
    return node;
}

TypehlSpec *newTypehlSpec(int code)
{
    TypehlSpec *spec = hlNew<TypehlSpec>();
    spec->code = static_cast<uint8_t>(code);
    return spec;
}

typehl *newTypehl()
{
    return hlNew<typehl>();
}

typehl *copyTypehl(const typehl *list)
{
    if (!list)
        return nullptr;
    typehl *copy = newTypehl();
    for (const TypehlSpec *s = list->head; s; s = s->next) {
        TypehlSpec *c = hlNew<TypehlSpec>();
        c->code = s->code;
        c->data = s->data;
        c->origin = s->origin != nullptr ? s->origin : s;
        c->prev = copy->tail;
        if (copy->tail)
            copy->tail->next = c;
        else
            copy->head = c;
        copy->tail = c;
    }
    return copy;
}

TypehlSpec *appendTypehl(typehl *list, TypehlSpec *chain)
{
    if (!chain)
        return nullptr;
    TypehlSpec *last = chain;
    while (last->next)
        last = last->next;
    if (!list->head) {
        TQ_ASSERT(list->tail == nullptr);
        list->head = chain;
        chain->prev = nullptr;
    } else {
        list->tail->next = chain;
        chain->prev = list->tail;
    }
    list->tail = last;
    return chain;
}

TypehlSpec *prependTypehl(typehl *list, TypehlSpec *chain)
{
    if (!chain)
        return nullptr;
    if (!list->head)
        return appendTypehl(list, chain);
    TypehlSpec *last = chain;
    while (last->next)
        last = last->next;
    last->next = list->head;
    list->head->prev = last;
    chain->prev = nullptr;
    list->head = chain;
    return chain;
}

const char *hlOpcodeName(int opcode)
{
    if (opcode < H_NOP || opcode > H_PRAGMA)
        return nullptr;
    return sHlOpcodeNames[opcode - H_NOP];
}
