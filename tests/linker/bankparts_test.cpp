// The parts of data sections that fit a bank lie in one bank on the
// byte-addressed family: a part placed across a bank's end is refused.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "linktestutil.h"

namespace {

// Links small sets of object files against one data memory that can span a bank boundary, and
// checks whether the placement is accepted or refused. The parts of a case become one object file
// each, and relocatable data sections are directed to the memory "wide". The phases then run up to
// "checkBankParts", and their result and error text are compared with the case.
struct BankPart {
    const char *file;
    const char *section;
    int kind;
    std::uint32_t size;
    std::uint32_t flags;
    std::uint32_t address;   // for STYP_ABS
};

struct BankPartsCase {
    const char *name;
    const char *device;
    std::uint32_t bankStart;    // the DATABANK "wide" runs from here to 0x3FF, protected
    std::vector<BankPart> parts;
    const char *error;          // "" when the link goes on
};

TEST(BankParts, APartThatFitsABankLiesInOne)
{
    // Banks are 0x100 bytes here. Two parts of 200 bytes from 0x100 take 0x100 to 0x1C7 and 0x1C8
    // to 0x28F, so the second crosses 0x200; after 250 bytes, ten more run from 0x1FA to 0x203.
    // From 0x1C0, 0x41 bytes reach 0x200 while 0x40 end at 0x1FF. A part of 257 bytes fits no bank
    // and may therefore cross.
    const std::vector<BankPartsCase> cases = {
        {"two parts of 200 bytes: the second crosses 0x200", kDalvoDevice, 0x100,
         {{"a.o", "frame", SCN_UDATA, 200, 0, 0}, {"b.o", "frame", SCN_UDATA, 200, 0, 0}},
         "section 'frame' in file './b.o' lies across the bank boundary at 0x0200, and a part of a data section "
         "that fits a bank (0x000000c8 bytes) must lie in one bank."},
        {"initialised data too", kDalvoDevice, 0x100,
         {{"a.o", "frame", SCN_IDATA, 250, 0, 0}, {"b.o", "frame", SCN_IDATA, 10, 0, 0}},
         "section 'frame' in file './b.o' lies across the bank boundary at 0x0200, and a part of a data section "
         "that fits a bank (0x0000000a bytes) must lie in one bank."},
        {"one section that fits a bank, in a bank-spanning memory from 0x1C0", kDalvoDevice, 0x1C0,
         {{"a.o", "small", SCN_UDATA, 0x41, 0, 0}},
         "section 'small' in file './a.o' lies across the bank boundary at 0x0200, and a part of a data section "
         "that fits a bank (0x00000041 bytes) must lie in one bank."},
        {"up to the bank's end", kDalvoDevice, 0x1C0, {{"a.o", "small", SCN_UDATA, 0x40, 0, 0}}, ""},
        {"parts larger than a bank may cross", kDalvoDevice, 0x100,
         {{"a.o", "frame", SCN_UDATA, 300, 0, 0}, {"b.o", "frame", SCN_UDATA, 257, 0, 0}}, ""},
        {"a part of one byte never crosses", kDalvoDevice, 0x1FF, {{"a.o", "one", SCN_UDATA, 1, 0, 0}}, ""},
        {"an absolute section is the compiler's to know", kDalvoDevice, 0x100,
         {{"a.o", "fixed", SCN_UDATA, 0x20, STYP_ABS, 0x1F0}}, ""},
        {"code and constants in program memory", kDalvoDevice, 0x100,
         {{"a.o", "data", SCN_ROMDATA, 0x300, 0, 0}}, ""},
        {"another family", kCorraDevice, 0x100,
         {{"a.o", "frame", SCN_UDATA, 200, 0, 0}, {"b.o", "frame", SCN_UDATA, 200, 0, 0}}, ""},
    };
    for (const BankPartsCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        std::string error;
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "DATABANK", "wide", c.bankStart, 0x3FF, true);
        std::set<std::string> assigned;
        for (const BankPart &part : c.parts) {
            // Absolute parts bring their address and ROM data belongs in program memory, so
            // neither gets a SECTION. The set lets a name through once, since a second definition
            // of "frame" would be refused as a duplicate.
            if ((part.flags & STYP_ABS) == 0 && part.kind != SCN_ROMDATA && assigned.insert(part.section).second) {
                ASSERT_TRUE(linker.addSectionDesc(SectionDesc(part.section, "", "wide"), error)) << error;
            }
        }
        std::vector<std::string> files;
        for (const BankPart &part : c.parts) {
            // One object per part, so that two parts of one section reach the linker as separate
            // inputs.
            ObjectBuilder object(part.file, c.device);
            object.section(part.section, part.kind, part.size, part.flags, part.address);
            object.write();
            ASSERT_TRUE(linker.addObjectFile(part.file, error)) << error;
        }
        const int linked = runPhases(linker, error, "checkBankParts");
        // An empty expected text stands for success, a phase result of 1.
        EXPECT_EQ(linked, *c.error == '\0' ? 1 : 0) << c.name << ": " << error;
        if (*c.error != '\0') {
            EXPECT_EQ(error, c.error) << c.name;
        }
    }
}

} // namespace
