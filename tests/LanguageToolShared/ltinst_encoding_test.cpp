// Decoding, validity, operand fields and the setters of the instruction-set
// table, over every word of every family and at the documented edge cases.
#include "ltinst.h"
#include "ltinstop.h"
#include "ltinstrows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Checks the instruction table through its public calls and, in one test, through the row lookups
// beneath them. The sweeping tests walk families() and then the words or identifiers of a family,
// while the others compare chosen words with results written out by hand. Where a sweep meets
// words of no row it asks for validity first, because ltinstDecode stops the program on such a
// word. Words are built opcode first, then operands, because the operand setters decode the word
// to find their fields. Sweeps that count mismatches give up at about ten, so a broken table does
// not flood the output.
struct FamilyInfo {
    uint8_t code;
    const char *name;
    // Bits that take part in decoding: 14 for Bexa, 12 for Avrel, 16 for the other two. Its
    // complement selects the high bits, which the setters must carry over unchanged.
    uint16_t widthMask;
    // Expected number of identifiers that identifiersOf finds. Adding or removing a row in the
    // table means changing this number too.
    size_t instructions;
    // Bits that an instruction's encoding ignores (not opcode, not operand).
    std::map<uint8_t, uint16_t> ignoredBits;
};

const std::vector<FamilyInfo> &families()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Instructions without an entry in the last member have no ignored bits. Ignored bits
    // need not be free in combination: Bexa NOP ignores 0x0020 and 0x0040 one at a time, but with
    // both set the word 0x0060 decodes as TRIS.
    static const std::vector<FamilyInfo> kFamilies = {
        {CORE_BEXA, "Bexa", 0x3FFF, 37,
         {{ADDLW, 0x0100}, {CLRW, 0x007F}, {MOVLW, 0x0300}, {NOP, 0x0060}, {RETLW, 0x0300},
          {SUBLW, 0x0100}}},
        {CORE_CORRA, "Corra", 0xFFFF, 61,
         {{MOVLB, 0x00F0}, {MOVLR, 0x010F}, {TLRD, 0x0100}, {TLWT, 0x0100}}},
        {CORE_AVREL, "Avrel", 0x0FFF, 33, {}},
        {CORE_DALVO, "Dalvo", 0xFFFF, 82, {}},
    };
    return kFamilies;
}

// The identifiers of a family, as the mnemonic lookup knows them.
std::vector<uint8_t> identifiersOf(uint8_t family)
{
    std::vector<uint8_t> ids;
    // Tries the whole identifier range, 1 to 98, and keeps what the family knows. Callers pass the
    // results to ltinstSetOpcode, which stops the program for BANKSEL and PAGESEL (97 and 98), so
    // the lookup must not report these two for a family.
    for (int id = 1; id <= 98; ++id) {
        uint8_t found = 0;
        if (ltinstLookup(ltinstMnemonic(static_cast<uint8_t>(id)), &found, family)) {
            // Name and identifier must map back to each other. EXPECT is used because the ASSERT
            // macros return without a value and so cannot stand in a function that returns a
            // vector.
            EXPECT_EQ(found, id);
            ids.push_back(found);
        }
    }
    return ids;
}

uint16_t ignoredBitsOf(const FamilyInfo &f, uint8_t id)
{
    // Uses find because the map is const, which rules out operator[]. An identifier without an
    // entry gives 0, so all its bits count in comparisons.
    auto it = f.ignoredBits.find(id);
    return it == f.ignoredBits.end() ? 0 : it->second;
}

// A word whose bare opcode is itself another instruction's word cannot have
// its operand set afterwards: on Avrel the TRIS opcode alone is the NOP word.
bool rebuildsThroughAnotherInstruction(uint8_t family, uint8_t id)
{
    // The operand setter then finds NOP, which has no operand, and changes nothing: 0x005 is taken
    // apart as TRIS 5 but rebuilt as 0x000. Bexa needs no exception, since its bare TRIS opcode
    // 0x0060 still decodes as TRIS.
    return family == CORE_AVREL && id == TRIS;
}

TEST(LtinstEncoding, FamiliesHaveTheirInstructionCounts)
{
    for (const auto &f : families()) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(identifiersOf(f.code).size(), f.instructions);
    }
}

