// The high-level tree that the C grammar builds and the tree translation walks.
//
// One HlNode per operator, statement, declaration, list link and marker;
// declaration specifiers and declarators are specifier lists (typehl). This
// header also holds the typedef-name scopes through which the parser tells the
// scanner which identifiers are typedef names, and the operands of inline
// assembly.
//
// Memory: every record and text of the tree (nodes, specifier lists,
// parameters, enumerators, assembly operands, names) lives in the front end's
// arena (hlalloc.h) until the driver releases it after the translation;
// freeHlTree and freeTypehl drop what they are given and nothing else may
// free those texts or records.
//
// The typedef-name scopes hold the ordinary names too (objects, functions, a
// definition's parameters, which its body's scope declares): the innermost
// declaration of a name decides whether the scanner returns it as a typedef
// name, so an object hides a typedef name of an outer scope. A typedef name
// declared again in its scope, or beside an object of its name there, marks
// the H_DECL (`redeclared`) for the translation to report (1179) once the
// parse has succeeded. A typedef name stands for a copy of its declaration's
// specifier list; a qualifier or memory keyword written after the name goes
// ahead of that list, as one written before it does (`CP const p` is a const
// pointer when CP names `char *`).
#ifndef INTERHL_H
#define INTERHL_H

#include <cstdint>

#include "const.h"
#include "cpp.h"
#include "sourcepos.h"

struct HInst;        // an item of an inline-assembly block (pcodell.h)
struct SymtblEntry;  // a symbol (symtbl.h)
struct HashTable;    // hashtable.h

// Operation codes of the high-level tree; the names are also the dump's texts.
enum {
    H_NOP = 1000, H_ADD, H_SUB, H_MUL, H_DIV, H_MOD, H_PREINC, H_PSTINC, H_MINUS, H_PLUS,
    H_PREDEC = 1010, H_PSTDEC, H_INDIR, H_REF, H_INDEX, H_EQ, H_NE, H_LT, H_GT, H_LTE,
    H_GTE = 1020, H_LNOT, H_LAND, H_LOR, H_BNOT, H_BAND, H_BOR, H_BXOR, H_SHR, H_SHL,
    H_IF = 1030, H_IFE, H_JMP, H_CALL, H_SWITCH, H_CASE, H_WHILE, H_DO, H_FORPRE, H_FORCOND,
    H_FORPOST = 1040, H_BREAK, H_CONTINUE, H_ELSE, H_RETURN, H_DEFAULT, H_ASSIGN, H_MULA,
    H_DIVA, H_MODA,
    H_ADDA = 1050, H_SUBA, H_SHLA, H_SHRA, H_ANDA, H_ORA, H_XORA, H_COMMA, H_MEMBER, H_COND,
    H_CONDSEP = 1060, H_IDENT, H_CNST, H_STRING, H_ASM, H_SIZEOFEXPR, H_SIZEOFTYPE, H_CAST,
    H_STMTLST, H_LABEL,
    H_CSTMT = 1070, H_DECL, H_DECLLST, H_FUNCT, H_DEF, H_DEFLST, H_ARG, H_ARGLST, H_ILIST,
    H_PRAGMA = 1079
};

// Codes of the items of a specifier list.
enum {
    D_CHAR = 0, D_INT, D_FLOAT, D_DOUBLE, D_VOID, D_UNSIGNED, D_SIGNED, D_SHORT, D_LONG,
    D_CONST = 9, D_VOLATILE, D_ROM, D_RAM, D_NEAR, D_FAR,
    D_EXTERN = 15, D_STATIC, D_REGISTER, D_TYPEDEF, D_AUTO,
    D_POINTER = 20, D_ARRAY, D_FUNCTION, D_STRUCT, D_UNION, D_ENUM, D_MEMBER
};

struct HlNode;
struct HlParam;
struct HlEnumerator;
struct typehl;

// One item of a specifier list. Copies of an item share what its data points
// to (expressions, parameter, enumerator and member lists, tag names).
struct TypehlSpec {
    uint8_t code;
    union {
        struct {
            HlNode *size;          // null for '[]'
        } array;                   // D_ARRAY
        struct {
            HlParam *params;       // null for '()' and '(void)'
            int32_t prototype;     // 1 when a parameter-type list was written
        } function;                // D_FUNCTION
        struct {
            char *tag;             // null for an untagged struct or union
            typehl *base;          // base type name, or null
            typehl *mlist;         // list of D_MEMBER items, null without a body
        } sue;                     // D_STRUCT, D_UNION
        struct {
            char *tag;
            HlEnumerator *list;    // null without a body
        } enumeration;             // D_ENUM
        struct {
            char *name;            // null for an unnamed member
            typehl *list;          // the member's specifier list
            HlNode *width;         // bit-field width expression, or null
        } member;                  // D_MEMBER
    } data;
    TypehlSpec *next;
    TypehlSpec *prev;
    // The specifier as written that this one copies (copyTypehl), or null
    // for that one: each declarator of a declaration and each use of a
    // typedef name holds copies, and a fault of the text is reported once.
    const TypehlSpec *origin;
};

