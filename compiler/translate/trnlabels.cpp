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
#include "trnlabels.h"
#include "type.h"

namespace {

uint32_t sLabelCounter = 0;
std::vector<SymtblEntry *> sBreakTargets;
std::vector<SymtblEntry *> sContinueTargets;

} // namespace

namespace {

// "#<base>_lbl<number>" for the next number, the number with at least five
// digits, put together by hand in place (on the heap only for a long base):
// a label is made for every ?:, loop, condition and case.
struct LabelName {
    char fixed[64];
    std::string grown;
    const char *text = nullptr;
    size_t length = 0;
};

void nextLabelName(const char *base, LabelName &name)
{
    TQ_ASSERT(base != NULL);
    const size_t baseLength = std::strlen(base);
    char digits[16];
    size_t count = 0;
    for (uint32_t value = sLabelCounter; value != 0 || count < 5; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    ++sLabelCounter;
    name.length = 1 + baseLength + 4 + count;
    char *out = name.fixed;
    if (name.length >= sizeof name.fixed) {
        name.grown.resize(name.length);
        out = &name.grown[0];
    }
    size_t at = 0;
    out[at++] = '#';
    std::memcpy(out + at, base, baseLength);
    at += baseLength;
    std::memcpy(out + at, "_lbl", 4);
    at += 4;
    while (count > 0)
        out[at++] = digits[--count];
    out[at] = '\0';
    name.text = out;
}

} // namespace

char *makeLabelName(const char *base)
{
    LabelName name;
    nextLabelName(base, name);
    char *copy = static_cast<char *>(std::malloc(name.length + 1));
    if (copy == nullptr)
        raiseOutOfMemory();
    std::memcpy(copy, name.text, name.length + 1);
    return copy;
}

SymtblEntry *makeLabel(const char *base)
{
    // The symbol table copies the name; no lookup looks for it.
    LabelName name;
    nextLabelName(base, name);
    return newCompilerLabel(name.text);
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
