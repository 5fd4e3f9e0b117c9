// What the tree grammar's actions share with the translation driver.
#ifndef PTRANSINTERNAL_H
#define PTRANSINTERNAL_H

#include <cstddef>
#include <cstring>

struct HlNode;
struct PcodellList;

// The unit's list, set by the grammar's last reduction.
void setUnitList(PcodellList *list);

// Production 14: declares the name of an H_DECL node; the declaration's
// trees, or an I_NOP when no symbol results.
PcodellList *declareName(HlNode *decl, HlNode *name);
// Whether the initial values of a declared name are to be dropped: those of
// a block's 'extern' declaration (error 1184 when declareName met them), and
// those of the latest declaration when its type held an array too large for
// a type (1306) or it declared an object too large for any memory (1307).
bool dropsInitializer(const HlNode *decl);
// Production 16: a declaration without a name (tags and enumerators).
PcodellList *declareTagsOnly(HlNode *decl);

// The parser's stacks: a few entries on the call stack, then 4096 from the
// heap, then larger by half while memory lasts (lists do not grow them, only
// nesting does). The next size of
// a full stack of `size` entries, or 0 when it may not grow.
long nextParserStackSize(long size);
// Moves both stacks into storage of the given sizes, their contents kept
// (the storage grown before is grown in place where it can be); false after
// reporting "yacc stack overflow" (first "zzparse: memory exhausted") when
// memory runs out, each stack then where it is now or, when it moved
// already, at its new place with the same size.
bool moveParserStacks(void **states, std::size_t stateBytes, std::size_t newStateBytes,
                      void **values, std::size_t valueBytes, std::size_t newValueBytes);
// Reports a message of the generated parser ("syntax error") as a
// free-text error at the current position.
void reportTreeGrammarError(const char *message);
// Reports that the stacks are full and may not grow.
void reportParserStackOverflow();
// Releases the grown stacks after a parse.
void releaseParserStacks();

// The yyoverflow hook of the generated parser. When the stacks cannot grow
// the size stays as it is and the parser gives up.
template <class State, class Value, class Size>
void growParserStacks(State **states, Size stateBytes, Value **values, Size valueBytes, Size *size)
{
    long next = nextParserStackSize(static_cast<long>(*size));
    if (next == 0) {
        reportParserStackOverflow();
        return;
    }
    void *newStates = *states;
    void *newValues = *values;
    const bool moved = moveParserStacks(&newStates, static_cast<std::size_t>(stateBytes),
                                        static_cast<std::size_t>(next) * sizeof(State), &newValues,
                                        static_cast<std::size_t>(valueBytes),
                                        static_cast<std::size_t>(next) * sizeof(Value));
    *states = static_cast<State *>(newStates);
    *values = static_cast<Value *>(newValues);
    if (moved)
        *size = static_cast<Size>(next);
}

#endif
