// The command-line and command-file parser: what reaches the Linker, in
// which order, and how refusals end the program.
#include <gtest/gtest.h>

#include "linktestutil.h"
#include "parser.h"
#include "toolmsg.h"

namespace {

// A Linker that writes down every handler call.
class RecordingLinker : public Linker {
public:
    // In the order of the calls. Each override notes the call before passing it on to Linker, so a
    // call that Linker refuses is listed too, and an accepted one still has its effect, as the
    // fill test needs when it reads cCodePage.
    std::vector<std::string> calls;

    int setMinHeapSize(std::uint32_t size, std::string &error) override
    {
        calls.push_back("heap " + std::to_string(size));
        return Linker::setMinHeapSize(size, error);
    }
    int setMapFile(const std::string &name, std::string &error) override
    {
        calls.push_back("map " + name);
        return Linker::setMapFile(name, error);
    }
    int setOutputFile(const std::string &name, std::string &error) override
    {
        calls.push_back("output " + name);
        return Linker::setOutputFile(name, error);
    }
    int addObjectFile(const std::string &name, std::string &error) override
    {
        calls.push_back("object " + name);
        return Linker::addObjectFile(name, error);
    }
    int addLibraryFile(const std::string &name, std::string &error) override
    {
        calls.push_back("library " + name);
        return Linker::addLibraryFile(name, error);
    }
    int addCodePage(const Memory &m, std::string &error) override
    {
        calls.push_back("codepage " + describe(m));
        return Linker::addCodePage(m, error);
    }
    int addDataBank(const Memory &m, std::string &error) override
    {
        calls.push_back("databank " + describe(m));
        return Linker::addDataBank(m, error);
    }
    int addShareBank(const Memory &m, std::string &error) override
    {
        calls.push_back("sharebank " + describe(m));
        return Linker::addShareBank(m, error);
    }
    int addAccessBank(const Memory &m, std::string &error) override
    {
        calls.push_back("accessbank " + describe(m));
        return Linker::addAccessBank(m, error);
    }
    // Both memory names are always written, so one that was not given shows as nothing after its
    // equals sign.
    int addSectionDesc(const SectionDesc &d, std::string &error) override
    {
        calls.push_back("section " + d.name() + " rom=" + d.loadMemory() + " ram=" + d.runMemory());
        return Linker::addSectionDesc(d, error);
    }
    int setStackDesc(const StackDesc &d, std::string &error) override
    {
        calls.push_back("stack " + std::to_string(d.size()) + " ram=" + d.runMemory());
        return Linker::setStackDesc(d, error);
    }
    int addLibPath(const std::string &dir, std::string &error) override
    {
        calls.push_back("libpath " + dir);
        return Linker::addLibPath(dir, error);
    }
    int setStrip(int value, std::string &error) override
    {
        calls.push_back("strip " + std::to_string(value));
        return Linker::setStrip(value, error);
    }

private:
    // Writes addresses in decimal whatever the command file used, with the end included: END=0x7FF
    // gives 0-2047. The protected mark and the fill appear only when they are set, in this order.
    static std::string describe(const Memory &m)
    {
        return m.name() + " " + std::to_string(m.start()) + "-" + std::to_string(m.end()) +
               (m.isProtected() ? " protected" : "") + (m.hasFill() ? " fill=" + m.fill() : "");
    }
};

// Runs the parser on a command line. It returns only when the parser accepts everything, because a
// refusal ends the process. Linker and parser belong to the caller, who can look into them
// afterwards.
std::vector<std::string> parse(std::vector<std::string> args, RecordingLinker &linker, Parser &parser)
{
    std::vector<const char *> argv;
    // The place of the program's name, which is not an argument.
    argv.push_back("_tqlink");
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    parser.parse(static_cast<int>(argv.size()), argv.data(), linker);
    return linker.calls;
}

// A command file takes effect where its name stands among the arguments: its calls come after
// those of first.o, -o and -m, and before that of /s.
TEST(Parser, DefinitionsReachTheLinkerInArgumentOrder)
{
    ScratchDir dir;
    // Mixes the forms the parser has to accept: two commands on one line, tabs and repeated
    // blanks, decimal and hexadecimal numbers, a quoted name with a blank, and an upper-case
    // suffix.
    dir.writeFile("app.lkr",
                  "// a comment line\n"
                  "LIBPATH lib;other LKRPATH inc\n"
                  "\n"
                  "CODEPAGE NAME=page START=0 END=0x7FF FILL=0x3FFF PROTECTED\n"
                  "CODEPAGE   NAME=p2\tSTART=0x800 END=4095 FILL=0x5 // comment\n"
                  "DATABANK NAME=gpr0 START=0x20 END=0x7f\n"
                  "SHAREBANK NAME=sh START=0xF0 END=0xFF\n"
                  "ACCESSBANK NAME=acc START=0 END=0x1F\n"
                  "SECTION NAME=.code ROM=page\n"
                  "STACK SIZE=0x40 RAM=gpr0\n"
                  "HEAP MINSIZE=16\n"
                  "FILES main.o \"my lib.lib\" x.O\n"
                  "INCLUDE more.lkr\n");
    // The folder has to exist before more.lkr is written into it. The command file finds more.lkr
    // there through its own LKRPATH.
    ASSERT_EQ(system("mkdir -p inc"), 0);
    dir.writeFile("inc/more.lkr", "FILES last.o");
    RecordingLinker linker;
    Parser parser;
    // Switches start with a slash or a dash, in either case, with the value as the next argument
    // or attached: -mapp.map names app.map.
    const std::vector<std::string> calls = parse({"first.o", "/O", "out.cof", "-mapp.map", "app.lkr", "/s"}, linker, parser);
    // LKRPATH leaves no entry, since that path stays in the parser, while LIBPATH gives one call
    // for each folder between semicolons. FILES chooses the handler by suffix: .o and .O are
    // objects, .lib is a library.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "object first.o",
                         "output out.cof",
                         "map app.map",
                         "libpath lib",
                         "libpath other",
                         "codepage page 0-2047 protected fill=0x3FFF",
                         "codepage p2 2048-4095 fill=0x0005",
                         "databank gpr0 32-127",
                         "sharebank sh 240-255",
                         "accessbank acc 0-31",
                         "section .code rom=page ram=",
                         "stack 64 ram=gpr0",
                         "heap 16",
                         "object main.o",
                         "library my lib.lib",
                         "object x.O",
                         "object last.o",
                         "strip 1",
                     }));
    // Each file is listed under the path it was found at, which is why the first one has ./ in
    // front.
    EXPECT_EQ(parser.cmdFiles(), (std::vector<std::string>{"./app.lkr", "inc/more.lkr"}));
}

