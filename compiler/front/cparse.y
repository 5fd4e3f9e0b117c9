/* The C grammar. bison turns this file into cparse.cpp and cparse.hpp at
   build time. The actions build the high-level tree (interhl.h).

   A syntax error prints `file:line:Error: syntax error at 'TOKEN'` (the
   token's text, cut after 40 characters, or `end of file`) and stops the
   parse. A pragma line is a statement, so in a block it ends the
   declarations: a syntax error at a declaration right after the pragma lines
   that did so is error 1055 naming the pragma (list, nolist: move it below
   the declarations) or 1056 (a section or interrupt pragma, which no
   function may hold), and stops the parse too. For that the grammar notes,
   per block, whether every statement so far is a pragma line and which
   token was the last one's (parserToken counts the tokens). The numbered
   diagnostics of the actions (empty initializer braces 1221, old-style
   definitions 1302, initialized typedefs 1220, inline-assembly operands
   1253) let the parse go on.

   The lists are left-recursive and do not grow the parser's stacks; nesting
   grows them (a few entries on the call stack, then 4096 from the heap, then
   by half) while memory lasts. Adjacent string literals are joined here. */

%code requires {
#include <cstddef>
#include <cstdint>

#include "const.h"
#include "cpp.h"
#include "interhl.h"
#include "sourcepos.h"

struct HInst;
}

