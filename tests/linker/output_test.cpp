// The output executable: section order, contents with the images of
// initialised data, the symbol table with shifted indexes, line numbers,
// headers, stripping, and a complete link read back by the COFF reader.
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "archive.h"
#include "linktestutil.h"
#include "ltinst.h"
#include "ltinstop.h"

namespace {

// The position of a name here is the number symbols refer to: the first name is the section that
// n_scnum 1 means, as the checks of TwoInputsOneExecutable rely on.
std::vector<std::string> sectionOrder(const Coff &coff)
{
    std::vector<std::string> names;
    for (const auto &entry : coff.cScnNum)
        names.push_back(entry.second);
    return names;
}

// One link in a directory of its own. dir is declared first, so it is built before the linker and
// destroyed after it. A test adds its inputs with object(), sets any options on linker, then calls
// run() and looks into linker.cOutput or reads out.cof.
struct Link {
    ScratchDir dir;
    Linker linker;
    std::string error;

    // Base 0 lets std::stoul read both hexadecimal with 0x and decimal; the end is the last
    // address, not one past it.
    Link(const std::string &codeEnd = "0x7FF")
    {
        addMemory(linker, "CODEPAGE", "page", 0, std::stoul(codeEnd, nullptr, 0));
        addMemory(linker, "DATABANK", "gpr", 0x20, 0x7F);
    }
    // The builder is written to disk first, because the linker is only given the file's name.
    // Inputs count in the order of these calls, which decides how parts and symbols follow each
    // other. The ASSERT leaves only this function: after a failure the calling test still goes on.
    void object(ObjectBuilder builder)
    {
        builder.write();
        ASSERT_TRUE(linker.addObjectFile(builder.coff().cFileName, error)) << error;
    }
    // Sets the output name itself, so a test that needs another name has to call linker.link
    // directly. Returns what link returns: 1 on success, 0 on failure.
    int run()
    {
        EXPECT_TRUE(linker.setOutputFile("out.cof", error));
        return linker.link(error);
    }
};

// Builds the expected word in w, which starts at 0 so that no stray bits remain beside the opcode
// and the operand.
std::uint16_t retlw(std::uint8_t value, std::uint8_t family)
{
    std::uint16_t w = 0;
    ltinstSetOpcode(&w, RETLW, family);
    ltinstSetOperand0(&w, value, family);
    return w;
}

TEST(Output, TwoInputsOneExecutable)
{
    Link l;
    // These 0x10 bytes come back below as the size of .stack.
    ASSERT_TRUE(l.linker.setStackDesc(StackDesc(0x10, ""), l.error));
    aux_fcn fcn;
    fcn.x_tagndx = 0;     // no tag: stays 0
    // Names a's .eof entry. The symbols of the first input start at index 0 in the output, so this
    // stays 5.
    fcn.x_endndx = 5;
    // The numbers at the line ends count aux entries too: .file takes 0 and 1, so main is 2 and x
    // is 4.
    l.object(ObjectBuilder("a.o", kBexaDevice)
                 .section(".code", SCN_CODE, {0x11, 0x22, 0x33, 0x44})
                 .section("idata_x", SCN_IDATA, {0x01, 0x02, 0x03})
                 .file("a.c")                                   // 0, 1
                 .symbol("main", 0, 1, C_EXT, 0x20, 1)          // 2
                 .aux(SymEntry(fcn), AUX_FCN)                   // 3
                 .symbol("x", 0, 2, C_EXT)                      // 4
                 .symbol(".eof", 0, N_DEBUG, 107)               // 5
                 .line(".code", 0, 7, 0, 2)
                 .line(".code", 0, 8, 1, 2));
    // Indexes count within b.o itself: 2 is its symbol t. With a's six entries in front, both have
    // to become 8.
    aux_fcn fcn2;
    fcn2.x_tagndx = 2;
    fcn2.x_endndx = 2;
    // The sections stand in another order than in a.o, so section numbers have to be translated by
    // name: f goes from 2 to 1, and t from 1 to 4.
    l.object(ObjectBuilder("b.o", kBexaDevice)
                 .section("initialised_table", SCN_IDATA, {0x0A})
                 .section(".code", SCN_CODE, {0x55, 0x66})
                 .symbol("f", 0, 2, C_EXT, 0x20, 1)             // 0 (section 2 is .code here)
                 .aux(SymEntry(fcn2), AUX_FCN)                  // 1
                 .symbol("t", 0, 1, C_STAT)                     // 2
                 .line(".code", 0, 3, 0, 0));
    ASSERT_EQ(l.run(), 1) << l.error;
    const Coff &out = l.linker.cOutput;

    // Parts of one name share a section, so .code appears once. Each initialised section is
    // followed directly by its image, named with _i added.
    EXPECT_EQ(sectionOrder(out), (std::vector<std::string>{".code", "idata_x", "idata_x_i", "initialised_table",
                                                            "initialised_table_i", ".cinit", ".stack"}));
    // .code: both parts, at their load offsets (words).
    const Memory &page = *l.linker.cScnMem[".code"];
    // Program addresses count words on this device: the four bytes of a's part take two of them.
    EXPECT_EQ(page.loadStart("./b.o", ".code") - page.loadStart("./a.o", ".code"), 2u);
    EXPECT_EQ(bytesOf(out.cRawData.at(".code")), (std::vector<unsigned char>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    // Images of initialised data: one RETLW per byte on a 14-bit core.
    std::vector<unsigned char> image;
    // Each word is stored with its low byte first, so 0x02 becomes 0x3402 and then the bytes 0x02,
    // 0x34. Three bytes of data make six bytes of image.
    for (unsigned char b : {0x01, 0x02, 0x03}) {
        const std::uint16_t w = retlw(b, CORE_BEXA);
        image.push_back(static_cast<unsigned char>(w));
        image.push_back(static_cast<unsigned char>(w >> 8));
    }
    EXPECT_EQ(bytesOf(out.cRawData.at("idata_x_i")), image);
    // Fixes one word as a plain number, so that the image is not only compared with what the
    // instruction library itself produces.
    EXPECT_EQ(retlw(0x02, CORE_BEXA), 0x3402);
    EXPECT_EQ(out.cRawData.at(".cinit").size(), 2u * (2 + 2 * 6));
    // In memory the section has its full size, though the file read back below holds no bytes for
    // it.
    EXPECT_EQ(out.cRawData.at(".stack").size(), 0x10u);

    // Headers of the sections.
    EXPECT_EQ(out.cScnHdr.at(".code").s_flags, STYP_TEXT);
    EXPECT_EQ(out.cScnHdr.at("idata_x").s_flags, STYP_DATA);
    EXPECT_EQ(out.cScnHdr.at("idata_x_i").s_flags, STYP_DATA_ROM);
    EXPECT_EQ(out.cScnHdr.at(".cinit").s_flags, STYP_DATA_ROM);
    EXPECT_EQ(out.cScnHdr.at(".stack").s_flags, STYP_BSS);
    // The header has to carry the data-memory address that placement chose, not the 0 the object
    // started from.
    EXPECT_EQ(out.cScnHdr.at("idata_x").s_paddr, l.linker.cScnMem["idata_x"]->sectionStart("idata_x"));
    // The long image name follows the merged strings in the string table.
    const std::uint32_t imageName = out.cScnHdr.at("initialised_table_i")._s_offset();
    EXPECT_EQ(out.cStringTbl.at(imageName), "initialised_table_i");
    // The last key of the table: the name was appended after all others and moved none of their
    // offsets.
    EXPECT_EQ(imageName, out.cStringTbl.rbegin()->first);

    // Symbols: a's six entries, then b's with indexes shifted by six.
    ASSERT_EQ(out.cSymbolTbl.size(), 9u);
    EXPECT_EQ(out.cSymbolTbl[2].sym().n_scnum, 1);  // main in .code
    EXPECT_EQ(out.cSymbolTbl[4].sym().n_scnum, 2);  // x in idata_x
    EXPECT_EQ(out.cSymbolTbl[3].get<aux_fcn>().x_tagndx, 0u);
    EXPECT_EQ(out.cSymbolTbl[3].get<aux_fcn>().x_endndx, 5u);
    EXPECT_EQ(out.cSymbolTbl[6].sym().n_scnum, 1);  // f: b's .code is output section 1
    EXPECT_EQ(out.cSymbolTbl[7].get<aux_fcn>().x_tagndx, 8u);
    EXPECT_EQ(out.cSymbolTbl[7].get<aux_fcn>().x_endndx, 8u);
    EXPECT_EQ(out.cSymbolTbl[8].sym().n_scnum, 4);  // t in initialised_table
    EXPECT_EQ(l.linker.cSymIndexBase["./b.o"], 6u);
    // Line numbers: a's first, then b's with the base added.
    const auto &lines = out.cLineInfo.at(".code");
    // Two lines of a.o come first, so lines[2] is the only one of b.o.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].l_fcnndx, 2u);
    EXPECT_EQ(lines[2].l_srcndx, 6u);
    EXPECT_EQ(lines[2].l_fcnndx, 6u);
    // The line sits at offset 0 of b's part, so its address is the load address of that part.
    EXPECT_EQ(lines[2].l_paddr, page.loadStart("./b.o", ".code"));

    // File headers.
    EXPECT_EQ(out.cFileHdr.f_flags, F_EXEC);
    EXPECT_EQ(out.cOptHdr.proc_type, deviceId(kBexaDevice));
    EXPECT_EQ(out.cOptHdr.rom_width_bits, 14u);
    EXPECT_EQ(out.cOptHdr.ram_width_bits, 8u);
    EXPECT_EQ(out.cOptHdr.magic, 0x5678);

    // The file reads back and checks out.
    std::unique_ptr<Coff> back = Coff::make("out.cof");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->verify(), 1);
    EXPECT_EQ(sectionOrder(*back), sectionOrder(out));
    EXPECT_EQ(back->cScnHdr.at(".stack").s_size, 0x10u);
    EXPECT_EQ(back->cScnHdr.at(".stack").s_scnptr, 0u);  // udata: no bytes in the file
    EXPECT_EQ(bytesOf(back->cRawData.at("idata_x_i")), image);
}

// Stripping is set before the link. The object has both symbols and a line number, so the empty
// tables come from stripping, and the file still has to pass verify.
TEST(Output, StrippedExecutableHasNoSymbolsOrLines)
{
    Link l;
    std::string error;
    ASSERT_TRUE(l.linker.setStrip(1, error));
    l.object(ObjectBuilder("a.o").section(".code", SCN_CODE, {0, 0}).file("a.c").symbol("main", 0, 1).line(".code", 0, 1, 0));
    ASSERT_EQ(l.run(), 1) << l.error;
    std::unique_ptr<Coff> back = Coff::make("out.cof");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cFileHdr.f_flags, 0x0086);
    EXPECT_TRUE(back->cSymbolTbl.empty());
    EXPECT_TRUE(back->cLineInfo.empty());
    EXPECT_EQ(back->verify(), 1);
}

// The counterpart of the RETLW images: on these two devices three bytes of data give three bytes
// of image, not six.
TEST(Output, ImagesAreCopiesOnByteAndWordWidePrograms)
{
    for (const char *device : {kDalvoDevice, kCorraDevice}) {
        Link l;
        l.object(ObjectBuilder("a.o", device).section("idata_x", SCN_IDATA, {0x01, 0x02, 0x03}));
        ASSERT_EQ(l.run(), 1) << l.error;
        EXPECT_EQ(bytesOf(l.linker.cOutput.cRawData.at("idata_x_i")), (std::vector<unsigned char>{1, 2, 3}))
            << device;
        // The .cinit table is copied as it is.
        EXPECT_EQ(l.linker.cOutput.cRawData.at(".cinit"), l.linker.cCinitData) << device;
    }
}

// A word holds two bytes and a part cannot start in the middle of one, so a part of three bytes
// takes up two words.
TEST(Output, OddPartsOnWordProgramMemoryEachStartAtAWord)
{
    Link l;
    l.object(ObjectBuilder("a.o", kBexaDevice).section(".rom", SCN_ROMDATA, {1, 2, 3}).symbol("r1", 2, 1));
    l.object(ObjectBuilder("b.o", kBexaDevice).section(".rom", SCN_ROMDATA, {4, 5, 6}).symbol("r2", 1, 1));
    ASSERT_EQ(l.run(), 1) << l.error;
    // One zero byte fills a's second word. Nothing is added after the last part, so the section
    // has 7 bytes, not 8.
    EXPECT_EQ(bytesOf(l.linker.cOutput.cRawData.at(".rom")), (std::vector<unsigned char>{1, 2, 3, 0, 4, 5, 6}));
    const std::uint32_t start = l.linker.cScnMem[".rom"]->sectionStart(".rom");
    EXPECT_EQ(l.linker.cOutput.cSymbolTbl[0].sym().n_value, start + 2);
    // Symbol values count words: b's part starts two words in, and r2 lies one word further, at
    // start + 3.
    EXPECT_EQ(l.linker.cOutput.cSymbolTbl[1].sym().n_value, start + 2 + 1);
    std::unique_ptr<Coff> back = Coff::make("out.cof");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cScnHdr.at(".rom").s_size, 7u);
}

