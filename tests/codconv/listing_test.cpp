// The listing: page headers, listing lines, cross-reference records,
// directives, included files and the reading of source files.
#include <sys/stat.h>

#include "coff2cod.h"
#include "convertnames.h"
#include "testutil.h"
#include "toolmsg.h"

namespace {

// The listing's fixed texts, spelt out column by column.
std::string titles()
{
    // The gaps are sized so that each title starts where row() puts its column: Value at offset 9,
    // Disassembly at 18, Source at 43 and File at 124. A width changed in row() has to be changed
    // here and in rule() as well.
    return "Address  Value    Disassembly              Source" + std::string(75, ' ') + "File\n";
}

std::string rule()
{
    return "-------  -------  -----------------------  " + std::string(79, '-') + "  -----\n";
}

// Headers after the first start with a form feed on a line of its own. The date is fixed text, so
// a listing matches only when the run prints this very time.
std::string header(bool first)
{
    return std::string(first ? "" : "\f\n") + "TQ2COD 2.60, COFF to COD File Converter\n" +
           "tq 8-bit toolchain. Provided as is, without warranty.\n" +
           "Listing File Generated: Tue May 14 10:30:00 2002\n\n\n" + titles() + rule();
}

// The widths are minimums: short fields are padded, while a source line over 80 characters is kept
// whole and pushes the file name to the right. The file name itself gets no padding, so a row
// without one still ends in the blanks of the source column.
std::string row(const std::string &address, const std::string &value, const std::string &disassembly,
                const std::string &source, const std::string &file)
{
    // snprintf cuts what does not fit. The longest row expected here has 43 characters before the
    // source, 1023 of source, a blank, "main.c" and the newline, 1074 in all.
    char text[2048];
    std::snprintf(text, sizeof text, "%-6s   %-6s   %-24s %-80s %-s\n", address.c_str(), value.c_str(),
                  disassembly.c_str(), source.c_str(), file.c_str());
    return text;
}

std::string noCode(const std::string &source, const std::string &file) { return row("", "", "", source, file); }

// A plain copy of the compared LineInfo fields, so that expected records can be written as brace
// lists in the order file, flags, line, address.
struct Rec {
    unsigned file, flags, line, address;
    bool operator==(const Rec &o) const
    {
        return file == o.file && flags == o.flags && line == o.line && address == o.address;
    }
};

// Google Test finds this operator and prints records as numbers in a failure message instead of
// raw bytes.
std::ostream &operator<<(std::ostream &out, const Rec &r)
{
    return out << "(" << r.file << "," << r.flags << "," << r.line << "," << r.address << ")";
}

// Passing 8 as skip drops the records of the first page header, so that a test can compare the
// source records alone.
std::vector<Rec> records(const std::vector<LineInfo> &list, std::size_t skip = 0)
{
    std::vector<Rec> out;
    for (std::size_t i = skip; i < list.size(); ++i)
        out.push_back({list[i].FileNum, list[i].Flags, list[i].Line, list[i].CodeAddress});
    return out;
}

// A page header leaves eight of these equal records in the first directory, whatever the source
// is.
const Rec kHeaderRec = {0, 2, 1, 0};

class ListingTest : public ScratchDirTest {
protected:
    // Converts with a listing and puts the listing in place; the listing's
    // text, or "<failed>".
    std::string list(const Coff &coff, int pageLength = 0)
    {
        // A new converter for each call keeps the tables of one run out of the next. It stays in
        // the member afterwards so that a test can look at cLineInfoTable.
        cCod = std::make_unique<Coff2Cod>();
        Capture err(std::cerr);
        // The order matters: the commit is tried only after a conversion that returned a result,
        // and the listing is read back only after a commit that returned 1.
        const bool ok = cCod->convert(coff, pageLength, false) != nullptr && cCod->commitListFile() == 1;
        cMessages = err.text();
        return ok ? readFile(listFileName(coff.cFileName)) : "<failed>";
    }

    std::unique_ptr<Coff2Cod> cCod;
    std::string cMessages;
};

} // namespace

