// The instruction record: making, copying, and the assembly text.
#include <string>
#include <vector>

#include "instruction.h"
#include "ltinstop.h"
#include "ocode_fixture.h"
#include "reloct.h"

namespace {

// Checks the instruction record without an output-code list: a new one is zeroed, instructionText
// renders it as assembly text, and copyInstruction gives a separate record. The tests describe
// operands as Op values; make() turns them into a record through the fixture's makeInstruction and
// notes it in made. TearDown frees what made holds, so a record obtained in another way has to be
// pushed there by hand.
class InstructionTest : public OcodeTest {
protected:
    Instruction *make(uint8_t opcode, const std::vector<Op> &ops)
    {
        made.push_back(makeInstruction(opcode, ops));
        return made.back();
    }
    // An operand of the symbol of that name (made on first use; null for none).
    Op sym(const char *name, int32_t offset, int16_t reloc)
    {
        // The qualified call is needed because this overload, which takes a name, hides the
        // inherited sym, which takes a table entry.
        return OcodeTest::sym(name != nullptr ? symbolNamed(name) : nullptr, offset, reloc);
    }
    SymtblEntry *symbolNamed(const char *name)
    {
        // Looking the name up first means that the many rows using "tbl" share one symbol instead
        // of declaring it again.
        if (SymtblEntry *s = lookupSymbol(name, LOOKUP_ALL))
            return s;
        return variable(name, basic(BT_CHAR, BF_SIGNED));
    }
    void TearDown() override
    {
        // These instructions are not attached to output-code records, so they are freed here and
        // not along with the list.
        for (Instruction *ins : made)
            freeInstruction(ins);
        OcodeTest::TearDown();
    }
    std::vector<Instruction *> made;
};

TEST_F(InstructionTest, NewRecordIsAllZero)
{
    Instruction *ins = newInstruction();
    made.push_back(ins);
    EXPECT_EQ(ins->opcode, 0);
    for (const Operand &op : ins->operand) {
        EXPECT_EQ(op.type, EMPTY_OP);
        EXPECT_EQ(op.symbol, nullptr);
        EXPECT_EQ(op.value, 0);
        EXPECT_EQ(op.offset, 0);
        EXPECT_EQ(op.relocType, 0);
    }
}

TEST_F(InstructionTest, TextOfOperandsAndRelocationPrefixes)
{
    struct Case {
        uint8_t opcode;
        std::vector<Op> ops;
        const char *text;
    };
    // An offset is printed after " + " with its own sign, so -2 gives "+ -2", and an offset of 0
    // is left out. RELOCT_HIGH wraps the name together with its offset, while RELOCT_LOW and
    // RELOCT_F add no prefix.
    const Case cases[] = {
        {MOVF, {sym("x", 1, RELOCT_F), lit(0), lit(1)}, "movf x + 1, 0, 1"},
        {MOVLW, {sym("tbl", 0, RELOCT_HIGH)}, "movlw high( tbl )"},
        {BRA, {lit(-3)}, "bra -3"},
        {MOVLW, {sym("buf", -2, RELOCT_LOW)}, "movlw buf + -2"},
        {MOVLW, {sym("tbl", 0, RELOCT_UPPER)}, "movlw upper( tbl )"},
        {MOVLW, {sym("tbl", 4, RELOCT_HIGH)}, "movlw high( tbl + 4 )"},
        // Section sizes and ends: a prefix in operands 0 and 1 only.
        {MOVLW, {sym("tbl", 0, RELOCT_SCNSZ_UPPER)}, "movlw tbl"},
        {MOVLW, {sym("tbl", 0, RELOCT_SCNEND_UPPER)}, "movlw tbl"},
        {MOVLW, {sym("tbl", 0, RELOCT_SCNSZ_LOW)}, "movlw scnsz_low( tbl )"},
        {MOVLW, {sym("tbl", 0, RELOCT_SCNSZ_HIGH)}, "movlw scnsz_high( tbl )"},
        {MOVLW, {sym("tbl", 0, RELOCT_SCNEND_HIGH)}, "movlw scn_high( tbl )"},
        {MOVLW, {sym("tbl", 0, RELOCT_SCNEND_LOW)}, "movlw scn_low( tbl )"},
        {LFSR, {lit(0), sym("tbl", 0, RELOCT_SCNEND_LOW)}, "lfsr 0, scn_low( tbl )"},
        {MOVF, {lit(1), lit(0), sym("tbl", 0, RELOCT_SCNEND_LOW)}, "movf 1, 0, tbl"},
        {MOVF, {lit(1), lit(0), sym("tbl", 0, RELOCT_SCNSZ_HIGH)}, "movf 1, 0, tbl"},
        {MOVF, {lit(1), lit(0), sym("tbl", 0, RELOCT_HIGH)}, "movf 1, 0, high( tbl )"},
        // An empty operand adds nothing, not even its separator.
        {RETFIE, {none(), lit(5)}, "retfie, 5"},
        {MOVWF, {sym(nullptr, 0, RELOCT_F)}, "movwf #null#"},
        {MOVWF, {sym(nullptr, 3, RELOCT_HIGH)}, "movwf high( #null# + 3 )"},
        {CALL, {sym("f", 0, RELOCT_CALL), lit(0)}, "call f, 0"},
        {WORD2, {sym("f", 0, RELOCT_CALL2)}, "word2 f"},
        {TBLRDPOSTINC, {}, "tblrdpostinc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(std::string(instructionText(make(c.opcode, c.ops))), c.text);
}

TEST_F(InstructionTest, TextBufferIsReusedAndGrows)
{
    // The second text has 310 characters: 6 for "movwf ", 300 for the name and 4 for " + 7".
    const std::string longName(300, 'n');
    const char *first = instructionText(make(MOVLW, {lit(1)}));
    // Compared before the next call, because that call may overwrite or move the shared buffer.
    EXPECT_STREQ(first, "movlw 1");
    const char *second = instructionText(make(MOVWF, {sym(longName.c_str(), 7, RELOCT_F)}));
    EXPECT_EQ(std::string(second), "movwf " + longName + " + 7");
    const char *third = instructionText(make(NOP, {}));
    // Equal addresses show that both calls return the same buffer. The text at third is still
    // "nop" afterwards because the second call writes the same word.
    EXPECT_EQ(third, instructionText(make(NOP, {})));
    EXPECT_STREQ(third, "nop");
}

TEST_F(InstructionTest, CopyIsEqualAndIndependent)
{
    Instruction *source = make(MOVFF, {sym("a", 2, RELOCT_FF1), sym("b", -1, RELOCT_F)});
    Instruction *copy = copyInstruction(source);
    made.push_back(copy);
    // Stops here if both are one record, since the writes below would then change the source as
    // well.
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->opcode, source->opcode);
    for (int i = 0; i < kInstructionOperands; ++i) {
        EXPECT_EQ(copy->operand[i].type, source->operand[i].type);
        EXPECT_EQ(copy->operand[i].symbol, source->operand[i].symbol);
        EXPECT_EQ(copy->operand[i].value, source->operand[i].value);
        EXPECT_EQ(copy->operand[i].offset, source->operand[i].offset);
        EXPECT_EQ(copy->operand[i].relocType, source->operand[i].relocType);
    }
    copy->opcode = MOVWF;
    copy->operand[0].offset = 9;
    copy->operand[1].type = EMPTY_OP;
    EXPECT_EQ(source->opcode, MOVFF);
    EXPECT_EQ(source->operand[0].offset, 2);
    EXPECT_EQ(source->operand[1].type, SYMBOL_OP);
    // The copy is shallow with respect to symbols: both operands still point to one table entry.
    EXPECT_EQ(copy->operand[0].symbol, source->operand[0].symbol);
}

} // namespace
