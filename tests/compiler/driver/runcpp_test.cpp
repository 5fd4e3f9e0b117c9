// Starting the preprocessor: never from the current directory by a bare name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runcpp.h"

namespace {

// A scratch directory holding an executable script that leaves a marker file
// when it runs; the test works inside it and returns to where it was.
class CurrentDirectoryProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tqcc-runcpp.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        FILE *script = std::fopen("probe", "w");
        ASSERT_NE(script, nullptr);
        std::fputs("#!/bin/sh\ntouch ran\n", script);
        std::fclose(script);
        ASSERT_EQ(chmod("probe", 0755), 0);
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(previous.c_str()), 0);
        std::remove((dir + "/probe").c_str());
        std::remove((dir + "/ran").c_str());
        rmdir(dir.c_str());
    }
    bool ran() const { return access((dir + "/ran").c_str(), F_OK) == 0; }

    std::string dir;
    std::string previous;
};

TEST_F(CurrentDirectoryProgram, BareNameIsNotStartedFromTheCurrentDirectory)
{
    EXPECT_EQ(runPreprocessor({"probe", "x.c"}), ENOENT);
    EXPECT_FALSE(ran());
}

TEST_F(CurrentDirectoryProgram, NameWithDirectoryIsStarted)
{
    EXPECT_EQ(runPreprocessor({"./probe", "x.c"}), 0);
    EXPECT_TRUE(ran());
}

} // namespace
