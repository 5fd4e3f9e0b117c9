// The check of 16-bit program-memory addresses on Dalvo devices above
// 64 KB: a high byte that no upper byte of the same symbol and offset pairs
// with is a 16-bit address, refused when it reaches past 0xFFFF.
#include <cstdio>

#include <gtest/gtest.h>

#include "linktestutil.h"

namespace {

struct NearReloc {
    std::uint16_t type;
    std::uint32_t symbol;   // index in the object's symbol table (below)
    std::int16_t offset;
};

struct NearCase {
    const char *what;
    std::vector<NearReloc> relocs;
    const char *refused;    // the symbol named, or null when the link goes on
    std::uint32_t shown = 0;
    bool inData = false;    // the relocations patch the idata section's bytes
};

// Symbols of the object: 0 tab (8 bytes at 0x10010), 1 low (0x40 bytes at
// 0xFF00), 2 edge (0x20 bytes at 0xFFC0, up to 0xFFDF), 3 across (0x20 bytes
// at 0xFFF0, past 0xFFFF), 4 fn (code at 0x10040), 5 buf (data), 6 far (an
// external reference to an array of a second object, at 0x10100), 7 a
// label without size at 0x10000.
enum : std::uint32_t { kTab = 0, kLow = 2, kEdge = 4, kAcross = 6, kFn = 8, kBuf = 9, kFar = 10, kLabel = 11 };

SymEntry arraySize(std::uint16_t size)
{
    aux_arr a;
    a.x_size = size;
    return SymEntry(a);
}

// Links the object with the relocations on the device and returns the
// error of verifyRelocations (empty when it passed).
std::string verify(const std::string &device, const std::vector<NearReloc> &relocs, bool inData)
{
    ScratchDir dir;
    Linker linker;
    std::string error;
    // The same memories on both devices: the check goes by the device.
    addMemory(linker, "CODEPAGE", "page", 0, 0x1FFFF);
    addMemory(linker, "DATABANK", "gpr", 0x60, 0xFF);
    const std::uint16_t array = 0x3C;  // array of unsigned char
    ObjectBuilder a("a.o", device);
    a.section("hi", SCN_ROMDATA, 0x40u, STYP_ABS, 0x10000)
        .section("lo", SCN_ROMDATA, 0x100u, STYP_ABS, 0xFF00)
        .section("code", SCN_CODE, 2 * static_cast<std::uint32_t>(relocs.size()), STYP_ABS, 0x10040)
        .section("vars", SCN_IDATA, 2 * static_cast<std::uint32_t>(relocs.size()))
        .symbol("tab", 0x10010, 1, C_EXT, array, 1).aux(arraySize(8), AUX_ARR)
        .symbol("low", 0xFF00, 2, C_STAT, array, 1).aux(arraySize(0x40), AUX_ARR)
        .symbol("edge", 0xFFC0, 2, C_STAT, array, 1).aux(arraySize(0x20), AUX_ARR)
        .symbol("across", 0xFFF0, 2, C_STAT, array, 1).aux(arraySize(0x20), AUX_ARR)
        .symbol("fn", 0x10040, 3, C_EXT, 0x20)
        .symbol("buf", 0, 4, C_STAT)
        .symbol("far", 0, 0, C_EXT)
        .symbol("label", 0x10000, 1, C_LABEL);
    std::uint32_t at = 0;
    for (const NearReloc &r : relocs) {
        a.reloc(inData ? "vars" : "code", inData ? at : 2 * at, r.symbol, r.type, r.offset);
        ++at;
    }
    a.write();
    ObjectBuilder b("b.o", device);
    b.section("hi2", SCN_ROMDATA, 0x10u, STYP_ABS, 0x10100).symbol("far", 0x10100, 1, C_EXT, array, 1)
        .aux(arraySize(0x10), AUX_ARR);
    b.write();
    for (const char *name : {"a.o", "b.o"})
        EXPECT_TRUE(linker.addObjectFile(name, error)) << error;
    if (!runPhases(linker, error, "verifyRelocations"))
        return error.empty() ? "failed without a message" : error;
    return "";
}

std::string refusal(const char *symbol, std::uint32_t shown, bool inData)
{
    char address[16];
    std::snprintf(address, sizeof address, "0x%08x", static_cast<unsigned>(shown));
    return std::string("file './a.o', section '") + (inData ? "vars" : "code") + "', symbol '" + symbol +
           "' reaches program memory above 64 KB (" + address +
           "), out of reach of its 16-bit address. Compile with -ml (24-bit program-memory addresses), or keep "
           "it below 0x10000.";
}

TEST(NearProgramAddresses, AHighByteWithoutItsUpperByteStaysBelow64K)
{
    const std::vector<NearCase> cases = {
        {"a 16-bit address above 64 KB", {{RELOCT_LOW, kTab, 0}, {RELOCT_HIGH, kTab, 0}}, "tab", 0x10010},
        {"a 24-bit address", {{RELOCT_LOW, kTab, 3}, {RELOCT_HIGH, kTab, 3}, {RELOCT_UPPER, kTab, 3}}, nullptr},
        {"the upper byte comes first", {{RELOCT_UPPER, kTab, 3}, {RELOCT_HIGH, kTab, 3}}, nullptr},
        {"an upper byte of another offset", {{RELOCT_HIGH, kTab, 1}, {RELOCT_UPPER, kTab, 0}}, "tab", 0x10011},
        {"two high bytes and one upper", {{RELOCT_HIGH, kTab, 0}, {RELOCT_UPPER, kTab, 0}, {RELOCT_HIGH, kTab, 0}},
         "tab", 0x10010},
        {"a low byte alone", {{RELOCT_LOW, kTab, 0}}, nullptr},
        {"below 64 KB", {{RELOCT_HIGH, kLow, 0x3F}}, nullptr},
        {"an offset before the object", {{RELOCT_HIGH, kLow, -0x7000}}, nullptr},
        {"an offset that passes 0xFFFF", {{RELOCT_HIGH, kLow, 0x100}}, "low", 0x10000},
        {"an array that ends at 0xFFDF", {{RELOCT_HIGH, kEdge, 0}}, nullptr},
        {"an array that crosses 0x10000", {{RELOCT_HIGH, kAcross, 0}}, "across", 0x1000F},
        {"a function above 64 KB", {{RELOCT_LOW, kFn, 0}, {RELOCT_HIGH, kFn, 0}}, "fn", 0x10040},
        {"a data-memory object", {{RELOCT_HIGH, kBuf, 0}}, nullptr},
        {"an object of another file", {{RELOCT_HIGH, kFar, 2}}, "far", 0x10102},
        {"an object of another file, 24 bits", {{RELOCT_HIGH, kFar, 2}, {RELOCT_UPPER, kFar, 2}}, nullptr},
        {"a label", {{RELOCT_HIGH, kLabel, 0x7FFF}}, "label", 0x17FFF},
        {"a near pointer's initial value", {{RELOCT_LOW, kTab, 0}, {RELOCT_HIGH, kTab, 0}}, "tab", 0x10010, true},
        {"a far pointer's initial value", {{RELOCT_LOW, kTab, 0}, {RELOCT_HIGH, kTab, 0}, {RELOCT_UPPER, kTab, 0}},
         nullptr, 0, true},
    };
    for (const NearCase &c : cases) {
        const std::string error = verify("1D1951", c.relocs, c.inData);
        EXPECT_EQ(error, c.refused ? refusal(c.refused, c.shown, c.inData) : "") << c.what;
    }
}

// An offset of another file's object that the compiler cut to 16 bits is
// read 64 KB further when that still lies inside what the definition spans:
// here blob, a structure at 0x9000 in a section part of 0xA000 bytes.
TEST(NearProgramAddresses, AnOffsetCutTo16BitsIsReadInsideTheDefinition)
{
    struct Case {
        const char *what;
        std::int16_t offset;
        const char *refused;
    };
    const std::vector<Case> cases = {
        {"36864 bytes in, past 0xFFFF", -28672, "symbol 'blob' reaches program memory above 64 KB (0x00012000)"},
        {"4096 bytes in", 0x1000, nullptr},
        {"one byte before", -1, nullptr},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        Linker linker;
        std::string error;
        addMemory(linker, "CODEPAGE", "page", 0, 0x1FFFF);
        ObjectBuilder a("a.o", "1D1951");
        a.section("code", SCN_CODE, 2u, STYP_ABS, 0x100)
            .symbol("blob", 0, 0, C_EXT)
            .reloc("code", 0, 0, RELOCT_HIGH, c.offset);
        a.write();
        ObjectBuilder b("b.o", "1D1951");
        b.section("blobs", SCN_ROMDATA, 0xA000u, STYP_ABS, 0x9000).symbol("blob", 0x9000, 1, C_EXT, 8);
        b.write();
        for (const char *name : {"a.o", "b.o"})
            EXPECT_TRUE(linker.addObjectFile(name, error)) << error;
        const int ok = runPhases(linker, error, "verifyRelocations");
        if (c.refused) {
            EXPECT_EQ(ok, 0) << c.what;
            EXPECT_NE(error.find(c.refused), std::string::npos) << c.what << ": " << error;
        } else {
            EXPECT_EQ(ok, 1) << c.what << ": " << error;
        }
    }
}

TEST(NearProgramAddresses, NoCheckWhereProgramMemoryEndsAt64K)
{
    // A device of 64 KB has no program memory above 0xFFFF for a 16-bit
    // address to miss: what lies there is refused as past the device.
    const std::vector<NearReloc> beyond = {{RELOCT_HIGH, kLow, 0x7FFF}, {RELOCT_HIGH, kAcross, 0}};
    const std::string error = verify("1D3135", beyond, false);
    EXPECT_NE(error.find("does not fit the program memory of processor 1D3135, whose last address is 0x0000ffff."),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find("reaches program memory above 64 KB"), std::string::npos) << error;
}

} // namespace
