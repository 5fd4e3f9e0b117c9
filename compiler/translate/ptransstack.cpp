// The tree grammar's stacks beyond the first few entries: 4096 entries, then
// half as many more at each growth.
//
// A few entries live on the call stack; then 4096 from the heap, growing by
// half with realloc while memory lasts, so that a deep tree's stacks are not
// copied at each growth. The grammar's lists are left-recursive and do not
// grow the stacks; only nesting does.
#include <cstdlib>
#include <cstring>

#include "cerror.h"
#include "ptransinternal.h"

namespace {

// Far beyond any memory: the sizes in bytes cannot overflow.
constexpr long kStackLimit = 1L << 40;
// The entries of the first stacks from the heap.
constexpr long kFirstHeapStack = 4096;

// The grown stacks, from malloc: realloc grows them in place where it can,
// and a large block is remapped rather than copied, so a deep tree's stacks
// are neither copied nor touched again at every growth.
struct GrownStacks {
    void *states = nullptr;
    void *values = nullptr;
    ~GrownStacks() { release(); }
    void release()
    {
        std::free(states);
        std::free(values);
        states = values = nullptr;
    }
};

GrownStacks sStacks;

// The storage of `bytes` holding the `used` bytes of `*stack`: the grown
// stack reallocated, or new storage for the parser's first stack. Null when
// memory runs out, with *stack and `grown` as they were.
void *growStack(void *stack, void *&grown, std::size_t used, std::size_t bytes)
{
    if (stack == grown && grown != nullptr) {
        void *moved = std::realloc(grown, bytes);
        if (moved != nullptr)
            grown = moved;
        return moved;
    }
    void *fresh = std::malloc(bytes);
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, stack, used);
    std::free(grown);
    grown = fresh;
    return fresh;
}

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
    void *newStates = growStack(*states, sStacks.states, stateBytes, newStateBytes);
    if (newStates != nullptr)
        *states = newStates;
    void *newValues = newStates != nullptr ? growStack(*values, sStacks.values, valueBytes, newValueBytes) : nullptr;
    if (newValues == nullptr) {
        yyerror("zzparse: memory exhausted");
        reportParserStackOverflow();
        return false;
    }
    *values = newValues;
    return true;
}

void releaseParserStacks()
{
    sStacks.release();
}