TEST_F(ListingTest, SourceLinesWithTheirCode)
{
    writeFile("main.c", "int x;\nvoid main(void)\n{\n    x = 1;\n}\n");
    CoffBuilder b("RB4010");
    // Words are stored low byte first, so 0x83, 0x12 is the word 1283. It decodes to BCF 0x3,0x5,
    // which clears bit 5 of register 3.
    b.section(".code", SCN_CODE, 0x10, bytes({0x83, 0x12, 0x00, 0x30, 0x80, 0x00, 0x08, 0x00}));
    b.line(".code", 0, 4, 0x11).line(".code", 0, 3, 0x10).line(".code", 0, 4, 0x12).line(".code", 0, 5, 0x13);
    b.file("main.c");
    b.eof();
    b.symbol("end", 0, N_DEBUG, 107);
    const std::string text = list(b.coff());
    EXPECT_EQ(text, header(true) + noCode("int x;", "main.c") + noCode("void main(void)", "main.c") +
                        row("000010", "1283", "BCF       0x3,0x5", "{", "main.c") +
                        row("000011", "3000", "MOVLW     0x0", "    x = 1;", "main.c") +
                        row("000012", "0080", "MOVWF     0x0", "", "") +
                        row("000013", "0008", "RETURN", "}", "main.c"));
    EXPECT_EQ(cMessages, "");

    const std::vector<LineInfo> &first = cCod->cLineInfoTable[0];
    EXPECT_EQ(records(first), (std::vector<Rec>{kHeaderRec, kHeaderRec, kHeaderRec, kHeaderRec, kHeaderRec,
                                                kHeaderRec, kHeaderRec, kHeaderRec, {0, 144, 1, 0}, {0, 144, 2, 0},
                                                {0, 128, 3, 0x10}, {0, 128, 4, 0x11}, {0, 0, 4, 0x12},
                                                {0, 128, 5, 0x13}}));
}

TEST_F(ListingTest, PageHeadersEveryPageLengthLines)
{
    struct Case {
        int pageLength;
        int lines;
        // Source rows expected under each header in turn; a 0 stands for a page that has a header
        // and nothing else.
        std::vector<int> linesPerPage;
    };
    // Length 0 means no page breaks at all. With length 2, five lines fill two pages and leave one
    // line on a third.
    const Case cases[] = {
        {0, 5, {5}},
        {2, 5, {2, 2, 1}},
        {2, 4, {2, 2, 0}},  // a header also follows the last line
        {1, 2, {1, 1, 0}},
    };
    for (const Case &c : cases) {
        std::string source;
        for (int i = 1; i <= c.lines; ++i)
            source += "line" + std::to_string(i) + "\n";
        writeFile("main.c", source);
        CoffBuilder b("RB4010");
        b.section(".code", SCN_CODE, 0, bytes({0, 0}));
        b.file("main.c");
        b.eof();
        b.symbol("end", 0, N_DEBUG, 107);
        const std::string text = list(b.coff(), c.pageLength);

        std::string expected;
        int line = 0;
        for (std::size_t page = 0; page < c.linesPerPage.size(); ++page) {
            expected += header(page == 0);
            for (int i = 0; i < c.linesPerPage[page]; ++i) {
                ++line;
                expected += noCode("line" + std::to_string(line), "main.c");
            }
        }
        EXPECT_EQ(text, expected) << "page length " << c.pageLength << ", " << c.lines << " lines";
        // Eight records per header, one per listing line.
        EXPECT_EQ(cCod->cLineInfoTable[0].size(), 8 * c.linesPerPage.size() + c.lines);
    }
}

TEST_F(ListingTest, TwoWordInstructionsAndIllegalWords)
{
    writeFile("main.c", "call\nword2\nbad\nnop\n");
    CoffBuilder b("1D0332");
    // Here addresses count bytes, so successive words lie 2 apart. The CALL takes its target from
    // both words: 0x123 from f123 above the low byte 00 of ec00 gives word address 0x12300, which
    // is byte address 0x24600. The second word still gets its own row, with the disassembly left
    // blank.
    b.section(".code", SCN_CODE, 0x100, bytes({0x00, 0xEC, 0x23, 0xF1, 0x02, 0x00, 0x00, 0x00}));
    b.line(".code", 0, 1, 0x100).line(".code", 0, 2, 0x102).line(".code", 0, 3, 0x104).line(".code", 0, 4, 0x106);
    b.file("main.c");
    b.eof();
    b.symbol("end", 0, N_DEBUG, 107);
    const std::string text = list(b.coff());
    EXPECT_EQ(text, header(true) + row("000100", "ec00", "CALL      0x24600,0x0", "call", "main.c") +
                        row("000102", "f123", "", "word2", "main.c") +
                        row("000104", "0002", "??? Illegal Opcode", "bad", "main.c") +
                        row("000106", "0000", "NOP", "nop", "main.c"));
}

