// Entry point of every unit-test executable: the tests see a fixed clock and
// time zone, so every time stamp the programs write is reproducible.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char **argv)
{
    setenv("SOURCE_DATE_EPOCH", "1021372200", 1); // Tue May 14 10:30:00 2002 UTC
    setenv("TZ", "UTC", 1);
    tzset();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