%code {
#include <cstdlib>
#include <cstring>
#include <string>

#include "cerror.h"
#include "cparse.h"
#include "ctokens.h"
#include "driver.h"
#include "hlalloc.h"
#include "pcodell.h"
#include "scanner.h"

namespace {

HlNode *hlTreeRoot = nullptr;

// The position of the construct being reduced: the line of the last token
// read and the file current then.
SourcePos here()
{
    return makeSourcePos(currentLine, currentFileName);
}

// A position kept on the parser's stack: its file name must outlast later
// "#line" lines.
SourcePos keptPos(int32_t line)
{
    return makeSourcePos(line, hlInternText(currentFileName));
}

HlNode *nop()
{
    return newHlNode(H_NOP, nullptr, nullptr, here());
}

// A specifier list holding one item of the code.
typehl *specList(int code)
{
    typehl *list = newTypehl();
    prependTypehl(list, newTypehlSpec(code));
    return list;
}

// Appends one item of the code to the list.
typehl *addSpec(typehl *list, int code)
{
    appendTypehl(list, newTypehlSpec(code));
    return list;
}

// An item written after a typedef name. A qualifier or memory keyword there
// qualifies the type the name stands for, as one written before the name
// does, so it goes ahead of the name's list: with 'typedef char *CP;',
// 'CP const p' is a const pointer to char, not a pointer to const char.
typehl *addAfterTypedefName(typehl *list, int code)
{
    if (code >= D_CONST && code <= D_FAR) {
        prependTypehl(list, newTypehlSpec(code));
        return list;
    }
    return addSpec(list, code);
}

// Moves the items of `more` to the end of `list`.
typehl *joinSpecs(typehl *list, typehl *more)
{
    if (more && more->head) {
        appendTypehl(list, more->head);
        more->head = more->tail = nullptr;
    }
    return list;
}

// The list of a declarator reached through '*': the qualifiers written after
// the '*', then the pointer.
typehl *pointerTo(typehl *list, typehl *qualifiers)
{
    joinSpecs(list, qualifiers);
    return addSpec(list, D_POINTER);
}

HlParam *newParam(HlNode *name, typehl *declarator, typehl *specifiers)
{
    HlParam *param = hlNew<HlParam>();
    param->decl = name;
    if (declarator) {
        joinSpecs(declarator, specifiers);
        param->typehl = declarator;
    } else {
        param->typehl = specifiers;
    }
    checkDeclaratorNesting(param->typehl);
    return param;
}

// The parameters of a definition's declarator (none when it declares no
// function: newHlFunction refuses it).
const HlParam *definedParameters(const typehl *declarator)
{
    const TypehlSpec *head = declarator != nullptr ? declarator->head : nullptr;
    return head != nullptr && head->code == D_FUNCTION ? head->data.function.params : nullptr;
}

// A function definition with a declarator that names the function.
HlNode *functionDefinition(typehl *specifiers, HlNode *name, typehl *declarator, HlNode *body)
{
    HlNode *funct = newHlFunction(specifiers, declarator, name->data.ident.name, body, name->pos);
    if (funct->opcode == H_NOP)
        return funct;
    HlNode *decl = newHlDecl(specifiers, name, declarator, nop());
    return newHlNode(H_DEFLST, decl, funct, name->pos);
}

// The operand of ++, --, an assignment or &: it must designate an object
// (a name, *p, a[i], s.m or a string), else error 1101. The node is built
// all the same; a unit with an error is not translated.
HlNode *object(HlNode *operand)
{
    switch (operand->opcode) {
    case H_IDENT:
    case H_INDIR:
    case H_INDEX:
    case H_MEMBER:
    case H_STRING:
        break;
    default:
        cerror(1101);
        break;
    }
    return operand;
}

HlNode *oldStyleDefinition()
{
    cerror(1302);
    return nop();
}

typehl *enumSpecifier(char *tag, HlEnumerator *list)
{
    TypehlSpec *spec = newTypehlSpec(D_ENUM);
    spec->data.enumeration.tag = tag;
    spec->data.enumeration.list = list;
    typehl *specs = newTypehl();
    appendTypehl(specs, spec);
    return specs;
}

// The text of a run of adjacent string literals, joined outside the arena:
// copying the text joined so far at each literal would take time and arena
// memory quadratic in the length of the run.
std::string sJoinedLiterals;

// The literal a string_list stands for: its own, or the joined text.
HlString joinedLiteral(HlString literal)
{
    if (literal.text)
        return literal;
    return {hlBytesCopy(sJoinedLiterals.data(), sJoinedLiterals.size()),
            static_cast<uint32_t>(sJoinedLiterals.size()), literal.wide};
}

// The parser's stacks beyond their first few entries: 4096 entries from the
// heap, then grown by half while memory lasts, and kept for later parses.
// The call stack is left to what runs below the parser.
constexpr std::ptrdiff_t kFirstHeapStack = 4096;

struct ParserStacks {
    void *states = nullptr;
    void *values = nullptr;
    ~ParserStacks()
    {
        std::free(states);
        std::free(values);
    }
};

ParserStacks sStacks;

void growParserStacks(void **states, std::size_t stateSize, void **values,
                      std::size_t valueSize, std::size_t used, std::ptrdiff_t *size)
{
    std::ptrdiff_t n = *size;
    if (n >= kParserStackLimit) {
        yyerror("yacc stack overflow");
        return;  // the stack stays full and the parse ends
    }
    std::ptrdiff_t grown = n < kFirstHeapStack ? kFirstHeapStack : n + (n + 1) / 2;
    if (grown > kParserStackLimit)
        grown = kParserStackLimit;
    void *s = std::malloc(static_cast<std::size_t>(grown) * stateSize);
    void *v = std::malloc(static_cast<std::size_t>(grown) * valueSize);
    if (!s || !v) {
        std::free(s);
        std::free(v);
        yyerror("yyparse: memory exhausted");
        return;
    }
    std::memcpy(s, *states, used * stateSize);
    std::memcpy(v, *values, used * valueSize);
    std::free(sStacks.states);
    std::free(sStacks.values);
    sStacks.states = *states = s;
    sStacks.values = *values = v;
    *size = grown;
}

} // namespace

// The lookahead token (the parser defines it below).
extern int yychar;

namespace {

// The tokens the parser has read, its lookahead included, and the one read
// before the last.
uint32_t sParserTokens = 0;
int sLastToken = 0;
int sTokenBefore = 0;

int parserToken()
{
    ++sParserTokens;
    sTokenBefore = sLastToken;
    sLastToken = yylex();
    return sLastToken;
}

// A pragma line is a statement: in a block it ends the declarations, and a
// declaration after it is a syntax error. While every statement of the
// innermost block so far is a pragma line, the last of them (its token's
// number among those the parser read, 0 when there is none) and its record.
uint32_t sBlockPragmaToken = 0;
Pragma sBlockPragma;

// A statement of a block's statement list, the first of the list or not.
void noteBlockStatement(const HlNode *statement, bool first)
{
    if (statement->opcode != H_PRAGMA || (!first && sBlockPragmaToken == 0)) {
        sBlockPragmaToken = 0;
        return;
    }
    // The pragma's token is the last read, unless the lookahead after it is.
    sBlockPragmaToken = sParserTokens - (yychar == YYEMPTY ? 0 : 1);
    sBlockPragma = statement->data.pragma;
}

// Tokens that begin a declaration (in a block, where no statement can begin
// with one).
bool beginsDeclaration(int token)
{
    return (token >= KW_TYPEDEF && token <= KW_ENUM) || token == TYPEDEF_NAME ||
           (token >= KW_NEAR && token <= KW_ROM);
}

// The word of a pragma line.
const char *pragmaWord(const Pragma &pragma)
{
    switch (pragma.kind) {
    case PRAGMA_LIST: return "list";
    case PRAGMA_NOLIST: return "nolist";
    case PRAGMA_INTERRUPT: return pragma.interrupt.highPriority ? "interrupt" : "interruptlow";
    default: break;
    }
    switch (pragma.section.type) {
    case SECTION_CODE: return "code";
    case SECTION_IDATA: return "idata";
    case SECTION_UDATA: return "udata";
    default: return "romdata";
    }
}

// A syntax error at a declaration right after the pragma lines that ended
// its block's declarations: 1055 (list, nolist: the pragma goes below the
// declarations) or 1056 (a section or interrupt pragma, which no function
// may hold: it goes in front of the function). True when it was one. The
// error is met at the declaration's first token, or, after a typedef name
// (which may also begin a label), at the token after it.
bool reportDeclarationAfterPragma()
{
    if (sBlockPragmaToken == 0)
        return false;
    const bool first = sParserTokens == sBlockPragmaToken + 1 && beginsDeclaration(yychar);
    const bool afterTypedefName = sParserTokens == sBlockPragmaToken + 2 && sTokenBefore == TYPEDEF_NAME &&
                                  (yychar == IDENTIFIER || yychar == '*' || yychar == '(' ||
                                   beginsDeclaration(yychar));
    if (!first && !afterTypedefName)
        return false;
    const bool listing = sBlockPragma.kind == PRAGMA_LIST || sBlockPragma.kind == PRAGMA_NOLIST;
    cerror(listing ? 1055 : 1056, shownTokenText().c_str(), pragmaWord(sBlockPragma));
    return true;
}

// The parser's free-text errors. A syntax error names the token met, the
// lookahead; the others go as they are. A faulty token that the scanner has
// reported makes no second error: neither itself nor the token after it (a
// literal without its closing quote took the rest of its line).
void reportParserError(const char *message)
{
    if (std::strcmp(message, "syntax error") != 0) {
        yyerror("%s", message);
        return;
    }
    if (tokensSinceScannerFault() <= 1)
        return;
    if (reportDeclarationAfterPragma())
        return;
    if (yychar == YYEOF || yychar == YYEMPTY)
        yyerror("syntax error at end of file");
    else if (yychar == PRAGMA)
        yyerror("syntax error at '#pragma'");
    else
        yyerror("syntax error at '%s'", shownTokenText().c_str());
}

} // namespace

// Every free-text error of the parser, its syntax errors included, passes
// through reportParserError; every token it reads through parserToken.
#define yyerror reportParserError
#define yylex parserToken

#define YYINITDEPTH 16
#define YYMAXDEPTH kParserStackLimit
#define yyoverflow(message, states, stateBytes, values, valueBytes, size)                \
    growParserStacks(reinterpret_cast<void **>(states), sizeof(**(states)),             \
                     reinterpret_cast<void **>(values), sizeof(**(values)),             \
                     (stateBytes) / sizeof(**(states)), (size))
}

%union {
    HlNode *node;
    char *text;
    HlString str;
    struct {
        char *text;
        typehl *list;
    } tdname;
    struct {
        char *text;
        SourcePos pos;
    } mnemonic;
    LiteralConst cnst;
    int ch;
    int32_t line;
    SourcePos pos;
    Pragma *pragma;             // in the high-level arena
    typehl *specs;
    struct {
        HlNode *name;
        typehl *list;
    } declr;
    struct {
        HlNode *name;
        typehl *list;
        HlNode *width;
    } mdeclr;
    struct {
        HlNode *list;
        typehl *specs;
    } decls;
    struct {
        typehl *list;
        typehl *specs;
    } members;
    HlParam *param;
    struct {
        HlParam *first;
        HlParam *last;
    } params;
    struct {
        HlEnumerator *first;
        HlEnumerator *last;
    } enums;
    struct {
        HlNode *first;
        HlNode *last;
    } args;
    AsmOperand *operand;
    struct {
        AsmOperand *first;
        AsmOperand *last;
    } operands;
    struct {
        HInst *first;
        HInst *last;
    } insts;
    HInst *inst;
}