TEST(Output, AuxEntriesAreCopiedAsTheyAre)
{
    Link l;
    // Aux bytes that read as a symbol of section 2; z.o comes first, so a's
    // section 2 (.two) is output section 1, and an aux entry taken for a
    // symbol would be renumbered.
    SymEntry raw;
    syment fake;
    // Seven characters fit the eight bytes of the name field, so no string table entry is needed.
    std::memcpy(fake._n_name, "auxdata", 7);
    fake.n_scnum = 2;
    fake.n_sclass = C_EXT;
    raw.set(fake);
    // Added first only to make .two output section 1 and .one section 2, the reverse of their
    // numbers in a.o.
    l.object(ObjectBuilder("z.o").section(".two", SCN_CODE, {0, 0}));
    l.object(ObjectBuilder("a.o")
                 .section(".one", SCN_CODE, {0, 0})
                 .section(".two", SCN_CODE, {0, 0})
                 .symbol(".one", 0, 1, C_STAT, 0, 1)  // a section symbol: its aux entry has no index
                 .aux(raw, AUX_SCN)
                 .symbol("after", 0, 2, C_EXT));
    ASSERT_EQ(l.run(), 1) << l.error;
    const Coff &out = l.linker.cOutput;
    ASSERT_EQ(out.cSymbolTbl.size(), 3u);
    EXPECT_EQ(out.cSymbolTbl[0].sym().n_scnum, 2);
    // Compares the whole entry: the 2 in the place of a section number must not have become 1, as
    // it does for the real symbol after.
    EXPECT_EQ(out.cSymbolTbl[1], raw);
    EXPECT_EQ(Coff::getName(out.cSymbolTbl[2].sym(), out.cStringTbl), "after");
    EXPECT_EQ(out.cSymbolTbl[2].sym().n_scnum, 1);
    EXPECT_EQ(out.cSymbolTbl[2].sym().n_value, l.linker.cScnMem[".two"]->loadStart("./a.o", ".two"));
    EXPECT_EQ(out.verify(), 1);
}

