// Collecting the image: which sections, at which HEX addresses, the padding
// byte of odd sections, the word-by-word selection under /r, and the
// executables that give no image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coff2hex.h"

namespace {

// One section as a test describes it. paddr counts program memory locations, not HEX bytes, so the
// two differ whenever a location is wider than a byte.
struct Section {
    std::string name;
    std::uint32_t flags;
    std::uint32_t paddr;
    std::vector<unsigned char> bytes;
};

// Builds the executable in memory, with no file read. romWidth decides how many HEX bytes one
// location takes, and fileName matters only for messages and the output base name.
Coff executable(std::uint32_t romWidth, const std::vector<Section> &sections,
                const std::string &fileName = "app.cof")
{
    Coff coff;
    coff.cFileName = fileName;
    coff.cOptHdr.rom_width_bits = romWidth;
    int number = 1;
    for (const Section &s : sections) {
        scnhdr header;
        header.s_paddr = s.paddr;
        header.s_flags = s.flags;
        header.s_size = static_cast<std::uint32_t>(s.bytes.size());
        // Sections are numbered from 1, while header and data are stored under the name, so the
        // names within one case must differ or the later section replaces the earlier one.
        coff.cScnNum[number++] = s.name;
        coff.cScnHdr[s.name] = header;
        coff.cRawData[s.name] = Data(static_cast<std::uint32_t>(s.bytes.size()), s.bytes.data());
    }
    return coff;
}

// Counting starts at 1 so that, up to 255 bytes, no value is 0 and a zero padding byte stands out.
// The byte at offset k is first + k, which is why expected pieces are written as countingBytes(4,
// 9) for offset 8.
std::vector<unsigned char> countingBytes(std::uint32_t count, unsigned first = 1)
{
    std::vector<unsigned char> values(count);
    for (std::uint32_t k = 0; k < count; ++k)
        values[k] = static_cast<unsigned char>(first + k);
    return values;
}

// The runs as (start, bytes).
using Runs = std::vector<std::pair<std::uint32_t, std::vector<unsigned char>>>;

// Copies the ranges into plain vectors in the order the image holds them, so a comparison checks
// order, start and content together.
Runs runsOf(const Hex &hex)
{
    Runs runs;
    for (const HexRange &range : hex.cRanges) {
        const unsigned char *p = range.cData.ptr();
        runs.emplace_back(range.cStart, std::vector<unsigned char>(p, p + range.cData.size()));
    }
    return runs;
}

// For cases that must succeed: make returns the image itself then, and null on failure. Leaving
// out ranges selects everything.
Runs build(const Coff &coff, const std::vector<AddrRange> &ranges = {})
{
    coff2hex image;
    EXPECT_EQ(image.make(coff, ranges), &image);
    return runsOf(image);
}

// Kind bits for s_flags. They can be combined with each other and with further bits, as .mixed and
// .zcode do below.
constexpr std::uint32_t CODE = 0x0020;
constexpr std::uint32_t IDATA = 0x0040;
constexpr std::uint32_t UDATA = 0x0080;
constexpr std::uint32_t ROMDATA = 0x0100;

// Runs come out by section name, not by address: .arom, .mixed, .zcode. A 14-bit location takes
// two bytes, so 0x50 becomes 0xA0. The data sections, the one without a kind bit and the empty one
// give no run, and the additional 0x1000 bit does not stop .zcode from being code.
TEST(Coff2Hex, TakesCodeAndRomdataSectionsInNameOrder)
{
    const Coff coff = executable(
        14, {{".zcode", CODE | 0x1000, 0x10, {0xA1, 0xA2}},
             {".idata", IDATA, 0x20, {0xB1, 0xB2}},
             {".udata", UDATA, 0x30, {0, 0}},
             {".other", 0, 0x40, {0xC1, 0xC2}},
             {".arom", ROMDATA, 0x50, {0xD1, 0xD2}},
             {".empty", CODE, 0x60, {}},
             // The kinds are tested code first: code and udata bits together are code.
             {".mixed", CODE | UDATA, 0x70, {0xE1, 0xE2}}});
    EXPECT_EQ(build(coff), (Runs{{0xA0, {0xD1, 0xD2}}, {0xE0, {0xE1, 0xE2}}, {0x20, {0xA1, 0xA2}}}));
}

// The width is rounded up to whole bytes: 12, 14 and 16 bits take two bytes per location, so 0x100
// becomes 0x200; 24 bits take three, giving 0x300; 8 bits and even 1 bit take one.
TEST(Coff2Hex, ProgramAddressesCountLocationsOfTheMemoryWidth)
{
    struct Case {
        std::uint32_t romWidth;
        std::uint32_t start;
    } cases[] = {{12, 0x200}, {14, 0x200}, {16, 0x200}, {8, 0x100}, {1, 0x100}, {24, 0x300}};
    for (const Case &c : cases) {
        const Coff coff = executable(c.romWidth, {{".code", CODE, 0x100, {1, 2}}});
        EXPECT_EQ(build(coff), (Runs{{c.start, {1, 2}}})) << c.romWidth;
    }
}

// The padding address is start plus size: three bytes at 0x100 would be padded at 0x103. The byte
// is added only if no other non-empty program section covers that address, wherever that section
// starts and whichever name comes first.
TEST(Coff2Hex, OddSectionsGetAZeroByteUnlessAnotherSectionOwnsThatAddress)
{
    struct Case {
        const char *what;
        std::vector<Section> sections;
        Runs runs;
    } cases[] = {
        {"alone", {{".code", CODE, 0, {1, 2, 3, 4, 5}}}, {{0, {1, 2, 3, 4, 5, 0}}}},
        {"next section starts at the padding address",
         {{".a", ROMDATA, 0x100, {1, 2, 3}}, {".b", ROMDATA, 0x103, {4, 5, 6}}},
         {{0x100, {1, 2, 3}}, {0x103, {4, 5, 6, 0}}}},
        {"a section that starts earlier covers it",
         {{".a", ROMDATA, 0x100, {1, 2, 3}}, {".b", CODE, 0x0FE, {4, 5, 6, 7, 8, 9}}},
         {{0x100, {1, 2, 3}}, {0x0FE, {4, 5, 6, 7, 8, 9}}}},
        {"a section that starts just after it leaves it free",
         {{".a", ROMDATA, 0x100, {1, 2, 3}}, {".b", CODE, 0x104, {4, 5}}},
         {{0x100, {1, 2, 3, 0}}, {0x104, {4, 5}}}},
        {"data memory is another address space",
         {{".a", ROMDATA, 0x100, {1, 2, 3}}, {".d", IDATA, 0x103, {4, 5}}},
         {{0x100, {1, 2, 3, 0}}}},
        {"an empty section owns nothing",
         {{".a", ROMDATA, 0x100, {1, 2, 3}}, {".e", CODE, 0x103, {}}},
         {{0x100, {1, 2, 3, 0}}}},
    };
    // A width of 8 makes section addresses and HEX addresses equal, so the cases can be read
    // without conversion.
    for (const Case &c : cases)
        EXPECT_EQ(build(executable(8, c.sections)), c.runs) << c.what;
}

// Both ends of a range are included and count program locations, while runs start at byte
// addresses. With 14 bits, {4, 5} is bytes 8 to 11, whose first value is 9. With 8 bits a word is
// still two bytes: {0x10, 0x10} brings 0x10 and 0x11, but {0x11, 0x11} holds no word start and
// selects nothing.
TEST(Coff2Hex, RangesSelectWholeWordsByProgramAddress)
{
    // At 14 bits these 32 bytes are 16 words, so the range from 12 to the end leaves 4 words: 8
    // bytes from byte 24, the first with value 25.
    const std::vector<Section> bexa32 = {{".code", CODE, 0, countingBytes(32)}};
    const std::vector<Section> dalvo64 = {{".code", CODE, 0, countingBytes(64)}};
    struct Case {
        const char *what;
        std::uint32_t romWidth;
        std::vector<Section> sections;
        std::vector<AddrRange> ranges;
        Runs runs;
    } cases[] = {
        {"first eight words", 14, bexa32, {{0, 7}}, {{0, countingBytes(16)}}},
        {"two ranges cut two runs", 14, bexa32, {{0, 1}, {4, 5}},
         {{0, countingBytes(4)}, {8, countingBytes(4, 9)}}},
        {"overlapping ranges take each word once", 14, bexa32, {{2, 5}, {0, 3}},
         {{0, countingBytes(12)}}},
        {"a range past the end", 14, bexa32, {{12, 0xFFFFFFFF}}, {{24, countingBytes(8, 25)}}},
        {"Dalvo counts bytes", 8, dalvo64, {{0x10, 0x1F}}, {{0x10, countingBytes(16, 0x11)}}},
        {"Dalvo takes the word of an address", 8, dalvo64, {{0x10, 0x10}},
         {{0x10, countingBytes(2, 0x11)}}},
        {"Dalvo odd address starts at the next word", 8, dalvo64, {{0x11, 0x11}}, {}},
        {"section at an address", 16, {{".code", CODE, 0x100, countingBytes(8)}}, {{0x101, 0x102}},
         {{0x202, countingBytes(4, 3)}}},
        {"the padding byte comes with the last word", 8, {{".code", CODE, 0, countingBytes(5)}},
         {{4, 4}}, {{4, {5, 0}}}},
        {"adjacent sections stay apart", 14,
         {{".a", CODE, 0, countingBytes(4)}, {".b", CODE, 2, countingBytes(4, 5)}}, {{0, 3}},
         {{0, countingBytes(4)}, {4, countingBytes(4, 5)}}},
        {"padding stays off another section's byte", 8,
         {{".a", ROMDATA, 0x100, {1, 2, 3}}, {".b", ROMDATA, 0x103, {4, 5, 6}}}, {{0x102, 0x102}},
         {{0x102, {3}}}},
    };
    for (const Case &c : cases) {
        coff2hex image;
        const Coff coff = executable(c.romWidth, c.sections);
        // An empty list of runs stands for failure here: ranges that select nothing make make
        // return null. The error text is captured only to keep it out of the test output; the next
        // test compares the wording.
        if (c.runs.empty()) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(image.make(coff, c.ranges), nullptr) << c.what;
            testing::internal::GetCapturedStderr();
        } else {
            EXPECT_EQ(build(coff, c.ranges), c.runs) << c.what;
        }
    }
}