TEST_F(ListingTest, ListAndNolistDirectives)
{
    struct Case {
        const char *what;
        bool includeLists;
        std::vector<int> mainLines;
        std::vector<int> incLines;
    };
    // A directive already acts on its own line: .nolist at 5 hides m5, and .list at 9 shows m9.
    // The state carries across file borders, so a .list inside inc.h also brings back m7 and m8
    // after the return to main.c.
    const Case cases[] = {
        {"lines 5 to 8 and the included file stay out", false, {1, 2, 3, 4, 9, 10}, {}},
        {"an included .list turns the listing back on", true, {1, 2, 3, 4, 7, 8, 9, 10}, {2, 3}},
    };
    for (const Case &c : cases) {
        std::string source;
        for (int i = 1; i <= 10; ++i)
            source += "m" + std::to_string(i) + "\n";
        writeFile("main.c", source);
        writeFile("inc.h", "i1\ni2\ni3\n");
        CoffBuilder b("RB4010");
        b.section(".code", SCN_CODE, 0, bytes({0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0}));
        const int main = b.file("main.c");
        b.nolist(5);
        const int inc = b.file("inc.h", 6);
        if (c.includeLists)
            b.list(2);
        b.eof();
        b.list(9);
        b.eof();
        b.symbol("end", 0, N_DEBUG, 107);
        b.line(".code", main, 9, 1).line(".code", main, 6, 2).line(".code", inc, 1, 3);
        const std::string text = list(b.coff());

        std::string expected = header(true);
        std::vector<Rec> recs;
        for (int line : c.mainLines) {
            if (line == 7) {
                for (int i : c.incLines) {
                    expected += noCode("i" + std::to_string(i), "inc.h");
                    recs.push_back({1, 144, unsigned(i), 0});
                }
            }
            if (line == 9) {
                expected += row("000001", "0008", "RETURN", "m9", "main.c");
                recs.push_back({0, 128, 9, 1});
            } else {
                expected += noCode("m" + std::to_string(line), "main.c");
                recs.push_back({0, 144, unsigned(line), 0});
            }
        }
        EXPECT_EQ(text, expected) << c.what;
        EXPECT_EQ(records(cCod->cLineInfoTable[0], 8), recs) << c.what;
    }
}

TEST_F(ListingTest, IncludedFilesAreListedInPlace)
{
    writeFile("main.c", "#include \"a.h\"\nint y;\n#include \"b.h\"\n");
    writeFile("a.h", "a1\n#include \"c.h\"\na3\n");
    writeFile("b.h", "b1\n");
    writeFile("c.h", "c1\n");
    CoffBuilder b("RB4010");
    b.section(".code", SCN_CODE, 0, bytes({0x08, 0x00, 0x08, 0x00}));
    // The second argument of b.file() is the including line, and each b.eof() closes the innermost
    // open file. Files are numbered as they appear, giving main.c 0, a.h 1, c.h 2 and b.h 3.
    const int main = b.file("main.c");
    const int a = b.file("a.h", 1);
    // An ordinary symbol between two file symbols must not disturb the nesting.
    b.symbol("in_a", 0, 1, C_EXT);
    b.file("c.h", 2);
    b.eof();
    b.eof();
    b.file("b.h", 3);
    b.eof();
    b.eof();
    b.symbol("end", 0, N_DEBUG, 107);
    b.line(".code", a, 3, 0).line(".code", main, 2, 1);
    const std::string text = list(b.coff());
    EXPECT_EQ(text, header(true) + noCode("#include \"a.h\"", "main.c") + noCode("a1", "a.h") +
                        noCode("#include \"c.h\"", "a.h") + noCode("c1", "c.h") +
                        row("000000", "0008", "RETURN", "a3", "a.h") +
                        row("000001", "0008", "RETURN", "int y;", "main.c") +
                        noCode("#include \"b.h\"", "main.c") + noCode("b1", "b.h"));
    EXPECT_EQ(records(cCod->cLineInfoTable[0], 8),
              (std::vector<Rec>{{0, 144, 1, 0}, {1, 144, 1, 0}, {1, 144, 2, 0}, {2, 144, 1, 0}, {1, 128, 3, 0},
                                {0, 128, 2, 1}, {0, 144, 3, 0}, {3, 144, 1, 0}}));
}

