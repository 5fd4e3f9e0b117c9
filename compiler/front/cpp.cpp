// The "#pragma" and "#line" handlers.
//
// Each runs inside one scanner action with the scanner in its directive
// condition: a newline is the token TK_EOL and a string keeps its escape
// sequences. Tokens are read through a one-token lookahead over yylex.
//
// The pragmas: list, nolist, the section pragmas, interrupt and interruptlow
// with their save lists, varlocate (recorded with the optimizer at once); an
// unknown pragma's tokens are ignored. The Pragma record is core/cpp.h. The
// scanner hands a pragma to the grammar by reference, a copy in the arena:
// every value of the parser's stack is as wide as the widest member of its
// union (24 bytes), and a reduction copies one.
#include "cpp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cerror.h"
#include "cparse.hpp"
#include "ctokens.h"
#include "driver.h"
#include "hlalloc.h"
#include "optvarlocate.h"
#include "scanner.h"

namespace {

int sLookahead = -1;

// The resources the compiler manages itself; a save list must not name them.
const char *const sManagedResources[] = {
    "FSR0", "FSR0L", "FSR0H", "FSR1", "FSR1L", "FSR1H", "FSR2", "FSR2L", "FSR2H",
    "PCL", "STATUS", "WREG", "BSR",
};

bool isManagedResource(const char *name)
{
    for (const char *r : sManagedResources)
        if (std::strcmp(r, name) == 0)
            return true;
    return false;
}

// Replaces the lookahead by the next token and returns it.
int advance()
{
    nextToken();
    return sLookahead;
}

// Reads tokens up to the end of the line or of the input.
void dropLine()
{
    peekToken();
    while (sLookahead != TK_EOL && sLookahead != TK_EOF)
        nextToken();
}

// A number read from the text: decimal only, or with its own base prefix.
long long numberFromText(const char *text, int base)
{
    errno = 0;
    long long v = std::strtoll(text, nullptr, base);
    if (v > INT32_MAX)
        v = INT32_MAX;
    if (v < INT32_MIN)
        v = INT32_MIN;
    return v;
}

int sectionPragma(Pragma *pragma, const char *word)
{
    pragma->kind = PRAGMA_SECTION;
    switch (word[0]) {
    case 'c': pragma->section.type = SECTION_CODE; break;
    case 'i': pragma->section.type = SECTION_IDATA; break;
    case 'u': pragma->section.type = SECTION_UDATA; break;
    default: pragma->section.type = SECTION_ROMDATA; break;
    }
    int tok = advance();
    if (tok == TK_EOL)
        return 1;  // back to the default section of the type
    if (tok != TK_IDENTIFIER) {
        cerror(1013);
        return 0;
    }
    // An attribute given twice is reported once the section it resumes is
    // known, naming that section.
    bool repeated = false;
    while (tok == TK_IDENTIFIER) {
        const char *w = yylval.text;
        int32_t *flag = nullptr;
        if (std::strcmp(w, "overlay") == 0)
            flag = &pragma->section.overlay;
        else if (std::strcmp(w, "shared") == 0)
            flag = &pragma->section.shared;
        else if (std::strcmp(w, "access") == 0)
            flag = &pragma->section.access;
        if (!flag) {
            pragma->section.name = yylval.text;
            break;
        }
        if (*flag)
            repeated = true;
        *flag = 1;
        tok = advance();
    }
    if (!pragma->section.name) {
        cerror(1013);
        return 0;
    }
    if (repeated)
        cerror(1014, pragma->section.name);
    tok = advance();
    if (tok == TK_EOL)
        return 1;
    if (tok != '=') {
        cerror(1013);
        return 0;
    }
    // An address must follow '='.
    if (advance() != TK_CONSTANT) {
        cerror(1013);
        return 0;
    }
    pragma->section.address = static_cast<int32_t>(numberFromText(yytext, 0));
    if (advance() != TK_EOL) {
        cerror(1013);
        return 0;
    }
    pragma->section.addressGiven = 1;
    return 1;
}

void pushSaveItem(Pragma *pragma, uint8_t kind, char *name)
{
    PragmaSaveItem *item = hlNew<PragmaSaveItem>();
    item->kind = kind;
    item->name = name;
    item->next = pragma->interrupt.saveList;
    pragma->interrupt.saveList = item;
}

int interruptPragma(Pragma *pragma, int highPriority)
{
    if (advance() != TK_IDENTIFIER) {
        cerror(1018);
        dropLine();
        return 0;
    }
    pragma->kind = PRAGMA_INTERRUPT;
    pragma->interrupt.highPriority = highPriority;
    pragma->interrupt.function = yylval.text;
    int tok = advance();
    if (tok == TK_IDENTIFIER && std::strcmp(yylval.text, "save") != 0) {
        pragma->interrupt.section = yylval.text;
        tok = advance();
    }
    if (tok == TK_EOL)
        return 1;
    if (tok != TK_IDENTIFIER || std::strcmp(yylval.text, "save") != 0) {
        cerror(1020, "interrupt");
        dropLine();
        return 0;
    }
    tok = advance();
    if (tok != '=') {
        if (tok == TK_EOL)
            return 1;
        cerror(1002, "=");
        dropLine();
        return 0;
    }
    do {
        if (advance() != TK_IDENTIFIER) {
            cerror(1017);
            dropLine();
            break;
        }
        char *name = yylval.text;
        tok = advance();
        if (std::strcmp(name, "section") == 0 && tok == '(') {
            if (advance() != TK_STRING_LITERAL) {
                cerror(1002, "string constant");
                break;
            }
            char *section = yylval.text;
            if (advance() != ')') {
                cerror(1002, ")");
                break;
            }
            pushSaveItem(pragma, SAVE_SECTION, section);
            tok = advance();
        } else if (isManagedResource(name)) {
            cerror(1019, name);
        } else {
            pushSaveItem(pragma, SAVE_SYMBOL, name);
        }
    } while (tok == ',');
    if (sLookahead == TK_EOL)
        return 1;
    cerror(1020, "interrupt");
    dropLine();
    return 0;
}

void varlocatePragma()
{
    int tok = advance();
    uint32_t bank = 0;
    char *section = nullptr;
    if (tok == TK_CONSTANT) {
        bank = const_uint_value(yylval.cnst.value) & 0xFF;
    } else if (tok == TK_STRING_LITERAL) {
        section = yylval.text;
    } else {
        cerror(1013);
        return;
    }
    do {
        if (advance() != TK_IDENTIFIER)
            break;
        if (section)
            optVarlocateSection(yylval.text, section);
        else
            optVarlocateBank(yylval.text, bank);
        tok = advance();
    } while (tok == ',');
    if (sLookahead != TK_EOL)
        cerror(1013);
}

int parsePragma(Pragma *pragma)
{
    if (!tokenIs(TK_IDENTIFIER)) {
        dropLine();
        return 0;
    }
    const char *word = yylval.text;
    if (std::strcmp(word, "list") == 0 || std::strcmp(word, "nolist") == 0) {
        if (advance() != TK_EOL) {
            cerror(1013);
            return 0;
        }
        pragma->kind = word[0] == 'l' ? PRAGMA_LIST : PRAGMA_NOLIST;
        return 1;
    }
    if (std::strcmp(word, "code") == 0 || std::strcmp(word, "idata") == 0 ||
        std::strcmp(word, "udata") == 0 || std::strcmp(word, "romdata") == 0)
        return sectionPragma(pragma, word);
    if (std::strcmp(word, "interrupt") == 0)
        return interruptPragma(pragma, 1);
    if (std::strcmp(word, "interruptlow") == 0)
        return interruptPragma(pragma, 0);
    if (std::strcmp(word, "varlocate") == 0) {
        varlocatePragma();
        return 0;
    }
    cerror(2002, word);
    dropLine();
    return 0;
}

} // namespace

int tokenIs(int code)
{
    if (sLookahead == -1)
        sLookahead = yylex();
    return sLookahead == code;
}

void nextToken()
{
    sLookahead = yylex();
}

int peekToken()
{
    if (sLookahead == -1)
        sLookahead = yylex();
    return sLookahead;
}

int currentToken()
{
    return sLookahead;
}

void resetToken()
{
    sLookahead = -1;
}

int cppPragma(Pragma *pragma)
{
    resetToken();
    int complete = parsePragma(pragma);
    resetToken();
    return complete;
}

void cppLine()
{
    resetToken();
    if (tokenIs(TK_CONSTANT)) {
        // The newline that ends this line brings the count to the number given.
        setScannerLine(static_cast<int32_t>(numberFromText(yytext, 10) - 1));
        nextToken();
        if (tokenIs(TK_STRING_LITERAL)) {
            std::strncpy(currentFileName, yylval.text, kFileNameSize - 1);
            currentFileName[kFileNameSize - 1] = '\0';
            nextToken();
        }
        if (!tokenIs(TK_EOL))
            cerror(1020, "#line");
    } else {
        cerror(1016);
    }
    resetToken();
}