// Hexadecimal digits are filled up with zeros to a multiple of four: 0x5 becomes 0x0005, and the
// five digits of 0x12345 become eight. Decimal values stay as written, and the prefix is stored as
// 0x even when written 0X.
TEST(Parser, FillValuesAreWidenedToWholeWords)
{
    struct Case {
        const char *written, *stored;
    };
    const std::vector<Case> cases = {
        {"0x5", "0x0005"}, {"0X123", "0x0123"}, {"0x1234", "0x1234"}, {"0x12345", "0x00012345"},
        {"255", "255"},    {"12", "12"},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        dir.writeFile("f.lkr", std::string("CODEPAGE NAME=p START=0 END=0xFF FILL=") + c.written + "\n");
        RecordingLinker linker;
        Parser parser;
        parse({"f.lkr"}, linker, parser);
        // Has to stop the test when it fails, as front() of an empty container is undefined.
        ASSERT_EQ(linker.cCodePage.size(), 1u);
        EXPECT_EQ(linker.cCodePage.front().fill(), c.stored) << c.written;
    }
}

// y.lkr lies in a, but the file it includes only in b, so the include has to search the whole path
// and not just the folder of the including file.
TEST(Parser, CommandFilesAreSearchedAlongTheCommandFilePath)
{
    ScratchDir dir;
    ASSERT_EQ(system("mkdir -p a b"), 0);
    dir.writeFile("b/x.lkr", "FILES bx.o\n");
    dir.writeFile("a/y.lkr", "INCLUDE x.lkr\n");
    RecordingLinker linker;
    Parser parser;
    parse({"-k", "a;b;", "y.lkr"}, linker, parser);
    // The semicolon at the end of the argument adds no empty folder.
    EXPECT_EQ(parser.lkrPath(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(parser.cmdFiles(), (std::vector<std::string>{"a/y.lkr", "b/x.lkr"}));
    EXPECT_EQ(linker.calls, (std::vector<std::string>{"object bx.o"}));
}

TEST(Parser, StripComment)
{
    // The blank before the comment stays.
    EXPECT_EQ(Parser::stripComment("FILES a.o // b.o"), "FILES a.o ");
    // Quotes do not shield two slashes: the text is cut inside them and the opening quote is left
    // without its partner.
    EXPECT_EQ(Parser::stripComment("FILES \"a//b.o\""), "FILES \"a");
}

// A regular expression that matches the text literally.
std::string literal(const std::string &text)
{
    std::string out;
    for (char ch : text) {
        // Puts a backslash before each character with a meaning in a pattern, so ./t.lkr:1 becomes
        // \./t\.lkr:1 and its dots match only dots.
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos)
            out += '\\';
        out += ch;
    }
    return out;
}

// EXPECT_EXIT runs its statement in a child process, so the parser can really end the program
// while the loop goes on. It compares the exit status and searches the child's error output for
// the message.
TEST(Parser, RefusalsEndTheProgramWithStatusOne)
{
    struct Case {
        std::vector<std::string> args;
        // Null writes no file, which differs from an empty text: that makes an empty t.lkr.
        const char *file;  // contents of t.lkr, or null
        const char *message;
    };
    const std::vector<Case> cases = {
        {{"-X"}, nullptr, "Error - unknown switch: -x"},
        {{"/a", "inhx32", "t.lkr"}, "", "Error - -a switch requires <hexformat>"},
        {{"t.lkr"}, "CODEPAGE NAME=p START=0x100 END=0xFF\n", "Error - memory 'p' ends below its start in './t.lkr:1'"},
        {{"t.lkr"}, "DATABANK NAME=b START=0 END=0xFFFFFFFF\n", "Error - memory 'b' has more than 4294967295 locations in './t.lkr:1'"},
        {{"t.lkr"}, "\nFILES a.o \"b.o\n", "Error - Illegal <filename> for FILES in './t.lkr:2'"},
        {{"t.lkr"}, "STACK SIZE=\n", "Error - Invalid attributes for STACK in './t.lkr:1'"},
        {{"t.lkr", "t.lkr"}, "", "Error - Multliple inclusion of linker command file './t.lkr' "},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        // Written before the child starts, so the parser finds the file there.
        if (c.file)
            dir.writeFile("t.lkr", c.file);
        EXPECT_EXIT(
            {
                RecordingLinker linker;
                Parser parser;
                parse(c.args, linker, parser);
            },
            testing::ExitedWithCode(1), literal(c.message));
    }
}

// Help has a status of its own, apart from the 1 of a refusal. The pattern contains no special
// characters and needs no literal().
TEST(Parser, HelpEndsWithStatus255)
{
    EXPECT_EXIT(
        {
            RecordingLinker linker;
            Parser parser;
            parse({"/?"}, linker, parser);
        },
        testing::ExitedWithCode(255), "Syntax:   tqlink");
}

} // namespace