%token <cnst> CONSTANT 257 FLOAT_CONSTANT 258
%token <text> IDENTIFIER 259
%token <str> STRING_LITERAL 260
%token SIZEOF 261
%token PTR_OP 262 INC_OP 263 DEC_OP 264 LEFT_OP 265 RIGHT_OP 266 LE_OP 267 GE_OP 268
%token EQ_OP 269 NE_OP 270 AND_OP 271 OR_OP 272
%token MUL_ASSIGN 273 DIV_ASSIGN 274 MOD_ASSIGN 275 ADD_ASSIGN 276 SUB_ASSIGN 277
%token LEFT_ASSIGN 278 RIGHT_ASSIGN 279 AND_ASSIGN 280 XOR_ASSIGN 281 OR_ASSIGN 282
%token KW_TYPEDEF 284 KW_EXTERN 285 KW_STATIC 286 KW_AUTO 287 KW_REGISTER 288
%token KW_CHAR 289 KW_SHORT 290 KW_INT 291 KW_LONG 292 KW_SIGNED 293 KW_UNSIGNED 294
%token KW_FLOAT 295 KW_DOUBLE 296 KW_CONST 297 KW_VOLATILE 298 KW_VOID 299
%token KW_STRUCT 300 KW_UNION 301 KW_ENUM 302 ELLIPSIS 303
%token KW_CASE 304 KW_DEFAULT 305 KW_IF 306 KW_SWITCH 307 KW_WHILE 308 KW_DO 309
%token KW_FOR 310 KW_GOTO 311 KW_CONTINUE 312 KW_BREAK 313 KW_RETURN 314 KW_ELSE 315
%token <tdname> TYPEDEF_NAME 700
%token COLONCOLON 701
%token KW_NEAR 806 KW_FAR 807 KW_RAM 808 KW_ROM 809
%token ASM_BEGIN 900 ASM_END 901
%token <mnemonic> ASM_MNEMONIC 902
%token <text> ASM_LABEL 903
%token <pragma> PRAGMA 1000

%type <node> external_declaration function_definition declaration pragma_line
%type <node> primary_expr postfix_expr unary_expr cast_expr
%type <args> argument_expr_list
%type <node> multiplicative_expr additive_expr shift_expr relational_expr equality_expr
%type <node> AND_expr exclusive_OR_expr inclusive_OR_expr logical_AND_expr logical_OR_expr
%type <node> conditional_expr assignment_expr expr constant_expr expr_opt
%type <node> statement labeled_statement compound_statement declaration_list statement_list
%type <node> function_body
%type <node> expression_statement selection_statement iteration_statement jump_statement
%type <node> asm_statement initializer_opt initializer initializer_list bit_width
%type <node> enumerator_value_opt
%type <cnst> constant
%type <str> string_list
%type <text> name member_name
%type <ch> unary_operator assignment_operator storage_class type_qualifier basic_type
%type <ch> storage_or_qualifier struct_or_union
%type <line> label_mark case_mark default_mark else_mark switch_mark while_mark do_mark
%type <line> for_mark
%type <pos> block_begin
%type <specs> declmods qualifier_list typed_specs_storage typed_specs tag_specs_storage
%type <specs> tag_specs tdname_specs_storage tdname_specs specs_storage specs tag_specifier
%type <specs> struct_specifier struct_base_opt member_declaration_list member_declaration
%type <specs> enum_specifier type_name abstract_declarator pointer_abstract paren_abstract
%type <specs> postfix_abstract array_abstract
%type <declr> declarator plain_declarator pointer_declarator direct_declarator
%type <declr> declarator_name typedef_declarator tdname_declarator tdname_pointer_declarator
%type <declr> tdname_paren_declarator tdname_nested_declarator tdname_nested_direct
%type <declr> tdname_in_parens old_style_declarator old_style_direct_declarator
%type <mdeclr> member_declarator untyped_member_declarator
%type <decls> init_declarator_list untyped_declarator_list
%type <members> member_declarators untyped_member_declarators
%type <param> parameter_type_list parameter_declaration
%type <params> parameter_list
%type <enums> enumerator_list
%type <operands> asm_operands
%type <operand> asm_operand
%type <insts> asm_items asm_items_opt
%type <inst> asm_item
%type <operands> asm_operands_opt


%expect 2
%start translation_unit

%%

/* File level */

translation_unit
    : external_list
    ;

external_list
    : external_declaration                  { hlTreeRoot = $1; }
    | external_list external_declaration
        { hlTreeRoot = newHlNode(H_DEFLST, hlTreeRoot, $2, hlTreeRoot->pos); }
    ;

external_declaration
    : function_definition
    | declaration
    | pragma_line
    ;

function_definition
    : plain_declarator function_body
        { $$ = functionDefinition(nullptr, $1.name, $1.list, $2); }
    | specs_storage plain_declarator function_body
        { $$ = functionDefinition($1, $2.name, $2.list, $3); }
    | specs plain_declarator function_body
        { $$ = functionDefinition($1, $2.name, $2.list, $3); }
    | declmods plain_declarator function_body
        { $$ = functionDefinition($1, $2.name, $2.list, $3); }
    | qualifier_list plain_declarator function_body
        { $$ = functionDefinition($1, $2.name, $2.list, $3); }
    | old_style_declarator compound_statement                         { $$ = oldStyleDefinition(); }
    | specs_storage old_style_declarator compound_statement           { $$ = oldStyleDefinition(); }
    | specs old_style_declarator compound_statement                   { $$ = oldStyleDefinition(); }
    | declmods old_style_declarator compound_statement                { $$ = oldStyleDefinition(); }
    | qualifier_list old_style_declarator compound_statement          { $$ = oldStyleDefinition(); }
    | old_style_declarator declaration_list compound_statement        { $$ = oldStyleDefinition(); }
    | specs_storage old_style_declarator declaration_list compound_statement
        { $$ = oldStyleDefinition(); }
    | specs old_style_declarator declaration_list compound_statement  { $$ = oldStyleDefinition(); }
    | declmods old_style_declarator declaration_list compound_statement
        { $$ = oldStyleDefinition(); }
    | qualifier_list old_style_declarator declaration_list compound_statement
        { $$ = oldStyleDefinition(); }
    ;

