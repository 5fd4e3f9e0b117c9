// The C scanner: tokens, constants with their types, escapes, inline-assembly
// tokens, line counting and the lines kept for the listing.
#include <cmath>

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
        {"7uL", ULONG_TYPE, ULONG_TYPE, 7},
        {"0x1fUl", ULONG_TYPE, ULONG_TYPE, 0x1F},
        {"0xFFFFFFFFU", ULONG_TYPE, ULONG_TYPE, 0xFFFFFFFF},
        {"037777777777", ULONG_TYPE, ULONG_TYPE, 0xFFFFFFFF},
        {"017", CHAR_TYPE, INT_TYPE, 15},
        {"0177777", UINT_TYPE, UINT_TYPE, 0xFFFF},
        {"0b101", CHAR_TYPE, INT_TYPE, 5},
        {"0B11111111", UCHAR_TYPE, INT_TYPE, 255},
        {"0b1111111111111111", UINT_TYPE, UINT_TYPE, 0xFFFF},
        {"4294967295", ULONG_TYPE, ULONG_TYPE, 0xFFFFFFFF},
    };
    for (const IntegerCase &c : cases) {
        const LiteralConst literal = firstLiteral(c.text);
        EXPECT_EQ(literal.value.type, c.type) << c.text;
        EXPECT_EQ(const_uint_value(literal.value), c.value) << c.text;
        EXPECT_EQ(literal.standard.type, c.standard) << c.text;
        EXPECT_EQ(const_uint_value(literal.standard), c.value) << c.text;
        EXPECT_EQ(getErrorCount(), 0u) << c.text << ": " << output;
    }
}