TEST_F(ListingTest, MissingSourceFilesAreOnlyWarnings)
{
    writeFile("main.c", "m1\n");
    mkdir("a_directory", 0755);
    // Opening a pipe for reading normally blocks until a writer comes, so a reader that opens it
    // without checking would hang the test. The assertion makes sure the pipe exists; otherwise
    // the case would merely repeat the one of the absent file.
    ASSERT_EQ(mkfifo("a_pipe", 0644), 0);
    CoffBuilder b("RB4010");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    for (const char *name : {"gone.c", "a_directory", "a_pipe"}) {
        b.file(name);
        b.eof();
    }
    b.file("main.c");
    b.eof();
    b.symbol("end", 0, N_DEBUG, 107);

    setVerbose(1);
    const std::string text = list(b.coff());
    setVerbose(0);
    EXPECT_EQ(text, header(true) + noCode("m1", "main.c"));
    std::string warnings;
    for (const char *name : {"gone.c", "a_directory", "a_pipe"})
        warnings += std::string("Warning - Could not open source file '") + name +
                    "'.\nThis file will not be present in the list file.\n";
    EXPECT_EQ(cMessages, warnings);

    // Without verbose mode the warnings are not shown.
    EXPECT_EQ(list(b.coff()), text);
    EXPECT_EQ(cMessages, "");
}

TEST_F(ListingTest, LongLinesCountOnceAndLineEndsAreText)
{
    const std::string longLine(1500, 'a');
    writeFile("main.c", longLine + "\nx = 1;\r\nend");
    CoffBuilder b("RB4010");
    b.section(".code", SCN_CODE, 0, bytes({0x08, 0x00}));
    b.line(".code", 0, 2, 0);
    b.file("main.c");
    b.eof();
    b.symbol("end", 0, N_DEBUG, 107);
    const std::string text = list(b.coff());
    // Of the 1500 characters 1023 are listed and the rest is dropped. The CR before the LF is
    // dropped too, and the last line is listed although no line end follows it.
    EXPECT_EQ(text, header(true) + noCode(longLine.substr(0, 1023), "main.c") +
                        row("000000", "0008", "RETURN", "x = 1;", "main.c") + noCode("end", "main.c"));
}

// A source from another editor is listed by the lines the compiler counted:
// a CR alone ends a line as LF and CR LF do, and a byte-order mark at the
// start is no character of the first line.
TEST_F(ListingTest, EveryLineEndAndAByteOrderMark)
{
    const std::string expected = header(true) + noCode("a", "main.c") +
                                 row("000000", "0008", "RETURN", "b", "main.c") + noCode("", "main.c") +
                                 noCode("c", "main.c");
    // All five spellings hold the lines a, b, an empty one and c; a line end after c adds no
    // further line. The byte-order mark is a separate literal because the letter a after \xBF
    // would be read as another hex digit.
    for (const std::string text : {"a\nb\n\nc\n", "a\r\nb\r\n\r\nc\r\n", "a\rb\r\rc", "\xEF\xBB\xBF" "a\rb\r\n\nc\r",
                                   "\xEF\xBB\xBF" "a\nb\n\r\nc"}) {
        writeFile("main.c", text);
        CoffBuilder b("RB4010");
        b.section(".code", SCN_CODE, 0, bytes({0x08, 0x00}));
        b.line(".code", 0, 2, 0);
        b.file("main.c");
        b.eof();
        b.symbol("end", 0, N_DEBUG, 107);
        EXPECT_EQ(list(b.coff()), expected) << text;
    }
}

TEST_F(ListingTest, RecordsOfCodeGoToTheDirectoryOfTheirPage)
{
    writeFile("main.c", "low\nhigh\nnone\n");
    CoffBuilder b("1D1951");
    b.section("high", SCN_CODE, 0x10004, bytes({0, 0}));
    b.section("low", SCN_CODE, 0x20, bytes({0, 0}));
    b.line("high", 0, 2, 0x10004).line("low", 0, 1, 0x20);
    b.file("main.c");
    b.eof();
    b.symbol("end", 0, N_DEBUG, 107);
    list(b.coff());
    // Checked with ASSERT because the lines below index both directories.
    ASSERT_EQ(cCod->cLineInfoTable.size(), 2u);
    EXPECT_EQ(records(cCod->cLineInfoTable[0], 8), (std::vector<Rec>{{0, 128, 1, 0x20}, {0, 144, 3, 0}}));
    // Address 0x10004 splits into directory 1 and offset 0x0004. The header records and the line
    // without code stay in directory 0, so nothing is skipped here.
    EXPECT_EQ(records(cCod->cLineInfoTable[1]), (std::vector<Rec>{{0, 128, 2, 0x0004}}));
}

