// tqcpp: the C preprocessor of the toolchain.
#include "driver.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const char **args = const_cast<const char **>(argv);
    return tqcpp_run(argc, args, tqcpp_streams{stdin, stdout, stderr});
}
