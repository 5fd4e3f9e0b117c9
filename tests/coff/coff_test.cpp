// The Coff object: reading, checking, layout, size, writing and names.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "testutil.h"
#include "toolmsg.h"

namespace {

// ---- round trips ----

TEST(CoffRoundTrip, EveryKindOfRecordSurvivesWriteAndRead)
{
    // The sample goes through layout, check, write and read, and the two objects are compared.
    // preWrite comes first because it fills in the header pointers and counts, so the object in
    // memory already holds what the image will hold.
    Coff coff = sampleObject();
    coff.preWrite();
    {
        // The inner block ends this capture before the next one starts, so messages of verify and
        // of the reader cannot mix.
        CaptureStderr quiet;
        EXPECT_EQ(coff.verify(), 1) << quiet.text();
    }
    const std::string bytes = writeImage(coff);
    // size() has to foresee the exact length, string table included, without writing anything.
    EXPECT_EQ(coff.size(), bytes.size());
    CaptureStderr err;
    std::unique_ptr<Coff> back = readImage(bytes, "sample.o");
    ASSERT_TRUE(back) << err.text();
    EXPECT_EQ(err.text(), "");
    expectSameCoff(coff, *back);
    EXPECT_EQ(dump(coff), dump(*back));
    // Writing what was read gives the same bytes.
    EXPECT_EQ(writeImage(*back), bytes);
}

// Pointers in the headers count from the start of the image, not of the file. With 100 bytes in
// front, a reader that forgot to add the offset would read the 'x' filling; the 7 bytes behind
// check that the image ends by its own lengths and not at the end of the stream.
TEST(CoffRoundTrip, ImageInsideALargerFile)
{
    Coff coff = sampleObject();
    coff.preWrite();
    const std::string image = writeImage(coff);
    const std::string file = std::string(100, 'x') + image + std::string(7, 'y');
    std::unique_ptr<Coff> back = readImage(file, "member", 100);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cFileName, "member");
    // The name is given by the caller and is not stored in the image, so it is made equal before
    // comparing.
    back->cFileName = coff.cFileName;
    expectSameCoff(coff, *back);
    // Written at the same offset of another stream, the member is the same.
    std::stringstream lib(std::string(100, 'x'));
    // The stream was filled through its constructor, which leaves the write position at 0; write
    // must therefore move to offset 100 itself.
    EXPECT_EQ(back->write(lib, 100), 1);
    EXPECT_EQ(lib.str().substr(100), image);
}

TEST(CoffRoundTrip, StrippedImageKeepsItsStringTable)
{
    // An executable without symbols and with a long section name: the string
    // table must still be found when the image is read back.
    Coff coff;
    coff.cFileName = "stripped.cof";
    coff.cFileHdr.f_flags = F_EXEC | F_NOSYMS | F_LNNO;
    // The name has more than 8 characters, so it must be in the table before setName looks for it.
    Coff::addString(coff.cStringTbl, ".idata_module_i");
    scnhdr h;
    Coff::setName(h, coff.cStringTbl, ".idata_module_i");
    setScnFlags(h, SCN_ROMDATA, false, false, false);
    coff.cScnNum[1] = ".idata_module_i";
    coff.cScnHdr[".idata_module_i"] = h;
    const unsigned char bytes[] = {1, 2, 3, 4};
    coff.cRawData[".idata_module_i"] = Data(4, bytes);
    scnhdr u;
    Coff::setName(u, coff.cStringTbl, ".stack");
    setScnFlags(u, SCN_UDATA, false, false, false);
    coff.cScnNum[2] = ".stack";
    coff.cScnHdr[".stack"] = u;
    coff.cRawData[".stack"] = Data(32);
    coff.preWrite();
    // With no symbols the pointer is 0, so it cannot lead the reader to the string table; the long
    // section name read back below proves the table was found another way.
    EXPECT_EQ(coff.cFileHdr.f_symptr, 0u);
    const std::string image = writeImage(coff);
    EXPECT_EQ(image.size(), coff.size());
    CaptureStderr err;
    std::unique_ptr<Coff> back = readImage(image, "stripped.cof");
    ASSERT_TRUE(back) << err.text();
    expectSameCoff(coff, *back);

    // No sections, no symbols, no strings: the header alone.
    Coff empty;
    empty.cFileName = "empty.o";
    empty.preWrite();
    const std::string none = writeImage(empty);
    // 20 bytes of file header, 16 of optional header and the 4-byte length word of the string
    // table, which is written even when there are no strings.
    EXPECT_EQ(none.size(), 40u);
    back = readImage(none, "empty.o");
    ASSERT_TRUE(back);
    expectSameCoff(empty, *back);
}

// A section of uninitialized data keeps its size in the header but has pointer 0 and takes no room
// in the image. The reader must rebuild its 10 bytes from the size alone, equal to a fresh
// Data(10).
TEST(CoffRoundTrip, UdataIsSizedButNotStored)
{
    Coff coff = sampleObject();
    coff.preWrite();
    const scnhdr &udata = coff.cScnHdr.at(".udata");
    EXPECT_EQ(udata.s_scnptr, 0u);
    EXPECT_EQ(udata.s_size, 10u);
    const std::string image = writeImage(coff);
    std::unique_ptr<Coff> back = readImage(image);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cRawData.at(".udata"), Data(10));
}

// ---- layout ----