TEST_F(ListingTest, TheListingLiesBesideTheExecutable)
{
    mkdir("out", 0755);
    writeFile("main.c", "m1\n");
    CoffBuilder b("RB4010", "out/prog.cof");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    b.file("main.c");
    b.eof();
    b.symbol("end", 0, N_DEBUG, 107);
    // The source name is still taken relative to the working directory, while the listing follows
    // the path of the executable.
    EXPECT_EQ(list(b.coff()), header(true) + noCode("m1", "main.c"));
    EXPECT_TRUE(fileExists("out/prog.lst"));

    CoffBuilder missing("RB4010", "missing/prog.cof");
    missing.section(".code", SCN_CODE, 0, bytes({0, 0}));
    EXPECT_EQ(list(missing.coff()), "<failed>");
    // Unlike the source file warnings, this error is shown without verbose mode.
    EXPECT_EQ(cMessages, "Error - Could not open list file 'missing/prog.lst' for writing. Folder 'missing' does not exist.\n");
}

TEST_F(ListingTest, AnUncommittedListingLeavesTheOldOne)
{
    writeFile("prog.lst", "old listing\n");
    writeFile("main.c", "m1\n");
    CoffBuilder b("RB4010");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    b.file("main.c");
    b.eof();
    {
        // The inner block destroys the converter before the checks, so they also show that no
        // temporary file outlives it.
        Coff2Cod cod;
        ASSERT_NE(cod.convert(b.coff(), 0, false), nullptr);
    }
    EXPECT_EQ(readFile("prog.lst"), "old listing\n");
    EXPECT_EQ(listDirectory(), (std::vector<std::string>{"main.c", "prog.lst"}));
}

TEST_F(ListingTest, DeeplyNestedIncludesAreCut)
{
    writeFile("deep.c", "d\n");
    CoffBuilder b("RB4010");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    const int depth = Coff2Cod::MAX_INCLUDE_DEPTH + 50;
    for (int i = 0; i < depth; ++i)
        b.file("deep.c", i == 0 ? 0 : 1);
    for (int i = 0; i < depth; ++i)
        b.eof();
    b.symbol("end", 0, N_DEBUG, 107);
    setVerbose(1);
    const std::string text = list(b.coff());
    setVerbose(0);
    ASSERT_NE(text, "<failed>");
    std::string rows;
    for (int i = 0; i < Coff2Cod::MAX_INCLUDE_DEPTH; ++i)
        rows += noCode("d", "deep.c");
    // Only the start of the listing is compared: one row for each level up to the limit. What
    // follows it is left open.
    EXPECT_EQ(text.substr(0, header(true).size() + rows.size()), header(true) + rows);
    EXPECT_NE(cMessages.find("Warning - Source file 'deep.c' is included too deeply.\n"
                             "This file will not be present in the list file.\n"),
              std::string::npos);
}

TEST_F(ListingTest, NamesTheStringTableLacksEndTheRunBeforeAnyOutput)
{
    writeFile("main.c", "m1\n");
    CoffBuilder b("RB4010");
    b.section(".code", SCN_CODE, 0, bytes({0, 0}));
    b.file("main.c");
    // The name is longer than the 8 characters a COFF symbol entry can hold, so the entry refers
    // to the string table by offset.
    const int bad = b.symbol("a_long_symbol_name", 0, N_DEBUG, 107);
    b.eof();
    // The entry is changed in a copy and has to be stored back. Offset 9999 lies far beyond the
    // small string table built here.
    syment s = b.coff().cSymbolTbl[bad].sym();
    s.setLongName(9999);
    b.coff().cSymbolTbl[bad] = SymEntry(s);
    // The statement runs in a child process, so its exit does not end the test program. The child
    // works in the same directory, which lets the check below show that neither a listing nor a
    // temporary file was left.
    EXPECT_EXIT(
        {
            Coff2Cod cod;
            cod.convert(b.coff(), 0, false);
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_EQ(listDirectory(), std::vector<std::string>{"main.c"});
}
