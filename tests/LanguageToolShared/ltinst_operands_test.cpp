// Operand properties and relocation types of the instruction-set table.
#include "ltinst.h"
#include "ltinstop.h"
#include "reloct.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Checks what the table says about instructions apart from their words: which operands they take,
// which relocation type each operand has, and whether a second word follows. Selected instructions
// are compared with full rows of expected values, and sweeps over all identifiers of a family then
// show that nothing outside the listed exceptions differs. One further test ties these properties
// to the encoding, by filling and clearing each operand and counting the bits that change. The
// property calls take an identifier and a family, and stop the program if that family lacks the
// instruction.
const uint8_t kFamilies[] = {CORE_BEXA, CORE_CORRA, CORE_AVREL, CORE_DALVO};

std::vector<uint8_t> familyIdentifiers(uint8_t family)
{
    std::vector<uint8_t> ids;
    for (int id = 1; id <= 98; ++id) {
        uint8_t found = 0;
        // Names unknown to the family are skipped. This matters because the results go straight
        // into the property calls, which stop the program for an identifier without a row.
        if (ltinstLookup(ltinstMnemonic(static_cast<uint8_t>(id)), &found, family))
            ids.push_back(found);
    }
    return ids;
}

uint16_t widthMask(uint8_t family)
{
    // Gives 14, 12 or 16 one-bits. The mask serves as a starting word with every bit of the
    // family's width set.
    return family == CORE_BEXA ? 0x3FFF : family == CORE_AVREL ? 0x0FFF : 0xFFFF;
}

struct Properties {
    uint8_t family;
    uint8_t id;
    int has[3];
    int twoWord;
    // A value of -1 means that the operand takes literals only.
    int reloc[3];
    int word2Reloc;
    // Not an index as ltinstHasOperand takes it: LFSR and MOVFF give 2 although they have no
    // operand 2. Nor does it tell whether a second word exists, since RCALL, TRAP and TRET give 0
    // and are one word long. Use ltinstIsTwoWord for that.
    int word2Operand;
};