declaration
    : tag_specs_storage ';'                 { $$ = newTagDecl($1, here()); }
    | tag_specs ';'                         { $$ = newTagDecl($1, here()); }
    | init_declarator_list ';'              { $$ = $1.list; }
    | untyped_declarator_list ';'           { $$ = $1.list; }
    ;

pragma_line
    : PRAGMA
        {
            $$ = newHlNode(H_PRAGMA, nullptr, nullptr, here());
            $$->data.pragma = *$1;
        }
    ;

/* Expressions */

constant
    : CONSTANT
    | FLOAT_CONSTANT
    ;

string_list
    : STRING_LITERAL                        { $$ = $1; sJoinedLiterals.clear(); }
    | string_list STRING_LITERAL
        {
            /* A null text stands for the text in sJoinedLiterals. */
            if ($1.text)
                sJoinedLiterals.assign($1.text, $1.length);
            if ($2.wide != $1.wide)
                cerror(1070);
            sJoinedLiterals.append($2.text, $2.length);
            $$.text = nullptr;
            $$.length = 0;
            $$.wide = $1.wide;
        }
    ;

name
    : IDENTIFIER
    | TYPEDEF_NAME                          { $$ = $1.text; }
    ;

primary_expr
    : IDENTIFIER                            { $$ = newHlIdent($1, here()); }
    | constant                              { $$ = newHlConst($1, here()); }
    | string_list                           { $$ = newHlString(joinedLiteral($1), here()); }
    | '(' expr ')'                          { $$ = $2; }
    ;

postfix_expr
    : primary_expr
    | postfix_expr '[' expr ']'             { $$ = newHlIndex($1, $3, here()); }
    | postfix_expr '(' ')'                  { $$ = newHlCall($1, nop(), here()); }
    | postfix_expr '(' argument_expr_list ')' { $$ = newHlCall($1, $3.first, here()); }
    | postfix_expr '.' member_name          { $$ = newHlMember($1, $3, 1, here()); }
    | postfix_expr PTR_OP member_name       { $$ = newHlMember($1, $3, 0, here()); }
    | postfix_expr INC_OP                   { $$ = newHlPostInc(object($1), here()); }
    | postfix_expr DEC_OP                   { $$ = newHlPostDec(object($1), here()); }
    ;

member_name
    : IDENTIFIER
    | TYPEDEF_NAME                          { $$ = $1.text; }
    ;

/* The chain is extended at its last H_ARG, so that a long argument list is
   built in linear time. */
argument_expr_list
    : assignment_expr
        { $$.first = $$.last = appendHlArg(nullptr, $1, here()); }
    | argument_expr_list ',' assignment_expr
        { $$ = $1; appendHlArg($1.last, $3, here()); $$.last = $1.last->right; }
    ;

unary_expr
    : postfix_expr
    | INC_OP unary_expr                     { $$ = newHlPreInc(object($2), here()); }
    | DEC_OP unary_expr                     { $$ = newHlPreDec(object($2), here()); }
    | unary_operator cast_expr              { $$ = newHlUnary($1 == '&' ? object($2) : $2, $1, here()); }
    | SIZEOF unary_expr                     { $$ = newHlSizeofExpr($2, here()); }
    | SIZEOF '(' type_name ')'              { $$ = newHlSizeofType($3, here()); }
    ;

unary_operator
    : '&'                                   { $$ = '&'; }
    | '*'                                   { $$ = '*'; }
    | '+'                                   { $$ = '+'; }
    | '-'                                   { $$ = '-'; }
    | '~'                                   { $$ = '~'; }
    | '!'                                   { $$ = '!'; }
    ;

cast_expr
    : unary_expr
    | '(' type_name ')' cast_expr           { $$ = newHlCast($4, $2, here()); }
    ;

multiplicative_expr
    : cast_expr
    | multiplicative_expr '*' cast_expr     { $$ = newHlMultiplicative($1, $3, '*', here()); }
    | multiplicative_expr '/' cast_expr     { $$ = newHlMultiplicative($1, $3, '/', here()); }
    | multiplicative_expr '%' cast_expr     { $$ = newHlMultiplicative($1, $3, '%', here()); }
    ;

additive_expr
    : multiplicative_expr
    | additive_expr '+' multiplicative_expr { $$ = newHlAdditive($1, $3, '+', here()); }
    | additive_expr '-' multiplicative_expr { $$ = newHlAdditive($1, $3, '-', here()); }
    ;

shift_expr
    : additive_expr
    | shift_expr LEFT_OP additive_expr      { $$ = newHlShift($1, $3, TK_LEFT_OP, here()); }
    | shift_expr RIGHT_OP additive_expr     { $$ = newHlShift($1, $3, TK_RIGHT_OP, here()); }
    ;

relational_expr
    : shift_expr
    | relational_expr '<' shift_expr        { $$ = newHlRelational($1, $3, '<', here()); }
    | relational_expr '>' shift_expr        { $$ = newHlRelational($1, $3, '>', here()); }
    | relational_expr LE_OP shift_expr      { $$ = newHlRelational($1, $3, TK_LE_OP, here()); }
    | relational_expr GE_OP shift_expr      { $$ = newHlRelational($1, $3, TK_GE_OP, here()); }
    ;

equality_expr
    : relational_expr
    | equality_expr EQ_OP relational_expr   { $$ = newHlRelational($1, $3, TK_EQ_OP, here()); }
    | equality_expr NE_OP relational_expr   { $$ = newHlRelational($1, $3, TK_NE_OP, here()); }
    ;

AND_expr
    : equality_expr
    | AND_expr '&' equality_expr            { $$ = newHlBitwise($1, $3, '&', here()); }
    ;

exclusive_OR_expr
    : AND_expr
    | exclusive_OR_expr '^' AND_expr        { $$ = newHlBitwise($1, $3, '^', here()); }
    ;

