// Names of compiler-made labels, the targets of break and continue, and the
// file-scope aliases of static parameters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lifepool.h"

#include "symtbl.h"
#include "tqassert.h"
#include "trninternal.h"
#include "trnmisc.h"
#include "type.h"

namespace {

uint32_t sLabelCounter = 0;
std::vector<SymtblEntry *> sBreakTargets;
std::vector<SymtblEntry *> sContinueTargets;

} // namespace

char *makeLabelName(const char *base)
{
    TQ_ASSERT(base != NULL);
    // "#<base>_lbl<number>", the number with at least five digits, put
    // together by hand: a label is made for every loop, condition and case.
    char digits[16];
    size_t count = 0;
    for (uint32_t value = sLabelCounter; value != 0 || count < 5; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    ++sLabelCounter;
    const size_t baseLength = std::strlen(base);
    char *name = static_cast<char *>(std::malloc(1 + baseLength + 4 + count + 1));
    if (name == nullptr)
        raiseOutOfMemory();
    char *end = name;
    *end++ = '#';
    std::memcpy(end, base, baseLength);
    end += baseLength;
    std::memcpy(end, "_lbl", 4);
    end += 4;
    while (count > 0)
        *end++ = digits[--count];
    *end = '\0';
    return name;
}

SymtblEntry *makeLabel(const char *base)
{
    char *name = makeLabelName(base);
    SymtblEntry *label = insertLabel(name);
    std::free(name);
    return label;
}

void pushBreakLabel(SymtblEntry *label)
{
    sBreakTargets.push_back(label);
}

void popBreakLabel()
{
    TQ_ASSERT(!sBreakTargets.empty());
    sBreakTargets.pop_back();
}

void pushContinueLabel(SymtblEntry *label)
{
    sContinueTargets.push_back(label);
}

void popContinueLabel()
{
    TQ_ASSERT(!sContinueTargets.empty());
    sContinueTargets.pop_back();
}

SymtblEntry *topBreakLabel()
{
    return sBreakTargets.empty() ? nullptr : sBreakTargets.back();
}

SymtblEntry *topContinueLabel()
{
    return sContinueTargets.empty() ? nullptr : sContinueTargets.back();
}

SymtblEntry *makeAliasSymbol(SymtblEntry *function, Type *type, int number)
{
    TQ_ASSERT(function != NULL && function->name != NULL);
    std::string name = "#";
    name += function->name;
    name += ':';
    name += std::to_string(number);
    if (SymtblEntry *existing = lookupSymbol(name.c_str(), LOOKUP_ALL))
        return existing;
    SymtblEntry *alias = insertVariable(name.c_str(), type, function->data.var.linkage,
                                        function->storage, 1);
    alias->storage = function->storage == STORAGE_STATIC ? STORAGE_STATIC : STORAGE_NONE;
    alias->isAlias = 1;
    return alias;
}

void resetLabelsAndTargets()
{
    sLabelCounter = 0;
    sBreakTargets.clear();
    sContinueTargets.clear();
}
