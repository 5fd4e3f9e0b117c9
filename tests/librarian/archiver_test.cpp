// The librarian's command line and command record.
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "archiver.h"
#include "arparser.h"
#include "toolmsg.h"

namespace {

// Records what the parser hands over instead of running anything.
class RecordingArchiver : public Archiver {
public:
    int calls = 0;
    int setCommand(ArCommand cmd, const std::string &archive, const std::list<std::string> &members) override
    {
        ++calls;
        return Archiver::setCommand(cmd, archive, members);
    }
};

void parse(const std::vector<std::string> &args, RecordingArchiver &client)
{
    std::vector<const char *> argv{"tqlib"};
    for (const std::string &arg : args)
        argv.push_back(arg.c_str());
    ArParser::parse(static_cast<int>(argv.size()), argv.data(), client);
}

} // namespace

TEST(ArParser, OneCommandWithItsLibraryAndMembers)
{
    struct Case {
        std::vector<std::string> args;
        ArCommand cmd;
        std::string library;
        std::list<std::string> members;
    } cases[] = {
        {{"/c", "lib.lib", "a.o", "b.o"}, ArCommand::cmdCreate, "lib.lib", {"a.o", "b.o"}},
        {{"-C", "LIB.LIB"}, ArCommand::cmdCreate, "LIB.LIB", {}},
        {{"/t", "lib.lib"}, ArCommand::cmdList, "lib.lib", {}},
        {{"-T", "x.Lib", "m.O"}, ArCommand::cmdList, "x.Lib", {"m.O"}},
        {{"/d", "lib.lib", "dir/a.o"}, ArCommand::cmdDelete, "lib.lib", {"dir/a.o"}},
        {{"/R", "lib.lib", "new/b.o", "c.o"}, ArCommand::cmdReplace, "lib.lib", {"new/b.o", "c.o"}},
        {{"-x", "lib.lib"}, ArCommand::cmdExtract, "lib.lib", {}},
        // Quiet switches before the command are passed over.
        {{"/q", "-Q", "/x", "lib.lib", "b.o"}, ArCommand::cmdExtract, "lib.lib", {"b.o"}},
        // After the command letter everything is a name, even what looks
        // like a switch; absolute paths are names anywhere after it.
        {{"/c", "/tmp/x/lib.lib", "/tmp/x/a.o", "/t.o"}, ArCommand::cmdCreate, "/tmp/x/lib.lib",
         {"/tmp/x/a.o", "/t.o"}},
        {{"/d", "lib.lib", "/c/a.o"}, ArCommand::cmdDelete, "lib.lib", {"/c/a.o"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.library);
        RecordingArchiver client;
        parse(c.args, client);
        EXPECT_EQ(client.calls, 1);
        EXPECT_EQ(client.cHasCmd, 1);
        EXPECT_EQ(client.cCmd, c.cmd);
        EXPECT_EQ(client.cArchive, c.library);
        EXPECT_EQ(client.cMembers, c.members);
    }
}

TEST(ArParser, ErrorsAndHelpEndTheProgram)
{
    // The help screen goes to the standard output, messages to the error
    // stream (which the program sends to the standard output).
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *message;
    } cases[] = {
        {{}, 255, ""},
        {{"-?"}, 255, ""},
        {{"lib.lib"}, 255, ""},
        {{"/c"}, 1, "^Error - library filename is required\nErrors    : [0-9]+\n"},
        // A bad argument is named.
        {{"/t", "lib.a"}, 1, "^Error - library filename is required, not 'lib.a'\n"},
        {{"/c", ""}, 1, "^Error - library filename is required, not ''\n"},
        {{"/c", "lib.lib", "a.obj"}, 1, "^Error - invalid object filename 'a.obj'\n"},
        {{"/d", "lib.lib", ""}, 1, "^Error - invalid object filename ''\n"},
        {{"/x", "lib.lib", "a.o", "/q"}, 1, "^Error - invalid object filename '/q'\n"},
    };
    for (const Case &c : cases) {
        RecordingArchiver client;
        EXPECT_EXIT(parse(c.args, client), testing::ExitedWithCode(c.status), c.message);
    }
    // Quiet without a command: the parser returns and the run fails.
    setQuiet(1);
    RecordingArchiver client;
    parse({"/q"}, client);
    setQuiet(0);
    EXPECT_EQ(client.calls, 0);
    EXPECT_EQ(client.run(), 0);
}

TEST(Archiver, CommandIsSetOnceAndDumped)
{
    Archiver archiver;
    std::ostringstream before;
    before << archiver;
    EXPECT_EQ(before.str(), "Archiver:\n  cCmd=cmdCreate\n  cArchive=\n  cMembers=\n  cHasCmd=0\n");

    EXPECT_EQ(archiver.setCommand(ArCommand::cmdReplace, "lib.lib", {"a.o", "dir/b.o"}), 1);
    EXPECT_EQ(archiver.setCommand(ArCommand::cmdList, "other.lib", {}), 0);
    std::ostringstream after;
    after << archiver;
    EXPECT_EQ(after.str(), "Archiver:\n  cCmd=cmdReplace\n  cArchive=lib.lib\n  cMembers=\n"
                           "    a.o\n    dir/b.o\n  cHasCmd=1\n");
}
