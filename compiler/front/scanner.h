// The C scanner: tokens of the preprocessed text for the C grammar.
//
// yylex returns the token codes of ctokens.h and leaves the token's value in
// yylval (cparse.y declares its members). Identifiers, strings, typedef names,
// mnemonics and labels get texts from the front end's arena. The scanner's
// input routine records every complete line for the source listing
// (sourcelines.h); currentLine is the line of the last token matched.
#ifndef SCANNER_H
#define SCANNER_H

#include <cstdint>

#include "const.h"
#include "cpp.h"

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

// Token actions over the current token text.
int classifyIdentifier();
void scanIntegerConstant();
void scanFloatConstant();
void scanCharConstant();

// The same conversions over a given text: the literal with both of its types
// (const.h), or the dialect's value alone. The integer conversions upper-case
// the text in place.
LiteralConst integerLiteral(char *text);
ConstValue integerConstantValue(char *text);
LiteralConst floatLiteral(const char *text);
ConstValue floatConstantValue(const char *text);
// The text between the quotes of a character constant (after any "L"). An
// unknown escape raises 1103 with the text and gives 0.
LiteralConst charLiteral(const char *text);
ConstValue charConstantValue(const char *text);

// Copies the text, replacing each escape sequence by its character.
void unescapeString(char *destination, const char *text);
// The character of the escape sequence or plain character at *text; advances
// *text past it.
int unescapeChar(const char **text);
int hexDigitValue(int c);
int octalDigitValue(int c);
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