inclusive_OR_expr
    : exclusive_OR_expr
    | inclusive_OR_expr '|' exclusive_OR_expr { $$ = newHlBitwise($1, $3, '|', here()); }
    ;

logical_AND_expr
    : inclusive_OR_expr
    | logical_AND_expr AND_OP inclusive_OR_expr { $$ = newHlLogical($1, $3, TK_AND_OP, here()); }
    ;

logical_OR_expr
    : logical_AND_expr
    | logical_OR_expr OR_OP logical_AND_expr { $$ = newHlLogical($1, $3, TK_OR_OP, here()); }
    ;

conditional_expr
    : logical_OR_expr
    | logical_OR_expr '?' expr ':' conditional_expr
        { $$ = newHlConditional($1, $3, $5, here()); }
    ;

assignment_expr
    : conditional_expr
    | unary_expr assignment_operator assignment_expr { $$ = newHlAssign(object($1), $3, $2, here()); }
    ;

assignment_operator
    : '='                                   { $$ = '='; }
    | MUL_ASSIGN                            { $$ = TK_MUL_ASSIGN; }
    | DIV_ASSIGN                            { $$ = TK_DIV_ASSIGN; }
    | MOD_ASSIGN                            { $$ = TK_MOD_ASSIGN; }
    | ADD_ASSIGN                            { $$ = TK_ADD_ASSIGN; }
    | SUB_ASSIGN                            { $$ = TK_SUB_ASSIGN; }
    | LEFT_ASSIGN                           { $$ = TK_LEFT_ASSIGN; }
    | RIGHT_ASSIGN                          { $$ = TK_RIGHT_ASSIGN; }
    | AND_ASSIGN                            { $$ = TK_AND_ASSIGN; }
    | XOR_ASSIGN                            { $$ = TK_XOR_ASSIGN; }
    | OR_ASSIGN                             { $$ = TK_OR_ASSIGN; }
    ;

expr
    : assignment_expr
    | expr ',' assignment_expr              { $$ = newHlComma($1, $3, here()); }
    ;

constant_expr
    : conditional_expr                      { $$ = newHlConstantExpr($1); }
    ;

expr_opt
    : %empty                                { $$ = nop(); }
    | expr
    ;

/* Statements and inline assembly */

statement
    : labeled_statement
    | compound_statement
    | expression_statement
    | selection_statement
    | iteration_statement
    | jump_statement
    | asm_statement
    | pragma_line
    ;

labeled_statement
    : name label_mark ':' statement         { $$ = newHlLabel($4, $1, makeSourcePos($2, currentFileName)); }
    | KW_CASE case_mark constant_expr ':' statement
        { $$ = newHlCase($3, $5, makeSourcePos($2, currentFileName)); }
    | KW_DEFAULT default_mark ':' statement
        { $$ = newHlDefault($4, makeSourcePos($2, currentFileName)); }
    ;

label_mark
    : %empty                                { $$ = currentLine; }
    ;

case_mark
    : %empty                                { $$ = currentLine; }
    ;

default_mark
    : %empty                                { $$ = currentLine; }
    ;

compound_statement
    : block_begin '}'
        { $$ = newHlCompound(nullptr, nullptr, here(), $1); popTypedefScope(); }
    | block_begin declaration_list '}'
        { $$ = newHlCompound($2, nullptr, here(), $1); popTypedefScope(); }
    | block_begin statement_list '}'
        { $$ = newHlCompound(nullptr, $2, here(), $1); popTypedefScope(); }
    | block_begin declaration_list statement_list '}'
        { $$ = newHlCompound($2, $3, here(), $1); popTypedefScope(); }
    ;

block_begin
    : '{'                                   { $$ = keptPos(currentLine); pushBlockScope(); }
    ;

/* The body of a definition: the scope its '{' opens declares the parameters
   of the declarator before it, so that they hide typedef names. */
function_body
    : parameters_mark compound_statement    { $$ = $2; }
    ;

parameters_mark
    : %empty                                { setBodyParameters(definedParameters($<declr>0.list)); }
    ;

declaration_list
    : declaration
    | declaration_list declaration          { $$ = appendHlDeclList($1, $2); }
    ;

statement_list
    : statement                             { $$ = $1; noteBlockStatement($1, true); }
    | statement_list statement
        { $$ = newHlList(H_STMTLST, $1, $2, here()); noteBlockStatement($2, false); }
    ;

expression_statement
    : expr_opt ';'
    ;

selection_statement
    : KW_IF '(' expr ')' statement          { $$ = newHlIf($3, $5, $3->pos); }
    | KW_IF '(' expr ')' statement KW_ELSE else_mark statement
        { $$ = newHlIfElse($3, $5, $8, $3->pos, makeSourcePos($7, currentFileName)); }
    | KW_SWITCH switch_mark '(' expr ')' statement
        { $$ = newHlSwitch($4, $6, makeSourcePos($2, currentFileName)); }
    ;

else_mark
    : %empty                                { $$ = currentLine; }
    ;

switch_mark
    : %empty                                { $$ = currentLine; }
    ;

iteration_statement
    : KW_WHILE while_mark '(' expr ')' statement
        { $$ = newHlWhile($4, $6, makeSourcePos($2, currentFileName)); }
    | KW_DO do_mark statement KW_WHILE '(' expr ')' ';'
        { $$ = newHlDo($6, $3, makeSourcePos($2, currentFileName)); }
    | KW_FOR for_mark '(' expr_opt ';' expr_opt ';' expr_opt ')' statement
        { $$ = newHlFor($4, $6, $8, $10, makeSourcePos($2, currentFileName)); }
    ;

while_mark
    : %empty                                { $$ = currentLine; }
    ;

do_mark
    : %empty                                { $$ = currentLine; }
    ;

for_mark
    : %empty                                { $$ = currentLine; }
    ;

jump_statement
    : KW_GOTO name ';'                      { $$ = newHlGoto($2, here()); }
    | KW_CONTINUE ';'                       { $$ = newHlContinue(here()); }
    | KW_BREAK ';'                          { $$ = newHlBreak(here()); }
    | KW_RETURN expr_opt ';'                { $$ = newHlReturn($2, here()); }
    ;

asm_statement
    : ASM_BEGIN asm_items_opt ASM_END
        {
            if ($2.first) {
                $$ = newHlNode(H_ASM, nullptr, nullptr, here());
                $$->data.asmList = $2.first;
            } else {
                $$ = nop();
            }
        }
    ;

