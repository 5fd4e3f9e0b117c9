// The public operations of the processor table, over the tools' device set
// that this test program links.
#include "ltproc.h"
#include "ltprocset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first device of a family matching a condition, 0 when none.
template <typename Pred>
uint8_t firstDevice(uint8_t family, Pred pred)
{
    // The counter is wider than a code, since a uint8_t would wrap from 255 to 0 and the loop
    // would not end. It starts at 1 because 0 is no device.
    for (unsigned c = 1; c <= 255; ++c) {
        const uint8_t code = static_cast<uint8_t>(c);
        // The family is tested first, so the predicate sees only codes of real devices in that
        // family. Conditions such as a program size of 0 depend on this, as unused codes give 0
        // too.
        if (ltprocFamily(code) == family && pred(code))
            return code;
    }
    return 0;
}

// Gives the device with the lowest code in the family, for checks that hold for the whole family.
uint8_t anyDevice(uint8_t family)
{
    return firstDevice(family, [](uint8_t) { return true; });
}

// Runs through every value a code can take, so the unused codes 0 and 161 to 255 must also give
// the same answers through both interfaces.
TEST(Ltproc, PublicOperationsServeTheToolsSet)
{
    const ltproc::DeviceSet &set = ltproc::kToolsSet;
    for (unsigned c = 0; c <= 255; ++c) {
        const uint8_t code = static_cast<uint8_t>(c);
        SCOPED_TRACE(c);
        EXPECT_EQ(ltprocFamily(code), ltproc::family(set, code));
        // This compares pointers, not text: both calls must return the very same string, or null
        // for an unused code.
        EXPECT_EQ(ltprocName(code), ltproc::name(set, code));
        EXPECT_EQ(ltprocId(code), ltproc::id(set, code));
        EXPECT_EQ(ltprocProgramWidth(code), ltproc::programWidth(set, code));
        EXPECT_EQ(ltprocDataWidth(code), ltproc::dataWidth(set, code));
        EXPECT_EQ(ltprocPageCount(code), ltproc::pageCount(set, code));
        EXPECT_EQ(ltprocProgramSize(code), ltproc::programSize(set, code));
        EXPECT_EQ(ltprocPageSize(code), ltproc::pageSize(set, code));
        EXPECT_EQ(ltprocBankCount(code), ltproc::bankCount(set, code));
        EXPECT_EQ(ltprocDataSize(code), ltproc::dataSize(set, code));
        EXPECT_EQ(ltprocBankSize(code), ltproc::bankSize(set, code));
        EXPECT_EQ(ltprocMaxProgramAddress(code), ltproc::maxProgramAddress(set, code));
        EXPECT_EQ(ltprocMaxDataAddress(code), ltproc::maxDataAddress(set, code));
        EXPECT_EQ(ltprocMaxImageAddress(code), ltproc::maxImageAddress(set, code));
        EXPECT_EQ(ltprocAccessSplit(code), ltproc::accessSplit(set, code));
        // The address arguments are arbitrary; what matters is that both sides get the same one.
        EXPECT_EQ(ltprocBank(code, 0x1234), ltproc::bank(set, code, 0x1234));
        EXPECT_EQ(ltprocBankOffset(code, 0x1234), ltproc::bankOffset(set, code, 0x1234));
        EXPECT_EQ(ltprocIsGpr(code, 0x21), ltproc::isGpr(set, code, 0x21));
    }
    // The tools set has 160 devices, so these are the codes in use and 161 is the first one
    // without a name.
    for (unsigned c = 1; c <= 160; ++c) {
        const uint8_t code = static_cast<uint8_t>(c);
        EXPECT_EQ(ltprocCodeFromId(ltprocId(code)), code);
        EXPECT_EQ(ltprocIdKnown(ltprocId(code)), 1);
    }
    EXPECT_EQ(ltprocName(161), nullptr);
    EXPECT_EQ(ltprocCodeFromId(0), 0);
    EXPECT_EQ(ltprocIdKnown(0), 0);
}

