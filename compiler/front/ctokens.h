// Token codes of the C scanner: what yylex returns.
//
// Single characters (; { } , : = ( ) [ ] . & ! ~ - + * / % < > ^ | ? $) are
// their own codes. The grammar declares the same numbers (cparse.y).
#ifndef CTOKENS_H
#define CTOKENS_H

// Numbers the tokens that the scanner hands to the parser and to the directive handlers. Apart
// from the two end marks, the named codes start at 257, above every single-character code, so both
// kinds share one int without clashing. None may be -1, which the directive handlers use for an
// empty lookahead.
enum {
    TK_EOF = 0,
    // The newline's own ASCII code.
    TK_EOL = 10,  // end of a directive line, only while one is read

    TK_CONSTANT = 257,
    TK_FLOAT_CONSTANT = 258,
    TK_IDENTIFIER = 259,
    TK_STRING_LITERAL = 260,
    TK_SIZEOF = 261,

    TK_PTR_OP = 262,    // ->
    TK_INC_OP = 263,    // ++
    TK_DEC_OP = 264,    // --
    TK_LEFT_OP = 265,   // <<
    TK_RIGHT_OP = 266,  // >>
    TK_LE_OP = 267,     // <=
    TK_GE_OP = 268,     // >=
    TK_EQ_OP = 269,     // ==
    TK_NE_OP = 270,     // !=
    TK_AND_OP = 271,    // &&
    TK_OR_OP = 272,     // ||

    TK_MUL_ASSIGN = 273,
    TK_DIV_ASSIGN = 274,
    TK_MOD_ASSIGN = 275,
    TK_ADD_ASSIGN = 276,
    TK_SUB_ASSIGN = 277,
    TK_LEFT_ASSIGN = 278,
    TK_RIGHT_ASSIGN = 279,
    TK_AND_ASSIGN = 280,
    TK_XOR_ASSIGN = 281,
    TK_OR_ASSIGN = 282,

    TK_TYPEDEF = 284,
    TK_EXTERN = 285,
    TK_STATIC = 286,
    TK_AUTO = 287,
    TK_REGISTER = 288,
    TK_CHAR = 289,
    TK_SHORT = 290,
    TK_INT = 291,
    TK_LONG = 292,
    TK_SIGNED = 293,
    TK_UNSIGNED = 294,
    TK_FLOAT = 295,
    TK_DOUBLE = 296,
    TK_CONST = 297,
    TK_VOLATILE = 298,
    TK_VOID = 299,
    TK_STRUCT = 300,
    TK_UNION = 301,
    TK_ENUM = 302,
    TK_ELLIPSIS = 303,
    TK_CASE = 304,
    TK_DEFAULT = 305,
    TK_IF = 306,
    TK_SWITCH = 307,
    TK_WHILE = 308,
    TK_DO = 309,
    TK_FOR = 310,
    TK_GOTO = 311,
    TK_CONTINUE = 312,
    TK_BREAK = 313,
    TK_RETURN = 314,
    TK_ELSE = 315,

    // A typedef name is spelled like an identifier, but C cannot be parsed without telling them
    // apart: "T * x;" declares a pointer if T is a type and multiplies otherwise.
    TK_TYPEDEF_NAME = 700,
    TK_COLONCOLON = 701,

    TK_NEAR = 806,
    TK_FAR = 807,
    TK_RAM = 808,
    TK_ROM = 809,

    TK_ASM_BEGIN = 900,
    TK_ASM_END = 901,
    TK_ASM_MNEMONIC = 902,
    TK_ASM_LABEL = 903,

    TK_PRAGMA = 1000
};

#endif