TEST(LtinstEncoding, EveryValidWordRebuildsFromOpcodeAndOperands)
{
    for (const auto &f : families()) {
        SCOPED_TRACE(f.name);
        int failures = 0;
        // The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and the
        // loop would not end on its own.
        for (uint32_t w = 0; w <= 0xFFFF && failures < 10; ++w) {
            const uint16_t word = static_cast<uint16_t>(w);
            if (!ltinstIsValid(word, f.code))
                continue;
            const uint8_t id = ltinstDecode(word, f.code);
            // The bits above the width are kept by every setter.
            uint16_t rebuilt = word & static_cast<uint16_t>(~f.widthMask);
            // Must come before the operands, whose setters look for their fields by decoding the
            // word. Bexa 0x0783 is rebuilt in steps: ADDWF gives 0x0700, operand 0 of 3 gives
            // 0x0703, and operand 1 of 1 sets bit 7 for 0x0783.
            ltinstSetOpcode(&rebuilt, id, f.code);
            ltinstSetOperand0(&rebuilt, ltinstOperand0(word, f.code), f.code);
            ltinstSetOperand1(&rebuilt, ltinstOperand1(word, f.code), f.code);
            ltinstSetOperand2(&rebuilt, ltinstOperand2(word, f.code), f.code);
            // The rebuilt word starts with its ignored bits clear, so they are masked out of both
            // sides. Bexa 0x3F05 is ADDLW 5 with ignored bit 8 set; it is rebuilt as 0x3E05 and
            // still counts as equal.
            const uint16_t significant = static_cast<uint16_t>(~ignoredBitsOf(f, id));
            uint16_t expected = word & significant;
            // The operand is lost here, so only the bits above the width survive: Avrel 0xF005 is
            // expected to come back as 0xF000.
            if (rebuildsThroughAnotherInstruction(f.code, id))
                expected = word & static_cast<uint16_t>(~f.widthMask);
            if ((rebuilt & significant) != expected) {
                ++failures;
                ADD_FAILURE() << "word 0x" << std::hex << w << " (" << ltinstMnemonic(id)
                              << ") rebuilt as 0x" << rebuilt;
            }
        }
    }
}

TEST(LtinstEncoding, OnlyTheTrisWordsAreSharedBetweenRows)
{
    // A word matches an instruction's row when setting that opcode leaves it
    // unchanged. Every valid word matches exactly one row but the words that
    // TRIS shares with NOP, OPTION, SLEEP and CLRWDT.
    const std::map<uint8_t, std::map<uint16_t, uint8_t>> shared = {
        {CORE_BEXA, {{0x0060, TRIS}, {0x0062, OPTION}, {0x0063, SLEEP}, {0x0064, CLRWDT}}},
        {CORE_AVREL, {{0x000, NOP}, {0x002, OPTION}, {0x003, SLEEP}, {0x004, CLRWDT}}},
    };
    for (const auto &f : families()) {
        SCOPED_TRACE(f.name);
        const std::vector<uint8_t> ids = identifiersOf(f.code);
        // Families without shared words get an empty map, so each of their words is expected to
        // match one row or none.
        const auto sharedHere = shared.count(f.code) ? shared.at(f.code) : std::map<uint16_t, uint8_t>{};
        int failures = 0;
        for (uint32_t w = 0; w <= f.widthMask && failures < 10; ++w) {
            const uint16_t word = static_cast<uint16_t>(w);
            int matches = 0;
            // ltinstSetOpcode writes only the bits the row fixes and leaves operand and ignored
            // bits alone, so an unchanged copy shows that the word already had the row's pattern.
            // Bexa 0x0062 is left unchanged by both TRIS and OPTION and counts 2.
            for (uint8_t id : ids) {
                uint16_t copy = word;
                ltinstSetOpcode(&copy, id, f.code);
                matches += copy == word;
            }
            // The 0 for invalid words ties the two views together: a word that ltinstIsValid
            // refuses must match no row, and one that it accepts must match at least one.
            const int expected = sharedHere.count(word) ? 2 : (ltinstIsValid(word, f.code) ? 1 : 0);
            if (matches != expected) {
                ++failures;
                ADD_FAILURE() << "word 0x" << std::hex << w << " matches " << std::dec << matches
                              << " rows";
            }
            // With two rows matching, the order of decoding picks the winner, and it differs by
            // family: the word that NOP and TRIS share goes to TRIS on Bexa (0x0060) but to NOP on
            // Avrel (0x000).
            if (sharedHere.count(word)) {
                EXPECT_EQ(ltinstDecode(word, f.code), sharedHere.at(word)) << std::hex << w;
            }
        }
    }
}