TEST(Ltproc, UnknownIdentifiersGiveZero)
{
    int unknown = 0;
    // A 32-bit counter is needed to get past 0xFFFF and end the loop.
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        const uint16_t v = static_cast<uint16_t>(id);
        const uint8_t code = ltprocCodeFromId(v);
        // Asserted rather than expected, so that a broken table stops at the first identifier
        // instead of reporting thousands.
        ASSERT_EQ(ltprocIdKnown(v), code != 0 ? 1 : 0);
        if (code == 0)
            ++unknown;
        else
            ASSERT_EQ(ltprocId(code), v);
    }
    // 65536 - 160 = 65376 identifiers stay unknown. Two devices sharing an identifier would raise
    // this number.
    EXPECT_EQ(unknown, 65536 - 160);
}

// These values belong to the family and are the same for each of its devices, whatever memory a
// device has.
struct FamilyGeometry {
    uint8_t family;
    uint32_t programWidth, pageSize, bankSize, maxProgram, maxData, maxImage, accessSplit;
};

TEST(Ltproc, FamilyPropertiesOfEveryDevice)
{
    // The limits fit the sizes: Avrel's highest program address 0x7FF is the end of 4 pages of
    // 512, and its highest data address 0x7F the end of 4 banks of 32. Only Dalvo has an access
    // split other than 0.
    const FamilyGeometry families[] = {
        {CORE_AVREL, 12, 512, 32, 0x7FF, 0x7F, 0xFFF, 0},
        {CORE_BEXA, 14, 2048, 128, 0x1FFF, 0x1FF, 0x3FFF, 0},
        {CORE_CORRA, 16, 8192, 256, 0xFFFF, 0xFFF, 0xFFFF, 0},
        {CORE_DALVO, 8, 0x200000, 256, 0x1FFFFF, 0xFFF, 0xFFFFFF, 0x60},
    };
    for (const auto &f : families) {
        int devices = 0;
        for (unsigned c = 1; c <= 160; ++c) {
            const uint8_t code = static_cast<uint8_t>(c);
            if (ltprocFamily(code) != f.family)
                continue;
            ++devices;
            SCOPED_TRACE(ltprocName(code));
            EXPECT_EQ(ltprocProgramWidth(code), f.programWidth);
            EXPECT_EQ(ltprocDataWidth(code), 8u);
            EXPECT_EQ(ltprocPageSize(code), f.pageSize);
            EXPECT_EQ(ltprocBankSize(code), f.bankSize);
            EXPECT_EQ(ltprocMaxProgramAddress(code), f.maxProgram);
            EXPECT_EQ(ltprocMaxDataAddress(code), f.maxData);
            EXPECT_EQ(ltprocMaxImageAddress(code), f.maxImage);
            EXPECT_EQ(ltprocAccessSplit(code), f.accessSplit);
        }
        // Without this a family that had no devices would pass unchecked.
        EXPECT_GT(devices, 0);
    }
}

struct NameCase {
    const char *text;
    bool found;
};

TEST(Ltproc, LookupByNameIgnoresCaseOfLettersOnly)
{
    const uint8_t some = anyDevice(CORE_DALVO);
    ASSERT_NE(some, 0);
    const std::string name = ltprocName(some);
    std::string mixed = name;
    // Lowers every second character to mix the cases; digits pass through unchanged.
    for (size_t i = 0; i < mixed.size(); i += 2)
        mixed[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(mixed[i])));
    std::string lower = name;
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string cases[] = {name, lower, mixed};
    for (const auto &text : cases) {
        uint8_t code = 0;
        EXPECT_EQ(ltprocLookup(text.c_str(), &code), 1) << text;
        EXPECT_EQ(code, some) << text;
    }
    // A match needs the whole name, with no blanks trimmed and no prefix accepted. The shortened
    // and the lengthened form must not be names of other devices, which matters if the table order
    // changes and another device comes first.
    const std::string misses[] = {" " + name, name + " ", name.substr(0, name.size() - 1),
                                  name + name.back(), "", name + "\t"};
    for (const auto &text : misses) {
        // 99 is a marker that shows whether a failed lookup wrote to the output.
        uint8_t code = 99;
        EXPECT_EQ(ltprocLookup(text.c_str(), &code), 0) << '"' << text << '"';
        EXPECT_EQ(code, 99) << '"' << text << '"';
    }
    // A null text counts as a name that is not found and leaves the output alone as well.
    uint8_t code = 99;
    EXPECT_EQ(ltprocLookup(nullptr, &code), 0);
    EXPECT_EQ(code, 99);
}