TEST(Output, ASymbolWhoseAuxEntriesTheReadersWouldTakeApartIsRefused)
{
    // Several aux entries, or one of no kind: one tool would step over the
    // entry and another read it as a symbol.
    SymEntry raw;
    syment plain;
    std::memcpy(plain._n_name, "auxdata", 7);
    raw.set(plain);
    // With 2 the symbol claims both entries that follow, with 1 only the first. Both entries are
    // of kind 0, so each count has to be refused.
    for (std::uint8_t numaux : {2, 1}) {
        Link l;
        l.object(ObjectBuilder("a.o")
                     .section(".one", SCN_CODE, {0, 0})
                     .symbol("many", 0, 1, C_EXT, 0, numaux)
                     .aux(raw, 0)
                     .aux(raw, 0));
        // Capturing starts after the object is added, so the text is what the link alone printed.
        // This refusal goes to the error stream.
        CaptureErr err;
        EXPECT_EQ(l.run(), 0) << int(numaux);
        EXPECT_EQ(err.text(), "Error - Coff file './a.o' symbol[0] has an invalid n_numaux.\n") << int(numaux);
        struct stat st;
        // stat has to fail: a refused link leaves no executable.
        EXPECT_NE(stat("out.cof", &st), 0) << int(numaux);
    }
}