TEST(CoffLayout, PartsFollowEachOtherInFormatOrder)
{
    Coff coff;
    scnhdr code;
    Coff::setName(code, coff.cStringTbl, ".code");
    setScnFlags(code, SCN_CODE, false, false, false);
    scnhdr bss;
    Coff::setName(bss, coff.cStringTbl, ".udata");
    setScnFlags(bss, SCN_UDATA, false, false, false);
    coff.cScnNum[1] = ".code";
    coff.cScnNum[2] = ".udata";
    coff.cScnHdr[".code"] = code;
    coff.cScnHdr[".udata"] = bss;
    coff.cRawData[".code"] = Data(6);
    coff.cRawData[".udata"] = Data(10);
    coff.cReloc[".code"].resize(2);
    coff.cLineInfo[".code"].resize(3);
    coff.cSymbolTbl.resize(12);
    coff.cAuxType.resize(12);
    coff.cFileHdr.f_flags = F_GENERIC;
    coff.cOptHdr.proc_type = 0x1234;
    coff.preWrite();
    const scnhdr &c = coff.cScnHdr.at(".code");
    const scnhdr &u = coff.cScnHdr.at(".udata");
    // Offsets add up from the record sizes: 20 + 16 + 2 * 40 = 116 for the headers, then 6 bytes
    // of code to 122, 2 relocations of 12 bytes to 146, 3 lines of 16 bytes to 194 and 12 symbols
    // of 18 bytes to 410. ".udata" adds nothing, and the 4-byte string table length ends the
    // image.
    EXPECT_EQ(c.s_scnptr, 116u);
    EXPECT_EQ(c.s_size, 6u);
    EXPECT_EQ(c.s_relptr, 122u);
    EXPECT_EQ(c.s_nreloc, 2u);
    EXPECT_EQ(c.s_lnnoptr, 146u);
    EXPECT_EQ(c.s_nlnno, 3u);
    EXPECT_EQ(u.s_scnptr, 0u);
    EXPECT_EQ(u.s_size, 10u);
    EXPECT_EQ(u.s_relptr, 0u);
    EXPECT_EQ(u.s_lnnoptr, 0u);
    EXPECT_EQ(coff.cFileHdr.f_symptr, 194u);
    EXPECT_EQ(coff.cFileHdr.f_nsyms, 12u);
    EXPECT_EQ(coff.cFileHdr.f_nscns, 2u);
    EXPECT_EQ(coff.cFileHdr.f_magic, 0x1234);
    // The test does not set the variable itself; it must already hold this value when preWrite
    // runs.
    EXPECT_EQ(coff.cFileHdr.f_timdat, 1021372200u) << "the stamp follows SOURCE_DATE_EPOCH";
    EXPECT_EQ(coff.cFileHdr.f_flags, F_GENERIC);
    EXPECT_EQ(coff.cOptHdr.proc_type, 0x1234u);
    EXPECT_EQ(coff.size(), 410u + 4u);
}

TEST(CoffLayout, FunctionLinePointerIsItsFirstLine)
{
    Coff coff = sampleObject();
    // Lines of another function come first in the section's list.
    coff.cLineInfo[".code"].insert(coff.cLineInfo[".code"].begin(),
                                   {coff_lineno{0, 1, 0x100, 1, 6}, coff_lineno{0, 2, 0x100, 0, 4}});
    coff.preWrite();
    const std::uint32_t lines = coff.cScnHdr.at(".code").s_lnnoptr;
    EXPECT_EQ(coff.cSymbolTbl[5].get<aux_fcn>().x_lnnoptr, lines + 2 * 16)
        << "the first entry with the function's index and the flag";
    EXPECT_EQ(coff.cSymbolTbl[5].bytes[16], 0x5A) << "unnamed bytes are kept";

    // A function without lines keeps what it had.
    coff.cLineInfo.erase(".code");
    // get() returns a copy of the entry's fields, so the change has no effect until set() stores
    // it.
    aux_fcn aux = coff.cSymbolTbl[5].get<aux_fcn>();
    aux.x_lnnoptr = 77;
    coff.cSymbolTbl[5].set(aux);
    coff.fixupAuxFcns();
    EXPECT_EQ(coff.cSymbolTbl[5].get<aux_fcn>().x_lnnoptr, 77u);
}

TEST(CoffLayout, AuxEntriesAreNeverTakenForSymbols)
{
    // A symbol with two aux entries whose second one looks like a function
    // symbol: only real symbols get their aux entry fixed.
    Coff coff = sampleObject();
    syment s;
    std::memcpy(s._n_name, "two", 3);
    s.n_sclass = C_EXT;
    s.n_numaux = 2;
    coff.cSymbolTbl.push_back(SymEntry(s));
    coff.cAuxType.push_back(0);
    // Laid out as "two", its two aux entries and then `victim`. A pass that stepped entry by entry
    // instead of skipping n_numaux entries would take `fake` for a function and `victim` for its
    // aux entry.
    syment fake;  // bytes of an aux entry that read like a function symbol
    fake.n_type = 0x20;
    fake.n_scnum = 1;
    fake.n_numaux = 1;
    coff.cSymbolTbl.push_back(SymEntry());
    coff.cAuxType.push_back(0);
    coff.cSymbolTbl.push_back(SymEntry(fake));
    coff.cAuxType.push_back(0);
    SymEntry victim;
    std::memset(victim.bytes, 0x11, SYMESZ);
    coff.cSymbolTbl.push_back(victim);
    coff.cAuxType.push_back(0);
    // size - 2 is the index of `fake`. This flagged line gives the mistaken function a match, so a
    // wrong pass would really overwrite bytes of `victim` instead of leaving them alone by luck.
    coff.cLineInfo[".code"].push_back(coff_lineno{0, 5, 0, 1, static_cast<std::uint32_t>(coff.cSymbolTbl.size() - 2)});
    coff.preWrite();
    EXPECT_EQ(coff.cSymbolTbl.back(), victim);
}

// ---- reading bad input ----


TEST(CoffRead, SmallImageReads)
{
    CaptureStderr err;
    std::unique_ptr<Coff> coff = readImage(smallImage().str());
    ASSERT_TRUE(coff) << err.text();
    EXPECT_EQ(coff->cScnNum.at(1), ".code");
    EXPECT_EQ(coff->cRawData.at(".code").size(), 4u);
    EXPECT_EQ(coff->cReloc.at(".code").size(), 1u);
    EXPECT_EQ(coff->cLineInfo.at(".code").size(), 1u);
    EXPECT_EQ(coff->cSymbolTbl.size(), 2u);
    EXPECT_EQ(coff->cStringTbl.at(4), "main.c");
    EXPECT_EQ(coff->verify(), 1);
}

