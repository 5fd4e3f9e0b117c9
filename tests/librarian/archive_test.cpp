// The library file and the Archive class: header fields, writing, reading,
// damaged files, the symbol index, member copies and archive copies.
#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "archive.h"
#include "libtestutil.h"
#include "toolmsg.h"

namespace {

// Cuts a fixed-width field out of a raw header, padding included.
std::string field(const unsigned char *header, std::size_t offset, std::size_t length)
{
    // The explicit length matters: a string built from the pointer alone would stop at the first
    // NUL and hide the padding that the tests compare.
    return std::string(reinterpret_cast<const char *>(header) + offset, length);
}

// Names in list order, which is also the order in which the members stand in the file.
std::vector<std::string> memberNames(const Archive &archive)
{
    std::vector<std::string> names;
    for (const auto &member : archive.cMemberList)
        names.push_back(member->cFileName);
    return names;
}

// Writes each index entry as "symbol->member", in the order of the map: by symbol name, not by
// member. The entries point at members owned by cMemberList, so call this only while the indexed
// members are still in the list.
std::vector<std::string> symbolsOf(const Archive &archive)
{
    std::vector<std::string> lines;
    for (const auto &entry : archive.cSymbolMap)
        lines.push_back(entry.first + "->" + entry.second->cFileName);
    return lines;
}

// Fills the member list directly with copies of the given objects and does not call makeSymbols().
// A test that needs the index of such an archive calls it first or works on a copy, which builds
// its own.
Archive archiveOf(const std::string &path, const std::vector<Coff> &members)
{
    Archive archive(path);
    for (const Coff &member : members)
        archive.cMemberList.push_back(std::make_unique<Coff>(member));
    return archive;
}

} // namespace

// ---- header fields ----

TEST(ArchiveHeader, NameFieldIsNameSlashAndBlanks)
{
    // The field has 256 bytes and the closing '/' needs one of them, so at most 255 characters of
    // a name are stored. The 300-character name is cut to 255 without an error from the encoder.
    struct Case {
        std::string name;
        std::string stored;  // what the field holds before '/'
    } cases[] = {
        {"uart", "uart"},
        {"", ""},
        {"a.b", "a.b"},
        {std::string(255, 'n'), std::string(255, 'n')},
        {std::string(300, 'm'), std::string(255, 'm')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.size());
        unsigned char header[AR_HEADER_SIZE];
        // A fill that the encoder has no reason to write makes a store beyond the field visible:
        // the byte after it must still be 0xEE.
        std::memset(header, 0xEE, sizeof header);
        Archive::encodeMemberName(header, c.name);
        // For "uart" this is 4 characters, '/' and 251 blanks; for a name of 255 characters no
        // blank is left.
        const std::string expected = c.stored + "/" + std::string(AR_NAME_SIZE - c.stored.size() - 1, ' ');
        EXPECT_EQ(field(header, 0, AR_NAME_SIZE), expected);
        EXPECT_EQ(header[AR_NAME_SIZE], 0xEE) << "the name field ends at byte 255";
        EXPECT_EQ(Archive::decodeMemberName(header), c.stored);
    }
}