TEST(LtinstEncoding, BitsAboveTheWidthAreIgnoredByDecoding)
{
    for (const auto &f : families()) {
        SCOPED_TRACE(f.name);
        for (uint32_t w = 0; w <= f.widthMask; ++w) {
            const uint16_t word = static_cast<uint16_t>(w);
            // Sets all bits above the width, so Avrel 0x005 becomes 0xF005. The cast drops what
            // integer promotion adds above bit 15. With a 16-bit mask the result is the word
            // itself, so the comparison has substance only for Bexa and Avrel.
            const uint16_t high = static_cast<uint16_t>(word | ~f.widthMask);
            // ASSERT leaves the test at the first difference, which keeps a systematic error from
            // being reported once per word. It also ends the check for the families that follow.
            ASSERT_EQ(ltinstIsValid(word, f.code), ltinstIsValid(high, f.code)) << std::hex << w;
            if (ltinstIsValid(word, f.code)) {
                ASSERT_EQ(ltinstDecode(word, f.code), ltinstDecode(high, f.code));
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(ltinstOperand(word, f.code, k), ltinstOperand(high, f.code, k));
            }
        }
    }
}

TEST(LtinstEncoding, TheDecodeIndexFindsTheRowsOfTheSearchForEveryWord)
{
    // Decoding looks a word up in an index made once per family; the search
    // through the rows in decode order is what the index must reproduce,
    // high bits, shared words and words of no row included.
    for (const auto &f : families()) {
        SCOPED_TRACE(f.name);
        const ltinst::Family &table = ltinst::family(f.code);
        int failures = 0;
        // Runs over all 16 bits and not just up to the width mask, so that the index is also tried
        // with high bits set on the narrower families.
        for (uint32_t w = 0; w <= 0xFFFF && failures < 10; ++w) {
            const uint16_t word = static_cast<uint16_t>(w);
            const ltinst::Row *indexed = ltinst::matchRow(table, word);
            const ltinst::Row *searched = ltinst::matchRowBySearch(table, word);
            // Compares addresses, not contents: both lookups must return the same row of the same
            // table, or both null for a word of no row. Null is therefore handled when the message
            // is built.
            if (indexed != searched) {
                ++failures;
                ADD_FAILURE() << "word 0x" << std::hex << w << ": index "
                              << (indexed ? ltinstMnemonic(indexed->id) : "none") << ", search "
                              << (searched ? ltinstMnemonic(searched->id) : "none");
            }
        }
    }
}

TEST(LtinstEncoding, EachOpcodeAloneDecodesAsItself)
{
    for (const auto &f : families()) {
        SCOPED_TRACE(f.name);
        for (uint8_t id : identifiersOf(f.code)) {
            // Starting from 0 leaves operand and ignored bits clear, so the word holds nothing but
            // the opcode.
            uint16_t word = 0;
            ltinstSetOpcode(&word, id, f.code);
            ASSERT_TRUE(ltinstIsValid(word, f.code)) << ltinstMnemonic(id);
            // Setting the Avrel TRIS opcode leaves 0x000, and NOP wins that word.
            if (rebuildsThroughAnotherInstruction(f.code, id))
                EXPECT_EQ(ltinstDecode(word, f.code), NOP);
            else
                EXPECT_EQ(ltinstDecode(word, f.code), id) << ltinstMnemonic(id);
        }
    }
}

struct InvalidWord {
    uint8_t family;
    uint16_t word;
};