TEST(CoffRead, RefusesBadInputWithAMessage)
{
    struct Case {
        const char *what;
        std::string bytes;
        const char *message;
    };
    // Each case patches its own new image, so the damage of one never reaches the next.
    auto with = [](auto change) {
        Bytes b = smallImage();
        change(b);
        return b.str();
    };
    // The closing quote is left to each message, because some go on with a section name after it.
    const std::string header = "Error - Coff file 't.o";
    // The patches hit fixed offsets: 8 and 12 are the symbol pointer and count, the section header
    // starts at 36, and the string table length is at 116 + 2 * 18 = 152. The overflowing symbol
    // count matters because in 32 bits 116 + 0xFFFFFFFF * 18 wraps to 98, which lies inside the
    // image; the position has to be computed wider than that.
    const Case cases[] = {
        {"empty file", "", "' could not read file header."},
        {"short header", smallImage().str().substr(0, 19), "' could not read file header."},
        {"wrong magic", with([](Bytes &b) { b.u16(0, 0x1235); }), "' does not appear to be a valid COFF file."},
        {"short optional header", smallImage().str().substr(0, 30), "' could not read optional file header."},
        {"symbol table past the end", with([](Bytes &b) { b.u32(8, 0x7FFFFFF0); }),
         "' could not read string table length."},
        {"symbol count overflowing 32 bits", with([](Bytes &b) { b.u32(12, 0xFFFFFFFF); }),
         "' could not read string table length."},
        {"string table length past the end", with([](Bytes &b) { b.u32(152, 0xFFFFFFFF); }),
         "' could not read string table."},
        {"string table one byte short", with([](Bytes &b) { b.u32(152, 4 + 8); }),
         "' could not read string table."},
        {"section header past the end", Bytes().u16(0, 0x1234).u16(2, 1).u32(8, 36).u16(16, 16).u32(36, 4).str(),
         "' could not read section header."},
        {"raw data past the end", with([](Bytes &b) { b.u32(56, 0xFFFFFFF0); }), "' could not read raw data."},
        {"raw data of absurd size", with([](Bytes &b) { b.u32(52, 0xFFFFFFFF); }),
         "' could not read raw data."},
        {"line numbers past the end", with([](Bytes &b) { b.u32(64, 160); }), "' could not read line numbers."},
        {"too many line numbers", with([](Bytes &b) { b.u16(70, 0xFFFF); }), "' could not read line numbers."},
        {"relocations past the end", with([](Bytes &b) { b.u32(60, 0x80000000); }),
         "' could not read relocation info."},
        {"too many relocations", with([](Bytes &b) { b.u16(68, 0xFFFF); }), "' could not read relocation info."},
        {"udata of absurd size", with([](Bytes &b) { b.u32(72, STYP_BSS).u32(52, 0xFFFFFFFF); }),
         "', section '.code' is too large."},
        {"section without stored data of absurd size", with([](Bytes &b) { b.u32(56, 0).u32(52, 0x20000000); }),
         "', section '.code' is too large."},
    };
    for (const Case &c : cases) {
        CaptureStderr err;
        EXPECT_EQ(readImage(c.bytes), nullptr) << c.what;
        // The whole text is compared, so reading must stop at the first fault with a single
        // message.
        EXPECT_EQ(err.text(), header + c.message + "\n") << c.what;
    }
}

TEST(CoffRead, OverlappingPartsCannotMultiplyMemory)
{
    // Many sections that all point at the same raw data, relocations or
    // line numbers: together they may not take more than the file holds.
    const std::size_t sections = 2000;
    Bytes b;
    const std::size_t data = 36 + 40 * sections;
    const std::size_t blob = 1024;
    b.u16(0, 0x1234).u16(2, sections).u32(8, 0).u32(12, 0).u16(16, 16);
    for (std::size_t n = 0; n < sections; ++n) {
        const std::size_t h = 36 + 40 * n;
        b.text(h, "s" + std::to_string(n)).u32(h + 16, blob).u32(h + 20, data).u32(h + 36, STYP_TEXT);
    }
    b.size(data + blob);
    b.u32(data + blob, 4);
    CaptureStderr err;
    EXPECT_EQ(readImage(b.str()), nullptr);
    EXPECT_EQ(err.text(), "Error - Coff file 't.o' could not read raw data.\n");
}

// Opening by path reports the failure and returns null rather than ending the process, so the
// caller decides what to do.
TEST(CoffRead, OpeningAFileThatIsNotThere)
{
    CaptureStderr err;
    EXPECT_EQ(Coff::make("/nonexistent/dir/x.o"), nullptr);
    EXPECT_EQ(err.text(), "Error - Could not open Coff file '/nonexistent/dir/x.o' for reading.\n");
}

TEST(CoffRead, StringTableEdges)
{
    struct Case {
        const char *what;
        std::string table;  // the bytes behind the length word
        std::uint32_t length;
        StringTable expected;
    };
    // Keys are offsets from the start of the length word, so the first string is at 4; "ab" takes
    // 3 bytes and puts "cde" at 7, which puts "f" at 11. An empty string ends the table, losing
    // "bc", and a last string without its NUL is dropped. The lengths are given explicitly because
    // of the embedded NULs.
    const Case cases[] = {
        {"length 4", "", 4, {}},
        {"length below 4", "", 2, {}},
        {"length 0", "", 0, {}},
        {"empty string ends the table", std::string("a\0\0bc\0", 6), 10, {{4, "a"}}},
        {"last string without NUL", std::string("ab\0cd", 5), 9, {{4, "ab"}}},
        {"strings back to back", std::string("ab\0cde\0f\0", 9), 13, {{4, "ab"}, {7, "cde"}, {11, "f"}}},
    };
    for (const Case &c : cases) {
        Bytes b;
        // Without sections and symbols the length word follows the headers directly, at 20 + 16 =
        // 36.
        b.u16(0, 0x1234).u16(16, 16).u32(36, c.length).text(40, c.table).size(40 + c.table.size());
        CaptureStderr err;
        std::unique_ptr<Coff> coff = readImage(b.str());
        ASSERT_TRUE(coff) << c.what << err.text();
        EXPECT_EQ(coff->cStringTbl, c.expected) << c.what;
    }
}