// A number is stored as its decimal digits, an 'l' and NULs up to the field width, 12 bytes for
// the date and 10 for the size. The last byte stays NUL, so the size has room for nine characters:
// eight digits still keep their 'l', nine digits push it out, and a tenth digit is dropped.
TEST(ArchiveHeader, DateAndSizeAreDecimalTextWithLAndNulPadding)
{
    struct Case {
        bool date;
        std::uint32_t value;
        std::string text;  // the whole field
    } cases[] = {
        {true, 1021372200, std::string("1021372200l") + '\0'},
        {true, 0, "0l" + std::string(10, '\0')},
        {true, 4294967295u, std::string("4294967295l") + '\0'},
        {false, 1234, "1234l" + std::string(5, '\0')},
        {false, 12345678, std::string("12345678l") + '\0'},
        {false, 123456789, std::string("123456789") + '\0'},      // the 'l' is lost
        {false, 1234567890, std::string("123456789") + '\0'},     // and then digits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        unsigned char header[AR_HEADER_SIZE];
        std::memset(header, 0xEE, sizeof header);
        if (c.date) {
            Archive::encodeDate(header, c.value);
            EXPECT_EQ(field(header, AR_DATE_OFFSET, AR_DATE_SIZE), c.text);
            // The neighbouring bytes on both sides must keep the fill. The fields touch one
            // another, so a write one byte too long would damage the size that follows.
            EXPECT_EQ(header[AR_DATE_OFFSET - 1], 0xEE);
            EXPECT_EQ(header[AR_SIZE_OFFSET], 0xEE);
            EXPECT_EQ(Archive::decodeDate(header), c.value);
        } else {
            Archive::encodeSize(header, c.value);
            EXPECT_EQ(field(header, AR_SIZE_OFFSET, AR_SIZE_SIZE), c.text);
            EXPECT_EQ(header[AR_SIZE_OFFSET - 1], 0xEE);
            EXPECT_EQ(header[AR_END_OFFSET], 0xEE);
            // Above nine digits the value does not survive the round trip: 1234567890 is stored as
            // "123456789" and reads back as that smaller number.
            EXPECT_EQ(Archive::decodeSize(header), c.value > 999999999 ? 123456789u : c.value);
        }
    }
}

TEST(ArchiveHeader, TerminatorAndDecodingOddFields)
{
    // The two end bytes are the last of the header: 256 for the name, 12 for the date, 10 for the
    // size and 2 here make 280.
    unsigned char header[AR_HEADER_SIZE] = {};
    Archive::encodeHeaderEnd(header);
    EXPECT_EQ(header[278], 0x60);
    EXPECT_EQ(header[279], 0x0A);

    // Numbers: only leading digits count, none give 0.
    std::memcpy(header + AR_DATE_OFFSET, "l123", 4);
    // Reading stops at the 'x', so the 9 behind it does not count and the result is 77. The date
    // above starts with a letter and therefore gives 0.
    std::memcpy(header + AR_SIZE_OFFSET, "77x9", 4);
    EXPECT_EQ(Archive::decodeDate(header), 0u);
    EXPECT_EQ(Archive::decodeSize(header), 77u);

    // Names: up to the first NUL, then up to the first '/'; without '/' the
    // whole text, blanks included.
    struct Case {
        std::string raw;
        std::string name;
    } cases[] = {
        {"abc/def/", "abc"},
        {std::string("ab\0c/", 5), "ab"},
        {"x y  ", "x y  "},
        {std::string(AR_NAME_SIZE, 'z'), std::string(AR_NAME_SIZE, 'z')},
    };
    for (const Case &c : cases) {
        unsigned char h[AR_HEADER_SIZE];
        // The zero fill ends the shorter raw names with a NUL. That is why "x y  " comes back with
        // exactly its own two trailing blanks.
        std::memset(h, 0, sizeof h);
        std::memcpy(h, c.raw.data(), c.raw.size());
        h[AR_DATE_OFFSET] = '9';  // a full name field does not run into the date
        EXPECT_EQ(Archive::decodeMemberName(h), c.name);
    }
}

