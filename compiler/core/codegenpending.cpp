// The code generator's start while this build has no code generator.
//
// The translation needs nothing from it yet: the target's predeclared
// symbols come with the code generator, and the driver's code phase reports
// that it is missing. The code generator's interface module in
// compiler/codegen/ defines initCodeGenerator in its place; this file goes then.
#include "codegen.h"

void initCodeGenerator()
{
}