TEST(CoffRead, OnlyTheFirstAuxEntryIsTyped)
{
    Bytes b = smallImage();
    // main gets two aux entries as a function: numaux 2, type function.
    b.u32(12, 4).u16(148, 0x20).u8(151, 2).u32(114 + 2 * 18 + 2, 0).size(116 + 4 * 18);
    b.u32(116 + 4 * 18, 4);
    std::unique_ptr<Coff> coff = readImage(b.str());
    ASSERT_TRUE(coff);
    // The function type of "main" gives the kind of the entry right behind it; the second aux
    // entry stays without a kind.
    EXPECT_EQ(coff->cAuxType, (std::vector<int>{0, 0, AUX_FCN, 0}));
}

// With size 0 neither data, relocations nor lines are loaded, and no empty map entries appear. The
// header keeps the count 3 as read, so the header and the tables may disagree here.
TEST(CoffRead, EmptySectionIgnoresItsCounts)
{
    Bytes b = smallImage();
    b.u32(52, 0).u16(68, 3);
    std::unique_ptr<Coff> coff = readImage(b.str());
    ASSERT_TRUE(coff);
    EXPECT_EQ(coff->cReloc.count(".code"), 0u);
    EXPECT_EQ(coff->cLineInfo.count(".code"), 0u);
    EXPECT_EQ(coff->cRawData.count(".code"), 0u);
    EXPECT_EQ(coff->cScnHdr.at(".code").s_nreloc, 3u);
}

TEST(CoffRead, SectionNamesLongAndShortInTheStringTable)
{
    Bytes b = smallImage();
    // A zero first word marks a name kept in the string table, and the second word is its offset.
    // It works for short names too: "main.c" would have fitted inline.
    b.u32(36, 0).u32(40, 4);  // the section is named "main.c" through the table
    std::unique_ptr<Coff> coff = readImage(b.str());
    ASSERT_TRUE(coff);
    EXPECT_EQ(coff->cScnNum.at(1), "main.c");
    EXPECT_EQ(coff->cScnHdr.count("main.c"), 1u);
}

TEST(CoffRead, MissingSectionNameIsFatalAndNamesTheFile)
{
    Bytes b = smallImage();
    // Offset 5 is inside "main.c", which starts at 4. Only the start of a string counts as a name,
    // so the tail "ain.c" is not accepted.
    b.u32(36, 0).u32(40, 5);
    const std::string image = b.str();
    // A missing name ends the process with status 255, so the call runs in a child process. The
    // message is a regular expression, hence the escaped dots and parentheses.
    EXPECT_EXIT(readImage(image), testing::ExitedWithCode(255),
                "Error - Coff file 't\\.o': Unable to find section name in string table\\.");
    // A library member is named with its library.
    EXPECT_EXIT(
        {
            std::istringstream in(image);
            Coff::make(in, 0, "uart", "lib/drivers.lib");
        },
        testing::ExitedWithCode(255),
        "Error - Coff file 'lib/drivers\\.lib\\(uart\\)': Unable to find section name in string table\\.");
}

TEST(CoffRead, MessagesNameTheMemberWithItsLibrary)
{
    // The first failing read of a cut image and the checks of verify name
    // "library(member)"; the member keeps its own name.
    const std::string image = smallImage().str();
    {
        // 30 bytes hold the 20-byte file header but only 10 of the 16 bytes of the optional
        // header.
        std::istringstream in(image.substr(0, 30));
        CaptureStderr err;
        EXPECT_FALSE(Coff::make(in, 0, "uart", "drivers.lib"));
        EXPECT_EQ(err.text(), "Error - Coff file 'drivers.lib(uart)' could not read optional file header.\n");
    }
    std::istringstream in(image);
    std::unique_ptr<Coff> member = Coff::make(in, 0, "uart", "drivers.lib");
    ASSERT_TRUE(member);
    EXPECT_EQ(member->cFileName, "uart");
    EXPECT_EQ(member->inputName(), "drivers.lib(uart)");
    // The library's name must travel with a copy, or messages about the copy would name the member
    // alone.
    const Coff copy = *member;
    EXPECT_EQ(copy.inputName(), "drivers.lib(uart)");
    syment sym;
    sym.n_scnum = 9;
    // The table is cut to one symbol naming section 9, which does not exist, and the kinds are cut
    // to match. The text is searched, not compared whole, so further messages about the old lines
    // and relocations do not matter.
    member->cSymbolTbl.assign(1, SymEntry());
    member->cSymbolTbl[0].set(sym);
    member->cAuxType.assign(1, 0);
    CaptureStderr err;
    EXPECT_EQ(member->verify(), 0);
    EXPECT_NE(err.text().find("Error - Coff file 'drivers.lib(uart)' symbol[0] has an invalid n_scnum."),
              std::string::npos)
        << err.text();
}

