// The run: command line, files, predefined macros and exit status.
#include "pp_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

TEST(Driver, StandardInputToStandardOutput)
{
    pp_scratch s;
    pp_result r = s.run({}, "#define X 1\nX\n#if 1/0\n#endif\n");
    EXPECT_EQ(r.out, "#line 1 \"\"\n#line 2 \"\"\n1 \n#line 4 \"\"\n#line 5 \"\"\n");
    EXPECT_EQ(r.err, ":3: divide by zero\n");
    EXPECT_EQ(r.status, 1);
}

TEST(Driver, DefineOptionForms)
{
    struct {
        std::vector<std::string> options;
        std::string output;
    } cases[] = {
        {{"-dX"}, "1"},
        {{"-dX="}, "1"},
        {{"-dX=a=b"}, "a=b"},
        {{"--define", "X=2"}, "2"},
        {{"--define=X=3"}, "3"},
        {{"-d", "X=4"}, "4"},
        {{"-dX=5", "-dX=6"}, "6"},
    };
    for (const auto &c : cases) {
        pp_result r = preprocess("X\n", c.options);
        EXPECT_EQ(strip_markers(r.out), c.output + "\n") << c.options[0];
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST(Driver, OptionMacroAgainstDirectiveAndPredefined)
{
    pp_result same = preprocess("__STDC__\n", {"-d__STDC__"});
    EXPECT_EQ(same.err, "");
    EXPECT_EQ(same.status, 0);
    pp_result line = preprocess("__LINE__\n", {"-d__LINE__"});
    // The clash is the command line's, at no line of the file.
    EXPECT_EQ(line.err, "t.c: previous definition of macro '__LINE__' does not agree\n");
    EXPECT_EQ(strip_markers(line.out), "1\n");
    EXPECT_EQ(line.status, 1);
    pp_result directive = preprocess("#define X 2\n", {"-dX=1"});
    EXPECT_EQ(directive.err, "t.c:1: previous definition of macro 'X' does not agree\n");
    // A predefined macro is defined by no "#define", even alike.
    pp_result stdc = preprocess("#define __STDC__ 1\n");
    EXPECT_EQ(stdc.err, "t.c:1: previous definition of macro '__STDC__' does not agree\n");
}

// A macro defined again agrees when its replacement list is the same: the
// same tokens in the same order, spelt alike, white space between the same
// ones (its amount and kind, comments too, play no part), the parameters
// spelt alike; from the command line, the source or both. One run takes the
// cases that agree, one those that do not; '@' stands for each case's own
// macro name.
TEST(Driver, MacroDefinedAgain)
{
    struct {
        const char *option; // "" for none
        std::string source;
        bool agrees;
    } cases[] = {
        {"", "#define @ 0\n#define @ 0\n", true},
        {"-d@=0", "#define @ 0\n", true},
        {"-d@=0", "#define @ 0\n#define @ 0\n", true},
        {"-d@", "#define @ 1\n", true}, // -dA means A 1
        {"-d@=", "#define @ 1\n", true},
        {"-d@", "#define @\n", false},
        {"-d@=0", "#define @ 1\n", false},
        {"-d@=a  +\tb", "#define @ a + /* c */ b\n", true},
        {"-d@= (x) ", "#define @   (x)   \n", true},
        {"-d@=a/**/b", "#define @ a b\n", true},
        {"-d@=a+b", "#define @ a + b\n", false},
        {"-d@=a + b", "#define @ a+b\n", false},
        {"-d@=\"a  b\"", "#define @ \"a b\"\n", false}, // white space in a literal counts
        {"-d@=\"a  b\" 'c'", "#define @ \"a  b\"  'c'\n", true},
        {"-d@='a  b", "#define @ 'a b\n", true}, // a quote that nothing closes
        {"-d@=@+1", "#define @ @+1\n", true},
        {"", "#define @ (1)\n#define @ ( 1 )\n", false},
        {"", "#define @ x/**/y  z\n#define @ x y\tz\n", true},
        {"", "#define @(a, b) a+(b)\n#define @(a,b)  a+(b) /* c */\n", true},
        {"", "#define @(a) a+1\n#define @(a) a + 1\n", false},
        {"", "#define @(a) a\n#define @(b) b\n", false},
        {"", "#define @(a) a\n#define @ (a) a\n", false},
        {"-d@=x", "#define @(a) x\n", false},
        {"", "#define @(a) # a\n#define @(a) #/**/a\n", true},
        {"", "#define @(a) #a\n#define @(a) # a\n", false},
        {"", "#define @(a) a##1\n#define @(a) a ## 1\n", false},
        {"-d@=x ## y", "#define @ x  ## /* c */ y\n", true},
        {"", "#define @(a) a ##1\n#define @(a) a\t##1\n", true},
    };
    for (bool agreeing : {true, false}) {
        std::vector<std::string> options;
        std::string source, expected;
        int lines = 0;
        for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
            if (cases[i].agrees != agreeing)
                continue;
            const std::string name = "M" + std::to_string(i);
            auto named = [&](std::string text) {
                for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
                    text.replace(at, 1, name);
                return text;
            };
            if (*cases[i].option)
                options.push_back(named(cases[i].option));
            source += named(cases[i].source);
            for (char c : cases[i].source)
                lines += c == '\n';
            if (!agreeing)
                expected += "t.c:" + std::to_string(lines) + ": previous definition of macro '" + name +
                            "' does not agree\n";
        }
        pp_result r = preprocess(source, options);
        EXPECT_EQ(r.err, expected);
        EXPECT_EQ(r.status, agreeing ? 0 : 1);
    }
}

TEST(Driver, DateTimeAndStdc)
{
    pp_result r = preprocess("__DATE__ __TIME__ __STDC__\n");
    EXPECT_EQ(strip_markers(r.out), "\"May 14 2002\" \"10:30:00\" 1\n");
}

TEST(Driver, OutputAndErrorFiles)
{
    pp_scratch s;
    s.write("t.c", "#define X 1\nX\n#if 1/0\n#endif\n");
    pp_result r = s.run({"t.c", "-o", "first.i", "-o", "t.i", "-e", "t.err"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "t.c:3: divide by zero\n");
    EXPECT_EQ(s.read("t.err"), "t.c:3: divide by zero\n");
    EXPECT_EQ(s.read("t.i"), "#line 1 \"t.c\"\n#line 2 \"t.c\"\n1 \n#line 4 \"t.c\"\n#line 5 \"t.c\"\n");
    EXPECT_FALSE(s.exists("first.i"));
}

TEST(Driver, CompilerCommandLine)
{
    // The order the compiler uses: includes and defines first, options after
    // the file name.
    pp_scratch s;
    s.write("my dir/m.c", "#include <h.h>\n__Dalvo __18F452 A\n");
    s.write("inc one/h.h", "h\n");
    s.write("env inc/e.h", "");
    pp_result r = s.run({"--include", "inc one", "--define", "A=7", "my dir/m.c", "-o", "m.i", "-e", "m.err",
                         "-d__Dalvo", "-d__18F452", "-i", "env inc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(strip_markers(s.read("m.i")), "h\n1 1 7\n");
    EXPECT_EQ(s.read("m.err"), "");
}

TEST(Driver, FailuresAndStatuses)
{
    struct {
        std::vector<std::string> args;
        std::string err;
        int status;
    } cases[] = {
        // A file that cannot be opened belongs to no line: the message names
        // the file and says why.
        {{"missing.c"}, "missing.c: Unable to open 'missing.c'. It does not exist.\n", -1},
        {{"dir"}, "dir: Unable to open 'dir'. It is a folder.\n", -1},
        {{"t.c", "-o", "no/such/dir/t.i"}, "t.c: Unable to open 'no/such/dir/t.i'. Folder 'no/such/dir' does not exist.\n", -1},
        {{"t.c", "-e", "no/such/dir/t.err"}, "t.c: Unable to open 'no/such/dir/t.err'. Folder 'no/such/dir' does not exist.\n", -1},
        {{"t.c", "-o", ""}, "t.c: Unable to open ''. The name is empty.\n", -1},
        {{"t.c", "-e", ""}, "t.c: Unable to open ''. The name is empty.\n", -1},
        {{"t.c", "-o", "dir"}, "t.c: Unable to open 'dir'. It is a folder.\n", -1},
        {{"t.c", "-e", "dir"}, "t.c: Unable to open 'dir'. It is a folder.\n", -1},
        {{"t.c", "-o", "u.c/t.i"}, "t.c: Unable to open 'u.c/t.i'. 'u.c' is not a folder.\n", -1},
        {{"t.c", "-o", "t.c"}, "t.c: Output file 't.c' would replace source file 't.c', which it is made from.\n", -1},
        {{"t.c", "--bogus"}, "--bogus: unknown option", -1},
        // '-', or '/' without a second '/', is a switch in every program:
        // refused as an unknown option wherever it stands, never opened.
        {{"/x"}, "/x: unknown option", -1},
        {{"t.c", "/t.c"}, "/t.c: unknown option", -1},
        {{"-", "t.c"}, "-: unknown option", -1},
        {{"/no/such.c"}, "/no/such.c: Unable to open '/no/such.c'. It does not exist.\n", -1},
        {{"t.c", "-o"}, "-o: missing argument", -1},
        {{"t.c", "u.c"}, "t.c:2: processor can only input one file at a time\n", 1},
    };
    for (const auto &c : cases) {
        pp_scratch s;
        s.write("t.c", "x\n");
        s.write("u.c", "y\n");
        s.write("dir/f", "");
        pp_result r = s.run(c.args);
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.status, c.status) << c.args[0];
    }
}

// No output replaces a file the run read: the source, or a header it
// included (known only at the end of the run), under any of its names;
// nor may two outputs be one file. The refusal names both, the status is
// 255's, and nothing is written or removed: the header, an earlier output
// and the error file stay as they were, and no temporary is left.
TEST(Driver, OutputsNeverReplaceAFileTheRunRead)
{
    const std::string made = ", which it is made from.\n";
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"t.c", "-e", "t.c"}, "t.c: Error file 't.c' would replace source file 't.c'" + made},
        {{"t.c", "-o", "./t.c"}, "t.c: Output file './t.c' would replace source file 't.c'" + made},
        {{"t.c", "-o", "h.h"}, "t.c: Output file 'h.h' would replace header file './h.h' of source file 't.c'" + made},
        {{"t.c", "-e", "h.h", "-o", "t.i"},
         "t.c: Error file 'h.h' would replace header file './h.h' of source file 't.c'" + made},
        {{"t.c", "-o", "soft.h"},
         "t.c: Output file 'soft.h' would replace header file './h.h' of source file 't.c'" + made},
        {{"t.c", "-e", "hard.h"},
         "t.c: Error file 'hard.h' would replace header file './h.h' of source file 't.c'" + made},
        {{"t.c", "-o", "t.i", "-e", "./t.i"}, "t.c: Output file 't.i' and error file './t.i' name the same file.\n"},
        {{"t.c", "-o", "inc/sys.h"},
         "t.c: Output file 'inc/sys.h' would replace header file 'inc/sys.h' of source file 't.c'" + made},
    };
    for (const auto &c : cases) {
        pp_scratch s;
        s.write("t.c", "#include \"h.h\"\n#include <sys.h>\nx\n");
        s.write("h.h", "#define H 1\n");
        s.write("inc/sys.h", "int s;\n");
        s.write("t.i", "old\n");
        ASSERT_EQ(symlink("h.h", (s.dir() + "/soft.h").c_str()), 0);
        ASSERT_EQ(link((s.dir() + "/h.h").c_str(), (s.dir() + "/hard.h").c_str()), 0);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-i", "inc"});
        pp_result r = s.run(args);
        EXPECT_EQ(r.err, c.err) << c.args[2];
        EXPECT_EQ(r.status, -1) << c.args[2];
        EXPECT_EQ(s.read("t.c"), "#include \"h.h\"\n#include <sys.h>\nx\n") << c.args[2];
        EXPECT_EQ(s.read("h.h"), "#define H 1\n") << c.args[2];
        EXPECT_EQ(s.read("inc/sys.h"), "int s;\n") << c.args[2];
        EXPECT_EQ(s.read("t.i"), "old\n") << c.args[2];
        std::string left;
        for (const char *name : {"", "inc/"}) {
            std::string command = "ls -A '" + s.dir() + "/" + name + "' | grep tmp";
            if (FILE *pipe = popen(command.c_str(), "r")) {
                char buffer[256];
                while (std::fgets(buffer, sizeof buffer, pipe))
                    left += buffer;
                pclose(pipe);
            }
        }
        EXPECT_EQ(left, "") << c.args[2];
    }
}

TEST(Driver, OutputFileCompleteOrAbsent)
{
    pp_scratch s;
    s.write("t.c", "a\n#error stop\nb\n");
    s.write("t.i", "old\n");
    pp_result r = s.run({"t.c", "-o", "t.i"});
    EXPECT_EQ(r.status, 1);
    // The run stopped early: the existing file stays as it was.
    EXPECT_EQ(s.read("t.i"), "old\n");
    // A name that is no regular file is written directly.
    pp_result dev = s.run({"t.c", "-o", "/dev/null"});
    EXPECT_EQ(dev.status, 1);
    EXPECT_EQ(dev.err, "t.c:2: error: \nstop\n");
    s.write("u.c", "ok\n");
    // An error file that cannot be opened leaves no output behind.
    pp_result noError = s.run({"u.c", "-o", "v.i", "-e", ""});
    EXPECT_EQ(noError.status, -1);
    EXPECT_FALSE(s.exists("v.i"));
    pp_result ok = s.run({"u.c", "-o", "t.i"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(s.read("t.i"), "#line 1 \"u.c\"\nok\n");
}

} // namespace
