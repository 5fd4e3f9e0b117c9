// Inline assembly in the output-code list: items to label and instruction
// records (operands, relocation types, second words), the diagnostics of
// each item on its line, and the words the emitter makes of them.
#include <gmock/gmock.h>

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "coff.h"
#include "emitter.h"
#include "listbuilder.h"
#include "ltinstop.h"
#include "ocode_fixture.h"
#include "reloct.h"

namespace {

using Lines = std::vector<std::string>;

// Feeds small inline-assembly blocks, written as lists of strings, to ocAddInlineAsm and compares
// the records it appends and the diagnostics it prints with expected text. In translate(), block()
// and operands() build a linked list of items, capture() runs the append, and records() renders
// what follows the former tail of the output-code list. The operands live in operandStore and the
// label symbols in labels, so both outlast the single block and are shared by the cases of one
// test. The last test carries a block on through the emitter and reads the words back from the
// object file.
class InlineAsmTest : public OcodeTest {
protected:
    void SetUp() override
    {
        OcodeTest::SetUp();
        uint8_t device = 0;
        // Mnemonics are judged against the selected processor, which is why movfp is refused in
        // the cases below. When this assertion fails, googletest skips the test body but still
        // runs TearDown.
        ASSERT_EQ(ltprocLookup("1D0332", &device), 1);
        setProcessor(device);
        // translate() takes ocListTail() as its mark and records() reads mark->next, so the list
        // must be open before the first block is added.
        ocOpen();
    }
    void TearDown() override
    {
        releasePcodellRecords();
        OcodeTest::TearDown();
    }

    // The items of a block, one per line from line 20 on: "name:" is a
    // label, anything else a mnemonic and operands separated by ", ". An
    // operand is a number or a symbol with an optional " + n"; a symbol not
    // in the table becomes a near variable.
    HInst *block(const Lines &text)
    {
        HInst *first = nullptr;
        HInst *last = nullptr;
        int32_t line = 20;
        for (const std::string &item : text) {
            HInst *made = nullptr;
            // The test for an empty item comes first because back() on an empty string is
            // undefined.
            if (!item.empty() && item.back() == ':') {
                const std::string name = item.substr(0, item.size() - 1);
                made = newAsmLabel(name.c_str(), at(line));
                // The item and later operands of the same name get one symbol from the map, so
                // "bra here" refers to the label record that "here:" makes.
                made->label = labelNamed(name);
            } else {
                const std::size_t space = item.find(' ');
                // Without a space, find() gives npos: substr(0, npos) is then the whole item, and
                // the operand list is null, as for "nop".
                made = newAsmInst(item.substr(0, space).c_str(),
                                  space == std::string::npos ? nullptr : operands(item.substr(space + 1)), at(line));
            }
            (last != nullptr ? last->next : first) = made;
            last = made;
            ++line;
        }
        return first;
    }

    AsmOperand *operands(const std::string &text)
    {
        AsmOperand *first = nullptr;
        AsmOperand *last = nullptr;
        std::istringstream parts(text);
        for (std::string part; std::getline(parts, part, ',');) {
            // Drops the blank that follows a comma. A part made of blanks alone would give npos
            // here, and substr would throw.
            part = part.substr(part.find_first_not_of(' '));
            // The operands are chained by pointer, so their addresses must hold while more are
            // added. A deque keeps them on emplace_back; a vector could move them.
            AsmOperand &op = operandStore.emplace_back();
            char *end = nullptr;
            // Base 0 reads "0x234" as hexadecimal and "5" as decimal. The part counts as a number
            // if strtol consumes all of it, so "x + 1" goes to the symbol branch.
            const long number = std::strtol(part.c_str(), &end, 0);
            if (end != part.c_str() && *end == '\0') {
                op.value = static_cast<int32_t>(number);
            } else {
                const std::size_t plus = part.find(" + ");
                const std::string name = part.substr(0, plus);
                // A label is found here once its item has been built. A name used ahead of its
                // "name:" item would become a near variable instead. For "buf + 3" the name is
                // "buf", and the text three characters past the position of " + " gives the value
                // 3.
                op.symbol = labels.count(name) != 0 ? labels[name] : symbolNamed(name);
                op.value = plus == std::string::npos ? 0 : std::stoi(part.substr(plus + 3));
            }
            (last != nullptr ? last->next : first) = &op;
            last = &op;
        }
        return first;
    }