TEST(CoffRead, DuplicateSectionNames)
{
    Bytes b = smallImage();
    // A second header named ".code" as well, of another size.
    std::string image = b.str();
    Bytes two;
    two.text(0, image.substr(0, 76));
    // The header count becomes 2 and the second header goes at 76, directly behind the first.
    two.u16(2, 2);
    two.text(76, ".code").u32(76 + 16, 0).u32(76 + 36, STYP_DATA);
    // Shift everything behind the headers by 40 bytes.
    two.text(116, image.substr(76));
    two.u32(56, 116).u32(60, 120).u32(64, 132).u32(8, 156);
    CaptureStderr err;
    std::unique_ptr<Coff> coff = readImage(two.str());
    ASSERT_TRUE(coff) << err.text();
    // Numbers map to names and names to headers, so two equal names leave two numbers but one
    // header. Reading lets this pass; verify finds it by comparing the two sizes.
    EXPECT_EQ(coff->cScnNum.size(), 2u);
    EXPECT_EQ(coff->cScnHdr.size(), 1u);
    EXPECT_EQ(coff->cScnHdr.at(".code").s_flags, STYP_DATA) << "the second header wins";
    EXPECT_EQ(coff->verify(), 0);
    EXPECT_NE(err.text().find("Error - Coff file 't.o', cScnHdr.size() != cScnNum.size() . It has two sections "
                              "named '.code' (sections 1 and 2).\n"),
              std::string::npos);
}


TEST(CoffRead, LegacyImagesAreConverted)
{
    CaptureStderr err;
    std::unique_ptr<Coff> coff = readImage(legacyImage(), "old.o");
    ASSERT_TRUE(coff);
    // The missing header is reported, yet the object is returned: this message is a notice, not a
    // refusal.
    EXPECT_EQ(err.text(), "Error - Coff file 'old.o' missing optional file header.\n");
    // The source file names go behind "abc" in the string table: 4 + 4 = 8 and 8 + 8 = 16, each
    // length counting its NUL. The aux entries then refer to them by these offsets.
    EXPECT_EQ(coff->cStringTbl, (StringTable{{4, "abc"}, {8, "first.c"}, {16, "second_long_name.c"}}));
    EXPECT_EQ(coff->cSymbolTbl[1].get<aux_file>().x_offset, 8u);
    EXPECT_EQ(coff->cSymbolTbl[3].get<aux_file>().x_offset, 16u);
    EXPECT_EQ(coff->cSymbolTbl[3].get<aux_file>().x_incline, 0u);
    const auto &lines = coff->cLineInfo.at(".text");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].l_lnno, 12);
    EXPECT_EQ(lines[0].l_paddr, 0x10u);
    EXPECT_EQ(lines[0].l_flags, 1);
    EXPECT_EQ(lines[0].l_fcnndx, 4u);
    EXPECT_EQ(lines[1].l_fcnndx, 4u);
    const auto &relocs = coff->cReloc.at(".text");
    ASSERT_EQ(relocs.size(), 1u);
    EXPECT_EQ(relocs[0].r_vaddr, 2u);
    EXPECT_EQ(relocs[0].r_symndx, 4u);
    EXPECT_EQ(relocs[0].r_type, RELOCT_LOW);

    // Written as read (as the librarian does), it becomes a current image
    // that reads back as the same object with its time stamp kept.
    const std::string image = writeImage(*coff);
    EXPECT_EQ(image.size(), coff->size());
    std::unique_ptr<Coff> back = readImage(image, "old.o");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cFileHdr.f_opthdr, 16u);
    EXPECT_EQ(back->cFileHdr.f_timdat, 99u);
    expectSameCoff(*coff, *back);
}

TEST(CoffRead, ImageOfAnotherLayoutIsWrittenConsistently)
{
    // Raw data behind the string table, symbols before the section data:
    // written as read, the parts move and the headers follow them.
    Bytes b;
    b.u16(0, 0x1234).u16(2, 1).u32(4, 7).u32(8, 76).u32(12, 1).u16(16, 16);
    // The raw data is at 200 while the one symbol spans 76 to 94, where the string table length
    // follows. A writer that reused these pointers would leave gaps or write parts over each
    // other.
    b.text(36, "data").u32(36 + 16, 3).u32(36 + 20, 200).u32(36 + 36, STYP_DATA);
    b.text(76, "sym").u8(76 + 16, C_EXT).u16(76 + 12, 1);
    b.u32(94, 4);
    b.text(200, "xyz");
    std::unique_ptr<Coff> coff = readImage(b.str());
    ASSERT_TRUE(coff);
    const std::string image = writeImage(*coff);
    EXPECT_EQ(image.size(), coff->size());
    std::unique_ptr<Coff> back = readImage(image);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cRawData.at("data"), Data(3, reinterpret_cast<const unsigned char *>("xyz")));
    EXPECT_EQ(back->cFileHdr.f_timdat, 7u);
    expectSameCoff(*coff, *back);
}

// ---- checking ----

TEST(CoffVerify, ReportsEveryFault)
{
    // Several faults are planted in one object to show that verify goes through all its checks
    // instead of stopping at the first, and that the order of its messages is fixed.
    Coff coff = sampleObject();
    syment bad = coff.cSymbolTbl[18].sym();
    bad.n_scnum = 9;
    coff.cSymbolTbl[18].set(bad);                      // symbol[18] invalid n_scnum
    syment longName = coff.cSymbolTbl[19].sym();
    longName.setLongName(999);
    coff.cSymbolTbl[19].set(longName);                 // symbol[19] invalid n_offset
    // Strings start at offset 4, behind the length word, so 3 can never name one.
    coff.cScnHdr.at("romdata8").setLongName(3);        // section[4] in name order
    // The sample has entries 0 to 19, so 20 is the first index past the end.
    coff.cReloc["longsectionname"].push_back(reloc{0, 20, 0, 1});
    aux_tag tag = coff.cSymbolTbl[11].get<aux_tag>();
    tag.x_endndx = 20;
    coff.cSymbolTbl[11].set(tag);
    // One line entry with two bad indexes, 25 and 20, must give two messages.
    coff.cLineInfo[".code"].push_back(coff_lineno{25, 1, 0x100, 0, 20});
    // A number without a header makes the two sizes differ. No name occurs twice here, so the
    // message ends without naming a pair.
    coff.cScnNum[6] = "lost";
    CaptureStderr err;
    EXPECT_EQ(coff.verify(), 0);
    const std::string h = "Error - Coff file 'sample.o";
    EXPECT_EQ(err.text(),
              h + "' symbol[18] has an invalid n_scnum.\n" +
              h + "' symbol[19] has an invalid n_offset.\n" +
              h + "' section[4] has an invalid s_offset.\n" +
              h + "', section 'longsectionname' reloc[1] has an invalid r_symndx.\n" +
              h + "' symbol[11] has an invalid x_tagndx or x_endndx.\n" +
              h + "', section '.code' line[3] has an invalid l_srcndx.\n" +
              h + "', section '.code' line[3] has an invalid l_fcnndx.\n" +
              h + "', cScnHdr.size() != cScnNum.size() . \n");
}