asm_items_opt
    : asm_items
    | %empty                                { $$.first = $$.last = nullptr; }
    ;

asm_items
    : asm_items asm_item                    { $$ = $1; $$.last->next = $2; $$.last = $2; }
    | asm_item                              { $$.first = $$.last = $1; }
    ;

asm_item
    : ASM_MNEMONIC asm_operands_opt         { $$ = newAsmInst($1.text, $2.first, $1.pos); }
    | ASM_LABEL                             { $$ = newAsmLabel($1, here()); }
    ;

asm_operands_opt
    : asm_operands
    | %empty                                { $$.first = $$.last = nullptr; }
    ;

asm_operands
    : asm_operands ',' asm_operand          { $$ = $1; $$.last->next = $3; $$.last = $3; }
    | asm_operand                           { $$.first = $$.last = $1; }
    ;

asm_operand
    : constant_expr
        {
            $$ = hlNew<AsmOperand>();
            asmOperandFromExpr($$, $1);
        }
    ;

/* Declarations, specifiers, struct, union and enum */

init_declarator_list
    : specs_storage declarator initializer_opt
        { $$.list = newHlDecl($1, $2.name, $2.list, $3); $$.specs = $1; }
    | specs declarator initializer_opt
        { $$.list = newHlDecl($1, $2.name, $2.list, $3); $$.specs = $1; }
    | init_declarator_list ',' declarator initializer_opt
        { $$.list = appendHlDecl($1.list, $1.specs, $3.name, $3.list, $4); $$.specs = $1.specs; }
    ;

untyped_declarator_list
    : declmods plain_declarator initializer_opt
        { $$.list = newHlDecl($1, $2.name, $2.list, $3); $$.specs = $1; }
    | qualifier_list plain_declarator initializer_opt
        { $$.list = newHlDecl($1, $2.name, $2.list, $3); $$.specs = $1; }
    | untyped_declarator_list ',' plain_declarator initializer_opt
        { $$.list = appendHlDecl($1.list, $1.specs, $3.name, $3.list, $4); $$.specs = $1.specs; }
    ;

initializer_opt
    : %empty                                { $$ = nop(); }
    | '=' initializer                       { $$ = $2; }
    ;

initializer
    : '{' initializer_list '}'              { $$ = braceHlInitList($2); }
    | '{' initializer_list ',' '}'          { $$ = braceHlInitList($2); }
    | assignment_expr
    | '{' '}'                               { cerror(1221); $$ = nop(); }
    ;

initializer_list
    : initializer                           { $$ = newHlInitList($1, nop(), here()); }
    | initializer_list ',' initializer      { $$ = newHlInitList($1, $3, here()); }
    ;

storage_class
    : KW_TYPEDEF                            { $$ = D_TYPEDEF; }
    | KW_EXTERN                             { $$ = D_EXTERN; }
    | KW_STATIC                             { $$ = D_STATIC; }
    | KW_AUTO                               { $$ = D_AUTO; }
    | KW_REGISTER                           { $$ = D_REGISTER; }
    ;

type_qualifier
    : KW_CONST                              { $$ = D_CONST; }
    | KW_VOLATILE                           { $$ = D_VOLATILE; }
    | KW_RAM                                { $$ = D_RAM; }
    | KW_ROM                                { $$ = D_ROM; }
    | KW_NEAR                               { $$ = D_NEAR; }
    | KW_FAR                                { $$ = D_FAR; }
    ;

basic_type
    : KW_INT                                { $$ = D_INT; }
    | KW_CHAR                               { $$ = D_CHAR; }
    | KW_SHORT                              { $$ = D_SHORT; }
    | KW_LONG                               { $$ = D_LONG; }
    | KW_FLOAT                              { $$ = D_FLOAT; }
    | KW_DOUBLE                             { $$ = D_DOUBLE; }
    | KW_SIGNED                             { $$ = D_SIGNED; }
    | KW_UNSIGNED                           { $$ = D_UNSIGNED; }
    | KW_VOID                               { $$ = D_VOID; }
    ;

storage_or_qualifier
    : storage_class
    | type_qualifier
    ;

declmods
    : storage_class                         { $$ = specList($1); }
    | qualifier_list storage_class          { $$ = addSpec($1, $2); }
    | declmods storage_or_qualifier         { $$ = addSpec($1, $2); }
    ;

qualifier_list
    : type_qualifier                        { $$ = specList($1); }
    | qualifier_list type_qualifier         { $$ = addSpec($1, $2); }
    ;

typed_specs_storage
    : declmods basic_type                   { $$ = addSpec($1, $2); }
    | typed_specs storage_class             { $$ = addSpec($1, $2); }
    | typed_specs_storage storage_or_qualifier { $$ = addSpec($1, $2); }
    | typed_specs_storage basic_type        { $$ = addSpec($1, $2); }
    ;

typed_specs
    : basic_type                            { $$ = specList($1); }
    | qualifier_list basic_type             { $$ = addSpec($1, $2); }
    | typed_specs type_qualifier            { $$ = addSpec($1, $2); }
    | typed_specs basic_type                { $$ = addSpec($1, $2); }
    ;

tag_specs_storage
    : declmods tag_specifier                { $$ = joinSpecs($1, $2); }
    | tag_specs storage_class               { $$ = addSpec($1, $2); }
    | tag_specs_storage storage_or_qualifier { $$ = addSpec($1, $2); }
    ;

tag_specs
    : tag_specifier
    | qualifier_list tag_specifier          { $$ = joinSpecs($1, $2); }
    | tag_specs type_qualifier              { $$ = addSpec($1, $2); }
    ;

tdname_specs_storage
    : tdname_specs storage_class            { $$ = addSpec($1, $2); }
    | declmods TYPEDEF_NAME                 { $$ = joinSpecs($1, copyTypehl($2.list)); }
    | tdname_specs_storage storage_or_qualifier { $$ = addAfterTypedefName($1, $2); }
    ;

tdname_specs
    : TYPEDEF_NAME                          { $$ = copyTypehl($1.list); }
    | qualifier_list TYPEDEF_NAME           { $$ = joinSpecs($1, copyTypehl($2.list)); }
    | tdname_specs type_qualifier           { $$ = addAfterTypedefName($1, $2); }
    ;

