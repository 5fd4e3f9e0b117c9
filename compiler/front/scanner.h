// The C scanner: tokens of the preprocessed text for the C grammar.
//
// yylex returns the token codes of ctokens.h and leaves the token's value in
// yylval (cparse.y declares its members). Identifiers, strings, typedef names,
// mnemonics and labels get texts from the front end's arena. The scanner's
// input routine records every complete line for the source listing
// (sourcelines.h); currentLine is the line of the last token matched.
#ifndef SCANNER_H
#define SCANNER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "const.h"
#include "cpp.h"
#include "interhl.h"

int yylex();
extern "C" int yywrap();
// The matched text of the last token (flex).
extern char *yytext;

// Start and end of the scanner's work; the start hook puts the scanner in its
// first state (normal condition, outside inline assembly, start of a line,
// empty line buffer) and returns 0.
int scannerStart();
void scannerEnd();

// Hands the scanner the input (the driver's scannerInput) up to the end of
// the next line, at most `size` characters; 0 at the end of the input, which
// a newline precedes whether or not the file ends with one.
int readInputLine(char *buffer, int size);
// Sets currentLine to the line the last matched token starts on, and counts
// the newlines it holds.
void noteTokenLine();
// A "#line" directive: the current line becomes `line`, and so does the line
// of the next token; the directive's own newline then moves it on, and the
// listing numbers the lines after that newline alike, whether or not the
// scanner has already read it.
void setScannerLine(int32_t line);

// How many tokens were delivered after the last one whose scanning raised an
// error: 0 when it is the last token delivered; UINT32_MAX when there was
// none.
uint32_t tokensSinceScannerFault();
// The text of the last token as a message shows it: at most 40 characters,
// a byte that is no printable character as \\xNN.
std::string shownTokenText();

// Token actions over the current token text.
int classifyIdentifier();
void scanIntegerConstant();
void scanFloatConstant();
void scanCharConstant();

// The same conversions over a given text: the literal with both of its types
// (const.h), or the dialect's value alone. The integer conversions upper-case
// the text in place.
LiteralConst integerLiteral(char *text, bool report = true);
ConstValue integerConstantValue(char *text);
LiteralConst floatLiteral(const char *text, bool report = true);
ConstValue floatConstantValue(const char *text, bool report = true);
// A malformed constant is reported (1064 to 1067) unless `report` is 0 (in
// a directive line, whose handler judges what it reads) and takes the value
// read so far; a floating constant beyond the largest float is warning 2080
// and infinite.

// The `length` characters between the quotes of a character constant (after
// any "L"; `wide` then). Its value is that of its first character: a byte,
// an unsigned char in the dialect and a plain char converted to int in C; a
// wide one is a wchar_t, an unsigned 16-bit integer. An unknown escape raises
// 1103 with the text and gives 0; an empty constant is 1063.
LiteralConst charLiteral(const char *text, std::size_t length, bool wide, bool report = true);

// Where a character or escape sequence is read.
struct LiteralForm {
    uint32_t largest;          // the largest value of a character: 0xFF, 0xFFFF wide
    bool inString;             // a string literal, else a character constant
    const char *constantText;  // names a character constant in 1103
    bool report;               // 0: faults are not reported
};

// The character of the escape sequence or plain character at *text (before
// `end`); advances *text past it. Octal escapes take up to three digits,
// hexadecimal ones every digit that follows. The dialect's strings also know
// \e (27), \^c (c's upper-case code minus 64) and the escape letters in upper
// case. Faults: an unknown escape 1103 (naming the character constant, or
// in a string the escape), a value above the largest 1068, "\x" without
// digits 1069.
uint32_t readLiteralChar(const char **text, const char *end, const LiteralForm &form);
// Copies the `length` characters of a string literal's text, replacing each
// escape sequence by its character, and a zero byte after them; returns the
// count of characters copied (NULs included).
uint32_t unescapeString(char *destination, const char *text, std::size_t length);
// The string literal (a wide one, L"...", when `wide`) whose text between the
// quotes is given, in the arena.
HlString stringLiteral(const char *text, std::size_t length, bool wide);
// Removes all leading and all trailing blanks in place.
void trimBlanks(char *text);

// 1 while inside an "_asm" ... "_endasm" block.
int isAsmMode();

// The "#pragma" and "#line" lines (cpp.cpp; the Pragma record is in cpp.h).

// Parses the rest of a "#pragma" line into the record; 1 when the record is
// complete (the scanner returns it as token 1000), else 0.
int cppPragma(Pragma *pragma);
// Handles the rest of a "#line" line: sets currentLine and currentFileName.
void cppLine();

// The one-token lookahead of the directive handlers.
int tokenIs(int code);
void nextToken();
int peekToken();
int currentToken();
void resetToken();

#endif