// A specifier list: derivations from the declared name outwards, then the
// declaration's specifiers in source order. head and tail are null when empty.
struct typehl {
    TypehlSpec *head;
    TypehlSpec *tail;
};

// One parameter of a D_FUNCTION.
struct HlParam {
    HlNode *decl;                  // H_IDENT of the parameter's name, or null
    struct typehl *typehl;         // its specifier list
    int32_t isEllipsis;            // 1 only for the record of a final '...'
    HlParam *next;
};

struct HlEnumerator {
    char *name;
    HlNode *value;                 // null when no '=' was written
    HlEnumerator *next;
    int32_t redeclared;            // 1: a typedef name of its scope has the name
};

// One operand of an inline-assembly instruction line.
struct AsmOperand {
    char *name;                    // the symbol's name, or null
    SymtblEntry *symbol;           // filled by the tree translation
    int32_t value;                 // the constant, or the offset added to the symbol
    AsmOperand *next;
};

// The characters of a string literal, escapes replaced and NULs kept, with
// the count of their bytes; a zero byte follows them (not counted). A wide
// literal's characters are wchar_t values of two bytes each, low byte first.
struct HlString {
    char *text;
    uint32_t length;
    bool wide;
};

struct HlNode {
    uint16_t opcode;
    HlNode *left;
    HlNode *right;
    HlNode *prefixNext;            // set by the tree translation
    SourcePos pos;                 // the file name is the node's own copy
    uint32_t depth;                // levels of nesting in the subtree (nesting.h)
    union {
        struct {
            char *name;
            int32_t isCalled;      // 1 when the function expression of an H_CALL
        } ident;                   // H_IDENT
        struct {
            char *name;
            int32_t isDot;         // 1 for '.', 0 for '->'
        } member;                  // H_MEMBER
        LiteralConst cnst;         // H_CNST
        HlString string;           // H_STRING
        typehl *typeName;          // H_CAST, H_SIZEOFTYPE
        char *label;               // H_LABEL
        SourcePos block;           // H_CSTMT: position of the opening brace
        struct {
            typehl *list;
            HlNode *subtree;       // never filled by the parser
            // The declared name when its scope declares it already in a way
            // that excludes this declaration (a typedef name declared again,
            // or as an object): the translation reports it. Else null.
            const char *redeclared;
        } decl;                    // H_DECL
        uint8_t ilist;             // H_ILIST: bit 0 set on the outermost node of a braced list
        char *funct;               // H_FUNCT: the function's name
        HInst *asmList;            // H_ASM
        Pragma pragma;             // H_PRAGMA
    } data;
};

// A typedef name with its list (the declaration's list without D_TYPEDEF),
// or an ordinary name (an object, a function, a parameter, an enumeration
// constant) declared in the scope, which hides a typedef name of an outer
// scope: its list is null.
struct TypedefEntry {
    char *name;
    struct typehl *typehl;
};

struct TypedefScope {
    HashTable *table;
    TypedefScope *next;
};

// Constructors. A node's depth is its kids' deepest plus one when it is a
// level of nesting; past kNestingLimit it is error 1313, which ends the
// compilation.
HlNode *newHlNode(int opcode, HlNode *left, HlNode *right, SourcePos pos);
// Sets the node's depth, refusing one past kNestingLimit.
void setHlDepth(HlNode *node, uint32_t depth);
TypehlSpec *newTypehlSpec(int code);
typehl *newTypehl();
typehl *copyTypehl(const typehl *list);
TypehlSpec *appendTypehl(typehl *list, TypehlSpec *chain);
TypehlSpec *prependTypehl(typehl *list, TypehlSpec *chain);
const char *hlOpcodeName(int opcode);