specs_storage
    : typed_specs_storage
    | tag_specs_storage
    | tdname_specs_storage
    ;

specs
    : typed_specs
    | tag_specs
    | tdname_specs
    ;

tag_specifier
    : struct_specifier
    | enum_specifier
    ;

struct_specifier
    : struct_or_union '{' member_declaration_list '}'
        { $$ = newStructSpecifier($1, nullptr, $3, nullptr); }
    | struct_or_union name struct_base_opt '{' member_declaration_list '}'
        { $$ = newStructSpecifier($1, $2, $5, $3); }
    | struct_or_union name
        { $$ = newStructSpecifier($1, $2, nullptr, nullptr); }
    ;

struct_or_union
    : KW_STRUCT                             { $$ = 0; }
    | KW_UNION                              { $$ = 1; }
    ;

struct_base_opt
    : %empty                                { $$ = nullptr; }
    | ':' '(' type_name ')'                 { $$ = $3; }
    | ':' TYPEDEF_NAME
        {
            /* The base names a type as the parenthesized form does; the
               tree translation refuses both alike. */
            $$ = copyTypehl($2.list);
        }
    ;

member_declaration_list
    : member_declaration
    | member_declaration_list member_declaration { $$ = joinSpecs($1, $2); }
    ;

member_declaration
    : tag_specs ';'
        {
            $$ = newTypehl();
            appendTypehl($$, newStructMember($1, nullptr, nullptr, nullptr));
        }
    | member_declarators ';'                { $$ = $1.list; }
    | untyped_member_declarators ';'        { $$ = $1.list; }
    ;

member_declarators
    : specs member_declarator
        {
            $$.list = newTypehl();
            appendTypehl($$.list, newStructMember($1, $2.name, $2.width, $2.list));
            $$.specs = $1;
        }
    | member_declarators ',' member_declarator
        {
            $$ = $1;
            appendTypehl($$.list, newStructMember($1.specs, $3.name, $3.width, $3.list));
        }
    ;

untyped_member_declarators
    : qualifier_list untyped_member_declarator
        {
            $$.list = newTypehl();
            appendTypehl($$.list, newStructMember($1, $2.name, $2.width, $2.list));
            $$.specs = $1;
        }
    | untyped_member_declarators ',' untyped_member_declarator
        {
            $$ = $1;
            appendTypehl($$.list, newStructMember($1.specs, $3.name, $3.width, $3.list));
        }
    ;

member_declarator
    : declarator bit_width                  { $$.name = $1.name; $$.list = $1.list; $$.width = $2; }
    | declarator                            { $$.name = $1.name; $$.list = $1.list; $$.width = nullptr; }
    | bit_width                             { $$.name = nullptr; $$.list = nullptr; $$.width = $1; }
    ;

untyped_member_declarator
    : plain_declarator bit_width            { $$.name = $1.name; $$.list = $1.list; $$.width = $2; }
    | plain_declarator                      { $$.name = $1.name; $$.list = $1.list; $$.width = nullptr; }
    | bit_width                             { $$.name = nullptr; $$.list = nullptr; $$.width = $1; }
    ;

bit_width
    : ':' constant_expr                     { $$ = $2; }
    ;

enum_specifier
    : KW_ENUM '{' enumerator_list '}'       { $$ = enumSpecifier(nullptr, $3.first); }
    | KW_ENUM name '{' enumerator_list '}'  { $$ = enumSpecifier($2, $4.first); }
    | KW_ENUM name '{' enumerator_list ',' '}' { $$ = enumSpecifier($2, $4.first); }
    | KW_ENUM name                          { $$ = enumSpecifier($2, nullptr); }
    ;

/* An enumeration constant is an ordinary name of its scope: it hides a
   typedef name of an outer scope there. */
enumerator_list
    : name enumerator_value_opt
        {
            $$.first = $$.last = hlNew<HlEnumerator>();
            $$.first->name = $1;
            $$.first->value = $2;
            $$.first->redeclared = addOrdinaryName($1) ? 1 : 0;
        }
    | enumerator_list ',' name enumerator_value_opt
        {
            HlEnumerator *e = hlNew<HlEnumerator>();
            e->name = $3;
            e->value = $4;
            e->redeclared = addOrdinaryName($3) ? 1 : 0;
            $$ = $1;
            $$.last->next = e;
            $$.last = e;
        }
    ;

enumerator_value_opt
    : %empty                                { $$ = nullptr; }
    | '=' constant_expr                     { $$ = $2; }
    ;

type_name
    : specs                                 { $$ = $1; checkDeclaratorNesting($$); }
    | specs abstract_declarator             { $$ = joinSpecs($2, $1); checkDeclaratorNesting($$); }
    | qualifier_list
    | qualifier_list abstract_declarator    { $$ = joinSpecs($2, $1); checkDeclaratorNesting($$); }
    ;

/* Declarators, abstract declarators and parameters */

declarator
    : plain_declarator
    | typedef_declarator
    ;

plain_declarator
    : pointer_declarator
    | declarator_name
    ;

pointer_declarator
    : direct_declarator
    | '*' plain_declarator                  { $$ = $2; pointerTo($$.list, nullptr); }
    | '*' qualifier_list plain_declarator   { $$ = $3; pointerTo($$.list, $2); }
    ;

direct_declarator
    : declarator_name postfix_abstract      { $$.name = $1.name; $$.list = joinSpecs($2, $1.list); }
    | '(' pointer_declarator ')'            { $$ = $2; }
    | '(' pointer_declarator ')' postfix_abstract { $$ = $2; joinSpecs($$.list, $4); }
    ;

declarator_name
    : IDENTIFIER                            { $$.name = newHlIdent($1, here()); $$.list = newTypehl(); }
    | '(' declarator_name ')'               { $$ = $2; }
    ;

typedef_declarator
    : tdname_nested_declarator
    | tdname_declarator
    ;

tdname_declarator
    : TYPEDEF_NAME                          { $$.name = newHlIdent($1.text, here()); $$.list = newTypehl(); }
    | TYPEDEF_NAME postfix_abstract         { $$.name = newHlIdent($1.text, here()); $$.list = $2; }
    | tdname_pointer_declarator
    ;

