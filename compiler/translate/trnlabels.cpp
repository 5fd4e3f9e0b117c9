// Names of compiler-made labels, the targets of break and continue, and the
// file-scope aliases of static parameters.
#include <cstdio>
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
    char number[16];
    std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(sLabelCounter));
    ++sLabelCounter;
    const size_t length = 1 + std::strlen(base) + 4 + std::strlen(number);
    char *name = static_cast<char *>(std::malloc(length + 1));
    if (name == nullptr)
        raiseOutOfMemory();
    std::snprintf(name, length + 1, "#%s_lbl%s", base, number);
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