TEST(Ltproc, LowerCaseNamesAreFoundInUpperCase)
{
    int lowerNames = 0;
    // Each of the codes 1 to 160 must have a name, because a string is built from the pointer
    // without a check.
    for (unsigned c = 1; c <= 160; ++c) {
        const uint8_t code = static_cast<uint8_t>(c);
        std::string name = ltprocName(code);
        if (!(name[0] >= 'a' && name[0] <= 'z'))
            continue;
        ++lowerNames;
        for (char &ch : name)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        uint8_t found = 0;
        EXPECT_EQ(ltprocLookup(name.c_str(), &found), 1) << name;
        EXPECT_EQ(found, code);
    }
    // The count shows that the loop did reach names stored in lower case, which are the ones this
    // test is about.
    EXPECT_EQ(lowerNames, 2);
    // With no place given for the code, the lookup still has to return 0.
    EXPECT_EQ(ltprocLookup("xa512", nullptr), 0);
}

struct AddressCase {
    const char *what;
    uint8_t code;
    uint32_t address;
    int gpr;
};

// An address is a general purpose register when its offset within the bank is at least the first
// such offset of the device. Bexa 0x9F is offset 0x1F of bank 1 and fails for a first register at
// 0x20, while 0xA0 is offset 0x20 and passes.
TEST(Ltproc, GeneralPurposeRegisters)
{
    const uint8_t dalvo = anyDevice(CORE_DALVO);
    // The lambdas find a device by its behaviour: the address is a register and the one below it
    // is not, which pins the first register to exactly that offset.
    const uint8_t bexa32 = firstDevice(CORE_BEXA, [](uint8_t c) { return ltprocIsGpr(c, 0x20) && !ltprocIsGpr(c, 0x1F); });
    const uint8_t bexa12 = firstDevice(CORE_BEXA, [](uint8_t c) { return ltprocIsGpr(c, 0x0C) && !ltprocIsGpr(c, 0x0B); });
    const uint8_t avrel8 = firstDevice(CORE_AVREL, [](uint8_t c) { return ltprocIsGpr(c, 0x08) && !ltprocIsGpr(c, 0x07); });
    const uint8_t avrel7 = firstDevice(CORE_AVREL, [](uint8_t c) { return ltprocIsGpr(c, 0x07) && !ltprocIsGpr(c, 0x06); });
    const uint8_t corra = anyDevice(CORE_CORRA);
    // A code of 0 would mean that no such device exists, and the cases below would then test an
    // unused code.
    ASSERT_TRUE(dalvo && bexa32 && bexa12 && avrel8 && avrel7 && corra);
    // The address is not checked against the data memory of the device, so Dalvo accepts 0x12345.
    // Avrel 0x46 is offset 6 of bank 2 and fails when registers start at 7.
    const AddressCase cases[] = {
        {"Dalvo address 0", dalvo, 0x000, 1},
        {"Dalvo 0xFFF", dalvo, 0xFFF, 1},
        {"Dalvo beyond its data", dalvo, 0x12345, 1},
        {"Bexa 0x20", bexa32, 0x20, 1},
        {"Bexa 0xA0", bexa32, 0xA0, 1},
        {"Bexa 0x1F", bexa32, 0x1F, 0},
        {"Bexa 0x9F", bexa32, 0x9F, 0},
        {"Bexa 0x7F", bexa32, 0x7F, 1},
        {"Bexa from 12: 0x0C", bexa12, 0x0C, 1},
        {"Bexa from 12: 0x8B", bexa12, 0x8B, 0},
        {"Avrel 0x08", avrel8, 0x08, 1},
        {"Avrel 0x28", avrel8, 0x28, 1},
        {"Avrel 0x07", avrel8, 0x07, 0},
        {"Avrel from 7: 0x27", avrel7, 0x27, 1},
        {"Avrel from 7: 0x46", avrel7, 0x46, 0},
        {"Corra 0x120", corra, 0x120, 1},
        {"Corra 0x11F", corra, 0x11F, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ltprocIsGpr(c.code, c.address), c.gpr) << c.what;
}

TEST(Ltproc, BanksAndOffsets)
{
    const uint8_t bexa = anyDevice(CORE_BEXA);
    const uint8_t corra = anyDevice(CORE_CORRA);
    const uint8_t avrel = anyDevice(CORE_AVREL);
    const uint8_t dalvo = anyDevice(CORE_DALVO);
    // Address 0x1FF divided by the bank size of 128 is 3, with 0x7F left over. Addresses beyond
    // the device are divided in the same way and not cut off, so 0x200 gives bank 4.
    EXPECT_EQ(ltprocBank(bexa, 0x1FF), 3u);
    EXPECT_EQ(ltprocBank(bexa, 0x200), 4u);
    EXPECT_EQ(ltprocBank(bexa, 0x10000), 512u);
    // The result takes 25 bits, so a bank number must not be kept in 16.
    EXPECT_EQ(ltprocBank(bexa, 0xFFFFFFFF), 0x1FFFFFFu);
    EXPECT_EQ(ltprocBankOffset(bexa, 0x1FF), 0x7F);
    EXPECT_EQ(ltprocBankOffset(corra, 0x1234), 0x34);
    EXPECT_EQ(ltprocBank(corra, 0x1234), 0x12u);
    EXPECT_EQ(ltprocBank(avrel, 0x7F), 3u);
    EXPECT_EQ(ltprocBankOffset(avrel, 0x7F), 0x1F);
    // With banks of 256 the low byte is the offset and the rest is the bank: 0xF80 gives 0xF and
    // 0x80.
    EXPECT_EQ(ltprocBank(dalvo, 0xF80), 0xFu);
    EXPECT_EQ(ltprocBankOffset(dalvo, 0xF80), 0x80);
}

TEST(Ltproc, DevicesWithoutProgramMemoryAndPartialBanks)
{
    // Limiting the search to a family matters here, because the program size of an unused code is
    // 0 as well.
    const uint8_t noProgram = firstDevice(CORE_DALVO, [](uint8_t c) { return ltprocProgramSize(c) == 0; });
    ASSERT_NE(noProgram, 0);
    EXPECT_EQ(ltprocPageCount(noProgram), 0u);
    EXPECT_EQ(ltprocPageSize(noProgram), 0x200000u);
    EXPECT_EQ(ltprocMaxProgramAddress(noProgram), 0x1FFFFFu);
    EXPECT_EQ(ltprocDataSize(noProgram), 1536u);
    // Data memory is counted as usual: 1536 / 256 = 6.
    EXPECT_EQ(ltprocBankCount(noProgram), 6u);

    const uint8_t eighty = firstDevice(CORE_AVREL, [](uint8_t c) { return ltprocDataSize(c) == 80; });
    ASSERT_NE(eighty, 0);
    // 80 bytes are two full banks of 32 and half of a third.
    EXPECT_EQ(ltprocBankCount(eighty), 3u);

    const uint8_t partialPage = firstDevice(CORE_AVREL, [](uint8_t c) { return ltprocProgramSize(c) == 384; });
    ASSERT_NE(partialPage, 0);
    // 384 is less than one page of 512 and still counts as one.
    EXPECT_EQ(ltprocPageCount(partialPage), 1u);
}

} // namespace
