// The C scanner: tokens, constants with their types, escapes, inline-assembly
// tokens, line counting and the lines kept for the listing.
#include "ctokens.h"
#include "frontend_fixture.h"

namespace {

class ScannerTest : public FrontEndTest {
protected:
    // The first token of the text and its constant value.
    ConstValue firstConstant(const std::string &text, int expectedToken = TK_CONSTANT)
    {
        feed(text);
        StdoutCapture capture;
        int t = yylex();
        output = capture.finish();
        EXPECT_EQ(t, expectedToken) << text;
        return yylval.cnst.value;
    }
    LiteralConst firstLiteral(const std::string &text, int expectedToken = TK_CONSTANT)
    {
        firstConstant(text, expectedToken);
        return yylval.cnst;
    }
};

TEST_F(ScannerTest, OperatorsAndSingleCharacters)
{
    const struct {
        const char *text;
        int token;
    } cases[] = {
        {"->", TK_PTR_OP},      {"++", TK_INC_OP},       {"--", TK_DEC_OP},
        {"<<", TK_LEFT_OP},     {">>", TK_RIGHT_OP},     {"<=", TK_LE_OP},
        {">=", TK_GE_OP},       {"==", TK_EQ_OP},        {"!=", TK_NE_OP},
        {"&&", TK_AND_OP},      {"||", TK_OR_OP},        {"*=", TK_MUL_ASSIGN},
        {"/=", TK_DIV_ASSIGN},  {"%=", TK_MOD_ASSIGN},   {"+=", TK_ADD_ASSIGN},
        {"-=", TK_SUB_ASSIGN},  {"<<=", TK_LEFT_ASSIGN}, {">>=", TK_RIGHT_ASSIGN},
        {"&=", TK_AND_ASSIGN},  {"^=", TK_XOR_ASSIGN},   {"|=", TK_OR_ASSIGN},
        {"...", TK_ELLIPSIS},   {"::", TK_COLONCOLON},   {"$", '$'},
        {";", ';'}, {"{", '{'}, {"}", '}'}, {",", ','}, {":", ':'}, {"=", '='},
        {"(", '('}, {")", ')'}, {"[", '['}, {"]", ']'}, {".", '.'}, {"&", '&'},
        {"!", '!'}, {"~", '~'}, {"-", '-'}, {"+", '+'}, {"*", '*'}, {"/", '/'},
        {"%", '%'}, {"<", '<'}, {">", '>'}, {"^", '^'}, {"|", '|'}, {"?", '?'},
    };
    for (const auto &c : cases) {
        std::vector<int> t = tokens(c.text);
        ASSERT_EQ(t.size(), 1u) << c.text;
        EXPECT_EQ(t[0], c.token) << c.text;
    }
    // The longest match: ">>=" is one token, "a+++b" is a ++ + b.
    EXPECT_EQ(tokens("a+++b"), (std::vector<int>{TK_IDENTIFIER, TK_INC_OP, '+', TK_IDENTIFIER}));
}

TEST_F(ScannerTest, KeywordsIdentifiersAndTypedefNames)
{
    EXPECT_EQ(tokens("int near far ram rom sizeof while intx Int _x9"),
              (std::vector<int>{TK_INT, TK_NEAR, TK_FAR, TK_RAM, TK_ROM, TK_SIZEOF, TK_WHILE,
                                TK_IDENTIFIER, TK_IDENTIFIER, TK_IDENTIFIER}));

    feed("");
    typehl *list = newTypehl();
    appendTypehl(list, newTypehlSpec(D_TYPEDEF));
    appendTypehl(list, newTypehlSpec(D_CHAR));
    addTypedefName(hlStrdup("T"), list);
    feed("T U");
    EXPECT_EQ(yylex(), TK_TYPEDEF_NAME);
    EXPECT_STREQ(yylval.tdname.text, "T");
    EXPECT_EQ(renderSpecs(yylval.tdname.list), "D_CHAR");
    EXPECT_EQ(yylex(), TK_IDENTIFIER);
    EXPECT_STREQ(yylval.text, "U");
}

struct IntegerCase {
    const char *text;
    uint8_t type;       // the dialect's type
    uint8_t standard;   // C's type (taken while integer promotion is on)
    uint32_t value;
};

TEST_F(ScannerTest, IntegerConstantsTakeTheTypeOfTheirValueAndCsTypeBesides)
{
    const IntegerCase cases[] = {
        {"0", CHAR_TYPE, INT_TYPE, 0},
        {"127", CHAR_TYPE, INT_TYPE, 127},
        {"127u", UCHAR_TYPE, UINT_TYPE, 127},
        {"128", UCHAR_TYPE, INT_TYPE, 128},
        {"255", UCHAR_TYPE, INT_TYPE, 255},
        {"255U", UCHAR_TYPE, UINT_TYPE, 255},
        {"256", INT_TYPE, INT_TYPE, 256},
        {"32767", INT_TYPE, INT_TYPE, 32767},
        // Decimal: int, long, unsigned long; the other bases also take the
        // unsigned type of each width.
        {"32768", UINT_TYPE, LONG_TYPE, 32768},
        {"65535", UINT_TYPE, LONG_TYPE, 65535},
        {"40000u", UINT_TYPE, UINT_TYPE, 40000},
        {"65536u", USHORTLONG_TYPE, ULONG_TYPE, 65536},
        {"0x7fff", INT_TYPE, INT_TYPE, 0x7FFF},
        {"0x8000", UINT_TYPE, UINT_TYPE, 0x8000},
        {"0XFFFF", UINT_TYPE, UINT_TYPE, 0xFFFF},
        {"0x00FFU", UCHAR_TYPE, UINT_TYPE, 0xFF},
        {"0x10000", SHORTLONG_TYPE, LONG_TYPE, 0x10000},
        {"0x10000U", USHORTLONG_TYPE, ULONG_TYPE, 0x10000},
        {"0xFFFFFF", USHORTLONG_TYPE, LONG_TYPE, 0xFFFFFF},
        {"0x1000000", LONG_TYPE, LONG_TYPE, 0x1000000},
        {"0x7FFFFFFF", LONG_TYPE, LONG_TYPE, 0x7FFFFFFF},
        {"0x80000000", ULONG_TYPE, ULONG_TYPE, 0x80000000},
        {"2147483647", LONG_TYPE, LONG_TYPE, 0x7FFFFFFF},
        {"2147483648", ULONG_TYPE, ULONG_TYPE, 0x80000000},
        {"5L", LONG_TYPE, LONG_TYPE, 5},
        {"40000L", LONG_TYPE, LONG_TYPE, 40000},
        // The dialect makes any L constant a long unless it is also U.
        {"0xFFFFFFFFl", LONG_TYPE, ULONG_TYPE, 0xFFFFFFFF},
        {"5ul", ULONG_TYPE, ULONG_TYPE, 5},
        {"5LU", ULONG_TYPE, ULONG_TYPE, 5},
        {"123uu", UCHAR_TYPE, UINT_TYPE, 123},
        {"017", CHAR_TYPE, INT_TYPE, 15},
        {"0177777", UINT_TYPE, UINT_TYPE, 0xFFFF},
        {"08", CHAR_TYPE, INT_TYPE, 0},
        {"019", CHAR_TYPE, INT_TYPE, 1},
        {"0b101", CHAR_TYPE, INT_TYPE, 5},
        {"0B11111111", UCHAR_TYPE, INT_TYPE, 255},
        {"0b1111111111111111", UINT_TYPE, UINT_TYPE, 0xFFFF},
        {"4294967295", ULONG_TYPE, ULONG_TYPE, 0xFFFFFFFF},
        // Beyond 32 bits the value stays at the largest unsigned 32-bit value.
        {"4294967296", ULONG_TYPE, ULONG_TYPE, 0xFFFFFFFF},
        {"99999999999999999999999", ULONG_TYPE, ULONG_TYPE, 0xFFFFFFFF},
        {"0x123456789", ULONG_TYPE, ULONG_TYPE, 0xFFFFFFFF},
    };
    for (const IntegerCase &c : cases) {
        const LiteralConst literal = firstLiteral(c.text);
        EXPECT_EQ(literal.value.type, c.type) << c.text;
        EXPECT_EQ(const_uint_value(literal.value), c.value) << c.text;
        EXPECT_EQ(literal.standard.type, c.standard) << c.text;
        EXPECT_EQ(const_uint_value(literal.standard), c.value) << c.text;
    }
}

TEST_F(ScannerTest, ConstantBoundaries)
{
    // "0x" without digits is 0 followed by the identifier x; "1e" is 1 and e.
    EXPECT_EQ(tokens("0x"), (std::vector<int>{TK_CONSTANT, TK_IDENTIFIER}));
    EXPECT_EQ(tokens("1e"), (std::vector<int>{TK_CONSTANT, TK_IDENTIFIER}));
    EXPECT_EQ(tokens("0b2"), (std::vector<int>{TK_CONSTANT, TK_IDENTIFIER}));
    EXPECT_EQ(tokens("1. .5 1e3 2.5e-2f 3.L"),
              (std::vector<int>{TK_FLOAT_CONSTANT, TK_FLOAT_CONSTANT, TK_FLOAT_CONSTANT,
                                TK_FLOAT_CONSTANT, TK_FLOAT_CONSTANT}));
    ConstValue f = firstConstant("2.5e-2f", TK_FLOAT_CONSTANT);
    EXPECT_EQ(f.type, FLOAT_TYPE);
    EXPECT_EQ(firstLiteral("2.5e-2f", TK_FLOAT_CONSTANT).standard.type, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(f.value.flt, 0.025f);
    EXPECT_FLOAT_EQ(firstConstant(".5", TK_FLOAT_CONSTANT).value.flt, 0.5f);
}

struct CharCase {
    const char *text;
    uint32_t value;
};

TEST_F(ScannerTest, CharacterConstants)
{
    const CharCase cases[] = {
        {"'a'", 'a'},      {"L'a'", 'a'},      {"'ab'", 'a'},     {"'\\n'", 10},
        {"'\\t'", 9},      {"'\\a'", 7},       {"'\\b'", 8},      {"'\\f'", 12},
        {"'\\r'", 13},     {"'\\v'", 11},      {"'\\''", '\''},   {"'\\\"'", '"'},
        {"'\\?'", '?'},    {"'\\\\'", '\\'},   {"'\\101'", 65},   {"'\\0'", 0},
        {"'\\777'", 0xFF}, {"'\\x41'", 0x41},  {"'\\x1FF'", 0xFF}, {"'\\xg'", 0},
    };
    for (const CharCase &c : cases) {
        // An unsigned char in the dialect, an int of the same value in C.
        const LiteralConst literal = firstLiteral(c.text);
        EXPECT_EQ(literal.value.type, UCHAR_TYPE) << c.text;
        EXPECT_EQ(const_uint_value(literal.value), c.value) << c.text;
        EXPECT_EQ(literal.standard.type, INT_TYPE) << c.text;
        EXPECT_EQ(const_int_value(literal.standard), static_cast<int32_t>(c.value)) << c.text;
        EXPECT_EQ(getErrorCount(), 0u) << c.text;
    }
}

TEST_F(ScannerTest, UnknownEscapeInACharacterConstantIsReported)
{
    for (const char *text : {"'\\q'", "'\\e'", "'\\N'"}) {
        resetDiagnostics();
        ConstValue v = firstConstant(text);
        EXPECT_EQ(const_uint_value(v), 0u) << text;
        EXPECT_EQ(getErrorCount(), 1u) << text;
        std::string inner = std::string(text).substr(1, std::strlen(text) - 2);
        EXPECT_EQ(output, "f.c:1:Error [1103] unknown escape sequence '" + inner + "'\n");
    }
}

struct StringCase {
    const char *source;
    std::string value;
};

TEST_F(ScannerTest, StringEscapes)
{
    const StringCase cases[] = {
        {"\"plain\"", "plain"},
        {"\"a\\nb\"", "a\nb"},
        {"\"\\e\\E\"", "\x1B\x1B"},
        {"\"\\q\"", "q"},
        {"\"\\N\\T\"", "\n\t"},
        {"\"\\x41\\x4142\"", "A\x14" "2"},
        {"\"\\x\"", std::string(1, '\0')},
        {"\"\\101\\1012\"", "AA2"},
        {"\"\\^A\\^a\"", "\x01\x01"},
        {"\"\\\"\\'\\?\\\\\"", "\"'?\\"},
        {"\"line\\\nnext\"", "line\nnext"},
        {"\"two\nlines\"", "two\nlines"},
    };
    for (const StringCase &c : cases) {
        feed(c.source);
        ASSERT_EQ(yylex(), TK_STRING_LITERAL) << c.source;
        EXPECT_EQ(std::string(yylval.text), c.value.substr(0, std::strlen(c.value.c_str())))
            << c.source;
    }
    char out[8];
    unescapeString(out, "ab\\");
    EXPECT_STREQ(out, "ab\\");  // a backslash at the very end stands for itself
    EXPECT_EQ(getErrorCount(), 0u);
}

TEST_F(ScannerTest, UnterminatedLiteralsAndStrayCharacters)
{
    // The opening quote is skipped and what follows is scanned as tokens.
    EXPECT_EQ(tokens("\"abc"), (std::vector<int>{TK_IDENTIFIER}));
    EXPECT_EQ(tokens("@ ` \\ \r # a"), (std::vector<int>{TK_IDENTIFIER}));
    EXPECT_EQ(output, "");
}

TEST_F(ScannerTest, IdentifierFollowedByAColon)
{
    EXPECT_EQ(tokens("a:"), (std::vector<int>{TK_IDENTIFIER, ':'}));
    // "_asm:" is the word _asm and a colon; after it "int:" is a label.
    EXPECT_EQ(tokens("case x: _asm: int:"),
              (std::vector<int>{TK_CASE, TK_IDENTIFIER, ':', TK_ASM_BEGIN, ':', TK_ASM_LABEL}));
    feed("_asm a: lbl2: _endasm a:");
    EXPECT_EQ(yylex(), TK_ASM_BEGIN);
    EXPECT_EQ(yylex(), TK_ASM_LABEL);
    EXPECT_STREQ(yylval.text, "a");
    EXPECT_EQ(yylex(), TK_ASM_LABEL);
    EXPECT_STREQ(yylval.text, "lbl2");
    EXPECT_EQ(yylex(), TK_ASM_END);
    EXPECT_EQ(yylex(), TK_IDENTIFIER);
    EXPECT_EQ(yylex(), ':');
}

TEST_F(ScannerTest, MnemonicsOnlyInsideInlineAssembly)
{
    feed("movlw _asm movlw MOVWF int foo _endasm MOVLW");
    EXPECT_EQ(yylex(), TK_IDENTIFIER);
    EXPECT_EQ(yylex(), TK_ASM_BEGIN);
    EXPECT_EQ(isAsmMode(), 1);
    EXPECT_EQ(yylex(), TK_ASM_MNEMONIC);
    EXPECT_STREQ(yylval.mnemonic.text, "movlw");
    EXPECT_EQ(yylval.mnemonic.pos.line, 1);
    EXPECT_STREQ(yylval.mnemonic.pos.file, "f.c");
    EXPECT_EQ(yylex(), TK_ASM_MNEMONIC);
    EXPECT_EQ(yylex(), TK_INT);  // a keyword that is no mnemonic stays a keyword
    EXPECT_EQ(yylex(), TK_IDENTIFIER);
    EXPECT_EQ(yylex(), TK_ASM_END);
    EXPECT_EQ(isAsmMode(), 0);
    EXPECT_EQ(yylex(), TK_IDENTIFIER);
}

TEST_F(ScannerTest, LineAndFileWords)
{
    feed("\n\n\n\n__LINE__ x\n__FILE__");
    ConstValue v;
    ASSERT_EQ(yylex(), TK_CONSTANT);
    v = yylval.cnst.value;
    EXPECT_EQ(v.type, CHAR_TYPE);
    EXPECT_EQ(const_int_value(v), 5);
    EXPECT_EQ(yylex(), TK_IDENTIFIER);
    ASSERT_EQ(yylex(), TK_STRING_LITERAL);
    EXPECT_STREQ(yylval.text, "f.c");

    // At the very end of a line the newline read to end the word does not
    // count: the word is on line 1.
    feed("__LINE__\n");
    ASSERT_EQ(yylex(), TK_CONSTANT);
    EXPECT_EQ(const_int_value(yylval.cnst.value), 1);
}

TEST_F(ScannerTest, SourceLinesForTheListing)
{
    std::string longLine(3000, 'x');
    tokens("int a;\n\n" + longLine + "\nlast");
    std::vector<std::string> texts;
    std::vector<uint32_t> numbers;
    for (SourceLine *s = getSourceLines(); s; s = s->next) {
        texts.push_back(s->text);
        numbers.push_back(s->line);
        EXPECT_STREQ(s->file, "f.c");
    }
    // The partial last line is not recorded; long lines are cut to 2047.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "int a;");
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(texts[2], longLine.substr(0, 2047));
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(currentLine, 4);
}

TEST_F(ScannerTest, LineDirectiveSetsThePosition)
{
    tokens("#line 10 \"a.c\"\nx\ny\n");
    std::vector<std::string> seen;
    for (SourceLine *s = getSourceLines(); s; s = s->next)
        seen.push_back(std::string(s->file) + ":" + std::to_string(s->line) + ":" + s->text);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], "a.c:10:x");
    EXPECT_EQ(seen[2], "a.c:11:y");
    EXPECT_STREQ(currentFileName, "a.c");

