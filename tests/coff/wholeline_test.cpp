// Lines written whole: every message reaches its file in one write. The file
// is one end of a packet socket, which keeps each write(2) a packet of its
// own, so the test sees the writes as the program made them.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "toolmsg.h"
#include "wholeline.h"

namespace {

class WholeLines : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, cEnds), 0); }
    void TearDown() override
    {
        close(cEnds[0]);
        close(cEnds[1]);
    }
    // The writes that reached the reading end, one string each.
    std::vector<std::string> writes()
    {
        std::vector<std::string> all;
        std::vector<char> buffer(1 << 17);
        for (;;) {
            const ssize_t n = recv(cEnds[1], buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n <= 0)
                return all;
            all.emplace_back(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    int cEnds[2] = {-1, -1};
};

TEST_F(WholeLines, EachTextOfAStdioStreamIsOneWrite)
{
    std::FILE *stream = fdopen(dup(cEnds[0]), "w");
    ASSERT_NE(stream, nullptr);
    // Fully buffered, and smaller than the lines, as a pipe's or a
    // terminal's buffer may be: the text still goes out in one piece.
    std::setvbuf(stream, nullptr, _IOFBF, 1024);
    const std::string longLine = std::string(10000, 'x') + "\n";
    std::fputs("held ", stream);
    EXPECT_TRUE(writeWhole(stream, "first line\n"));
    EXPECT_TRUE(writeWhole(stream, longLine));
    EXPECT_TRUE(writeWhole(stream, "two\nlines\n"));
    std::fclose(stream);
    // What the stream held goes first, on its own.
    EXPECT_EQ(writes(), (std::vector<std::string>{"held ", "first line\n", longLine, "two\nlines\n"}));
}

TEST_F(WholeLines, AStreamWithoutAFileTakesTheText)
{
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *memory = open_memstream(&text, &size);
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(writeWhole(memory, "in memory\n"));
    std::fclose(memory);
    EXPECT_EQ(std::string(text, size), "in memory\n");
    std::free(text);

    std::ostringstream caught;
    EXPECT_TRUE(writeWhole(caught, "caught\n"));
    EXPECT_EQ(caught.str(), "caught\n");
}

// The tools point std::cerr at std::cout's buffer; each message, and the
// totals, reach the standard output in one write.
TEST_F(WholeLines, ToolMessagesAreOneWriteEach)
{
    std::cout.flush();
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(dup2(cEnds[0], STDOUT_FILENO), 0);
    std::streambuf *const oldErr = std::cerr.rdbuf(std::cout.rdbuf());
    setQuiet(0);
    setVerbose(1);
    std::cout << "Banner, not flushed\n";
    const std::string name(3000, 'n');
    report(MSG_ERROR, "main()", "Could not open '" + name + "'.", false);
    report(MSG_WARNING, "main()", "Two lines:\nthe second.", false);
    setVerbose(0);
    std::cout.flush();
    std::fflush(stdout);
    std::cerr.rdbuf(oldErr);
    dup2(saved, STDOUT_FILENO);
    close(saved);

    EXPECT_EQ(writes(), (std::vector<std::string>{"Banner, not flushed\n", "Error - Could not open '" + name + "'.\n",
                                                  "Warning - Two lines:\nthe second.\n"}));
}

} // namespace