// Changes the symbol entry at index i of the object.
void changeSymbolOf(Coff &coff, std::size_t i, void (*change)(syment &))
{
    syment s = coff.cSymbolTbl[i].sym();
    change(s);
    coff.cSymbolTbl[i].set(s);
}

// Appends a compile record to the object: its ".tqcc" entry, at index 20 of
// the sample.
void appendRecord(Coff &coff)
{
    syment options;
    // ".tqcc" fits into the 8 inline characters, so nothing has to be added to the string table
    // first.
    Coff::setName(options, coff.cStringTbl, ".tqcc");
    options.n_scnum = N_DEBUG;
    SymEntry entry;
    entry.set(options);
    coff.cSymbolTbl.push_back(entry);
    coff.cAuxType.push_back(AUX_NONE);
}

TEST(CoffVerify, WhatEveryToolReadsOfTheTablesIsThere)
{
    // The sample: ".code" of 6 bytes at 0x100 on a byte-addressed device;
    // symbol 0 is ".file" with its aux entry, 18 an external function, 19
    // ".eof", the last entry.
    struct Case {
        const char *what;
        void (*damage)(Coff &);
        const char *message;  // after "Coff file 'sample.o"; none: accepted
    };
    const Case cases[] = {
        {"as built", [](Coff &) {}, nullptr},
        {"two aux entries", [](Coff &c) { changeSymbolOf(c, 18, [](syment &s) { s.n_numaux = 2; }); },
         "' symbol[18] has an invalid n_numaux."},
        {"an aux entry of no kind",
         [](Coff &c) { changeSymbolOf(c, 18, [](syment &s) { s.n_type = 0; s.n_numaux = 1; }); },
         "' symbol[18] has an invalid n_numaux."},
        {"an aux count past the table", [](Coff &c) { changeSymbolOf(c, 19, [](syment &s) { s.n_numaux = 1; }); },
         "' symbol[19] has an invalid n_numaux."},
        {"a file name missing from the string table",
         [](Coff &c) {
             aux_file file = c.cSymbolTbl[1].get<aux_file>();
             file.x_offset = 999;
             c.cSymbolTbl[1].set(file);
         },
         "' symbol[1] has an invalid x_offset."},
        {"a .file without its aux entry", [](Coff &c) { changeSymbolOf(c, 19, [](syment &s) { s.n_sclass = C_FILE; }); },
         "' has a '.file' symbol without its aux entry (index 19)."},
        // The reader types the aux entry by the class, the linker maps the
        // file name by the symbol's name.
        {"a .file of another class", [](Coff &c) { changeSymbolOf(c, 0, [](syment &s) { s.n_sclass = C_EOS; }); },
         "' symbol[0] is named '.file' but has storage class 102, not a source file's 103."},
        {"a source file of another name", [](Coff &c) { changeSymbolOf(c, 0, [](syment &s) { s._n_name[4] = 'x'; }); },
         "' symbol[0] has a source file's storage class 103 but is not named '.file'."},
        // What the tables name lies before the compile record, which stays
        // out of the executable.
        {"a compile record after every index", appendRecord, nullptr},
        {"a line's function in the compile record",
         [](Coff &c) {
             appendRecord(c);
             // After appendRecord the table has 21 entries, so 20 is a valid index by size alone.
             // Only the rule about the record can refuse it, here and in the next three cases.
             c.cLineInfo[".code"][1].l_fcnndx = 20;
         },
         "', section '.code' line[1] has an invalid l_fcnndx."},
        {"a line's file in the compile record",
         [](Coff &c) {
             appendRecord(c);
             c.cLineInfo[".code"][0].l_srcndx = 20;
         },
         "', section '.code' line[0] has an invalid l_srcndx."},
        {"a relocation of the compile record",
         [](Coff &c) {
             appendRecord(c);
             c.cReloc["longsectionname"][0].r_symndx = 20;
         },
         "', section 'longsectionname' reloc[0] has an invalid r_symndx."},
        {"an aux index in the compile record",
         [](Coff &c) {
             appendRecord(c);
             aux_tag tag = c.cSymbolTbl[11].get<aux_tag>();
             tag.x_endndx = 20;
             c.cSymbolTbl[11].set(tag);
         },
         "' symbol[11] has an invalid x_tagndx or x_endndx."},
        {"a line on the last word", [](Coff &c) { c.cLineInfo[".code"][2].l_paddr = 0x104; }, nullptr},
        {"a line on the last byte", [](Coff &c) { c.cLineInfo[".code"][2].l_paddr = 0x105; },
         "' has a line number entry for address 0x00000105 outside section '.code'."},
        {"a line below its section", [](Coff &c) { c.cLineInfo[".code"][0].l_paddr = 0xFF; },
         "' has a line number entry for address 0x000000ff outside section '.code'."},
        {"a line far away", [](Coff &c) { c.cLineInfo[".code"][1].l_paddr = 0x13FA; },
         "' has a line number entry for address 0x000013fa outside section '.code'."},
        {"a line on the last of three 2-byte words",
         [](Coff &c) {
             // At this width an address counts 2-byte words, so the 6 bytes of code cover 0x100 to
             // 0x102 and 0x103 is already outside. Byte-addressed, the last accepted address is
             // 0x104, where the final 2-byte word starts, and 0x105 is refused.
             c.cOptHdr.rom_width_bits = 14;
             c.cLineInfo[".code"][2].l_paddr = 0x102;
         },
         nullptr},
        {"a line past three 2-byte words",
         [](Coff &c) {
             c.cOptHdr.rom_width_bits = 14;
             c.cLineInfo[".code"][2].l_paddr = 0x103;
         },
         "' has a line number entry for address 0x00000103 outside section '.code'."},
    };
    for (const Case &c : cases) {
        // Each case damages its own sample and expects exactly one message, so a fault that set
        // off a second check would fail the test too.
        Coff coff = sampleObject();
        c.damage(coff);
        CaptureStderr err;
        EXPECT_EQ(coff.verify(), c.message == nullptr ? 1 : 0) << c.what;
        EXPECT_EQ(err.text(), c.message == nullptr ? "" : "Error - Coff file 'sample.o" + std::string(c.message) + "\n")
            << c.what;
    }
}

