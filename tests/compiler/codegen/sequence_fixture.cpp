// The sequence harness (see sequence_fixture.h).
#include "sequence_fixture.h"

#include <sstream>

#include "cerror.h"
#include "driver.h"
#include "genlayer.h"
#include "instruction.h"
#include "ltproc.h"
#include "stdout_capture.h"
#include "symtbl.h"
#include "trndalvo.h"
#include "trntypes.h"
#include "type.h"

namespace {

// A record's ocDump text without the "(line): " prefix and the final line
// break; the lines of a record that prints several are joined by " / ".
std::string dumpText(const OCode *record)
{
    // ocDump writes to the standard output, so its text is taken by capturing that stream. A
    // capture opened by the caller must be finished before this one begins, which is why
    // runSequence reads its own output before it formats any record.
    captureStdout();
    ocDump(record);
    std::fflush(stdout);
    std::string text = capturedStdout();
    // The prefix ends at the first "): ", and 3 more characters go with it: "(12): OC_BZ 5" has it
    // at index 3, so 6 characters are erased and "OC_BZ 5" stays. Text without the mark is kept
    // whole.
    const std::size_t prefix = text.find("): ");
    if (prefix != std::string::npos)
        text.erase(0, prefix + 3);
    // Trailing breaks go before the joining below, or the line would end in a stray " / ".
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string joined;
    for (char c : text) {
        if (c == '\n')
            joined += " / ";
        else
            joined += c;
    }
    return joined;
}

std::string recordLine(const OCode *record)
{
    if (record->type == OC_INST)
        return instructionText(record->data.inst.ins);
    return dumpText(record);
}

// "FATAL [n] text" with the diagnostic's text as printed.
std::string fatalLine(uint32_t number, const std::string &printed)
{
    const std::string tag = "[" + std::to_string(number) + "] ";
    std::string line = "FATAL " + tag;
    // With number 1205 the tag is "[1205] ", and the text after it up to the line break is taken.
    // If the tag was not printed, the result is the bare "FATAL [1205]", once the loop below has
    // trimmed the blank.
    const std::size_t at = printed.find(tag);
    if (at != std::string::npos) {
        const std::size_t from = at + tag.size();
        const std::size_t end = printed.find('\n', from);
        line += printed.substr(from, end == std::string::npos ? std::string::npos : end - from);
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace

Capture runSequence(const std::function<void()> &call)
{
    Capture c;
    // The tail is noted before the call, so that tail->next is later the first appended record.
    // The list must be open, and the call must leave this record in place, as the walk starts from
    // it.
    OCode *tail = ocListTail();
    captureStdout();
    try {
        call();
    } catch (const ErrorJump &jump) {
        // The jump is stopped here, so the code below ends the capture and collects the records on
        // both paths.
        c.fatal = jump.number;
    }
    std::fflush(stdout);
    c.printed = capturedStdout();
    for (OCode *record = tail->next; record != nullptr; record = record->next) {
        c.records.push_back(record);
        c.lines.push_back(recordLine(record));
    }
    // The fatal line goes last, which keeps lines[i] the text of records[i] for every record;
    // landsOn relies on that.
    if (c.fatal != 0)
        c.lines.push_back(fatalLine(c.fatal, c.printed));
    return c;
}

std::vector<std::string> capture(const std::function<void()> &call)
{
    return runSequence(call).lines;
}

std::string showLines(const std::vector<std::string> &lines)
{
    std::ostringstream out;
    if (lines.empty())
        out << "    (nothing)\n";
    for (const std::string &line : lines)
        out << "    " << line << "\n";
    return out.str();
}

void expectSequences(const std::vector<SequenceCase> &table)
{
    for (const SequenceCase &row : table) {
        const std::vector<std::string> actual = capture(row.call);
        if (actual != row.expected) {
            ADD_FAILURE() << "sequence '" << row.name << "'\n  expected:\n"
                          << showLines(row.expected) << "  actual:\n"
                          << showLines(actual);
        }
    }
}

std::string landsOn(const Capture &c, std::size_t branch)
{
    if (branch >= c.records.size() || !isBranchPseudoInst(c.records[branch]) ||
        c.records[branch]->data.branch.type != LITERAL_BRANCH)
        return "line " + std::to_string(branch) + " is not a literal branch";
    const int32_t count = c.records[branch]->data.branch.target.offset;
    const long size = static_cast<long>(c.records.size());
    long target = static_cast<long>(branch);
    if (count != 0) {
        // Count real instructions from the branch itself; the target is the
        // record after the count-th one (before it, going backward).
        const long step = count > 0 ? 1 : -1;
        const long wanted = count > 0 ? count : -static_cast<long>(count);
        long seen = 0;
        long at = static_cast<long>(branch);
        for (; at >= 0 && at < size; at += step) {
            if (isRealInstruction(c.records[static_cast<std::size_t>(at)]) && ++seen == wanted)
                break;
        }
        // The records ran out before the count was used up, so the target lies outside the
        // sequence.
        if (at < 0 || (at >= size))
            return count > 0 ? "beyond end" : "before start";
        target = at + step;
    }
    // A backward count that is used up exactly on record 0 gives target -1.
    if (target < 0)
        return "before start";
    // One past the last record is a valid landing place, but there is no line to show for it.
    if (target == size)
        return "#" + std::to_string(target) + ": end";
    return "#" + std::to_string(target) + ": " + c.lines[static_cast<std::size_t>(target)];
}

void SequenceTest::SetUp()
{
    TranslationTest::SetUp();
    openList();
}

void SequenceTest::TearDown()
{
    closeList();
    TranslationTest::TearDown();
}

void SequenceTest::restart()
{
    // The list goes first, then the symbols and the types, before anything is made anew. Symbols
    // and SymOffset values a test obtained earlier must not be used afterwards; it has to call
    // var() and label() again.
    closeList();
    releaseSymbolTable();
    releaseTypes();
    initSymbolTable();
    selectTranslationTable();
    makePredefinedTypes();
    openList();
}

void SequenceTest::openList()
{
    variables.clear();
    // A failing ASSERT leaves just this function, so the target symbols are then not declared and
    // the list is not opened. An empty objectFile is passed as null, and device 0 stands for the
    // fixture's default device.
    ASSERT_EQ(setupFileNames("unit.c", nullptr, objectFile.empty() ? nullptr : objectFile.c_str(),
                             device != 0 ? device : dalvoDevice()),
              0);
    declareTargetSymbols();
    ocOpen();
}

void SequenceTest::closeList()
{
    releaseCodeGenerator();
}

SymOffset SequenceTest::var(const char *name, uint32_t size, unsigned flags)
{
    Type *type;
    if (size >= 1 && size <= 4) {
        type = intOfSize(size, (flags & V_SIGNED) != 0);
    } else {
        // V_SIGNED has no effect on this path: the elements are always unsigned bytes.
        type = newType();
        type->type = ARRAY_TYPE;
        type->data.array.count = size;
        type->next = intOfSize(1, false);
    }
    // Location, range and volatile are set on the outer type; for an array the element type is
    // left as intOfSize made it.
    type->location = RAM_LOC;
    type->range = (flags & V_FAR) ? FAR_RANGE : NEAR_RANGE;
    if (flags & V_VOLATILE)
        type->qualifiers |= Q_VOLATILE;
    SymtblEntry *sym = insertVariable(name, type, EXTERNAL, STORAGE_EXTERN, 1);
    variables.push_back(sym);
    return symAt(sym);
}

SymtblEntry *SequenceTest::label(const char *name) { return insertLabel(name); }

uint8_t SequenceTest::largeProgramDevice()
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256. Code 0
    // is left out, as it is the result for "none".
    for (int code = 1; code < 256; ++code) {
        const uint8_t c = static_cast<uint8_t>(code);
        // A device with exactly 0x10000 bytes does not qualify; the size must be greater.
        if (ltprocFamily(c) == CORE_DALVO && ltprocProgramSize(c) > 0x10000)
            return c;
    }
    return 0;
}

uint32_t SequenceTest::errors() { return getErrorCount(); }
uint32_t SequenceTest::warnings() { return getWarningCount(); }