    // Without a file name only the line changes; escapes stay as written.
    tokens("#  line 7\nx\n#line 3 \"dir\\\\b.c\"\n");
    EXPECT_EQ(output, "");
    EXPECT_STREQ(currentFileName, "dir\\\\b.c");

    // The number ends the directive: the scanner reads the newline behind it
    // to see that, and the lines after it still start at the number given,
    // for the listing as for the tokens.
    freeSourceLines();
    feed("#line 10\nx\ny\n");
    ASSERT_EQ(yylex(), TK_IDENTIFIER);
    EXPECT_EQ(currentLine, 10);
    ASSERT_EQ(yylex(), TK_IDENTIFIER);
    EXPECT_EQ(currentLine, 11);
    std::vector<std::string> listed;
    for (SourceLine *s = getSourceLines(); s; s = s->next)
        listed.push_back(std::to_string(s->line) + ":" + s->text);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1], "10:x");
    EXPECT_EQ(listed[2], "11:y");
}

// The scanner is handed its input a line at a time or in longer pieces, but
// looks ahead of a token one character at a time: a line is recorded for the
// listing when the scanner first looks at its newline, with the file name
// and line count of that moment. Around a "#line" directive that moment
// decides which name and number the directive's own line gets.
TEST_F(ScannerTest, LinesAreRecordedWhenTheScannerFirstLooksAtTheirNewline)
{
    struct Case {
        const char *what;
        std::string text;
        std::vector<std::string> listed;  // file:line:text of each recorded line
        std::vector<int> lines;           // the line of each token
    };
    const std::string wide(70000, 'w');
    // Spaces up to just before the end of the first 64 KB of the file, so
    // the directive after them straddles it.
    const std::string blanks(65528, ' ');
    const Case cases[] = {
        {"the newline is looked at to end the number, before the number takes "
         "effect: the directive's line keeps the name and number it had",
         "#line 10\nx\n", {"f.c:1:#line 10", "f.c:10:x"}, {10}},
        {"the newline is looked at to end the file name, after the number took "
         "effect and before the name does",
         "#line 10 \"a.c\"\nx\n", {"f.c:9:#line 10 \"a.c\"", "a.c:10:x"}, {10}},
        {"a last line without a newline is not listed",
         "#line 5 \"a.c\"\nx", {"f.c:4:#line 5 \"a.c\""}, {5}},
        {"an unterminated string makes the scanner look up to the end of the "
         "input, before the directive is handled",
         "x = \"a;\n#line 20\ny\n", {"f.c:1:x = \"a;", "f.c:2:#line 20", "f.c:3:y"},
         {1, 1, 1, 1, 20}},
        {"a word longer than any piece of input handed over, then a directive",
         wide + "\n#line 7 \"b.c\"\ny\n",
         {"f.c:1:" + wide.substr(0, 2047), "f.c:6:#line 7 \"b.c\"", "b.c:7:y"}, {1, 7}},
        {"a directive across the end of the first block read from the file",
         blanks + "\n#line 50 \"c.c\"\nz\n",
         {"f.c:1:" + blanks.substr(0, 2047), "f.c:49:#line 50 \"c.c\"", "c.c:50:z"}, {50}},
        {"a NUL byte ends the listed text but not the line",
         std::string("a\0b\nc\n", 6), {"f.c:1:a", "f.c:2:c"}, {1, 1, 2}},
    };
    for (const Case &c : cases) {
        freeSourceLines();
        feed(c.text);
        std::vector<int> lines;
        while (yylex() != 0)
            lines.push_back(currentLine);
        std::vector<std::string> listed;
        for (SourceLine *s = getSourceLines(); s; s = s->next)
            listed.push_back(std::string(s->file) + ":" + std::to_string(s->line) + ":" + s->text);
        EXPECT_EQ(listed, c.listed) << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST_F(ScannerTest, LineNumbersStopAtTheLargestPosition)
{
    // "#line" may name any number; counting on from the largest line (or
    // from a number beyond it) stays there instead of overflowing.
    for (const char *directive : {"#line 2147483647\n", "#line 4294967295\n", "#line 99999999999999999999\n"}) {
        freeSourceLines();
        feed(std::string(directive) + "x\ny\n\nz\n");
        ASSERT_EQ(yylex(), TK_IDENTIFIER) << directive;
        EXPECT_EQ(currentLine, 2147483647) << directive;
        ASSERT_EQ(yylex(), TK_IDENTIFIER) << directive;
        EXPECT_EQ(currentLine, 2147483647) << directive;
        ASSERT_EQ(yylex(), TK_IDENTIFIER) << directive;
        EXPECT_EQ(currentLine, 2147483647) << directive;
        for (SourceLine *s = getSourceLines(); s; s = s->next)
            EXPECT_LE(s->line, 2147483647u) << directive;
    }
    EXPECT_EQ(output, "");
}

TEST_F(ScannerTest, LineDirectiveErrors)
{
    std::vector<int> t = tokens("#line x 5\n");
    EXPECT_EQ(output, "f.c:1:Error [1016] integer constant expected for #line directive\n");
    EXPECT_EQ(t, (std::vector<int>{TK_CONSTANT}));  // the rest of the line reaches the parser

    t = tokens("#line 4 \"a.c\" z\n");
    // The directive stands just before line 4 of a.c.
    EXPECT_EQ(output, "a.c:3:Error [1020] unexpected input following '#line'\n");
    EXPECT_EQ(t, (std::vector<int>{}));
}

}  // namespace