// The directory goes first, then the last extension, then anything beyond 255 characters. Taking
// only the last extension keeps "a.b" from "a.b.o", and removing the directory first keeps the dot
// in "dir.x/noext" from being taken for an extension.
TEST(ArchiveMemberName, BaseNameOfTheObjectFile)
{
    const std::pair<std::string, std::string> cases[] = {
        {"uart.o", "uart"},
        {"src/uart.o", "uart"},
        {"/abs/dir/Timer.O", "Timer"},
        {"a.b.o", "a.b"},
        {"dir.x/noext", "noext"},
        {std::string(300, 'q') + ".o", std::string(255, 'q')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Archive::memberName(c.first), c.second) << c.first;
}

// The refused names are empty, start with a blank, a dot or an underscore, contain a '/' or are
// longer than 255 characters. Dots and blanks further inside are accepted. A '/' could not be
// stored in any case, since it ends the name field.
TEST(ArchiveMemberName, OnlyNamesAnObjectFileGivesAreMemberNames)
{
    const std::pair<std::string, bool> cases[] = {
        {"uart", true},
        {"1x", true},
        {"a.b", true},
        {"x..y", true},
        {"a b", true},
        {std::string(255, 'q'), true},
        {"", false},
        {"   ", false},
        {" uart", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"_start", false},
        {"a\\b", true},  // a backslash is part of a name on this host
        {"a/b", false},
        {std::string(256, 'q'), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Archive::isMemberName(c.first), c.second) << "'" << c.first << "'";
}

// ---- writing ----

TEST(ArchiveWrite, LayoutIsSignatureThenHeaderAndImagePerMember)
{
    ScratchDir dir;
    const Coff a = makeObject("a", {"main"}, {"helper"}, 1021372200);
    // The second symbol name is too long for the eight bytes of a COFF symbol entry, so this image
    // also carries a string table.
    const Coff b = makeObject("bee", {"helper", "a_rather_long_symbol_name"}, {}, 7);
    Archive archive = archiveOf(dir.path("lib.lib"), {a, b});
    ASSERT_EQ(archive.write(), 1);

    const std::string bytes = readFile(dir.path("lib.lib"));
    EXPECT_EQ(bytes, libraryBytes({a, b})) << "the bytes of an independent writer";
    const std::string imageA = imageOf(a);
    const std::string imageB = imageOf(b);
    // 8 bytes of signature, then 280 bytes of header before each image. The sum leaves no room for
    // filler between members or for anything after the last one.
    ASSERT_EQ(bytes.size(), 8 + 280 + imageA.size() + 280 + imageB.size());
    EXPECT_EQ(bytes.substr(0, 8), "!<arch>\n");
    const unsigned char *h1 = reinterpret_cast<const unsigned char *>(bytes.data()) + 8;
    EXPECT_EQ(Archive::decodeMemberName(h1), "a");
    EXPECT_EQ(Archive::decodeDate(h1), 1021372200u);
    EXPECT_EQ(Archive::decodeSize(h1), imageA.size());
    // The first image starts at 8 + 280 = 288.
    EXPECT_EQ(bytes.substr(288, imageA.size()), imageA);
    // The next header follows the first image directly, so a reader finds it only by adding up the
    // sizes.
    const unsigned char *h2 = h1 + 280 + imageA.size();
    EXPECT_EQ(Archive::decodeMemberName(h2), "bee");
    EXPECT_EQ(Archive::decodeDate(h2), 7u);
    EXPECT_EQ(bytes.substr(288 + imageA.size() + 280), imageB);
}

// The eight signature bytes alone are a valid library without members. A file of zero bytes is
// not: BadFilesAreRefusedWithAMessage expects an error for it.
TEST(ArchiveWrite, EmptyArchiveIsTheSignatureAlone)
{
    ScratchDir dir;
    Archive archive(dir.path("empty.lib"));
    ASSERT_EQ(archive.write(), 1);
    EXPECT_EQ(readFile(dir.path("empty.lib")), "!<arch>\n");

    auto back = Archive::make(dir.path("empty.lib"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->cMemberList.empty());
    EXPECT_TRUE(back->cSymbolMap.empty());
}

TEST(ArchiveWrite, MembersKeepTheirTimeStampAndLayout)
{
    ScratchDir dir;
    Coff a = makeObject("a", {"main"}, {}, 12345);
    const std::string image = imageOf(a);
    Archive archive = archiveOf(dir.path("lib.lib"), {a});
    ASSERT_EQ(archive.write(), 1);
    ASSERT_EQ(archive.write(), 1);  // writing again lays nothing out anew
    // With a single member, everything from byte 288 on is its image. It must equal the one taken
    // before the first write, which also shows that the time stamp was not replaced by the time of
    // writing.
    EXPECT_EQ(readFile(dir.path("lib.lib")).substr(288), image);
    EXPECT_EQ(archive.cMemberList.front()->cFileHdr.f_timdat, 12345u);
}

// Each case puts a good library in place and then tries to write a bad archive over it. The write
// has to find duplicate names, names that cannot be stored and images that cannot be built before
// it touches the old file.
TEST(ArchiveWrite, RefusedWritesLeaveTheOldLibraryAsItWas)
{
    ScratchDir dir;
    const std::string path = dir.path("lib.lib");
    const std::string old = libraryBytes({makeObject("old", {"x"})});
    struct Case {
        const char *what;
        std::vector<std::string> names;  // member names
        // An index into names. The comparison below casts the loop index to int, so that -1
        // matches no member.
        int tooManyRelocations;          // member whose image cannot be written, -1 none
        std::string message;
    } cases[] = {
        {"two members of one name", {"a", "b", "a"}, -1,
         "Error - Library file '" + path + "' cannot hold two members named 'a'.\n"},
        {"a name that reads back shorter", {"a", "dir/b"}, -1,
         "Error - Member name 'dir/b' cannot be stored in library file '" + path + "'.\n"},
        {"a member that cannot be written", {"a", "b"}, 1,
         "Error - Coff file 'b', section '.code' has more than 65535 relocation entries.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, old);
        Archive archive(path);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            archive.cMemberList.push_back(std::make_unique<Coff>(makeObject(c.names[i], {})));
            // 70000 entries exceed 65535, the most that the 16-bit relocation count of a COFF
            // section header can hold. The bad member is the second one, so the first has nothing
            // wrong with it when the write fails.
            if (static_cast<int>(i) == c.tooManyRelocations)
                archive.cMemberList.back()->cReloc[".code"].resize(70000, reloc{0, 0, 0, RELOCT_CALL});
        }
        CaptureStderr err;
        EXPECT_EQ(archive.write(), 0);
        EXPECT_EQ(err.text(), c.message);
        // Unchanged bytes are the point of the test: a return of 0 and a message would also fit a
        // write that had already truncated the file.
        EXPECT_EQ(readFile(path), old);
    }
}

// write() does not create missing directories. The end of the message is the system's own text for
// the error, so the reason of the failed open has to be kept until it is printed.
TEST(ArchiveWrite, UnwritablePlaceIsReported)
{
    ScratchDir dir;
    Archive archive(dir.path("no/such/dir/lib.lib"));
    CaptureStderr err;
    EXPECT_EQ(archive.write(), 0);
    EXPECT_EQ(err.text(), "Error - Could not open library file '" + dir.path("no/such/dir/lib.lib") +
                              "' for writing. No such file or directory.\n");
}

TEST(ArchiveWrite, NamesSurviveEveryRewrite)
{
    // A member name with a dot (from the object file a.b.o) is stored and read
    // back as it is, however often the library is written.
    ScratchDir dir;
    const std::string path = dir.path("lib.lib");
    Coff object = makeObject(Archive::memberName("dir/a.b.o"), {"f"});
    // This member is named "a" on purpose. If reading or writing dropped ".b" as an extension,
    // "a.b" would become a second "a", and write() refuses two members of one name.
    Coff other = makeObject("a", {"g"});
    Archive archive = archiveOf(path, {object, other});
    ASSERT_EQ(archive.write(), 1);
    // Each round reads what the previous write left, so a name that lost a character per pass
    // would show here.
    for (int round = 0; round < 3; ++round) {
        auto back = Archive::make(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(memberNames(*back), (std::vector<std::string>{"a.b", "a"}));
        ASSERT_EQ(back->write(), 1);
    }
}

// ---- reading ----

TEST(ArchiveRead, MembersComeBackInFileOrderWithTheirNames)
{
    ScratchDir dir;
    const std::string path = dir.path("lib.lib");
    const Coff a = makeObject("a", {"main"}, {"helper"});
    const Coff b = makeObject("b", {"helper"}, {}, 99);
    // The longest name that fits: its '/' takes the last byte of the field and no blank follows.
    const Coff c = makeObject(std::string(255, 'c'), {});
    // The file comes from libraryBytes() and not from Archive::write(), so a mistake shared by the
    // reader and the writer cannot cancel out.
    writeFile(path, libraryBytes({a, b, c}));

    auto archive = Archive::make(path);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->cPath, path);
    EXPECT_EQ(memberNames(*archive), (std::vector<std::string>{"a", "b", std::string(255, 'c')}));
    auto it = archive->cMemberList.begin();
    EXPECT_EQ(imageOf(**it), imageOf(a));
    EXPECT_EQ((*++it)->cFileHdr.f_timdat, 99u);
    // Reading also builds the index. "helper" belongs to b, which defines it, although a refers to
    // it and comes first in the file.
    EXPECT_EQ(symbolsOf(*archive), (std::vector<std::string>{"helper->b", "main->a"}));
}

TEST(ArchiveRead, ADamagedMemberNameIsReportedAndTheMembersKept)
{
    // The second member's name field: blank, with a byte that does not print,
    // and without its '/' (256 characters); each is reported naming the
    // library and the member, and the archive still lists every member.
    ScratchDir dir;
    const std::string path = dir.path("lib.lib");
    const std::string good = libraryBytes({makeObject("a", {"main"}), makeObject("b", {"helper"})});
    // Offset of the second header: signature, first header and first image. Its name field starts
    // at its first byte.
    const std::size_t second = 8 + 280 + imageOf(makeObject("a", {"main"})).size();
    const std::pair<std::string, std::string> cases[] = {
        {"/", ""},
        {"   /", "   "},
        {std::string("\x01") + "b/", "\\x01b"},
        {std::string(256, 'z'), std::string(256, 'z')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        std::string bytes = good;
        // Overwrites as many bytes as it inserts, so the sizes and the offsets behind them stay
        // right and the name is the only damage. The rest of the old field remains, but the name
        // ends at the first '/'.
        bytes.replace(second, c.first.size(), c.first);
        writeFile(path, bytes);
        CaptureStderr err;
        const int before = errorCount();
        auto archive = Archive::make(path);
        ASSERT_TRUE(archive);
        // The error count runs on through the whole program, so the test compares the difference
        // and not the value.
        EXPECT_EQ(errorCount() - before, 1);
        EXPECT_EQ(err.text(), "Error - Library file '" + path + "' is damaged: the name of member 2, '" + c.second +
                                  "', is no valid file name.\n");
        EXPECT_EQ(archive->cMemberList.size(), 2u);
    }
}

TEST(ArchiveRead, WrittenLibraryReadsBackTheSame)
{
    ScratchDir dir;
    Archive archive = archiveOf(dir.path("lib.lib"), {makeObject("one", {"f1", "a_long_function_name"}),
                                                       makeObject("two", {"f2"}, {"f1"})});
    ASSERT_EQ(archive.write(), 1);
    auto back = Archive::make(dir.path("lib.lib"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->cMemberList.size(), 2u);
    auto x = archive.cMemberList.begin();
    // The iterator x walks the written archive in step with the one read back. This has to happen
    // before the assignment below, which replaces the members that x points at.
    for (const auto &member : back->cMemberList)
        EXPECT_EQ(imageOf(*member), imageOf(**x++));
    // The assignment is part of the check: archive takes over the members of *back, builds an
    // index of its own, and that index must read the same.
    EXPECT_EQ(symbolsOf(*back), symbolsOf(archive = *back));
    EXPECT_EQ(symbolsOf(*back), (std::vector<std::string>{"a_long_function_name->one", "f1->one", "f2->two"}));
}

// The cases follow the order of the reader's steps: signature, member header, image. A remainder
// shorter than a header is simply invalid: 279 stray bytes give one message. With 280 bytes there
// is a complete header, so the reader looks for an image and first reports that it is missing.
TEST(ArchiveRead, BadFilesAreRefusedWithAMessage)
{
    ScratchDir dir;
    const std::string path = dir.path("lib.lib");
    const std::string good = libraryBytes({makeObject("a", {"main"}), makeObject("b", {"helper"})});
    const std::string lastImage = imageOf(makeObject("b", {"helper"}));
    // Bytes 8 to 287 of a library with one member, that is, its header without the signature and
    // the image.
    const std::string header = libraryBytes({makeObject("h", {})}).substr(8, 280);
    const std::string invalid = "Error - File '" + path + "' is not a valid library file.\n";
    struct Case {
        const char *what;
        std::string bytes;
        std::string messages;  // the whole text, or the start of it when prefix
        // Set where further messages may follow the one compared; then only the start of the
        // output is checked.
        bool prefix;
    } cases[] = {
        {"empty file", "", "Error - Could not read archive magic string in library file '" + path + "'.\n", false},
        {"seven bytes", "!<arch>", "Error - Could not read archive magic string in library file '" + path + "'.\n",
         false},
        {"wrong signature", "!<arch>\r" + good.substr(8), invalid, false},
        {"an object, not a library", imageOf(makeObject("a", {})), invalid, false},
        {"stray byte after the last member", good + "x", invalid, false},
        {"279 stray bytes", good + std::string(279, ' '), invalid, false},
        {"header cut short", "!<arch>\n" + header.substr(0, 100), invalid, false},
        {"header without an image", "!<arch>\n" + header,
         "Error - Library file '" + path + "' has a missing member object file.\n" + invalid, false},
        {"last image cut short", good.substr(0, good.size() - 3),
         "Error - Coff file '" + path + "(b)' could not read string table.\n"
         "Error - Could not build member 'b' in library file '" + path + "'. \n" + invalid,
         false},
        {"last image cut to its file header", good.substr(0, good.size() - lastImage.size() + 20),
         "Error - Coff file '" + path + "(b)' could not read optional file header.\n", true},
        {"280 stray bytes taken as a header", good + header.substr(0, 256) + std::string(24, '7'),
         "Error - Library file '" + path + "' has a missing member object file.\n" + invalid, false},
        {"a header followed by something else", good + header + "garbage that is no object",
         "Error - Coff file '" + path + "(h)' does not appear to be a valid COFF file.\n"
         "Error - Could not build member 'h' in library file '" + path + "'. \n" + invalid,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.bytes);
        CaptureStderr err;
        EXPECT_FALSE(Archive::make(path));
        if (c.prefix)
            EXPECT_EQ(err.text().substr(0, c.messages.size()), c.messages);
        else
            EXPECT_EQ(err.text(), c.messages);
    }
}

TEST(ArchiveRead, MissingFileAndDirectory)
{
    ScratchDir dir;
    {
        // The inner block ends this capture before the next one starts, so each output is checked
        // on its own.
        CaptureStderr err;
        EXPECT_FALSE(Archive::make(dir.path("none.lib")));
        EXPECT_EQ(err.text(), "Error - Could not open library file '" + dir.path("none.lib") + "' for reading.\n");
    }
    mkdir(dir.path("d.lib").c_str(), 0755);
    CaptureStderr err;
    EXPECT_FALSE(Archive::make(dir.path("d.lib")));
    // Only the path is required here. Whether a directory fails at opening or at reading is left
    // to the system, and the wording with it.
    EXPECT_NE(err.text().find(dir.path("d.lib")), std::string::npos);
}

// ---- the symbol index ----

TEST(ArchiveSymbols, OnlyExternalDefinitionsOutsideAuxEntries)
{
    // The index takes external symbols defined in a section. "referenced" has no definition in
    // this object, so it must stay out.
    Coff coff = makeObject("m", {"first"}, {"referenced"});
    // An aux entry whose bytes read like an external definition "ghost".
    syment lookalike;
    std::memcpy(lookalike._n_name, "ghost", 5);
    lookalike.n_scnum = 1;
    lookalike.n_sclass = C_EXT;
    syment fcn;
    Coff::setName(fcn, coff.cStringTbl, "withaux");
    fcn.n_scnum = 1;
    fcn.n_sclass = C_EXT;
    fcn.n_type = 0x20;
    // Announces that one auxiliary entry follows. makeSymbols() has to step over it; read as a
    // symbol of its own, it would add "ghost".
    fcn.n_numaux = 1;
    coff.cSymbolTbl.push_back(SymEntry(fcn));
    // cAuxType runs parallel to cSymbolTbl: each symbol pushed needs an entry here, 0 for a real
    // symbol and the kind for an auxiliary one. Leaving one out would shift the kinds of the
    // entries behind it.
    coff.cAuxType.push_back(0);
    coff.cSymbolTbl.push_back(SymEntry(lookalike));
    coff.cAuxType.push_back(AUX_FCN);
    // An absolute external and, as the very last entry, a plain definition.
    syment abs;
    Coff::setName(abs, coff.cStringTbl, "absolute");
    // An absolute value lies in no section, so this symbol is left out although its class is
    // external.
    abs.n_scnum = N_ABS;
    abs.n_sclass = C_EXT;
    coff.cSymbolTbl.push_back(SymEntry(abs));
    coff.cAuxType.push_back(0);
    // Nothing follows this entry, so a loop that stops one entry early would miss it.
    syment last;
    Coff::setName(last, coff.cStringTbl, "last");
    last.n_scnum = 1;
    last.n_sclass = C_EXT;
    coff.cSymbolTbl.push_back(SymEntry(last));
    coff.cAuxType.push_back(0);

    Archive archive = archiveOf("x.lib", {coff});
    EXPECT_EQ(archive.makeSymbols(), 1);
    EXPECT_EQ(symbolsOf(archive), (std::vector<std::string>{"first->m", "last->m", "withaux->m"}));
    for (const char *absent : {"ghost", "referenced", "local", "absolute", ".file", ""})
        EXPECT_FALSE(archive.hasSymbol(absent)) << absent;
    EXPECT_TRUE(archive.hasSymbol("last"));
}

TEST(ArchiveSymbols, DuplicatesAreEachReportedAndTheFirstKept)
{
    ScratchDir dir;
    const std::string path = dir.path("dup.lib");
    // The reports follow the member order and, within a member, the symbol order: c lists
    // shared_long_name before main, and so do the messages. For d the keeper named is still a, the
    // first definition, not c.
    writeFile(path, libraryBytes({makeObject("a", {"main", "shared_long_name"}), makeObject("b", {"other"}),
                                  makeObject("c", {"shared_long_name", "main"}), makeObject("d", {"main"})}));
    CaptureStderr err;
    const int before = errorCount();
    auto archive = Archive::make(path);
    ASSERT_TRUE(archive) << "a library with duplicates still reads";
    // Each names the library and the member that keeps the name.
    EXPECT_EQ(err.text(), "Error - Symbol 'shared_long_name' has multiple external definitions. Library '" + path +
                              "', members 'a' and 'c'.\n"
                              "Error - Symbol 'main' has multiple external definitions. Library '" + path +
                              "', members 'a' and 'c'.\n"
                              "Error - Symbol 'main' has multiple external definitions. Library '" + path +
                              "', members 'a' and 'd'.\n");
    EXPECT_EQ(errorCount() - before, 3);
    EXPECT_EQ(symbolsOf(*archive),
              (std::vector<std::string>{"main->a", "other->b", "shared_long_name->a"}));
    // The result tells whether the names were unique; 0 does not mean that the index is unusable.
    // The call starts over from the member list, so it finds the same duplicates again.
    EXPECT_EQ(archive->makeSymbols(), 0);

    // Once the later definitions are gone the index is whole again.
    archive->cMemberList.pop_back();
    // The two calls drop d and then c. The index refers to a and b alone, since it kept the first
    // definitions, so no entry points at a removed member.
    archive->cMemberList.pop_back();
    EXPECT_EQ(archive->makeSymbols(), 1);
}

// ---- members for the linker ----

TEST(ArchiveMemberFor, DeepCopyOwnedByTheCaller)
{
    ScratchDir dir;
    const std::string path = dir.path("lib.lib");
    writeFile(path, libraryBytes({makeObject("a", {"main"}), makeObject("b", {"helper", "util"})}));
    auto archive = Archive::make(path);
    ASSERT_TRUE(archive);
    // An unknown symbol gives a null pointer, so callers must test the result before using it.
    EXPECT_FALSE(archive->memberFor("nothing"));
    EXPECT_FALSE(archive->hasSymbol("nothing"));

    std::unique_ptr<Coff> helper = archive->memberFor("helper");
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->cFileName, "b");
    // helper and util are both defined in b, so this is the archive's own object for the member
    // just copied. The two must differ in address but not in content.
    const Coff *kept = archive->cSymbolMap.at("util");
    EXPECT_NE(helper.get(), kept);
    EXPECT_EQ(imageOf(*helper), imageOf(*kept));
    // Changing the copy must not reach the archive, whose section keeps its 4 bytes. Otherwise one
    // user of a member would alter it for the next.
    helper->cRawData[".code"] = Data(1);
    EXPECT_EQ(kept->cRawData.at(".code").size(), 4u) << "the archive keeps its own member";

    std::unique_ptr<Coff> main = archive->memberFor("main");
    // Destroys the archive together with its members before the copy is read.
    archive.reset();
    EXPECT_EQ(main->cFileName, "a") << "copies outlive the archive";
    EXPECT_EQ(main->cRawData.at(".code").size(), 4u);
}

// ---- copies and dump ----

TEST(ArchiveCopy, CopiesAreDeepAndIndexTheirOwnMembers)
{
    Archive original = archiveOf("orig.lib", {makeObject("a", {"f"}), makeObject("b", {"g"})});
    ASSERT_EQ(original.makeSymbols(), 1);

    Archive copy(original);
    EXPECT_EQ(copy.cPath, "orig.lib");
    EXPECT_EQ(memberNames(copy), memberNames(original));
    EXPECT_EQ(symbolsOf(copy), symbolsOf(original));
    // Comparing texts is not enough here: an index that still pointed into the original would
    // print the same names. Each pointer therefore has to be found among the members of the copy.
    for (const auto &entry : copy.cSymbolMap) {
        bool own = false;
        for (const auto &member : copy.cMemberList)
            own = own || member.get() == entry.second;
        EXPECT_TRUE(own) << entry.first;
    }
    EXPECT_NE(copy.cMemberList.front().get(), original.cMemberList.front().get());

    Archive assigned("other.lib");
    assigned = original;
    EXPECT_EQ(assigned.cPath, "orig.lib");
    EXPECT_EQ(symbolsOf(assigned), symbolsOf(original));
    // Destroys the original members. From here on the index of original refers to objects that are
    // gone, so the test uses only the assigned archive.
    original.cMemberList.clear();
    EXPECT_EQ(assigned.cMemberList.size(), 2u);
    EXPECT_EQ(assigned.memberFor("g")->cFileName, "b");

    // Assigning an archive to itself must keep the members and the index. An assignment that
    // cleared its list before copying would end up empty.
    Archive &self = assigned;
    assigned = self;
    EXPECT_EQ(memberNames(assigned), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(symbolsOf(assigned), (std::vector<std::string>{"f->a", "g->b"}));
}

TEST(ArchiveCopy, CopyingAnArchiveWithDuplicatesReportsNothing)
{
    // makeSymbols() is not called on the original, so the index compared below was built by the
    // copy. It resolves the duplicate as usual, the first member winning, but prints nothing.
    Archive original = archiveOf("dup.lib", {makeObject("a", {"f"}), makeObject("b", {"f"})});
    CaptureStderr err;
    Archive copy(original);
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(symbolsOf(copy), (std::vector<std::string>{"f->a"}));
}

TEST(ArchivePrint, SymbolsThenEveryMemberDump)
{
    Archive archive = archiveOf("p.lib", {makeObject("a", {"f"}), makeObject("b", {"g"})});
    // The dump lists the index as it stands, and archiveOf() does not ask for one, so it is built
    // first.
    archive.makeSymbols();
    std::ostringstream out;
    out << archive;
    std::ostringstream a, b;
    // The expected text embeds what each member prints for itself, so this test fixes just the
    // frame around it. Members are numbered from 0 here, whereas the message about a damaged name
    // counts from 1.
    archive.cMemberList.front()->print(a);
    archive.cMemberList.back()->print(b);
    EXPECT_EQ(out.str(), "Archive: \n"
                         "  Symbols: \n"
                         "    'f' -> a\n"
                         "    'g' -> b\n"
                         "\n"
                         "  Members: \n"
                         "    Member[0] = \n" +
                             a.str() + "\n    Member[1] = \n" + b.str() + "\n");
}