tdname_pointer_declarator
    : tdname_paren_declarator
    | '*' tdname_declarator                 { $$ = $2; pointerTo($$.list, nullptr); }
    | '*' qualifier_list tdname_declarator  { $$ = $3; pointerTo($$.list, $2); }
    ;

tdname_paren_declarator
    : '(' tdname_pointer_declarator ')'     { $$ = $2; }
    | '(' tdname_pointer_declarator ')' postfix_abstract { $$ = $2; joinSpecs($$.list, $4); }
    ;

tdname_nested_declarator
    : tdname_nested_direct
    | '*' '(' tdname_in_parens ')'          { $$ = $3; pointerTo($$.list, nullptr); }
    | '*' qualifier_list '(' tdname_in_parens ')' { $$ = $4; pointerTo($$.list, $2); }
    | '*' tdname_nested_declarator          { $$ = $2; pointerTo($$.list, nullptr); }
    | '*' qualifier_list tdname_nested_declarator { $$ = $3; pointerTo($$.list, $2); }
    ;

tdname_nested_direct
    : '(' tdname_nested_declarator ')'      { $$ = $2; }
    | '(' tdname_in_parens postfix_abstract ')' { $$.name = $2.name; $$.list = joinSpecs($3, $2.list); }
    | '(' tdname_nested_declarator ')' postfix_abstract { $$ = $2; joinSpecs($$.list, $4); }
    ;

tdname_in_parens
    : TYPEDEF_NAME                          { $$.name = newHlIdent($1.text, here()); $$.list = newTypehl(); }
    | '(' tdname_in_parens ')'              { $$ = $2; }
    ;

old_style_declarator
    : old_style_direct_declarator
    | '*' old_style_declarator              { $$ = $2; }
    | '*' qualifier_list old_style_declarator { $$ = $3; }
    ;

old_style_direct_declarator
    : declarator_name '(' identifier_list ')' { $$ = $1; }
    | '(' old_style_declarator ')'          { $$ = $2; }
    | '(' old_style_declarator ')' postfix_abstract { $$ = $2; }
    ;

identifier_list
    : IDENTIFIER
    | identifier_list ',' IDENTIFIER
    ;

abstract_declarator
    : pointer_abstract
    | paren_abstract
    | postfix_abstract
    ;

pointer_abstract
    : '*'                                   { $$ = pointerTo(newTypehl(), nullptr); }
    | '*' qualifier_list                    { $$ = pointerTo(newTypehl(), $2); }
    | '*' abstract_declarator               { $$ = pointerTo($2, nullptr); }
    | '*' qualifier_list abstract_declarator { $$ = pointerTo($3, $2); }
    ;

paren_abstract
    : '(' pointer_abstract ')'              { $$ = $2; }
    | '(' paren_abstract ')'                { $$ = $2; }
    | '(' postfix_abstract ')'              { $$ = $2; }
    | '(' pointer_abstract ')' postfix_abstract { $$ = joinSpecs($2, $4); }
    ;

postfix_abstract
    : array_abstract
    | '(' ')'
        {
            $$ = specList(D_FUNCTION);
            $$->head->data.function.params = nullptr;
            $$->head->data.function.prototype = 0;
        }
    | '(' parameter_type_list ')'
        {
            $$ = specList(D_FUNCTION);
            $$->head->data.function.params = $2;
            $$->head->data.function.prototype = 1;
        }
    ;

array_abstract
    : '[' ']'                               { $$ = specList(D_ARRAY); }
    | '[' constant_expr ']'                 { $$ = specList(D_ARRAY); $$->head->data.array.size = $2; }
    | array_abstract '[' constant_expr ']'
        {
            $$ = addSpec($1, D_ARRAY);
            $$->tail->data.array.size = $3;
        }
    ;

parameter_type_list
    : parameter_list
        {
            /* '(void)': a prototype without parameters. A named 'void'
               parameter stays, for the translation to refuse. */
            HlParam *first = $1.first;
            $$ = first;
            if (!first->next && !first->decl && first->typehl && first->typehl->head &&
                first->typehl->head == first->typehl->tail && first->typehl->head->code == D_VOID)
                $$ = nullptr;
        }
    | parameter_list ',' ELLIPSIS
        {
            HlParam *ellipsis = hlNew<HlParam>();
            ellipsis->isEllipsis = 1;
            $1.last->next = ellipsis;
            $$ = $1.first;
        }
    ;

/* The list keeps its last record, so that a long list is built in linear time. */
parameter_list
    : parameter_declaration                 { $$.first = $$.last = $1; }
    | parameter_list ',' parameter_declaration
        { $$ = $1; $$.last->next = $3; $$.last = $3; }
    ;

parameter_declaration
    : specs_storage                         { $$ = newParam(nullptr, nullptr, $1); }
    | specs_storage abstract_declarator     { $$ = newParam(nullptr, $2, $1); }
    | specs_storage plain_declarator        { $$ = newParam($2.name, $2.list, $1); }
    | specs_storage tdname_declarator       { $$ = newParam($2.name, $2.list, $1); }
    | declmods                              { $$ = newParam(nullptr, nullptr, $1); }
    | declmods abstract_declarator          { $$ = newParam(nullptr, $2, $1); }
    | declmods plain_declarator             { $$ = newParam($2.name, $2.list, $1); }
    | specs                                 { $$ = newParam(nullptr, nullptr, $1); }
    | specs abstract_declarator             { $$ = newParam(nullptr, $2, $1); }
    | specs plain_declarator                { $$ = newParam($2.name, $2.list, $1); }
    | specs tdname_declarator               { $$ = newParam($2.name, $2.list, $1); }
    | qualifier_list                        { $$ = newParam(nullptr, nullptr, $1); }
    | qualifier_list abstract_declarator    { $$ = newParam(nullptr, $2, $1); }
    | qualifier_list plain_declarator       { $$ = newParam($2.name, $2.list, $1); }
    ;

%%

int parserInit()
{
    if (scannerStart() != 0)
        return 1;
    hlTreeRoot = nullptr;
    sParserTokens = 0;
    sLastToken = sTokenBefore = 0;
    sBlockPragmaToken = 0;
    pushTypedefScope();
    return 0;
}

HlNode *getParseTree()
{
    return hlTreeRoot;
}

void parserFinish()
{
    // A parse ended by an error can leave inner scopes behind.
    while (typedefScopeDepth() > 0)
        popTypedefScope();
    scannerEnd();
}
