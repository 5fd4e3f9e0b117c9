// Numbered and free-text diagnostics, counters, suppression and the error file.
#include "cerror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver.h"
#include "hashtable.h"
#include "tqassert.h"
#include "wholeline.h"

namespace {

enum Severity { SEV_FATAL = 0, SEV_ERROR = 1, SEV_WARNING = 2, SEV_MESSAGE = 3 };

const char *const sSeverityNames[] = {"Fatal", "Error", "Warning", "Message"};

uint32_t sErrorCount = 0;
uint32_t sWarningCount = 0;
uint32_t sMessageCount = 0;
uint32_t sWarningLevel = 2;

HashTable *suppressed_messages_table = nullptr;

// The error file's stream, the driver's; null when there is none.
std::FILE *sErrorFile = nullptr;
// The host's error number for the first line the error file did not take.
int sErrorFileError = 0;

char sHexBuffer[16];

Severity severityOf(uint32_t number)
{
    if (number < 1000)
        return SEV_FATAL;
    if (number < 2000)
        return SEV_ERROR;
    if (number < 3000)
        return SEV_WARNING;
    return SEV_MESSAGE;
}

// The first row with the number; with second set, the row after it that
// carries the same number (falling back to the first).
const MessageEntry *findRow(uint32_t number, bool second)
{
    const MessageEntry *first = nullptr;
    for (uint32_t i = 0; i < sMessageTableSize; i++) {
        if (sMessageTable[i].number != number)
            continue;
        if (!second)
            return &sMessageTable[i];
        if (first)
            return &sMessageTable[i];
        first = &sMessageTable[i];
    }
    return first;
}

// printf-style formatting into a string of whatever length the text needs.
std::string formatText(const char *format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// One shown diagnostic: both prefixes are already formatted. Each line goes
// out in one write, on the console and into the error file, so the lines of
// compilations that share a pipe or a file never mix within a line.
void showDiagnostic(const std::string &consolePrefix, const std::string &filePrefix, const std::string &text)
{
    writeWhole(stdout, consolePrefix + text + "\n");
    if (sErrorFile) {
        errno = 0;
        if (!writeWhole(sErrorFile, filePrefix + text + "\n") && sErrorFileError == 0)
            sErrorFileError = errno != 0 ? errno : EIO;
    }
}

std::string printfString(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string printfString(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    return text;
}

// Where a diagnostic belongs, as both prefixes show it: the current file and
// line; no line where there is none (line 0: before the source is read, or
// a diagnostic about a file of the run rather than a line of the source),
// and no file before the source is named.
struct Place {
    std::string console;  // "main.c:12:", "main.c:" or ""
    std::string file;     // "main.c 12", "main.c" or ""
};

Place currentPlace(bool withLine)
{
    Place place;
    const std::string name = currentFileName;
    const bool line = withLine && currentLine > 0;
    if (line) {
        place.console = printfString("%s:%ld:", name.c_str(), static_cast<long>(currentLine));
        place.file = printfString("%s %d", name.c_str(), static_cast<int>(currentLine));
    } else if (!name.empty()) {
        place.console = name + ":";
        place.file = name;
    }
    return place;
}

// The error file's prefix: the word and number ("Error[1500]" or
// "Error[yy]"), the place, " : ".
std::string filePrefix(const std::string &head, const Place &place)
{
    return head + (place.file.empty() ? std::string() : " " + place.file) + " : ";
}

// Shows and counts the diagnostic (unless suppression applies and the number
// is suppressed); a fatal one, or the error that reaches the limit, throws.
void report(uint32_t number, va_list args, bool suppressible, bool withLine = true, const char *reason = nullptr)
{
    const bool secondRow = (number & kSecondRowFlag) != 0;
    number &= ~kSecondRowFlag;
    if (suppressible && isMessageSuppressed(number))
        return;

    const MessageEntry *row = findRow(number, secondRow);
    const char *format = row ? row->text : "";

    const Severity severity = severityOf(number);
    switch (severity) {
    case SEV_FATAL:
    case SEV_ERROR:
        sErrorCount++;
        break;
    case SEV_WARNING:
        sWarningCount++;
        break;
    case SEV_MESSAGE:
        if (number < 4000)
            sMessageCount++;
        break;
    }

    if (sWarningLevel >= static_cast<uint32_t>(severity)) {
        const char *word = sSeverityNames[severity];
        const Place place = currentPlace(withLine);
        std::string console = place.console + printfString("%s [%ld] ", word, static_cast<long>(number));
        std::string file = filePrefix(printfString("%s[%d]", word, static_cast<int>(number)), place);
        std::string text = formatText(format, args);
        // The reason is a sentence of its own after the text.
        if (reason != nullptr && reason[0] != '\0')
            text += std::string(!text.empty() && text.back() == '.' ? " " : ". ") + reason;
        showDiagnostic(console, file, text);
    }

    if (severity == SEV_FATAL || sErrorCount >= kErrorLimit)
        throw ErrorJump{number};
}

} // namespace

void vcerror(uint32_t number, va_list args)
{
    report(number, args, true);
}

void cerrorEnd(uint32_t number, ...)
{
    va_list args;
    va_start(args, number);
    try {
        report(number, args, false);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    throw ErrorJump{number};
}

void cerrorFile(uint32_t number, const char *reason, ...)
{
    va_list args;
    va_start(args, reason);
    try {
        report(number, args, true, false, reason);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void cerror(uint32_t number, ...)
{
    va_list args;
    va_start(args, number);
    try {
        vcerror(number, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void yyerror(const char *format, ...)
{
    if (std::strcmp(format, "Syntax error") == 0) {
        cerror(1100);
        return;
    }
    sErrorCount++;
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    const Place place = currentPlace(true);
    showDiagnostic(place.console + "Error: ", filePrefix("Error[yy]", place), text);
}

void yywarning(const char *format, ...)
{
    if (sWarningLevel < SEV_WARNING)
        return;
    sWarningCount++;
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    const Place place = currentPlace(true);
    showDiagnostic(place.console + "Warning: ", filePrefix("Warning[yy]", place), text);
}

void yymessage(const char *format, ...)
{
    if (sWarningLevel < SEV_MESSAGE)
        return;
    sMessageCount++;
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    const Place place = currentPlace(true);
    showDiagnostic(place.console + "Message ", filePrefix("Message[yy]", place), text);
}

void consoleLine(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    writeWhole(stdout, text);
}

int openErrorFile(std::FILE *stream)
{
    sErrorFile = stream;
    sErrorFileError = 0;
    return sErrorFile ? 0 : 1;
}

void errorFileNotWritten(const char *reason)
{
    consoleLine("Error: error file '%s' not written:%s\n", getErrorFileName(), reason);
    sErrorCount++;
}

bool closeErrorFile()
{
    const bool opened = sErrorFile != nullptr;
    if (sErrorFile) {
        errno = 0;
        if (std::fflush(sErrorFile) != 0 && sErrorFileError == 0)
            sErrorFileError = errno != 0 ? errno : EIO;
        sErrorFile = nullptr;
    }
    hashDestroy(suppressed_messages_table, nullptr);
    suppressed_messages_table = nullptr;
    // An error file that did not take every diagnostic: said on the console,
    // naming the file asked for and why, and counted, so the run does not
    // pass for a success; the file does not stay, as an output is complete
    // or absent.
    if (sErrorFileError != 0) {
        const std::string reason = std::string(" ") + std::strerror(sErrorFileError) + ".";
        sErrorFileError = 0;
        errorFileNotWritten(reason.c_str());
        return false;
    }
    return opened && (sErrorCount != 0 || (sWarningCount != 0 && sWarningLevel >= SEV_WARNING) ||
                      (sMessageCount != 0 && sWarningLevel >= SEV_MESSAGE));
}

uint32_t getErrorCount() { return sErrorCount; }
uint32_t getWarningCount() { return sWarningCount; }
uint32_t getMessageCount() { return sMessageCount; }
uint32_t getWarningLevel() { return sWarningLevel; }
void setWarningLevel(uint32_t level) { sWarningLevel = level; }

void suppressMessage(uint32_t number)
{
    if (!suppressed_messages_table) {
        suppressed_messages_table = hashCreate(sizeof(uint32_t), sizeof(uint32_t), 32);
        TQ_ASSERT(suppressed_messages_table != NULL);
    }
    if (!hashFind(suppressed_messages_table, &number)) {
        if (!hashInsert(suppressed_messages_table, &number))
            cerror(101);
    }
}

int isMessageSuppressed(uint32_t number)
{
    if (!suppressed_messages_table)
        return 0;
    return hashFind(suppressed_messages_table, &number) ? 1 : 0;
}

void getMessageText(uint32_t number, char *buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return;
    const MessageEntry *row = findRow(number, false);
    if (row)
        std::snprintf(buffer, size, "%s", row->text);
}

void listMessages()
{
    for (uint32_t i = 0; i < sMessageTableSize; i++) {
        const MessageEntry &row = sMessageTable[i];
        if (row.number >= 500)
            std::printf("%d: %s\n", static_cast<int>(row.number), row.text);
    }
    std::fflush(stdout);
}

void explainMessages(uint32_t number)
{
    if (number != 0) {
        const MessageEntry *row = findRow(number, false);
        if (row)
            std::printf("%d: %s\n%s\n", static_cast<int>(row->number), row->text,
                        row->explanation ? row->explanation : "");
    } else {
        for (uint32_t i = 0; i < sMessageTableSize; i++) {
            const MessageEntry &row = sMessageTable[i];
            if (row.number >= 500)
                std::printf("%d: %s\n%s\n\n", static_cast<int>(row.number), row.text,
                            row.explanation ? row.explanation : "");
        }
    }
    std::fflush(stdout);
}

const char *formatHex(unsigned long value, int width)
{
    if (width < 1 || width > 4)
        return "<NaN>";
    const unsigned long mask = width == 4 ? 0xFFFFFFFFul : (1ul << (8 * width)) - 1;
    std::snprintf(sHexBuffer, sizeof sHexBuffer, "0x%0*lX", width * 2, value & mask);
    return sHexBuffer;
}

void resetDiagnostics()
{
    sErrorFile = nullptr;
    sErrorFileError = 0;
    hashDestroy(suppressed_messages_table, nullptr);
    suppressed_messages_table = nullptr;
    sErrorCount = 0;
    sWarningCount = 0;
    sMessageCount = 0;
    sWarningLevel = 2;
}
