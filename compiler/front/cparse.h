// The C parser: builds the high-level tree of the translation unit.
#ifndef CPARSE_H
#define CPARSE_H

struct HlNode;

// The scanner's start hook and the file's typedef-name scope; 0 on success,
// 1 (nothing pushed) when the scanner cannot start.
int parserInit();
// Parses the whole preprocessed file; 0 when it was accepted, 1 after a
// syntax error, a stack overflow or exhausted memory.
int yyparse();
// The root of the tree built by the last parse, or null.
HlNode *getParseTree();
// Pops the typedef-name scopes and calls the scanner's end hook.
void parserFinish();

// The parser's stacks grow while memory lasts: lists do not grow them, only
// nesting does. The bound keeps their sizes in bytes far from overflowing.
constexpr long kParserStackLimit = 1L << 40;

#endif
