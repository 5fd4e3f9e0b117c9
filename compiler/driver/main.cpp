// tqcc: the C compiler for Dalvo devices.
#include "compilerrun.h"

int main(int argc, char **argv)
{
    return runCompiler(argc, argv);
}
