// The disassembler's exact texts and the mnemonic lookup.
#include "ltinst.h"
#include "ltinstop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row for the disassembler: address, word and the word after it go in, and the exact text and
// the number of words consumed come out. The text includes the trailing blanks of a mnemonic
// without operands.
struct Line {
    uint8_t family;
    uint32_t address;
    uint16_t word;
    uint16_t next;
    const char *text;
    uint8_t used;
};

TEST(LtinstDisassemble, ExactTexts)
{
    // Dalvo branch targets are the address plus 2 plus twice the signed offset: 0xE2FF at 0x100
    // has offset -1, so 0x100 + 2 - 2 gives 0x100, and 0xE2FE at 0 wraps to 0xfffffffe in 32 bits.
    // CALL and GOTO put the low 12 bits of the second word above the low byte of the first and
    // double the result: 0xEF12 with 0xF001 gives 0x112, printed as 0x224.
    const Line cases[] = {
        // Field values in lower-case hexadecimal after a ten-character mnemonic.
        {CORE_BEXA, 0, 0x0783, 0, "ADDWF     0x3,0x1", 1},
        {CORE_BEXA, 0, 0x0062, 0, "OPTION    ", 1},
        {CORE_BEXA, 0, 0x0067, 0, "TRIS      0x7", 1},
        {CORE_BEXA, 0, 0x0060, 0, "TRIS      0x0", 1},
        {CORE_BEXA, 0x500, 0x2005, 0, "CALL      0x5", 1},
        {CORE_BEXA, 0, 0xFE05, 0, "ADDLW     0x5", 1},
        {CORE_AVREL, 0, 0x040, 0, "CLRW      ", 1},
        {CORE_AVREL, 0, 0x005, 0, "TRIS      0x5", 1},
        {CORE_AVREL, 0, 0x5A3, 0, "BSF       0x3,0x5", 1},
        {CORE_CORRA, 0, 0xA9FF, 0, "TABLRD    0x0,0x1,0xff", 1},
        {CORE_CORRA, 0x100, 0xB7AB, 0xF000, "LCALL     0xab", 1},
        {CORE_CORRA, 0x100, 0xE005, 0xF000, "CALL      0x5", 1},
        {CORE_CORRA, 0, 0x5F34, 0, "MOVPF     0x1f,0x34", 1},
        // Dalvo mnemonics longer than ten characters get no blank.
        {CORE_DALVO, 0, 0x0000, 0, "NOP       ", 1},
        {CORE_DALVO, 0, 0x0009, 0, "TBLRDPOSTINC", 1},
        {CORE_DALVO, 0, 0x000F, 0, "TBLWTPREINC", 1},
        {CORE_DALVO, 0, 0x0011, 0, "RETFIE    0x1", 1},
        {CORE_DALVO, 0, 0x2680, 0, "ADDWF     0x80,0x1,0x0", 1},
        {CORE_DALVO, 0, 0xF123, 0, "WORD2     0x123", 1},
        // Relative branches print their target.
        {CORE_DALVO, 0x100, 0xE2FF, 0, "BC        0x100", 1},
        {CORE_DALVO, 0x1000, 0xD800, 0, "RCALL     0x1002", 1},
        {CORE_DALVO, 0, 0xE2FE, 0, "BC        0xfffffffe", 1},
        {CORE_DALVO, 0, 0xE07F, 0, "BZ        0x100", 1},
        {CORE_DALVO, 0, 0xD3FF, 0, "BRA       0x800", 1},
        {CORE_DALVO, 0x1000, 0xD400, 0, "BRA       0x802", 1},
        {CORE_DALVO, 0, 0xDC00, 0, "RCALL     0xfffff802", 1},
        // Two-word instructions join their second word when it is WORD2.
        {CORE_DALVO, 0, 0xEC00, 0xF123, "CALL      0x24600,0x0", 2},
        {CORE_DALVO, 0, 0xEC00, 0x0000, "CALL      ???,0x0", 1},
        {CORE_DALVO, 0, 0xED00, 0xF000, "CALL      0x0,0x1", 2},
        {CORE_DALVO, 0, 0xECFF, 0xFFFF, "CALL      0x1ffffe,0x0", 2},
        {CORE_DALVO, 0, 0xEF12, 0xF001, "GOTO      0x224", 2},
        {CORE_DALVO, 0, 0xEF12, 0x0002, "GOTO      ???", 1},
        {CORE_DALVO, 0, 0xEE3F, 0xF123, "LFSR      0x3,0xf23", 2},
        {CORE_DALVO, 0, 0xEE3F, 0x0000, "LFSR      0x3,???", 1},
        {CORE_DALVO, 0, 0xC237, 0xF123, "MOVFF     0x237,0x123", 2},
        {CORE_DALVO, 0, 0xC000, 0xEE00, "MOVFF     0x0,???", 1},
    };
    for (const auto &c : cases) {
        // Cleared for each row, so a count left by the row before cannot satisfy the check.
        uint8_t used = 0;
        const char *text = ltinstDisassemble(c.address, c.word, c.next, &used, c.family);
        EXPECT_STREQ(text, c.text) << "family " << int(c.family) << " word 0x" << std::hex << c.word;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

TEST(LtinstDisassemble, EachFamilyKeepsItsOwnLine)
{
    uint8_t used = 0;
    const char *bexa = ltinstDisassemble(0, 0x0783, 0, &used, CORE_BEXA);
    // Copied before the other calls, because the returned pointer leads to a buffer that a later
    // call can overwrite; the copy is what the buffer is compared with afterwards.
    const std::string bexaText = bexa;
    ltinstDisassemble(0, 0x0000, 0, &used, CORE_DALVO);
    ltinstDisassemble(0, 0x000, 0, &used, CORE_AVREL);
    EXPECT_EQ(std::string(bexa), bexaText);
    const char *again = ltinstDisassemble(0, 0x0062, 0, &used, CORE_BEXA);
    EXPECT_EQ(again, bexa);  // the same buffer, overwritten
    EXPECT_STREQ(bexa, "OPTION    ");
}

TEST(LtinstDisassemble, EveryValidWordGivesItsMnemonic)
{
    for (uint8_t family : {CORE_BEXA, CORE_CORRA, CORE_AVREL, CORE_DALVO}) {
        // The counter is wider than a word: a 16-bit one would wrap from 0xFFFF to 0 and the loop
        // would never end.
        for (uint32_t w = 0; w <= 0xFFFF; ++w) {
            const uint16_t word = static_cast<uint16_t>(w);
            // Words the family does not have must be skipped, since disassembling one ends the
            // process.
            if (!ltinstIsValid(word, family))
                continue;
            uint8_t used = 0;
            // 0xF0FF reads as WORD2 in the Dalvo family, so its two-word instructions find their
            // second half and the count below must be 2 for them.
            const std::string text = ltinstDisassemble(0x200, word, 0xF0FF, &used, family);
            const std::string mnemonic = ltinstMnemonic(ltinstDecode(word, family));
            ASSERT_EQ(text.compare(0, mnemonic.size(), mnemonic), 0) << text;
            // A short mnemonic is padded to ten characters, so even NOP without operands reaches
            // this length.
            ASSERT_GE(text.size(), 10u) << text;
            ASSERT_LT(text.size(), 80u) << text;
            ASSERT_EQ(used, ltinstIsTwoWord(ltinstDecode(word, family), family) ? 2 : 1) << text;
        }
    }
}

struct Lookup {
    uint8_t family;
    const char *text;
    int found;
    // Compared only when found is 1; the 0 in the failing rows is a filler.
    uint8_t id;
};

TEST(LtinstLookup, FindsTheFamilysMnemonicsIgnoringCase)
{
    // The failing rows cover names of another family, blanks before or after a name, the empty
    // text, a name cut short (ADDL) and one with a letter too many (ADDLWX): a match takes the
    // whole text.
    const Lookup cases[] = {
        {CORE_DALVO, "movlw", 1, MOVLW},
        {CORE_DALVO, "MovLw", 1, MOVLW},
        {CORE_DALVO, "WORD2", 1, WORD2},
        {CORE_DALVO, "tblrdPostInc", 1, TBLRDPOSTINC},
        {CORE_BEXA, "option", 1, OPTION},
        {CORE_CORRA, "tablrd", 1, TABLRD},
        {CORE_AVREL, "TRIS", 1, TRIS},
        {CORE_DALVO, "OPTION", 0, 0},
        {CORE_CORRA, "LFSR", 0, 0},
        {CORE_BEXA, "WORD2", 0, 0},
        {CORE_DALVO, "nop ", 0, 0},
        {CORE_DALVO, " nop", 0, 0},
        {CORE_DALVO, "", 0, 0},
        {CORE_DALVO, "ADDL", 0, 0},
        {CORE_DALVO, "ADDLWX", 0, 0},
        {CORE_DALVO, "BANKSEL", 0, 0},
        {CORE_BEXA, "PAGESEL", 0, 0},
    };
    for (const auto &c : cases) {
        // A start value that shows whether the lookup wrote to id: a failed one must leave the 200
        // in place.
        uint8_t id = 200;
        EXPECT_EQ(ltinstLookup(c.text, &id, c.family), c.found) << '"' << c.text << '"';
        EXPECT_EQ(id, c.found ? c.id : 200) << '"' << c.text << '"';
    }
}

// A round trip from word to id to mnemonic and back. It also proves that no two ids of a family
// share a mnemonic, as the lookup could return only one of them.
TEST(LtinstLookup, EveryMnemonicOfAFamilyIsFoundInLowerCase)
{
    for (uint8_t family : {CORE_BEXA, CORE_CORRA, CORE_AVREL, CORE_DALVO}) {
        for (uint32_t w = 0; w <= 0xFFFF; w += 1) {
            const uint16_t word = static_cast<uint16_t>(w);
            if (!ltinstIsValid(word, family))
                continue;
            const uint8_t id = ltinstDecode(word, family);
            std::string lower = ltinstMnemonic(id);
            // Only A to Z change, so the digit in WORD2 stays.
            for (char &ch : lower)
                ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
            uint8_t found = 0;
            ASSERT_EQ(ltinstLookup(lower.c_str(), &found, family), 1) << lower;
            ASSERT_EQ(found, id) << lower;
        }
    }
}

TEST(LtinstDisassembleDeathTest, InvalidWordOrFamilyStops)
{
    uint8_t used = 0;
    // EXPECT_EXIT runs the call in a child process, so the exit with status 1 does not end the
    // test program; the pattern is matched against what the child wrote to standard error.
    EXPECT_EXIT(ltinstDisassemble(0, 0x0002, 0, &used, CORE_DALVO), testing::ExitedWithCode(1),
                "Assertion failed: .*, module ltinst[a-z]*\\.cpp, line [0-9]+");
    // Word 0 is a valid NOP for Dalvo, which leaves the family number as the only reason to stop.
    EXPECT_EXIT(ltinstDisassemble(0, 0x0000, 0, &used, 0), testing::ExitedWithCode(1),
                "Assertion failed: .*, module ltinst[a-z]*\\.cpp, line [0-9]+");
    uint8_t id = 0;
    // The lookup checks its family as well, rather than answering 0 as it does for an unknown
    // name.
    EXPECT_EXIT(ltinstLookup("nop", &id, 7), testing::ExitedWithCode(1),
                "Assertion failed: .*, module ltinst[a-z]*\\.cpp, line [0-9]+");
}

} // namespace