// In the first case four words occupy 0x100 to 0x103, exactly the gap between the two ranges. At
// 16 bits location 0x80000000 would be byte 0x100000000, and four bytes from 0x7FFFFFFF start at
// 0xFFFFFFFE and run past the end; a range does not lift that limit.
TEST(Coff2Hex, NoImageIsReportedWithItsReason)
{
    struct Case {
        const char *what;
        Coff coff;
        std::vector<AddrRange> ranges;
        const char *message;
    } cases[] = {
        {"ranges without data", executable(14, {{".code", CODE, 0x100, countingBytes(8)}}),
         {{0, 0xFF}, {0x104, 0x200}},
         "Error - No program memory data of Coff file 'app.cof' lies inside the /r ranges.\n"},
        {"ranges and no program section", executable(14, {{".d", IDATA, 0, countingBytes(8)}}),
         {{0, 0xFF}},
         "Error - No program memory data of Coff file 'app.cof' lies inside the /r ranges.\n"},
        {"no program memory width", executable(0, {{".code", CODE, 0, countingBytes(2)}}), {},
         "Error - Coff file 'app.cof' does not give a program memory width.\n"},
        {"beyond 32 bits", executable(16, {{".code", CODE, 0x80000000u, countingBytes(2)}}), {},
         "Error - Coff file 'app.cof', section '.code' lies beyond the 32-bit hex address space.\n"},
        {"crossing 32 bits", executable(16, {{".far", CODE, 0x7FFFFFFFu, countingBytes(4)}}), {},
         "Error - Coff file 'app.cof', section '.far' lies beyond the 32-bit hex address space.\n"},
        {"crossing 32 bits in a range",
         executable(16, {{".far", CODE, 0x7FFFFFFFu, countingBytes(4)}}), {{0x7FFFFFFFu, 0xFFFFFFFFu}},
         "Error - Coff file 'app.cof', section '.far' lies beyond the 32-bit hex address space.\n"},
    };
    for (const Case &c : cases) {
        coff2hex image;
        // Capturing starts before make and is ended in the same pass, so each message is compared
        // with its own case only.
        testing::internal::CaptureStderr();
        EXPECT_EQ(image.make(c.coff, c.ranges), nullptr) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
    }
}

