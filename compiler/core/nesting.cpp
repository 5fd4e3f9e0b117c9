#include "nesting.h"

#include "cerror.h"

void refuseNesting(const char *what, uint32_t limit)
{
    cerrorEnd(1313, what, static_cast<unsigned>(limit));
}

DeclarationLevel::DeclarationLevel(uint32_t &level, const char *what) : level_(level)
{
    // The outermost declaration is level 0: what nests inside it counts.
    if (level > kDeclarationNestingLimit)
        refuseNesting(what, kDeclarationNestingLimit);
    ++level;
}