TEST_F(ScannerTest, FloatingConstants)
{
    EXPECT_EQ(tokens("1. .5 1e3 2.5e-2f 3.L 1E+2F"),
              (std::vector<int>{TK_FLOAT_CONSTANT, TK_FLOAT_CONSTANT, TK_FLOAT_CONSTANT,
                                TK_FLOAT_CONSTANT, TK_FLOAT_CONSTANT, TK_FLOAT_CONSTANT}));
    ConstValue f = firstConstant("2.5e-2f", TK_FLOAT_CONSTANT);
    EXPECT_EQ(f.type, FLOAT_TYPE);
    EXPECT_EQ(firstLiteral("2.5e-2f", TK_FLOAT_CONSTANT).standard.type, FLOAT_TYPE);
    EXPECT_FLOAT_EQ(f.value.flt, 0.025f);
    EXPECT_FLOAT_EQ(firstConstant(".5", TK_FLOAT_CONSTANT).value.flt, 0.5f);
    EXPECT_FLOAT_EQ(firstConstant("3.4e38", TK_FLOAT_CONSTANT).value.flt, 3.4e38f);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
    // Beyond the largest float: a warning, and the infinity.
    EXPECT_TRUE(std::isinf(firstConstant("1e39", TK_FLOAT_CONSTANT).value.flt));
    EXPECT_EQ(output, "f.c:1:Warning [2080] floating constant '1e39' out of range, taken as infinity\n");
    resetDiagnostics();
    // A number ends where the punctuator after it begins.
    EXPECT_EQ(tokens("1+2 0x1f-e 1.5+.5 a.b 1e5-x"),
              (std::vector<int>{TK_CONSTANT, '+', TK_CONSTANT, TK_CONSTANT, '-', TK_IDENTIFIER,
                                TK_FLOAT_CONSTANT, '+', TK_FLOAT_CONSTANT, TK_IDENTIFIER, '.',
                                TK_IDENTIFIER, TK_FLOAT_CONSTANT, '-', TK_IDENTIFIER}));
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

// Each text is one malformed constant: one token, one numbered error, and
// the scan goes on.
TEST_F(ScannerTest, MalformedConstantsAreNumberedErrors)
{
    const struct {
        const char *text;
        int token;
        const char *message;
    } cases[] = {
        {"08", TK_CONSTANT, "[1065] invalid digit in octal constant '08'"},
        {"0179", TK_CONSTANT, "[1065] invalid digit in octal constant '0179'"},
        {"123uu", TK_CONSTANT, "[1066] invalid suffix on integer constant '123uu'"},
        {"1lul", TK_CONSTANT, "[1066] invalid suffix on integer constant '1lul'"},
        {"5LL", TK_CONSTANT, "[1066] invalid suffix on integer constant '5LL'"},
        {"4294967296", TK_CONSTANT, "[1067] constant '4294967296' out of range"},
        {"99999999999999999999999", TK_CONSTANT, "[1067] constant '99999999999999999999999' out of range"},
        {"0x123456789", TK_CONSTANT, "[1067] constant '0x123456789' out of range"},
        {"0400000000000", TK_CONSTANT, "[1067] constant '0400000000000' out of range"},
        {"0x", TK_CONSTANT, "[1064] invalid constant '0x'"},
        {"1e", TK_CONSTANT, "[1064] invalid constant '1e'"},
        {"1e+", TK_CONSTANT, "[1064] invalid constant '1e+'"},
        {"0b2", TK_CONSTANT, "[1064] invalid constant '0b2'"},
        {"12ab", TK_CONSTANT, "[1064] invalid constant '12ab'"},
        {"1.5ff", TK_CONSTANT, "[1064] invalid constant '1.5ff'"},
        {"1.0u", TK_CONSTANT, "[1064] invalid constant '1.0u'"},
        {"1.2.3", TK_CONSTANT, "[1064] invalid constant '1.2.3'"},
        {".5e", TK_CONSTANT, "[1064] invalid constant '.5e'"},
        // An e and a sign belong to the number, in a hexadecimal one too.
        {"0x1e+1", TK_CONSTANT, "[1064] invalid constant '0x1e+1'"},
    };
    for (const auto &c : cases) {
        resetDiagnostics();
        EXPECT_EQ(tokens(std::string(c.text) + " x"), (std::vector<int>{c.token, TK_IDENTIFIER})) << c.text;
        EXPECT_EQ(output, std::string("f.c:1:Error ") + c.message + "\n");
        EXPECT_EQ(getErrorCount(), 1u) << c.text;
    }
}

struct CharCase {
    const char *text;
    uint32_t value;
};

TEST_F(ScannerTest, CharacterConstants)
{
    const CharCase cases[] = {
        {"'a'", 'a'},      {"'ab'", 'a'},     {"'\\n'", 10},     {"'a\\n'", 'a'},
        {"'\\t'", 9},      {"'\\a'", 7},       {"'\\b'", 8},      {"'\\f'", 12},
        {"'\\r'", 13},     {"'\\v'", 11},      {"'\\''", '\''},   {"'\\\"'", '"'},
        {"'\"'", '"'},     {"'\\?'", '?'},     {"'\\\\'", '\\'},  {"'\\101'", 65},
        {"'\\0'", 0},      {"'\\000'", 0},     {"'\\x00'", 0},    {"'\\377'", 0xFF},
        {"'\\xFF'", 0xFF}, {"'\\x41'", 0x41},  {"'\\x0041'", 0x41}, {"'\\1011'", 65},
        {"'\\08'", 0},
    };
    for (const CharCase &c : cases) {
        // An unsigned char in the dialect, an int of the same value in C
        // (a plain char's: the translation sign-extends it while plain char
        // is signed).
        const LiteralConst literal = firstLiteral(c.text);
        EXPECT_EQ(literal.value.type, UCHAR_TYPE) << c.text;
        EXPECT_EQ(const_uint_value(literal.value), c.value) << c.text;
        EXPECT_EQ(literal.standard.type, INT_TYPE) << c.text;
        EXPECT_EQ(const_int_value(literal.standard), static_cast<int32_t>(c.value)) << c.text;
        EXPECT_TRUE(literal.isPlainChar) << c.text;
        EXPECT_EQ(getErrorCount(), 0u) << c.text << ": " << output;
    }
}

TEST_F(ScannerTest, WideCharacterConstantsAreSixteenBitsWide)
{
    const CharCase cases[] = {
        {"L'a'", 'a'},          {"L'\\x100'", 0x100}, {"L'\\xFFFF'", 0xFFFF}, {"L'\\400'", 0x100},
        {"L'\\377'", 0xFF},     {"L'\\0'", 0},        {"L'\\x00ff'", 0xFF},   {"L'ab'", 'a'},
    };
    for (const CharCase &c : cases) {
        // wchar_t: an unsigned 16-bit int in both typings.
        const LiteralConst literal = firstLiteral(c.text);
        EXPECT_EQ(literal.value.type, UINT_TYPE) << c.text;
        EXPECT_EQ(const_uint_value(literal.value), c.value) << c.text;
        EXPECT_EQ(literal.standard.type, UINT_TYPE) << c.text;
        EXPECT_EQ(const_uint_value(literal.standard), c.value) << c.text;
        EXPECT_FALSE(literal.isPlainChar) << c.text;
        EXPECT_EQ(getErrorCount(), 0u) << c.text << ": " << output;
    }
}

// Faults of character constants and string literals: one numbered error
// each, the scan goes on with the next token.
TEST_F(ScannerTest, MalformedCharacterConstantsAndEscapes)
{
    const struct {
        const char *text;
        int token;
        const char *message;
    } cases[] = {
        // A character constant names itself whole in 1103 (its value is 0).
        {"'\\q'", TK_CONSTANT, "[1103] unknown escape sequence '\\q'"},
        {"'\\e'", TK_CONSTANT, "[1103] unknown escape sequence '\\e'"},
        {"'\\N'", TK_CONSTANT, "[1103] unknown escape sequence '\\N'"},
        {"'\\8'", TK_CONSTANT, "[1103] unknown escape sequence '\\8'"},
        {"'a\\q'", TK_CONSTANT, "[1103] unknown escape sequence 'a\\q'"},
        {"'\\x141'", TK_CONSTANT, "[1068] escape sequence '\\x141' out of range"},
        {"'\\x100'", TK_CONSTANT, "[1068] escape sequence '\\x100' out of range"},
        {"'\\777'", TK_CONSTANT, "[1068] escape sequence '\\777' out of range"},
        {"'\\400'", TK_CONSTANT, "[1068] escape sequence '\\400' out of range"},
        {"L'\\x10000'", TK_CONSTANT, "[1068] escape sequence '\\x10000' out of range"},
        {"'\\x'", TK_CONSTANT, "[1069] escape sequence '\\x' without hexadecimal digits"},
        {"'\\xg'", TK_CONSTANT, "[1069] escape sequence '\\x' without hexadecimal digits"},
        {"''", TK_CONSTANT, "[1063] empty character constant"},
        {"L''", TK_CONSTANT, "[1063] empty character constant"},
        {"'ab", TK_CONSTANT, "[1062] unterminated character constant"},
        {"'\\'", TK_CONSTANT, "[1062] unterminated character constant"},
        {"'", TK_CONSTANT, "[1062] unterminated character constant"},
        // In a string the escape itself is named; escapes are those of
        // character constants and the dialect's few more.
        {"\"\\q\"", TK_STRING_LITERAL, "[1103] unknown escape sequence '\\q'"},
        {"\"a\\8\"", TK_STRING_LITERAL, "[1103] unknown escape sequence '\\8'"},
        {"\"\\x1234\"", TK_STRING_LITERAL, "[1068] escape sequence '\\x1234' out of range"},
        {"\"\\x100\"", TK_STRING_LITERAL, "[1068] escape sequence '\\x100' out of range"},
        {"\"\\400\"", TK_STRING_LITERAL, "[1068] escape sequence '\\400' out of range"},
        {"\"\\x\"", TK_STRING_LITERAL, "[1069] escape sequence '\\x' without hexadecimal digits"},
        {"\"abc", TK_STRING_LITERAL, "[1061] unterminated string literal"},
        {"\"abc\\", TK_STRING_LITERAL, "[1061] unterminated string literal"},
        {"\"", TK_STRING_LITERAL, "[1061] unterminated string literal"},
    };
    for (const auto &c : cases) {
        resetDiagnostics();
        // The literal ends its line: a closing quote is never looked for on
        // the next one.
        EXPECT_EQ(tokens(std::string(c.text) + "\nx \"y\""),
                  (std::vector<int>{c.token, TK_IDENTIFIER, TK_STRING_LITERAL}))
            << c.text;
        EXPECT_EQ(output, std::string("f.c:1:Error ") + c.message + "\n");
        EXPECT_EQ(getErrorCount(), 1u) << c.text;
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
        {"\"\"", ""},
        {"\"a\\nb\"", "a\nb"},
        // A NUL is a character of the literal like any other.
        {"\"ab\\0cd\"", std::string("ab\0cd", 5)},
        {"\"\\x00\\000\\0\"", std::string(3, '\0')},
        {"\"\\x0041\\x41\"", "AA"},
        {"\"\\xff\\377\"", "\xFF\xFF"},
        {"\"\\101\\1012\\08\"", std::string("AA2\0" "8", 5)},
        {"\"'\\'\"", "''"},
        {"\"\\\"\\?\\\\\"", "\"?\\"},
        {"\"\\a\\b\\f\\r\\t\\v\"", "\a\b\f\r\t\v"},
        // The dialect's strings also know \e, \^c and the letters in upper
        // case.
        {"\"\\e\\E\"", "\x1B\x1B"},
        {"\"\\N\\T\\X41\"", "\n\tA"},
        {"\"\\^A\\^a\"", "\x01\x01"},
    };
    for (const StringCase &c : cases) {
        feed(c.source);
        ASSERT_EQ(yylex(), TK_STRING_LITERAL) << c.source;
        EXPECT_EQ(std::string(yylval.str.text, yylval.str.length), c.value) << c.source;
        EXPECT_EQ(yylval.str.text[yylval.str.length], '\0') << c.source;
    }
    char out[8];
    EXPECT_EQ(unescapeString(out, "ab\\", 3), 3u);
    EXPECT_STREQ(out, "ab\\");  // a backslash at the very end stands for itself
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

// A wide literal holds each character as a wchar_t, two bytes, low byte
// first; a byte above 127 is a character of its own.
TEST_F(ScannerTest, WideStringLiterals)
{
    const StringCase cases[] = {
        {"L\"\"", ""},
        {"L\"a\\x1234\\0\"", std::string("a\0\x34\x12\0\0", 6)},
        {"L\"\\xFFFF\\400\\e\"", std::string("\xFF\xFF\0\1\x1B\0", 6)},
        {"L\"\xC3\xA9\"", std::string("\xC3\0\xA9\0", 4)},
    };
    for (const StringCase &c : cases) {
        feed(c.source);
        ASSERT_EQ(yylex(), TK_STRING_LITERAL) << c.source;
        EXPECT_TRUE(yylval.str.wide) << c.source;
        EXPECT_EQ(std::string(yylval.str.text, yylval.str.length), c.value) << c.source;
    }
    EXPECT_EQ(getErrorCount(), 0u) << output;
    // L before a quote begins the literal; elsewhere L is a name.
    EXPECT_EQ(tokens("L L\"x\" xL \"y\""),
              (std::vector<int>{TK_IDENTIFIER, TK_STRING_LITERAL, TK_IDENTIFIER, TK_STRING_LITERAL}));
    feed("L\"\\x10000\"");
    StdoutCapture capture;
    EXPECT_EQ(yylex(), TK_STRING_LITERAL);
    EXPECT_EQ(capture.finish(), "f.c:1:Error [1068] escape sequence '\\x10000' out of range\n");
}

TEST_F(ScannerTest, CharactersThatBeginNoTokenAreErrors)
{
    const struct {
        std::string text;
        const char *shown;
    } cases[] = {
        {"@", "@"},          {"`", "`"},         {"\\", "\\"},         {"#", "#"},
        {"\x01", "\\x01"},   {std::string(1, '\0'), "\\x00"},       {"\x7F", "\\x7F"},
        // A run of bytes above 127 (here one UTF-8 character) is one error.
        {"\xC3\xA9", "\\xC3\\xA9"},
        {"\xE2\x80\x9C\xE2\x80\x9D", "\\xE2\\x80\\x9C\\xE2..."},
    };
    for (const auto &c : cases) {
        resetDiagnostics();
        EXPECT_EQ(tokens("a " + c.text + " b"), (std::vector<int>{TK_IDENTIFIER, TK_IDENTIFIER})) << c.shown;
        EXPECT_EQ(output, std::string("f.c:1:Error [1060] invalid character '") + c.shown + "'\n");
        EXPECT_EQ(getErrorCount(), 1u) << c.shown;
    }
    // Blanks, tabs, vertical tabs, form feeds and carriage returns separate
    // tokens; "$" and "::" are tokens that the grammar has no place for.
    resetDiagnostics();
    EXPECT_EQ(tokens("a\t\v\f\r\nb $ ::"), (std::vector<int>{TK_IDENTIFIER, TK_IDENTIFIER, '$', TK_COLONCOLON}));
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

TEST_F(ScannerTest, AnUnknownPragmaIsIgnoredWhateverItHolds)
{
    resetDiagnostics();
    EXPECT_EQ(tokens("#pragma whatever @ 08 1uu '\\q' \"\\q\" \"open\nx"), (std::vector<int>{TK_IDENTIFIER}));
    EXPECT_EQ(output, "f.c:1:Warning [2002] unknown pragma 'whatever'\n");
    EXPECT_EQ(getErrorCount(), 0u);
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
    EXPECT_EQ(std::string(yylval.str.text, yylval.str.length), "f.c");
    EXPECT_FALSE(yylval.str.wide);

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
        {"an unterminated string ends with its line, before the directive",
         "x = \"a;\n#line 20\ny\n", {"f.c:1:x = \"a;", "f.c:2:#line 20", "f.c:20:y"},
         {1, 1, 1, 20}},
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