// The limit is on the last byte, not on the end address: two bytes at 0xFFFFFFFE fill the space
// exactly. The final case succeeds because no ranges are given; with ranges the same lack of
// program sections is an error.
TEST(Coff2Hex, EdgesOfTheAddressSpace)
{
    // The last word below 4 GB.
    EXPECT_EQ(build(executable(16, {{".top", CODE, 0x7FFFFFFFu, {1, 2}}})),
              (Runs{{0xFFFFFFFEu, {1, 2}}}));
    // A padding byte would lie at 4 GB: it is left off.
    EXPECT_EQ(build(executable(8, {{".top", ROMDATA, 0xFFFFFFFFu, {7}}})),
              (Runs{{0xFFFFFFFFu, {7}}}));
    // Without program sections the image is empty, which is no error.
    EXPECT_EQ(build(executable(14, {{".d", UDATA, 0, {0, 0}}})), Runs{});
}

// The directory goes first, so the dot in dir.d is not taken for an extension, and then only the
// last extension is cut: two.dots.cof keeps two.dots.
TEST(Coff2Hex, OutputBaseNameIsTheFileNameWithoutDirectoryAndExtension)
{
    struct Case {
        const char *file;
        const char *base;
    } cases[] = {
        {"app.cof", "app"}, {"dir/sub/app.cof", "app"}, {"/abs/a.out", "a"},
        {"noext", "noext"}, {"two.dots.cof", "two.dots"}, {"dir.d/app", "app"},
    };
    for (const Case &c : cases) {
        coff2hex image;
        // The base name is set by make, so the test stops here if that fails. The Coff is a
        // temporary that is gone by the next line.
        ASSERT_NE(image.make(executable(14, {{".code", CODE, 0, {1, 2}}}, c.file), {}), nullptr);
        EXPECT_EQ(image.cFileBaseName, c.base) << c.file;
    }
}

} // namespace