TEST(CoffVerify, RelocationsWithoutSymbols)
{
    Coff coff = sampleObject();
    coff.cSymbolTbl.clear();
    coff.cAuxType.clear();
    // Lines refer to symbols as well and would add messages of their own, so they are removed
    // along with the table.
    coff.cLineInfo.clear();
    CaptureStderr err;
    EXPECT_EQ(coff.verify(), 0);
    const std::string h = "Error - Coff file 'sample.o' has relocation entries but an empty symbol table.\n";
    EXPECT_EQ(err.text(), h + h) << "once per section with relocations";
}

TEST(CoffVerify, AuxIndexesByKind)
{
    struct Case {
        int kind;
        int offset;  // of the index field tested
    };
    for (const Case &c : {Case{AUX_TAG, 12}, Case{AUX_BOBF, 12}, Case{AUX_EOS, 0}, Case{AUX_ARR, 0},
                          Case{AUX_VAR, 0}, Case{AUX_FCN, 0}, Case{AUX_FCN, 12}}) {
        Coff coff;
        coff.cFileName = "k.o";
        coff.cSymbolTbl.resize(2);
        // A name of zero bytes would be taken for offset 0 in the string table and reported; one
        // character makes it an inline name.
        coff.cSymbolTbl[0].bytes[0] = 'x';
        coff.cAuxType = {0, c.kind};
        // With two entries, index 2 is the first invalid one and 1 the last valid one. It is
        // written straight into the raw bytes, at 0 or 12 depending on the field, so each field is
        // tested apart from the others.
        putU32(coff.cSymbolTbl[1].bytes + c.offset, 2);
        CaptureStderr err;
        EXPECT_EQ(coff.verify(), 0) << c.kind << "/" << c.offset;
        EXPECT_EQ(err.text(), "Error - Coff file 'k.o' symbol[1] has an invalid x_tagndx or x_endndx.\n");
        putU32(coff.cSymbolTbl[1].bytes + c.offset, 1);
        EXPECT_EQ(coff.verify(), 1);
    }
    // Kinds without indexes are not tested.
    Coff coff;
    coff.cSymbolTbl.resize(2);
    coff.cSymbolTbl[0].bytes[0] = 'x';
    coff.cAuxType = {0, AUX_FILE};
    std::memset(coff.cSymbolTbl[1].bytes, 0xFF, SYMESZ);
    EXPECT_EQ(coff.verify(), 1);
}

// ---- counts the headers cannot hold ----

TEST(CoffLimits, CountsAbove16BitsAreRefused)
{
    // Headers store these counts in 16 bits: 65536 would be stored as 0 and the records lost
    // without notice. Each case goes just one over the limit of 65535.
    struct Case {
        const char *what;
        void (*grow)(Coff &);
        const char *message;
    };
    const Case cases[] = {
        {"relocations",
         [](Coff &c) { c.cReloc[".code"].resize(65536); },
         "', section '.code' has more than 65535 relocation entries."},
        {"line numbers",
         [](Coff &c) { c.cLineInfo[".code"].resize(65536); },
         "', section '.code' has more than 65535 line numbers."},
        {"sections",
         [](Coff &c) {
             // The sample already has sections 1 to 5, so counting on to 65536 gives exactly
             // 65536. The names stay below 9 characters and need no string table.
             for (int n = 6; n <= 65536; ++n) {
                 const std::string name = "s" + std::to_string(n);
                 c.cScnNum[n] = name;
                 scnhdr h;
                 Coff::setName(h, c.cStringTbl, name);
                 c.cScnHdr[name] = h;
             }
         },
         "' has more than 65535 sections."},
    };
    for (const Case &c : cases) {
        Coff coff = sampleObject();
        const std::string path = testing::TempDir() + "limits.o";
        // A file left by an earlier run would make the check for "no file" below fail wrongly.
        std::remove(path.c_str());
        coff.cFileName = path;
        c.grow(coff);
        coff.preWrite();
        CaptureStderr err;
        EXPECT_EQ(coff.verify(), 0) << c.what;
        EXPECT_NE(err.text().find("Error - Coff file '" + path + c.message + "\n"), std::string::npos)
            << c.what << err.text();
        // write refuses by itself, whether or not verify was called before. The stream form below
        // must refuse before its first byte, because a stream cannot be taken back.
        EXPECT_EQ(coff.write(), 0) << c.what;
        struct stat st;
        EXPECT_NE(stat(path.c_str(), &st), 0) << c.what << ": no file is written";
        std::ostringstream out;
        EXPECT_EQ(coff.write(out, 0), 0) << c.what;
        EXPECT_EQ(out.str(), "") << c.what;
    }
}

// ---- writing files ----