TEST(LtinstEncoding, WordsOfNoRowAreRefused)
{
    // Many cases sit right beside valid words: Bexa 0x0068 follows TRIS 7 (0x0067), Dalvo 0xEE40
    // follows the last LFSR word (0xEE3F), and 0x00FE precedes RESET (0x00FF). Bexa 0xC001 and
    // Avrel 0xF008 repeat invalid words with the high bits set, which must not make them valid.
    const InvalidWord cases[] = {
        {CORE_BEXA, 0x0001}, {CORE_BEXA, 0x0005}, {CORE_BEXA, 0x0068}, {CORE_BEXA, 0xC001},
        {CORE_CORRA, 0x0006}, {CORE_CORRA, 0xB9FF}, {CORE_CORRA, 0x0009},
        {CORE_AVREL, 0x008}, {CORE_AVREL, 0x041}, {CORE_AVREL, 0xF008},
        {CORE_DALVO, 0x0002}, {CORE_DALVO, 0xEE40}, {CORE_DALVO, 0x0014}, {CORE_DALVO, 0x00FE},
        {CORE_DALVO, 0xEEFF}, {CORE_DALVO, 0xE800},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ltinstIsValid(c.word, c.family), 0) << int(c.family) << " 0x" << std::hex << c.word;
}

struct Decoded {
    uint8_t family;
    uint16_t word;
    uint8_t id;
    // An operand that the instruction does not have in this word must read as 0, so all three
    // entries are compared for every case.
    uint32_t operands[3];
};