// Both libraries hold a member called util. A base kept under the member's name alone would be
// shared, and the second member's lines would point into the symbols of the first.
TEST(Output, MembersOfOneNameKeepTheirOwnSymbolBases)
{
    Link l;
    // The undefined f and g each need a member of another library, so both members called util are
    // linked.
    l.object(ObjectBuilder("a.o").section(".code", SCN_CODE, {0, 0}).symbol("f", 0, 0).symbol("g", 0, 0));
    for (const char *lib : {"one.lib", "two.lib"}) {
        Archive archive(lib);
        ObjectBuilder member("util");
        member.section(".code", SCN_CODE, {0, 0})
            .file(std::string(lib) + ".c")
            .symbol(lib[0] == 'o' ? "f" : "g", 0, 1, C_EXT, 0x20)
            .line(".code", 0, 5, 0);
        archive.cMemberList.push_back(member.take());
        ASSERT_EQ(archive.makeSymbols(), 1);
        ASSERT_EQ(archive.write(), 1);
        ASSERT_TRUE(l.linker.addLibraryFile(std::string("./") + lib, l.error));
    }
    ASSERT_EQ(l.run(), 1) << l.error;
    const auto &lines = l.linker.cOutput.cLineInfo.at(".code");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].l_srcndx, 2u);  // after a.o's two symbols
    EXPECT_EQ(lines[1].l_srcndx, 5u);  // after the first util's three entries
    // Index 5 is the file symbol and the entry after it holds the source name. Reading the name
    // proves that the index leads to the second member's entry.
    const Coff &out = l.linker.cOutput;
    EXPECT_EQ(Coff::getName(out.cSymbolTbl[lines[1].l_srcndx + 1].get<aux_file>(), out.cStringTbl), "two.lib.c");
}

