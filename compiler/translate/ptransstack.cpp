// The tree grammar's stacks beyond the first few entries: 4096 entries, then
// half as many more at each growth.
#include <cstring>
#include <memory>
#include <new>

#include "cerror.h"
#include "ptransinternal.h"

namespace {

// Far beyond any memory: the sizes in bytes cannot overflow.
constexpr long kStackLimit = 1L << 40;
// The entries of the first stacks from the heap.
constexpr long kFirstHeapStack = 4096;

std::unique_ptr<unsigned char[]> sStates;
std::unique_ptr<unsigned char[]> sValues;

} // namespace

long nextParserStackSize(long size)
{
    if (size >= kStackLimit)
        return 0;
    if (size < kFirstHeapStack)
        return kFirstHeapStack;
    long next = size + size / 2;
    return next > kStackLimit ? kStackLimit : next;
}

void reportTreeGrammarError(const char *message)
{
    yyerror("%s", message);
}

void reportParserStackOverflow()
{
    yyerror("yacc stack overflow");
}

bool moveParserStacks(void **states, std::size_t stateBytes, std::size_t newStateBytes,
                      void **values, std::size_t valueBytes, std::size_t newValueBytes)
{
    std::unique_ptr<unsigned char[]> newStates(new (std::nothrow) unsigned char[newStateBytes]);
    std::unique_ptr<unsigned char[]> newValues(new (std::nothrow) unsigned char[newValueBytes]);
    if (!newStates || !newValues) {
        yyerror("zzparse: memory exhausted");
        reportParserStackOverflow();
        return false;
    }
    std::memcpy(newStates.get(), *states, stateBytes);
    std::memcpy(newValues.get(), *values, valueBytes);
    *states = newStates.get();
    *values = newValues.get();
    // The previous storage, when it was grown here before, goes now.
    sStates = std::move(newStates);
    sValues = std::move(newValues);
    return true;
}

void releaseParserStacks()
{
    sStates.reset();
    sValues.reset();
}