TEST(LtinstEncoding, DecodesWordsWithTheirOperands)
{
    // Extreme values show where a field begins and ends. Bexa 0x13FF has 0x7F in bits 0 to 6 and 7
    // in bits 7 to 9. Operand order follows the instruction and not the bit position: in Corra
    // 0x7F34 (MOVFP) operand 0 is the low byte 0x34, while in 0x5F34 (MOVPF) operand 0 is 0x1F
    // from bits 8 to 12.
    const Decoded cases[] = {
        // Bexa: TRIS shares its words with OPTION, SLEEP, CLRWDT and NOP.
        {CORE_BEXA, 0x0062, OPTION, {0, 0, 0}},
        {CORE_BEXA, 0x0063, SLEEP, {0, 0, 0}},
        {CORE_BEXA, 0x0064, CLRWDT, {0, 0, 0}},
        {CORE_BEXA, 0x0060, TRIS, {0, 0, 0}},
        {CORE_BEXA, 0x0061, TRIS, {1, 0, 0}},
        {CORE_BEXA, 0x0067, TRIS, {7, 0, 0}},
        {CORE_BEXA, 0x0000, NOP, {0, 0, 0}},
        {CORE_BEXA, 0x0020, NOP, {0, 0, 0}},
        {CORE_BEXA, 0x0040, NOP, {0, 0, 0}},
        {CORE_BEXA, 0xFE05, ADDLW, {0x05, 0, 0}},
        {CORE_BEXA, 0x0783, ADDWF, {0x03, 1, 0}},
        {CORE_BEXA, 0x13FF, BCF, {0x7F, 7, 0}},
        {CORE_BEXA, 0x17FF, BSF, {0x7F, 7, 0}},
        {CORE_BEXA, 0x2FFF, GOTO, {0x7FF, 0, 0}},
        {CORE_BEXA, 0x017F, CLRW, {0, 0, 0}},
        {CORE_BEXA, 0x01FF, CLRF, {0x7F, 0, 0}},
        // Avrel.
        {CORE_AVREL, 0x000, NOP, {0, 0, 0}},
        {CORE_AVREL, 0x001, TRIS, {1, 0, 0}},
        {CORE_AVREL, 0x002, OPTION, {0, 0, 0}},
        {CORE_AVREL, 0x003, SLEEP, {0, 0, 0}},
        {CORE_AVREL, 0x004, CLRWDT, {0, 0, 0}},
        {CORE_AVREL, 0x005, TRIS, {5, 0, 0}},
        {CORE_AVREL, 0x007, TRIS, {7, 0, 0}},
        {CORE_AVREL, 0xF805, RETLW, {0x05, 0, 0}},
        {CORE_AVREL, 0xBFF, GOTO, {0x1FF, 0, 0}},
        {CORE_AVREL, 0x7FF, BTFSS, {0x1F, 7, 0}},
        // Corra.
        {CORE_CORRA, 0xBBFF, MOVLR, {0xF, 0, 0}},
        {CORE_CORRA, 0xBAF0, MOVLR, {0xF, 0, 0}},
        {CORE_CORRA, 0xB8F7, MOVLB, {7, 0, 0}},
        {CORE_CORRA, 0xA9FF, TABLRD, {0, 1, 0xFF}},
        {CORE_CORRA, 0xAE12, TABLWT, {1, 0, 0x12}},
        {CORE_CORRA, 0xA312, TLRD, {1, 0x12, 0}},
        {CORE_CORRA, 0x7F34, MOVFP, {0x34, 0x1F, 0}},
        {CORE_CORRA, 0x5F34, MOVPF, {0x1F, 0x34, 0}},
        {CORE_CORRA, 0xFFFF, CALL, {0x1FFF, 0, 0}},
        {CORE_CORRA, 0x2B80, SETF, {0x80, 1, 0}},
        // Dalvo.
        {CORE_DALVO, 0x0011, RETFIE, {1, 0, 0}},
        {CORE_DALVO, 0x0013, RETURN, {1, 0, 0}},
        {CORE_DALVO, 0xEE3F, LFSR, {3, 0xF, 0}},
        {CORE_DALVO, 0xF000, WORD2, {0x000, 0, 0}},
        {CORE_DALVO, 0xFFFF, WORD2, {0xFFF, 0, 0}},
        {CORE_DALVO, 0xC237, MOVFF, {0x237, 0, 0}},
        {CORE_DALVO, 0xED12, CALL, {0x12, 1, 0}},
        {CORE_DALVO, 0x9F80, BCF, {0x80, 7, 1}},
        {CORE_DALVO, 0x2680, ADDWF, {0x80, 1, 0}},
        {CORE_DALVO, 0xE2FF, BC, {0xFF, 0, 0}},
        {CORE_DALVO, 0xD7FF, BRA, {0x7FF, 0, 0}},
        {CORE_DALVO, 0x00FF, RESET, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << int(c.family) << " word 0x" << std::hex << c.word);
        ASSERT_EQ(ltinstIsValid(c.word, c.family), 1);
        // Compares names so that a mismatch prints two mnemonics and not two bare numbers.
        EXPECT_STREQ(ltinstMnemonic(ltinstDecode(c.word, c.family)), ltinstMnemonic(c.id));
        EXPECT_EQ(ltinstOperand0(c.word, c.family), c.operands[0]);
        EXPECT_EQ(ltinstOperand1(c.word, c.family), c.operands[1]);
        EXPECT_EQ(ltinstOperand2(c.word, c.family), c.operands[2]);
        // The indexed call must agree with the three numbered ones.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(ltinstOperand(c.word, c.family, k), c.operands[k]);
    }
}

TEST(LtinstEncoding, EveryWordFromF000IsWord2OnDalvo)
{
    // Covers all 4096 words, so none in this range may be refused. The low 12 bits come back as
    // operand 0, as with 0xF123 giving 0x123.
    for (uint32_t w = 0xF000; w <= 0xFFFF; ++w) {
        const uint16_t word = static_cast<uint16_t>(w);
        ASSERT_EQ(ltinstDecode(word, CORE_DALVO), WORD2);
        ASSERT_EQ(ltinstOperand0(word, CORE_DALVO), w & 0xFFF);
    }
}

struct SetCase {
    const char *what;
    uint8_t family;
    uint16_t start;
    // 0 can mark this because it is not an identifier; numbering starts at 1.
    uint8_t id;          // 0: leave the opcode alone
    int operand;         // -1: set no operand
    // May be wider than the field, in which case only its low bits are stored.
    uint32_t value;
    uint16_t expected;
};

