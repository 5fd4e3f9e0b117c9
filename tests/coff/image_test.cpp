// Where the codec puts an image's parts, and how its readers find them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "coffimage.h"

namespace {

ImageSection part(std::uint64_t size, bool stored, std::uint64_t nreloc, std::uint64_t nlnno)
{
    ImageSection s;
    s.size = size;
    s.stored = stored;
    s.nreloc = nreloc;
    s.nlnno = nlnno;
    return s;
}

TEST(CoffImage, LayoutPutsThePartsBackToBack)
{
    // Code of 6 bytes with 2 relocations and 3 line numbers, udata of 10
    // bytes, 12 symbol entries.
    std::vector<ImageSection> two = {part(6, true, 2, 3), part(10, false, 0, 0)};
    const ImageTables t = layoutImage(two, 12);
    EXPECT_EQ(two[0].scnptr, 116u);
    EXPECT_EQ(two[0].relptr, 122u);
    EXPECT_EQ(two[0].lnnoptr, 146u);
    EXPECT_EQ(two[1].scnptr, 0u);  // udata stores nothing
    EXPECT_EQ(two[1].relptr, 0u);
    EXPECT_EQ(two[1].lnnoptr, 0u);
    EXPECT_EQ(t.symptr, 194u);
    EXPECT_EQ(t.strings, 410u);

    // An empty section stores nothing either; parts follow in section order;
    // without symbols the symbol table's pointer is 0 and the string table
    // follows the line numbers.
    std::vector<ImageSection> three = {part(0, true, 1, 0), part(4, true, 1, 1), part(2, true, 0, 2)};
    const ImageTables u = layoutImage(three, 0);
    const std::uint64_t raw = 20 + 16 + 3 * 40;
    EXPECT_EQ(three[0].scnptr, 0u);
    EXPECT_EQ(three[1].scnptr, raw);
    EXPECT_EQ(three[2].scnptr, raw + 4);
    EXPECT_EQ(three[0].relptr, raw + 6);
    EXPECT_EQ(three[1].relptr, raw + 6 + 12);
    EXPECT_EQ(three[1].lnnoptr, raw + 6 + 24);
    EXPECT_EQ(three[2].lnnoptr, raw + 6 + 24 + 16);
    EXPECT_EQ(u.symptr, 0u);
    EXPECT_EQ(u.strings, raw + 6 + 24 + 48);

    std::vector<ImageSection> none;
    EXPECT_EQ(layoutImage(none, 0).strings, 36u);
}

TEST(CoffImage, ReaderNeverReadsPastTheEnd)
{
    std::istringstream in(std::string("0123456789"));
    ImageReader r(in);
    EXPECT_EQ(r.fileSize(), 10u);
    char bytes[8] = {};
    EXPECT_TRUE(r.readAt(6, bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_TRUE(r.readAt(10, bytes, 0));
    EXPECT_FALSE(r.readAt(7, bytes, 4));
    EXPECT_FALSE(r.readAt(11, bytes, 0));
    EXPECT_FALSE(r.fits(~std::uint64_t(0), 2));  // no wrap-around
    EXPECT_TRUE(r.readAt(0, bytes, 2));          // the reader goes on after a refusal
    EXPECT_EQ(std::string(bytes, 2), "01");
}

// An image of headers only: the file header, the optional header when
// f_opthdr is 16, and the section headers, in a stream padded to size.
std::string headers(const filehdr &fh, const std::vector<scnhdr> &sections, std::size_t size)
{
    std::string image(size, '\0');
    unsigned char *p = reinterpret_cast<unsigned char *>(&image[0]);
    encodeRecord(fh, p);
    std::size_t at = FILHSZ + fh.f_opthdr;
    for (const scnhdr &h : sections) {
        encodeRecord(h, p + at);
        at += SCNHSZ;
    }
    return image;
}

TEST(CoffImage, StringTableBehindTheSymbolsOrTheLastPart)
{
    filehdr fh;
    fh.f_opthdr = OPTHSZ;
    fh.f_nscns = 2;
    scnhdr code;
    code.s_flags = STYP_TEXT;
    code.s_size = 8;
    code.s_scnptr = 200;
    code.s_relptr = 300;
    code.s_nreloc = 2;
    scnhdr udata;
    udata.s_flags = STYP_BSS;
    udata.s_size = 1000;      // never stored: its size places nothing
    udata.s_scnptr = 400;
    udata.s_lnnoptr = 250;
    udata.s_nlnno = 3;
    std::uint64_t at = 0;

    // With symbols: behind them, from the image's base.
    fh.f_symptr = 500;
    fh.f_nsyms = 3;
    std::istringstream with(headers(fh, {code, udata}, 600));
    ImageReader r1(with);
    ASSERT_TRUE(stringTableStart(r1, 0, fh, at));
    EXPECT_EQ(at, 500u + 54);
    ASSERT_TRUE(stringTableStart(r1, 1000, fh, at));
    EXPECT_EQ(at, 1000u + 500 + 54);

    // Without: behind the furthest part the headers describe (the
    // relocations end at 324; the line numbers at 298).
    fh.f_symptr = 0;
    fh.f_nsyms = 0;
    std::istringstream stripped(headers(fh, {code, udata}, 400));
    ImageReader r2(stripped);
    ASSERT_TRUE(stringTableStart(r2, 0, fh, at));
    EXPECT_EQ(at, 324u);

    // The legacy variant's entries are shorter: 10-byte relocations.
    fh.f_opthdr = 0;
    std::istringstream legacy(headers(fh, {code, udata}, 400));
    ImageReader r3(legacy);
    ASSERT_TRUE(stringTableStart(r3, 0, fh, at));
    EXPECT_EQ(at, 320u);

    // A section header outside the stream.
    fh.f_opthdr = OPTHSZ;
    fh.f_nscns = 3;
    std::istringstream cut(headers(fh, {code, udata}, FILHSZ + OPTHSZ + 2 * SCNHSZ));
    ImageReader r4(cut);
    EXPECT_FALSE(stringTableStart(r4, 0, fh, at));
}

} // namespace