// Expression and statement builders.
HlNode *newHlIdent(char *name, SourcePos pos);
HlNode *newHlConst(LiteralConst value, SourcePos pos);
HlNode *newHlString(HlString text, SourcePos pos);
HlNode *newHlIndex(HlNode *array, HlNode *index, SourcePos pos);
HlNode *newHlCall(HlNode *function, HlNode *arguments, SourcePos pos);
HlNode *appendHlArg(HlNode *chain, HlNode *argument, SourcePos pos);
HlNode *newHlPreInc(HlNode *operand, SourcePos pos);
HlNode *newHlPostInc(HlNode *operand, SourcePos pos);
HlNode *newHlPreDec(HlNode *operand, SourcePos pos);
HlNode *newHlPostDec(HlNode *operand, SourcePos pos);
HlNode *newHlMember(HlNode *aggregate, char *member, int isDot, SourcePos pos);
HlNode *newHlUnary(HlNode *operand, int op, SourcePos pos);
HlNode *newHlSizeofExpr(HlNode *operand, SourcePos pos);
HlNode *newHlSizeofType(typehl *typeName, SourcePos pos);
HlNode *newHlCast(HlNode *operand, typehl *typeName, SourcePos pos);
HlNode *newHlMultiplicative(HlNode *left, HlNode *right, int op, SourcePos pos);
HlNode *newHlAdditive(HlNode *left, HlNode *right, int op, SourcePos pos);
HlNode *newHlShift(HlNode *left, HlNode *right, int token, SourcePos pos);
HlNode *newHlRelational(HlNode *left, HlNode *right, int token, SourcePos pos);
HlNode *newHlBitwise(HlNode *left, HlNode *right, int op, SourcePos pos);
HlNode *newHlLogical(HlNode *left, HlNode *right, int token, SourcePos pos);
HlNode *newHlConditional(HlNode *condition, HlNode *whenTrue, HlNode *whenFalse, SourcePos pos);
HlNode *newHlAssign(HlNode *target, HlNode *value, int token, SourcePos pos);
HlNode *newHlComma(HlNode *left, HlNode *right, SourcePos pos);
HlNode *newHlConstantExpr(HlNode *expression);
HlNode *newHlLabel(HlNode *statement, char *name, SourcePos pos);
HlNode *newHlCase(HlNode *expression, HlNode *statement, SourcePos pos);
HlNode *newHlDefault(HlNode *statement, SourcePos pos);
HlNode *newHlIf(HlNode *condition, HlNode *statement, SourcePos pos);
HlNode *newHlIfElse(HlNode *condition, HlNode *thenPart, HlNode *elsePart, SourcePos pos,
                    SourcePos elsePos);
HlNode *newHlSwitch(HlNode *expression, HlNode *statement, SourcePos pos);
HlNode *newHlWhile(HlNode *condition, HlNode *body, SourcePos pos);
HlNode *newHlDo(HlNode *condition, HlNode *body, SourcePos pos);
HlNode *newHlFor(HlNode *first, HlNode *condition, HlNode *third, HlNode *body, SourcePos pos);
HlNode *newHlGoto(char *label, SourcePos pos);
HlNode *newHlContinue(SourcePos pos);
HlNode *newHlBreak(SourcePos pos);
HlNode *newHlReturn(HlNode *value, SourcePos pos);
HlNode *newHlCompound(HlNode *declarations, HlNode *statements, SourcePos pos, SourcePos openPos);
HlNode *newHlInitList(HlNode *list, HlNode *element, SourcePos pos);
// Marks the list as one written in braces, a level of nesting.
HlNode *braceHlInitList(HlNode *list);
HlNode *newHlList(int opcode, HlNode *list, HlNode *item, SourcePos pos);

// Declaration builders.
HlNode *newHlDecl(typehl *specifiers, HlNode *name, typehl *declarator, HlNode *initializer);
HlNode *appendHlDecl(HlNode *list, typehl *specifiers, HlNode *name, typehl *declarator,
                     HlNode *initializer);
HlNode *appendHlDeclList(HlNode *list, HlNode *declaration);
HlNode *newTagDecl(typehl *specifiers, SourcePos pos);
TypehlSpec *newStructMember(typehl *specifiers, HlNode *name, HlNode *width, typehl *declarator);
typehl *newStructSpecifier(int isUnion, char *tag, typehl *members, typehl *base);
HlNode *newHlFunction(typehl *specifiers, typehl *declarator, const char *name, HlNode *body,
                      SourcePos pos);
int isTypedefSpecifier(const typehl *list);
// Refuses (1313) a declarator list whose pointer, array and function
// declarators pass kDeclarationNestingLimit.
void checkDeclaratorNesting(const typehl *list);

// Typedef-name scopes.
void pushTypedefScope();
void popTypedefScope();
void addTypedefName(char *name, typehl *list);
TypedefEntry *findTypedefName(const char *name);
// The entry of a name, typedef or ordinary, in the innermost scope that has
// one (only the innermost scope when `innermostOnly`), or null.
TypedefEntry *findTypedefEntry(const char *name, bool innermostOnly);
// Records an ordinary name declared in the innermost scope; returns whether
// the scope declares the name as a typedef name already.
bool addOrdinaryName(char *name);
// The named parameters of the function definition whose declarator was just
// read: the scope that its body's '{' opens declares them.
void setBodyParameters(const HlParam *params);
// The number of scopes on the stack.
int typedefScopeDepth();
// Pushes the scope of a block: a block nested past kNestingLimit is refused.
void pushBlockScope();

// Inline-assembly operands.
void asmOperandFromExpr(AsmOperand *operand, HlNode *expression);
int32_t evalAsmOperand(HlNode *expression);

// Release and dumps.
void freeHlTree(HlNode *node);
void freeTypehl(typehl *list);
void printHlTree(const HlNode *node);
void printTypehl(const typehl *list);

#endif