TEST(LtinstEncoding, SettersKeepIgnoredAndHighBits)
{
    // Each case changes one thing, so a failure points to one setter. Dalvo RETURN on 0x0001 gives
    // 0x0013 because only the opcode bits are replaced. Corra MOVLR puts 5 into bits 4 to 7 of
    // 0xBB0F and leaves the ignored bits around them, giving 0xBB5F. Dalvo LFSR stores only 0xB of
    // 0xAB, since its first word has four bits for that operand.
    const SetCase cases[] = {
        {"Bexa ADDLW keeps its ignored bit 8", CORE_BEXA, 0x0100, ADDLW, -1, 0, 0x3F00},
        {"Dalvo RETURN keeps the s bit", CORE_DALVO, 0x0001, RETURN, -1, 0, 0x0013},
        {"Bexa opcode keeps bits above 14", CORE_BEXA, 0xC000, MOVWF, -1, 0, 0xC080},
        {"Avrel opcode keeps bits above 12", CORE_AVREL, 0xF000, RETLW, -1, 0, 0xF800},
        {"Bexa operand keeps bits above 14", CORE_BEXA, 0xFE05, 0, 0, 0x7A, 0xFE7A},
        {"Avrel operand keeps bits above 12", CORE_AVREL, 0xF805, 0, 0, 0x33, 0xF833},
        {"Bexa MOVLW operand 0x1FF stores 0xFF", CORE_BEXA, 0x3000, 0, 0, 0x1FF, 0x30FF},
        {"Bexa ADDLW has no operand 1", CORE_BEXA, 0x3E12, 0, 1, 0x1, 0x3E12},
        {"Bexa TRIS operand 2 gives OPTION", CORE_BEXA, 0x0060, 0, 0, 2, 0x0062},
        {"Bexa TRIS operand 3 gives SLEEP", CORE_BEXA, 0x0060, 0, 0, 3, 0x0063},
        {"Bexa TRIS operand 4 gives CLRWDT", CORE_BEXA, 0x0060, 0, 0, 4, 0x0064},
        {"Avrel TRIS operand 0 gives NOP", CORE_AVREL, 0x005, 0, 0, 0, 0x000},
        {"Avrel TRIS operand 2 gives OPTION", CORE_AVREL, 0x005, 0, 0, 2, 0x002},
        {"Avrel TRIS operand 4 gives CLRWDT", CORE_AVREL, 0x005, 0, 0, 4, 0x004},
        {"Dalvo MOVFF operand 1 lies in the second word", CORE_DALVO, 0xC237, 0, 1, 0x123, 0xC237},
        {"Dalvo BCF bit number", CORE_DALVO, 0x9000, 0, 1, 5, 0x9A00},
        {"Dalvo BCF access bit", CORE_DALVO, 0x9000, 0, 2, 1, 0x9100},
        {"Dalvo BRA offset keeps 11 bits", CORE_DALVO, 0xD000, 0, 0, 0xFFFFFFFF, 0xD7FF},
        {"Corra MOVLR operand between ignored bits", CORE_CORRA, 0xBB0F, 0, 0, 0x5, 0xBB5F},
        {"Corra TABLRD operand 2", CORE_CORRA, 0xA800, 0, 2, 0xAB, 0xA8AB},
        {"Corra MOVPF operand 0 is p", CORE_CORRA, 0x4000, 0, 0, 0x15, 0x5500},
        {"Dalvo NOP has no operand", CORE_DALVO, 0x0000, 0, 0, 0xFF, 0x0000},
        {"Dalvo LFSR register then literal", CORE_DALVO, 0xEE00, 0, 1, 0xAB, 0xEE0B},
    };
    for (const auto &c : cases) {
        uint16_t word = c.start;
        if (c.id != 0)
            ltinstSetOpcode(&word, c.id, c.family);
        // The value -1 reaches the default branch, leaving the result of the opcode setter to be
        // checked on its own.
        switch (c.operand) {
        case 0: ltinstSetOperand0(&word, c.value, c.family); break;
        case 1: ltinstSetOperand1(&word, c.value, c.family); break;
        case 2: ltinstSetOperand2(&word, c.value, c.family); break;
        default: break;
        }
        EXPECT_EQ(word, c.expected) << c.what << ": got 0x" << std::hex << word;
    }
}