TEST(CoffWrite, NamedFileIsCompleteOrUntouched)
{
    const std::string path = testing::TempDir() + "written.o";
    Coff coff = sampleObject();
    coff.cFileName = path;
    coff.preWrite();
    ASSERT_EQ(coff.write(), 1);
    CaptureStderr err;
    std::unique_ptr<Coff> back = Coff::make(path);
    ASSERT_TRUE(back) << err.text();
    expectSameCoff(coff, *back);

    // A write that is refused leaves the existing file as it was.
    std::ifstream before(path, std::ios::binary);
    // The old bytes are read in full before the refused write, so the comparison would also notice
    // a file that was emptied or cut short.
    const std::string old((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    coff.cReloc[".code"].resize(70000);
    EXPECT_EQ(coff.write(), 0);
    std::ifstream after(path, std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, old);
    std::remove(path.c_str());

    Coff nowhere = sampleObject();
    nowhere.cFileName = "/nonexistent/dir/out.o";
    EXPECT_EQ(nowhere.write(), 0);
    // Searched rather than compared, because `err` has been collecting since the first read and
    // also holds the message of the refused write.
    EXPECT_NE(err.text().find(
                  "Error - Could not open Coff file '/nonexistent/dir/out.o' for writing. No such file or directory.\n"),
              std::string::npos);
}

TEST(CoffWrite, FailedStreamNamesTheRecordNotWritten)
{
    Coff coff = sampleObject();
    coff.preWrite();
    std::ostringstream out;
    // The stream is already broken, so the first record, the file header, fails; one message and
    // then a stop, with nothing tried for the later records.
    out.setstate(std::ios::badbit);
    CaptureStderr err;
    EXPECT_EQ(coff.write(out, 0), 0);
    EXPECT_EQ(err.text(), "Error - Coff file 'sample.o' could not write file header.\n");
}

// ---- names ----

TEST(CoffNames, SetNameInlineOrSmallestOffset)
{
    // The offsets fit the strings: "longername" takes 11 bytes with its NUL, 4 + 11 = 15, and
    // "ninechars" takes 10, giving 25. The second copy is there to show that setName picks the
    // smaller offset.
    StringTable strings{{4, "longername"}, {15, "ninechars"}, {25, "ninechars"}};
    syment s;
    // Filling the field first shows that setName also clears the bytes behind a short name instead
    // of leaving old ones.
    std::memset(s._n_name, 0x77, 8);
    Coff::setName(s, strings, "eight_ch");
    EXPECT_EQ(std::string(s._n_name, 8), "eight_ch") << "no NUL for 8 characters";
    Coff::setName(s, strings, "ab");
    EXPECT_EQ(std::string(s._n_name, 8), std::string("ab\0\0\0\0\0\0", 8));
    Coff::setName(s, strings, "ninechars");
    EXPECT_TRUE(isLongName(s));
    EXPECT_EQ(s._n_offset(), 15u);
    EXPECT_EQ(Coff::getName(s, strings), "ninechars");
    scnhdr h;
    Coff::setName(h, strings, "longername");
    EXPECT_EQ(h._s_offset(), 4u);
    EXPECT_EQ(Coff::getName(h, strings), "longername");
    aux_file file;
    // Reading goes by the offset alone, so the second copy at 25 is found even though setName
    // would choose 15.
    file.x_offset = 25;
    EXPECT_EQ(Coff::getName(file, strings), "ninechars");
    // A short name that another writer put in the table.
    h.setLongName(15);
    EXPECT_EQ(Coff::getName(h, strings), "ninechars");
}

TEST(CoffNames, MissingNamesAreFatal)
{
    const StringTable strings{{4, "known_long_name"}};
    syment s;
    scnhdr h;
    // setName never adds to the table; a long name must have been put there with addString,
    // otherwise the process ends.
    EXPECT_EXIT(Coff::setName(s, strings, "unknown_long"), testing::ExitedWithCode(255),
                "Error - Could not find symbol name 'unknown_long' in string table.");
    EXPECT_EXIT(Coff::setName(h, strings, ".fill_100"), testing::ExitedWithCode(255),
                "Error - Could not find section name '.fill_100' in string table.");
    s.setLongName(5);
    h.setLongName(5);
    aux_file file;
    file.x_offset = 0;
    EXPECT_EXIT(Coff::getName(s, strings), testing::ExitedWithCode(255),
                "Error - Unable to find symbol name in string table.");
    EXPECT_EXIT(Coff::getName(h, strings), testing::ExitedWithCode(255),
                "Error - Unable to find section name in string table.");
    EXPECT_EXIT(Coff::getName(file, strings), testing::ExitedWithCode(255),
                "Error - Unable to find aux_file name in string table.");    // With the image the table belongs to, the message names it.
    EXPECT_EXIT(Coff::getName(s, strings, "main.o"), testing::ExitedWithCode(255),
                "Error - Coff file 'main\\.o': Unable to find symbol name in string table\\.");
    EXPECT_EXIT(Coff::getName(h, strings, "main.o"), testing::ExitedWithCode(255),
                "Error - Coff file 'main\\.o': Unable to find section name in string table\\.");
    EXPECT_EXIT(Coff::getName(file, strings, "libhelp.lib(helper)"), testing::ExitedWithCode(255),
                "Error - Coff file 'libhelp\\.lib\\(helper\\)': Unable to find aux_file name in string table\\.");
}

TEST(CoffNames, AddStringKeepsOffsetsContiguous)
{
    // Each string takes its length plus one NUL: 4, then 4 + 4 = 8, 8 + 3 = 11 and 11 + 4 = 15. A
    // repeated string is stored again at a new offset, so a caller that wants to share one must
    // look for it first.
    StringTable strings;
    EXPECT_EQ(Coff::nextStringOffset(strings), 4u);
    EXPECT_EQ(Coff::addString(strings, "abc"), 4u);
    EXPECT_EQ(Coff::addString(strings, "de"), 8u);
    EXPECT_EQ(Coff::addString(strings, "abc"), 11u);
    EXPECT_EQ(Coff::nextStringOffset(strings), 15u);
}

} // namespace