TEST(LtinstOperands, PropertiesOfTheInstructionsThatMatter)
{
    // The same mnemonic can differ between families, so an identifier means little without its
    // family: CALL takes two operands and a relocation on Dalvo but one literal on Corra, and
    // MOVLW has RELOCT_F on Dalvo and -1 on Corra.
    const Properties cases[] = {
        {CORE_DALVO, MOVFF, {1, 1, 0}, 1, {RELOCT_FF1, -1, -1}, RELOCT_FF2, 2},
        {CORE_DALVO, LFSR, {1, 1, 0}, 1, {-1, RELOCT_LFSR1, -1}, RELOCT_LFSR2, 2},
        {CORE_DALVO, CALL, {1, 1, 0}, 1, {RELOCT_CALL, -1, -1}, RELOCT_CALL2, 1},
        {CORE_DALVO, GOTO, {1, 0, 0}, 1, {RELOCT_GOTO, -1, -1}, RELOCT_CALL2, 1},
        {CORE_DALVO, MOVLW, {1, 0, 0}, 0, {RELOCT_F, -1, -1}, -1, -1},
        {CORE_DALVO, ADDWF, {1, 1, 1}, 0, {RELOCT_F, -1, -1}, -1, -1},
        {CORE_DALVO, BCF, {1, 1, 1}, 0, {RELOCT_F, -1, -1}, -1, -1},
        {CORE_DALVO, MOVLB, {1, 0, 0}, 0, {RELOCT_MOVLB, -1, -1}, -1, -1},
        {CORE_DALVO, RETFIE, {1, 0, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_DALVO, RETURN, {1, 0, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_DALVO, WORD2, {1, 0, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_DALVO, BRA, {1, 0, 0}, 0, {RELOCT_BRA, -1, -1}, -1, -1},
        {CORE_DALVO, RCALL, {1, 0, 0}, 0, {RELOCT_BRA, -1, -1}, -1, 0},
        {CORE_DALVO, TRAP, {0, 0, 0}, 0, {-1, -1, -1}, -1, 0},
        {CORE_DALVO, TRET, {0, 0, 0}, 0, {-1, -1, -1}, -1, 0},
        {CORE_DALVO, NOP, {0, 0, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_DALVO, TBLRDPOSTINC, {0, 0, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_CORRA, TABLRD, {1, 1, 1}, 0, {-1, -1, -1}, -1, -1},
        {CORE_CORRA, ADDLW, {1, 0, 0}, 0, {RELOCT_F, -1, -1}, -1, -1},
        {CORE_CORRA, MOVLW, {1, 0, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_CORRA, CALL, {1, 0, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_BEXA, BCF, {1, 1, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_BEXA, TRIS, {1, 0, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_BEXA, CLRW, {0, 0, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_AVREL, GOTO, {1, 0, 0}, 0, {-1, -1, -1}, -1, -1},
        {CORE_AVREL, ADDWF, {1, 1, 0}, 0, {-1, -1, -1}, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << ltinstMnemonic(c.id) << " family " << int(c.family));
        EXPECT_EQ(ltinstHasOperand0(c.id, c.family), c.has[0]);
        EXPECT_EQ(ltinstHasOperand1(c.id, c.family), c.has[1]);
        EXPECT_EQ(ltinstHasOperand2(c.id, c.family), c.has[2]);
        EXPECT_EQ(ltinstOperand0Reloc(c.id, c.family), c.reloc[0]);
        EXPECT_EQ(ltinstOperand1Reloc(c.id, c.family), c.reloc[1]);
        EXPECT_EQ(ltinstOperand2Reloc(c.id, c.family), c.reloc[2]);
        // The indexed calls must give the same answers as the numbered ones above.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(ltinstHasOperand(c.id, c.family, k), c.has[k]);
            EXPECT_EQ(ltinstOperandReloc(c.id, c.family, k), c.reloc[k]);
        }
        EXPECT_EQ(ltinstIsTwoWord(c.id, c.family), c.twoWord);
        EXPECT_EQ(ltinstWord2Reloc(c.id, c.family), c.word2Reloc);
        EXPECT_EQ(ltinstWord2Operand(c.id, c.family), c.word2Operand);
    }
}

TEST(LtinstOperands, DalvoRelocationTypesByGroup)
{
    struct Group {
        std::vector<uint8_t> ids;
        // Relocation type of operand 0, shared by the whole group. LFSR is listed with -1 because
        // its symbolic operand is operand 1.
        int reloc0;
    };
    const Group groups[] = {
        {{BC, BN, BNC, BNN, BNOV, BNZ, BOV, BZ}, RELOCT_CONDBRA},
        {{BRA, RCALL}, RELOCT_BRA},
        {{CALL}, RELOCT_CALL},
        {{GOTO}, RELOCT_GOTO},
        {{LFSR}, -1},
        {{MOVFF}, RELOCT_FF1},
        {{MOVLB}, RELOCT_MOVLB},
        {{ADDLW, ADDWF, ADDWFC, ANDLW, ANDWF, BCF, BSF, BTFSC, BTFSS, BTG, CLRF, COMF, CPFSEQ,
          CPFSGT, CPFSLT, DCFSNZ, DECF, DECFSZ, INCF, INCFSZ, INFSNZ, IORLW, IORWF, MOVF, MOVLW,
          MOVWF, MULLW, MULWF, NEGF, RETLW, RLCF, RLNCF, RRCF, RRNCF, SETF, SUBFWB, SUBLW, SUBWF,
          SUBWFB, SWAPF, TSTFSZ, XORLW, XORWF},
         RELOCT_F},
    };
    // Remembers what the groups cover, so that the sweep below can demand -1 from all the rest. A
    // Dalvo instruction given a relocation for operand 0 must therefore be added to a group.
    std::set<uint8_t> listed;
    for (const auto &g : groups) {
        for (uint8_t id : g.ids) {
            EXPECT_EQ(ltinstOperand0Reloc(id, CORE_DALVO), g.reloc0) << ltinstMnemonic(id);
            listed.insert(id);
        }
    }
    // Every other Dalvo instruction (RETFIE, RETURN, WORD2 and those without
    // operands) takes literals only; operand 1 is symbolic only for LFSR and
    // operand 2 never.
    for (uint8_t id : familyIdentifiers(CORE_DALVO)) {
        SCOPED_TRACE(ltinstMnemonic(id));
        if (!listed.count(id)) {
            EXPECT_EQ(ltinstOperand0Reloc(id, CORE_DALVO), -1);
        }
        EXPECT_EQ(ltinstOperand1Reloc(id, CORE_DALVO), id == LFSR ? RELOCT_LFSR1 : -1);
        EXPECT_EQ(ltinstOperand2Reloc(id, CORE_DALVO), -1);
    }
}

TEST(LtinstOperands, OtherFamiliesHaveNoTwoWordOrSymbolicOperandsButCorraAddlw)
{
    for (uint8_t family : {CORE_BEXA, CORE_CORRA, CORE_AVREL}) {
        for (uint8_t id : familyIdentifiers(family)) {
            SCOPED_TRACE(testing::Message() << ltinstMnemonic(id) << " family " << int(family));
            EXPECT_EQ(ltinstIsTwoWord(id, family), 0);
            EXPECT_EQ(ltinstWord2Reloc(id, family), -1);
            EXPECT_EQ(ltinstWord2Operand(id, family), -1);
            // The single exception outside Dalvo, and for operand 0 only.
            const bool corraAddlw = family == CORE_CORRA && id == ADDLW;
            EXPECT_EQ(ltinstOperandReloc(id, family, 0), corraAddlw ? RELOCT_F : -1);
            EXPECT_EQ(ltinstOperandReloc(id, family, 1), -1);
            EXPECT_EQ(ltinstOperandReloc(id, family, 2), -1);
        }
    }
}

TEST(LtinstOperands, TwoWordInstructionsAreExactlyDalvoCallGotoLfsrMovff)
{
    std::set<uint8_t> twoWord;
    for (uint8_t id : familyIdentifiers(CORE_DALVO)) {
        if (ltinstIsTwoWord(id, CORE_DALVO))
            twoWord.insert(id);
    }
    // Comparing whole sets catches a missing instruction as well as an extra one. The outer
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(twoWord, (std::set<uint8_t>{CALL, GOTO, LFSR, MOVFF}));
}

TEST(LtinstOperands, OperandsTakenAreTheFieldsTheSettersFill)
{
    // Setting an operand the instruction takes changes its word; setting one
    // it does not take leaves the word alone. Dalvo MOVFF's operand 1 lies in
    // the second word, so its first word keeps it at 0.
    for (uint8_t family : kFamilies) {
        for (uint8_t id : familyIdentifiers(family)) {
            SCOPED_TRACE(testing::Message() << ltinstMnemonic(id) << " family " << int(family));
            uint16_t base = 0;
            ltinstSetOpcode(&base, id, family);
            // Happens for Avrel TRIS, whose opcode on 0 gives the NOP word 0x000. Starting from
            // 0x0FFF, the opcode setter clears the fixed bits and leaves the operand bits set,
            // giving 0x007, which decodes as TRIS. Without this the setters would work on NOP and
            // change nothing.
            if (ltinstDecode(base, family) != id) {
                base = widthMask(family);
                ltinstSetOpcode(&base, id, family);
            }
            ASSERT_EQ(ltinstDecode(base, family), id);
            for (int k = 0; k < 3; ++k) {
                // Both copies start from the same word, one to have the operand filled and the
                // other to have it cleared. Any difference between them is then exactly the
                // operand's field, whatever the base held there.
                uint16_t word = base;
                uint16_t cleared = base;
                if (k == 0) {
                    ltinstSetOperand0(&word, 0xFFFF, family);
                    ltinstSetOperand0(&cleared, 0, family);
                } else if (k == 1) {
                    ltinstSetOperand1(&word, 0xFFFF, family);
                    ltinstSetOperand1(&cleared, 0, family);
                } else {
                    ltinstSetOperand2(&word, 0xFFFF, family);
                    ltinstSetOperand2(&cleared, 0, family);
                }
                // Having an operand and having a field for it in the first word are the same thing
                // except for this one.
                const bool inWord = ltinstHasOperand(id, family, k) && !(family == CORE_DALVO && id == MOVFF && k == 1);
                EXPECT_EQ(word != cleared, inWord) << "operand " << k;
                // The width is the number of bits the setter fills.
                EXPECT_EQ(__builtin_popcount(static_cast<unsigned>(word ^ cleared)), ltinstOperandWidth(id, family, k))
                    << "operand " << k;
            }
        }
    }
    EXPECT_EQ(ltinstOperand1(0xC237, CORE_DALVO), 0u);
    // The widths the inline assembler checks literals against.
    EXPECT_EQ(ltinstOperandWidth(MOVLW, CORE_DALVO, 0), 8);
    EXPECT_EQ(ltinstOperandWidth(BRA, CORE_DALVO, 0), 11);
    EXPECT_EQ(ltinstOperandWidth(BC, CORE_DALVO, 0), 8);
    EXPECT_EQ(ltinstOperandWidth(BCF, CORE_DALVO, 1), 3);
    EXPECT_EQ(ltinstOperandWidth(LFSR, CORE_DALVO, 0), 2);
    // Counts only the bits held in the first word.
    EXPECT_EQ(ltinstOperandWidth(LFSR, CORE_DALVO, 1), 4);
    EXPECT_EQ(ltinstOperandWidth(MOVFF, CORE_DALVO, 0), 12);
    // Width 0 does not mean that the operand is absent: ltinstHasOperand reports 1 here. Code that
    // checks a literal against the width has to tell the two apart.
    EXPECT_EQ(ltinstOperandWidth(MOVFF, CORE_DALVO, 1), 0);
}

struct OperandMisuse {
    const char *what;
    void (*call)();
};

TEST(LtinstOperandsDeathTest, ProgrammingErrorsStopWithAnAssertion)
{
    // Operand indices -1 and 3 lie just outside the valid 0 to 2. LFSR on Corra and MOVFF on Avrel
    // are identifiers that exist only in another family; asking about them must stop the program
    // and not return "no operand" or -1.
    const OperandMisuse cases[] = {
        {"index 3", [] { ltinstHasOperand(ADDWF, CORE_DALVO, 3); }},
        {"index -1", [] { ltinstOperandReloc(ADDWF, CORE_DALVO, -1); }},
        {"identifier 0", [] { ltinstHasOperand0(0, CORE_DALVO); }},
        {"BANKSEL", [] { ltinstIsTwoWord(BANKSEL, CORE_DALVO); }},
        {"PAGESEL", [] { ltinstWord2Reloc(PAGESEL, CORE_BEXA); }},
        {"identifier of another family", [] { ltinstOperand0Reloc(LFSR, CORE_CORRA); }},
        {"Dalvo-only identifier on Avrel", [] { ltinstWord2Operand(MOVFF, CORE_AVREL); }},
        {"family 0", [] { ltinstHasOperand1(ADDWF, 0); }},
        {"family 5", [] { ltinstOperand2Reloc(ADDWF, 5); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Runs each call in a child process and expects exit code 1 together with the assertion
        // text. A call that simply returned would fail the case.
        EXPECT_EXIT(c.call(), testing::ExitedWithCode(1),
                    "Assertion failed: .*, module ltinst[a-z]*\\.cpp, line [0-9]+");
    }
}

} // namespace