TEST(LtinstEncoding, LinkerInstructionSequencesEncode)
{
    // The words the linker builds: opcode, then operand 0, then operand 1.
    struct Built {
        uint8_t family;
        uint8_t id;
        uint32_t op0;
        // Stays 0 for instructions with one operand; setting it must then leave the word as it
        // was.
        uint32_t op1;
        uint16_t expected;
    };
    const Built cases[] = {
        {CORE_BEXA, MOVLW, 0x12, 0, 0x3012},   {CORE_BEXA, MOVWF, 0x0A, 0, 0x008A},
        {CORE_BEXA, BCF, 0x03, 5, 0x1283},     {CORE_BEXA, BSF, 0x03, 6, 0x1703},
        {CORE_BEXA, RETLW, 0xAB, 0, 0x34AB},   {CORE_AVREL, MOVLW, 0x55, 0, 0xC55},
        {CORE_AVREL, MOVWF, 0x06, 0, 0x026},   {CORE_AVREL, BSF, 0x03, 5, 0x5A3},
        {CORE_AVREL, BCF, 0x04, 7, 0x4E4},     {CORE_CORRA, MOVLB, 0x3, 0, 0xB803},
        {CORE_CORRA, MOVLR, 0x2, 0, 0xBA20},   {CORE_CORRA, MOVLW, 0xFF, 0, 0xB0FF},
        {CORE_CORRA, MOVWF, 0x20, 0, 0x0120},  {CORE_CORRA, RETLW, 0x01, 0, 0xB601},
    };
    for (const auto &c : cases) {
        // Bexa BCF 3,5 grows from 0x1000 to 0x1003 and then, with 5 shifted left by 7, to 0x1283.
        // On Avrel the bit number sits two places lower, so BSF 3,5 is 0x500 + 0x03 + 0xA0 =
        // 0x5A3.
        uint16_t word = 0;
        ltinstSetOpcode(&word, c.id, c.family);
        ltinstSetOperand0(&word, c.op0, c.family);
        ltinstSetOperand1(&word, c.op1, c.family);
        EXPECT_EQ(word, c.expected) << ltinstMnemonic(c.id) << " family " << int(c.family);
    }
}

TEST(LtinstEncoding, EncodeMakesWhatTheSettersMakeForEveryFieldValue)
{
    // ltinstEncode finds the row once; the setters decode the word again at
    // each operand. For every instruction of every family both ways agree:
    // with all operands given for every value of the fields, and for every
    // other choice of the operands given at the fields' extreme values
    // (TRIS, whose bare opcode is another word, included).
    struct Check {
        uint8_t family;
        uint8_t id;
        // One bit per operand: 1 for operand 0, 2 for operand 1, 4 for operand 2, so 7 gives them
        // all.
        unsigned given;
        // Filled even for operands that are not given; ltinstEncode must then ignore the value.
        uint32_t values[3];
    };
    // Builds the word both ways, reports a difference, and returns whether they agree so that the
    // caller can count. The failure is not fatal, so the sweep continues.
    auto agree = [](const Check &c) {
        uint16_t expected = 0;
        ltinstSetOpcode(&expected, c.id, c.family);
        if (c.given & 1u)
            ltinstSetOperand0(&expected, c.values[0], c.family);
        if (c.given & 2u)
            ltinstSetOperand1(&expected, c.values[1], c.family);
        if (c.given & 4u)
            ltinstSetOperand2(&expected, c.values[2], c.family);
        const uint16_t word = ltinstEncode(c.id, c.family, c.values, c.given);
        if (word != expected)
            ADD_FAILURE() << ltinstMnemonic(c.id) << " given " << c.given << " operands 0x" << std::hex
                          << c.values[0] << " 0x" << c.values[1] << " 0x" << c.values[2] << ": 0x" << word
                          << ", the setters 0x" << expected;
        return word == expected;
    };
    for (const auto &f : families()) {
        SCOPED_TRACE(f.name);
        int failures = 0;
        for (uint8_t id : identifiersOf(f.code)) {
            uint32_t counts[3];
            for (int i = 0; i < 3; ++i) {
                const int width = ltinstOperandWidth(id, f.code, i);
                // A field of n bits takes 2 to the power n values. An operand without a field in
                // this word counts as one value, so its loop still runs once, with 0. The 3-bit
                // number of Dalvo BCF, for example, gives 8 rounds.
                counts[i] = width > 0 ? 1u << width : 1u;
            }
            for (uint32_t a = 0; a < counts[0] && failures < 10; ++a) {
                for (uint32_t b = 0; b < counts[1]; ++b) {
                    for (uint32_t c = 0; c < counts[2]; ++c)
                        failures += agree({f.code, id, 7u, {a, b, c}}) ? 0 : 1;
                }
            }
            // Values wider than their fields keep their low bits.
            const uint32_t extremes[] = {0u, 0xFFFFFFFFu, 0x55555555u, 0xAAAAu};
            // Stops at 6 because 7, all operands given, has been covered by the loops above.
            for (unsigned given = 0; given < 7; ++given) {
                // The three operands are made to differ, so mixing them up would show: for 0 they
                // are 0, 0xFFFF and 0x0F0F.
                for (uint32_t v : extremes)
                    failures += agree({f.code, id, given, {v, ~v & 0xFFFFu, v ^ 0x0F0Fu}}) ? 0 : 1;
            }
        }
    }
}