// The file symbol takes entries 0 and 1, so the relocation's index 1 falls on its aux entry, whose
// bytes must not be read as a symbol.
TEST(Output, ARelocationOfAnAuxEntryIsReported)
{
    Link l;
    l.object(ObjectBuilder("a.o").section(".code", SCN_CODE, {0, 0}).file("a.c").reloc(".code", 0, 1, RELOCT_LOW));
    EXPECT_EQ(l.run(), 0);
    EXPECT_EQ(l.error, "file './a.o', section '.code', relocation at offset 0x00000000 names entry 1 of the symbol "
                       "table, which is not a symbol.");
}

TEST(Output, AnOutputThatCannotBeWrittenFailsTheLinkBeforeItsWork)
{
    struct Case {
        // Null when the case links without a map file.
        const char *map;
        const char *executable;
        const char *error;
    };
    const Case cases[] = {
        {"nodir/out.map", "out.cof",
         "Could not open map file 'nodir/out.map' for writing. Folder 'nodir' does not exist."},
        {"out.map", "a.o/out.cof", "Could not open Coff file 'a.o/out.cof' for writing. 'a.o' is not a folder."},
        {"dir", "out.cof", "Could not open map file 'dir' for writing. It is a folder."},
        {nullptr, "dir", "Could not open Coff file 'dir' for writing. It is a folder."},
    };
    for (const Case &c : cases) {
        Link l;
        // The folder is made after Link, since its name is relative to the scratch directory.
        ASSERT_EQ(mkdir("dir", 0755), 0);
        if (c.map != nullptr) {
            ASSERT_TRUE(l.linker.setMapFile(c.map, l.error));
        }
        // The setters accept these names; the refusal only comes from link.
        ASSERT_TRUE(l.linker.setOutputFile(c.executable, l.error));
        l.object(ObjectBuilder("a.o").section(".code", SCN_CODE, {0, 0}));
        CaptureErr err;
        // Not run(), which would replace the case's executable name by out.cof.
        EXPECT_EQ(l.linker.link(l.error), 0) << c.error;
        EXPECT_EQ(l.error, c.error);
        EXPECT_EQ(err.text(), "");
        struct stat st;
        // Neither output may appear, not even the one whose name was fine.
        EXPECT_NE(stat("out.cof", &st), 0) << c.error << ": no executable";
        EXPECT_NE(stat("out.map", &st), 0) << c.error << ": no map file";
    }
}

} // namespace