    SymtblEntry *labelNamed(const std::string &name)
    {
        // The reference is to the map's own slot, which starts out null, so assigning to it stores
        // the symbol and a second request inserts nothing.
        SymtblEntry *&sym = labels[name];
        if (sym == nullptr)
            sym = insertLabel(name.c_str());
        return sym;
    }
    static SymtblEntry *symbolNamed(const std::string &name)
    {
        // Looking the name up first lets repeated uses of a name, within a block or across cases,
        // share one variable.
        SymtblEntry *sym = lookupSymbol(name.c_str(), LOOKUP_ALL);
        return sym != nullptr ? sym : ListBuilder::variable(name, NEAR_RANGE);
    }

    static std::string relocName(int16_t type)
    {
        // A type outside this table is shown as its number, so an unexpected relocation appears in
        // the comparison instead of being hidden.
        static const std::map<int16_t, std::string> names = {
            {-1, "none"},          {RELOCT_CALL, "CALL"}, {RELOCT_CALL2, "CALL2"}, {RELOCT_GOTO, "GOTO"},
            {RELOCT_FF1, "FF1"},   {RELOCT_FF2, "FF2"},   {RELOCT_LFSR1, "LFSR1"}, {RELOCT_LFSR2, "LFSR2"},
            {RELOCT_F, "F"},       {RELOCT_BRA, "BRA"},   {RELOCT_MOVLB, "MOVLB"}, {RELOCT_CONDBRA, "CONDBRA"}};
        const auto found = names.find(type);
        return found != names.end() ? found->second : std::to_string(type);
    }

    // The records appended after `mark`: instructions as their text with
    // the relocation type of each symbolic operand in brackets, labels as
    // "label NAME" (and bound to their symbol). Every one must carry
    // asmLevel 1.
    static Lines records(const OCode *mark)
    {
        Lines result;
        for (const OCode *r = mark->next; r != nullptr; r = r->next) {
            EXPECT_EQ(r->asmLevel, 1) << "record " << result.size();
            if (r->type == OC_LABEL) {
                EXPECT_EQ(r->data.label->ocLabel, r);
                result.push_back(std::string("label ") + r->data.label->name);
                continue;
            }
            std::string line = instructionText(r->data.inst.ins);
            for (const Operand &op : r->data.inst.ins->operand) {
                // Brackets follow operand order, one per symbolic operand: "movff a, b [FF1]
                // [none]" says that the first word relocates a and leaves b to the second word.
                if (op.type == SYMBOL_OP)
                    line += " [" + relocName(op.relocType) + "]";
            }
            result.push_back(line);
        }
        return result;
    }

    // Appends the block; the records made and the diagnostic lines printed.
    std::pair<Lines, Lines> translate(const Lines &text)
    {
        HInst *list = block(text);
        const OCode *mark = ocListTail();
        // Zero means the append ran to its end. Errors below the limit do not change that, since
        // the diagnostic cases pass through here too.
        EXPECT_EQ(capture([list] { ocAddInlineAsm(list); }), 0u);
        Lines printed;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            printed.push_back(line);
        return {records(mark), printed};
    }