TEST(LtinstEncoding, MnemonicsNumberedInAsciiOrder)
{
    EXPECT_STREQ(ltinstMnemonic(1), "ADDLW");
    EXPECT_STREQ(ltinstMnemonic(94), "WORD2");
    EXPECT_STREQ(ltinstMnemonic(96), "XORWF");
    EXPECT_STREQ(ltinstMnemonic(97), "BANKSEL");
    EXPECT_STREQ(ltinstMnemonic(98), "PAGESEL");
    // Ends at 96 because BANKSEL and PAGESEL are numbered after the sorted part. The strict
    // comparison also rules out duplicate names. The strings are needed because comparing the char
    // pointers would compare addresses.
    for (int id = 2; id <= 96; ++id)
        EXPECT_LT(std::string(ltinstMnemonic(id - 1)), std::string(ltinstMnemonic(id))) << id;
}

// Programming errors stop the program through the assertion macro.
struct Misuse {
    const char *what;
    // A plain function pointer, which the lambdas convert to because they capture nothing. Each
    // one therefore declares the word it works on.
    void (*call)();
};

TEST(LtinstEncodingDeathTest, ProgrammingErrorsStopWithAnAssertion)
{
    // Numbers are taken just outside their ranges: identifiers 0 and 99 around 1 to 98, families 0
    // and 5, operand index 3. LFSR on Corra is a real identifier that has no row in that family,
    // which must stop the program as well.
    const Misuse cases[] = {
        {"mnemonic 0", [] { ltinstMnemonic(0); }},
        {"mnemonic 99", [] { ltinstMnemonic(99); }},
        {"family 0", [] { ltinstIsValid(0, 0); }},
        {"family 5", [] { ltinstDecode(0, 5); }},
        {"decode of an invalid word", [] { ltinstDecode(0x0001, CORE_BEXA); }},
        {"operand of an invalid word", [] { ltinstOperand0(0xEE40, CORE_DALVO); }},
        {"operand index 3", [] { ltinstOperand(0, CORE_DALVO, 3); }},
        {"setter on an invalid word", [] { uint16_t w = 0x0006; ltinstSetOperand0(&w, 1, CORE_CORRA); }},
        {"opcode of another family", [] { uint16_t w = 0; ltinstSetOpcode(&w, LFSR, CORE_CORRA); }},
        {"BANKSEL has no encoding", [] { uint16_t w = 0; ltinstSetOpcode(&w, BANKSEL, CORE_DALVO); }},
        {"PAGESEL has no encoding", [] { uint16_t w = 0; ltinstSetOpcode(&w, PAGESEL, CORE_BEXA); }},
        {"opcode 0", [] { uint16_t w = 0; ltinstSetOpcode(&w, 0, CORE_AVREL); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The call runs in a child process, so the test itself survives. It must end with exit
        // code 1, not by a signal, and its error output must match the pattern. File and line are
        // left open so that an assertion can move within the ltinst sources.
        EXPECT_EXIT(c.call(), testing::ExitedWithCode(1),
                    "Assertion failed: .*, module ltinst[a-z]*\\.cpp, line [0-9]+");
    }
}

} // namespace
