// Output-code lists from text, and back (see listbuilder.h).
#include "listbuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ltcore.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "reloct.h"
#include "stdout_capture.h"
#include "symtbl.h"
#include "type.h"

namespace {

// Turns lines of text into output-code records and prints records back as lines. function() puts
// begin and end records around append(), which passes each line to record(); that handles labels
// and branch pseudo-instructions and leaves the rest to instruction(). Named labels and "@" labels
// are remembered in the builder's two maps, so lines that refer to each other must go through the
// same builder. In the other direction lines() uses dumpLines(), which captures what ocDump
// prints. The names below must keep the order of the OC_BRANCH to OC_BNOV values, because record()
// finds them by kind - OC_BRANCH.
const char *const kBranchKinds[] = {"OC_BRANCH", "OC_BZ", "OC_BNZ", "OC_BC", "OC_BNC", "OC_BOV", "OC_BNOV"};

std::string trim(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    // For "  ab " the first kept index is 2 and the last is 3, which gives length 2. Tabs are not
    // trimmed.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> splitOperands(const std::string &text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // The part is stored before the test for the last comma, so the result has at least one
        // element: empty text gives one empty part, and "a," gives "a" and "".
        parts.push_back(trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// A literal "12", "-3" or "0x1F"; false for anything else.
bool readNumber(const std::string &text, int32_t *value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    // Base 0 lets strtol choose the base from the prefix: "0x1F" is 31, and a leading zero means
    // octal, so "010" is 8.
    const long number = std::strtol(text.c_str(), &end, 0);
    // Text with something left over, such as "3x", is no number; instruction() then treats it as a
    // symbol. The caller's value stays unchanged.
    if (end == text.c_str() || *end != '\0')
        return false;
    *value = static_cast<int32_t>(number);
    return true;
}

SymtblEntry *symbolNamed(const std::string &name)
{
    if (SymtblEntry *sym = lookupSymbol(name.c_str(), LOOKUP_ALL))
        return sym;
    return ListBuilder::variable(name, NEAR_RANGE);
}

Type *functionType()
{
    // The function type refers to its return type, a signed int, through next.
    Type *result = newType();
    result->type = BASIC_TYPE;
    result->data.basic.base = BT_INT;
    result->data.basic.flags = BF_SIGNED;
    result->location = RAM_LOC;
    result->range = FAR_RANGE;
    Type *f = newType();
    f->type = FUNCTION_TYPE;
    f->location = ROM_LOC;
    f->next = result;
    return f;
}

} // namespace

SymtblEntry *ListBuilder::variable(const std::string &name, uint8_t range, bool isVolatile, uint32_t count)
{
    Type *type = newType();
    type->type = BASIC_TYPE;
    type->data.basic.base = BT_CHAR;
    type->location = RAM_LOC;
    type->range = range;
    type->qualifiers = isVolatile ? static_cast<uint32_t>(Q_VOLATILE) : 0u;
    // A count of 0 asks for a plain variable. Otherwise the char type becomes the element type
    // behind next, and the volatile qualifier stays on the element.
    if (count != 0) {
        Type *array = newType();
        array->type = ARRAY_TYPE;
        array->location = RAM_LOC;
        array->range = range;
        array->data.array.count = count;
        array->next = type;
        type = array;
    }
    return insertVariable(name.c_str(), type, EXTERNAL, STORAGE_NONE, 1);
}

SymtblEntry *ListBuilder::label(const std::string &name)
{
    auto found = labels_.find(name);
    // The symbol is inserted on first use only, so a branch ahead of its "OC_LABEL: L1" line and
    // the label line itself share one symbol.
    if (found == labels_.end())
        found = labels_.emplace(name, insertLabel(name.c_str())).first;
    return found->second;
}

OCode *ListBuilder::anonymous(const std::string &name) const
{
    // Uses find, not the index operator, so that asking for an unknown name gives null and adds no
    // entry.
    const auto found = anonymous_.find(name);
    return found != anonymous_.end() ? found->second : nullptr;
}

void ListBuilder::useRegisters()
{
    OptRegisters regs;
    regs.wreg = symbolNamed("WREG");
    regs.postdec1 = symbolNamed("POSTDEC1");
    regs.preinc1 = symbolNamed("PREINC1");
    regs.indf1 = symbolNamed("INDF1");
    setOptRegisters(regs);
}

OCode *ListBuilder::function(const std::string &name, const Lines &text)
{
    // A symbol that already exists is reused, for instance when an earlier function's text has
    // named this one as an operand.
    SymtblEntry *f = lookupSymbol(name.c_str(), LOOKUP_ALL);
    if (f == nullptr)
        f = insertVariable(name.c_str(), functionType(), EXTERNAL, STORAGE_NONE, 1);
    OCode *bfunct = ocAddBFunct(f, makeSourcePos(0, "unit.c"));
    append(text);
    ocAddEFunct(f, makeSourcePos(static_cast<int32_t>(text.size()) + 1, "unit.c"));
    return bfunct;
}

OCode *ListBuilder::append(const Lines &text)
{
    OCode *first = nullptr;
    int32_t number = 0;
    for (const std::string &line : text) {
        ++number;
        // Taken before the new record is appended; instruction() needs it to find the instruction
        // a "word2" continues.
        OCode *previous = ocListTail();
        std::string body = trim(line);
        // The assembly level is raised around this single record, because a record takes its level
        // when it is appended.
        const bool inAsm = body.compare(0, 4, "asm ") == 0;
        if (inAsm) {
            body = trim(body.substr(4));
            ocEnterAsm();
        }
        OCode *made = record(body, number, previous);
        // Left before the result is checked, so an unreadable line cannot leave the level raised
        // for the lines after it.
        if (inAsm)
            ocLeaveAsm();
        if (made == nullptr) {
            ADD_FAILURE() << "the list builder cannot read line " << number << ": '" << line << "'";
            // The test is marked as failed, but the remaining lines are still read, so one run
            // reports each bad line by number.
            continue;
        }
        if (first == nullptr)
            first = made;
    }
    return first;
}

OCode *ListBuilder::record(const std::string &line, int32_t number, const OCode *previous)
{
    const SourcePos pos = makeSourcePos(number, "unit.c");
    if (line == "OC_LABEL")
        return ocAddLabel(nullptr, pos);
    if (line.compare(0, 10, "OC_LABEL @") == 0) {
        OCode *made = ocAddLabel(nullptr, pos);
        // Position 9 is the "@" itself, so "OC_LABEL @a" is stored under "@a", the same text a
        // branch gives as its target. A repeated name refers to the latest record.
        anonymous_[line.substr(9)] = made;
        return made;
    }
    if (line.compare(0, 10, "OC_LABEL: ") == 0)
        return ocAddLabel(label(trim(line.substr(10))), pos);
    for (uint8_t kind = OC_BRANCH; kind <= OC_BNOV; ++kind) {
        const std::string name = kBranchKinds[kind - OC_BRANCH];
        // The space belongs to the match, so a kind without a target goes on to instruction(). As
        // append() has trimmed the line, text must follow the space, and target[0] below exists.
        if (line.compare(0, name.size() + 1, name + " ") != 0)
            continue;
        const std::string target = trim(line.substr(name.size() + 1));
        // Each branch starts as a counted branch of offset 0 and then gets its real kind. A
        // numeric target replaces just the offset; the other two forms also change the branch
        // type.
        OCode *made = ocAppend(ocNewBranchOffset(0, pos));
        made->type = kind;
        int32_t count = 0;
        if (readNumber(target, &count)) {
            made->data.branch.target.offset = count;
        } else if (target[0] == '@') {
            made->data.branch.type = LABEL_BRANCH;
            made->data.branch.target.label = anonymous(target);
            // A label record has to come earlier in the text, unlike a label symbol, which label()
            // can create ahead of its line.
            if (made->data.branch.target.label == nullptr)
                ADD_FAILURE() << "no label record " << target << " before line " << number;
        } else {
            made->data.branch.type = SYMBOL_BRANCH;
            made->data.branch.target.symbol = label(target);
        }
        return made;
    }
    return instruction(line, number, previous);
}

OCode *ListBuilder::instruction(const std::string &text, int32_t number, const OCode *previous)
{
    const std::size_t space = text.find(' ');
    const std::string mnemonic = text.substr(0, space);
    uint8_t opcode = 0;
    // The continuation word is recognized by name before the instruction table is asked.
    if (mnemonic == "word2")
        opcode = WORD2;
    else if (ltinstLookup(mnemonic.c_str(), &opcode, CORE_DALVO) == 0)
        return nullptr;
    Instruction *ins = newInstruction();
    ins->opcode = opcode;
    if (space != std::string::npos) {
        const std::vector<std::string> operands = splitOperands(text.substr(space + 1));
        if (operands.size() > 3) {
            // The instruction belongs to no record yet, so each refusal has to free it here.
            freeInstruction(ins);
            return nullptr;
        }
        for (std::size_t i = 0; i < operands.size(); ++i) {
            Operand &op = ins->operand[i];
            std::string part = operands[i];
            int32_t value = 0;
            if (readNumber(part, &value)) {
                op.type = LITERAL_OP;
                op.value = value;
                continue;
            }
            // Stays -1 for a "word2" that does not follow an instruction record.
            int16_t reloc = -1;
            if (opcode == WORD2) {
                if (previous != nullptr && previous->type == OC_INST)
                    reloc = static_cast<int16_t>(ltinstWord2Reloc(previous->data.inst.ins->opcode, CORE_DALVO));
            } else {
                reloc = static_cast<int16_t>(ltinstOperandReloc(opcode, CORE_DALVO, static_cast<int>(i)));
            }
            // The selector is removed before the offset is split off, so "high( x + 1 )" leaves "x
            // + 1", and its relocation replaces the one from the table.
            for (const auto &selector : {std::make_pair("high(", RELOCT_HIGH), std::make_pair("upper(", RELOCT_UPPER)}) {
                const std::string open = selector.first;
                if (part.compare(0, open.size(), open) == 0 && part.back() == ')') {
                    part = trim(part.substr(open.size(), part.size() - open.size() - 1));
                    reloc = static_cast<int16_t>(selector.second);
                }
            }
            const std::size_t plus = part.find(" + ");
            int32_t offset = 0;
            // "x + -2" gives offset -2, while "x + y" makes the whole line unreadable.
            if (plus != std::string::npos && !readNumber(trim(part.substr(plus + 3)), &offset)) {
                freeInstruction(ins);
                return nullptr;
            }
            op.type = SYMBOL_OP;
            const std::string name = trim(part.substr(0, plus));
            // Looks without creating: a name the builder does not yet know as a label becomes a
            // variable if the symbol table lacks it too.
            const auto known = labels_.find(name);
            op.symbol = known != labels_.end() ? known->second : symbolNamed(name);
            op.offset = offset;
            op.relocType = reloc;
        }
    }
    return ocAddInst(ins, makeSourcePos(number, "unit.c"));
}

Lines ListBuilder::lines(const OCode *bfunct, bool showTargets)
{
    const OCode *efunct = bfunct->next;
    while (efunct != nullptr && efunct->type != OC_EFUNCT)
        efunct = efunct->next;
    Lines result = dumpLines(bfunct->next, efunct);
    if (!showTargets)
        return result;
    // Places count from 1, leaving 0 for a target outside the function. Matching records to lines
    // by index relies on each record here printing exactly one line.
    std::map<const OCode *, std::size_t> place;
    std::size_t index = 0;
    for (const OCode *r = bfunct->next; r != efunct; r = r->next)
        place[r] = ++index;
    index = 0;
    for (const OCode *r = bfunct->next; r != efunct; r = r->next, ++index) {
        if (!isBranchPseudoInst(r) || r->data.branch.type != LABEL_BRANCH)
            continue;
        const auto found = place.find(r->data.branch.target.label);
        std::string &line = result[index];
        // Keeps the kind and replaces the rest, so "OC_BZ xxxx" becomes "OC_BZ @3" when the target
        // is the third record.
        line = line.substr(0, line.find(' ')) + " @" + std::to_string(found != place.end() ? found->second : 0);
    }
    return result;
}

Lines ListBuilder::dumpLines(const OCode *first, const OCode *end)
{
    captureStdout();
    for (const OCode *r = first; r != nullptr && r != end; r = r->next)
        ocDump(r);
    // Text still in the stdio buffer has to be written out before the capture is read.
    std::fflush(stdout);
    std::istringstream printed(capturedStdout());
    Lines result;
    for (std::string line; std::getline(printed, line);) {
        // Cuts "(  12): " and then trims the indentation that instructions have. A line without
        // the prefix, such as a row of initial data, is kept whole.
        const std::size_t prefix = line.find("): ");
        result.push_back(trim(prefix != std::string::npos ? line.substr(prefix + 3) : line));
    }
    return result;
}

std::string ListBuilder::show(const Lines &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += "    " + line + "\n";
    return text;
}