    std::deque<AsmOperand> operandStore;
    std::map<std::string, SymtblEntry *> labels;
};

TEST_F(InlineAsmTest, ItemsBecomeRecords)
{
    struct Case {
        const char *name;
        Lines items;
        Lines records;
    };
    // In the split cases 0x234 gives 2 for the first LFSR word and 0x34, which is 52, for the
    // second. The CALL target 0x1234 is halved to 0x91A, whose low byte 0x1A is 26 and whose upper
    // part is 9.
    const Case cases[] = {
        {"a literal", {"movlw 5"}, {"movlw 5"}},
        {"a file operand with its flags, any case", {"ADDWF x + 1, 0, 1"}, {"addwf x + 1, 0, 1 [F]"}},
        {"the address of LFSR is split between its words", {"lfsr 1, 0x234"}, {"lfsr 1, 2", "word2 52"}},
        {"a symbolic LFSR address relocates in both words", {"lfsr 2, buf + 3"},
         {"lfsr 2, buf + 3 [LFSR1]", "word2 buf + 3 [LFSR2]"}},
        {"MOVFF carries its destination in the second word", {"movff a, b"}, {"movff a, b [FF1] [none]", "word2 b [FF2]"}},
        {"CALL continues its target", {"call f, 0"}, {"call f, 0 [CALL]", "word2 f [CALL2]"}},
        {"GOTO continues its target", {"goto f"}, {"goto f [GOTO]", "word2 f [CALL2]"}},
        // A literal target is a byte address, split as the relocation of a
        // symbol splits it: bits 1-8 and bits 9-20.
        {"a literal CALL target", {"call 0x1234, 1"}, {"call 26, 1", "word2 9"}},
        {"a label item between two instructions", {"movlw 1", "here:", "bra here"},
         {"movlw 1", "label here", "bra here [BRA]"}},
        {"no operands", {"nop", "daw"}, {"nop", "daw"}},
    };
    for (const Case &c : cases) {
        ocFreeList();
        objFinish();
        ocOpen();
        const auto got = translate(c.items);
        EXPECT_EQ(got.first, c.records) << c.name << ": got\n" << ListBuilder::show(got.first);
        EXPECT_EQ(got.second, Lines()) << c.name;
    }
    // Nothing resets the count inside the loop, so this covers all the cases together.
    EXPECT_EQ(getErrorCount(), 0u);
}

TEST_F(InlineAsmTest, DiagnosticsNameTheItemsLine)
{
    symbolNamed("x");
    struct Case {
        const char *name;
        Lines items;
        Lines records;
        Lines printed;
    };
    // The three errors differ in what they leave behind. After 1250 the instruction is still
    // appended with 0 in place of the symbol; after 1251 or 1252 the item yields no record. In
    // each case the following items are still translated.
    const Case cases[] = {
        {"a symbol for the fast flag of CALL: 0, both words appended",
         {"call f, x"},
         {"call f, 0 [CALL]", "word2 f [CALL2]"},
         {"unit.c:20:Error [1250] 'call' operand two must be a literal"}},
        {"a symbol for a bit number",
         {"nop", "bsf x, y, 0"},
         {"nop", "bsf x, 0, 0 [F]"},
         {"unit.c:21:Error [1250] 'bsf' operand two must be a literal"}},
        {"a symbol for a file-select register",
         {"lfsr x, 5"},
         {"lfsr 0, 0", "word2 5"},
         {"unit.c:20:Error [1250] 'lfsr' operand one must be a literal"}},
        {"a symbol for the access bit", {"clrf x, y"}, {"clrf x, 0 [F]"},
         {"unit.c:20:Error [1250] 'clrf' operand two must be a literal"}},
        {"a symbol for operand three", {"movf x, 0, y"}, {"movf x, 0, 0 [F]"},
         {"unit.c:20:Error [1250] 'movf' operand three must be a literal"}},
        {"an operand missing, one too many, a fourth: nothing appended",
         {"addlw", "nop 1", "movf x, 0, 0, 1", "movlw 7"},
         {"movlw 7"},
         {"unit.c:20:Error [1251] 'addlw' operand count mismatch", "unit.c:21:Error [1251] 'nop' operand count mismatch",
          "unit.c:22:Error [1251] 'movf' operand count mismatch"}},
        {"no default flags", {"movf x"}, {}, {"unit.c:20:Error [1251] 'movf' operand count mismatch"}},
        {"a mnemonic of another core family, and the items after it",
         {"movfp x, y", "here:", "movlw 1"},
         {"label here", "movlw 1"},
         {"unit.c:20:Error [1252] invalid opcode 'movfp' detected for processor '1D0332'"}},
        {"a word that is no mnemonic", {"frob 1"}, {}, {"unit.c:20:Error [1252] invalid opcode 'frob' detected for processor '1D0332'"}},
    };
    for (const Case &c : cases) {
        ocFreeList();
        objFinish();
        ocOpen();
        // The count is compared for each case below, so it has to start from zero each time.
        resetDiagnostics();
        const auto got = translate(c.items);
        EXPECT_EQ(got.first, c.records) << c.name << ": got\n" << ListBuilder::show(got.first);
        EXPECT_EQ(got.second, c.printed) << c.name << ": got\n" << ListBuilder::show(got.second);
        EXPECT_EQ(getErrorCount(), c.printed.size()) << c.name;
    }
}

TEST_F(InlineAsmTest, NestingEndsWithTheBlock)
{
    // One good item, one with a wrong operand count and one with a refused mnemonic: the level
    // must drop back to 0 even when the last item fails.
    translate({"movlw 1", "addlw", "movfp 1"});
    ocAddInst(newInstruction(), at(30))->data.inst.ins->opcode = NOP;
    EXPECT_EQ(ocListTail()->asmLevel, 0);
}

// The 25th error ends the phase inside the block: nothing is lost or left
// open (the sanitizers see the instruction being filled).
TEST_F(InlineAsmTest, ErrorLimitInsideTheBlock)
{
    // Each of the 30 items would report one error 1250, so the limit falls on the 25th and
    // capture() returns that number instead of 0.
    Lines items(30, "bsf x, y, 0");
    HInst *list = block(items);
    EXPECT_EQ(capture([list] { ocAddInlineAsm(list); }), 1250u);
    EXPECT_EQ(getErrorCount(), 25u);
    ocAddInst(newInstruction(), at(30))->data.inst.ins->opcode = NOP;
    EXPECT_EQ(ocListTail()->asmLevel, 0);
}

TEST_F(InlineAsmTest, EmittedWords)
{
    Type *f = newType();
    f->type = FUNCTION_TYPE;
    f->location = ROM_LOC;
    f->next = basic(BT_INT, BF_SIGNED);
    SymtblEntry *fn = variable("f", f);
    // The block stands between the begin and end records of a function, and the list is closed
    // before it goes to the emitter.
    ocAddBFunct(fn, at(19));
    HInst *list = block({"movlw 5", "lfsr 1, 0x234", "movff 0x123, 0x456", "call 0x1234, 0"});
    ocAddInlineAsm(list);
    ocAddEFunct(fn, at(30));
    ocClose();
    ASSERT_EQ(capture([] { emitOCodeList(ocListHead()); }), 0u) << output;
    std::unique_ptr<Coff> coff = Coff::make(path("unit.o"));
    ASSERT_NE(coff, nullptr);
    const auto found = coff->cRawData.find(".code_unit.o");
    ASSERT_NE(found, coff->cRawData.end());
    std::vector<uint16_t> words;
    // Joins two bytes into a word, low byte first. The bound i + 1 keeps the read of the second
    // byte inside the section.
    for (size_t i = 0; i + 1 < found->second.size(); i += 2)
        words.push_back(static_cast<uint16_t>(found->second.ptr()[i] | found->second.ptr()[i + 1] << 8));
    // Four items make seven words, as three of them take two: 0x0E05 is movlw 5, and 0xEE12 with
    // 0xF034 holds register 1 and address 0x234.
    EXPECT_EQ(words, (std::vector<uint16_t>{0x0E05, 0xEE12, 0xF034, 0xC123, 0xF456, 0xEC1A, 0xF009}));
}

} // namespace
