#include "symtbl.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "hashtable.h"
#include "lifepool.h"
#include "tqassert.h"

namespace {

// One scope: its entries by name (the newest of a name found first), the
// types that entries with linkage had before a declaration of this scope
// gave them another (given back when the scope is left, newest first), and
// the next outer scope.
struct Scope {
    HashTable *table;
    std::vector<std::pair<SymtblEntry *, Type *>> outerTypes;
    Scope *next;
};

// Payload of a scope's hash table: the key is the entry's name.
struct ScopeSlot {
    const char *name;
    SymtblEntry *entry;
};

const uint32_t kScopeBuckets = 128;
// A scope's table grows fourfold when it holds more than two entries per
// bucket (the file scope of a large unit), so lookups stay short chains. The
// grown counts are odd, so every bit of the name's hash picks the bucket.
const uint32_t kScopeLoad = 2;

LifePool<SymtblEntry> sEntries;
TextPool sTexts;

Scope *sScopes;             // identifier scopes, innermost first
Scope *sFileScope;          // the outermost identifier scope
Scope *sTagScopes;          // tag scopes, innermost first
Scope *sFileTagScope;       // the outermost tag scope
Scope *sLabelScope;         // the current function's labels
Scope *sTempScope;          // temporaries and string symbols
Scope *sLinkedScope;        // names with linkage declared only in blocks
int sInFunction;
int sFirstBlockPending;
int first_time = 1;
unsigned sTempCount;
unsigned sTempLabelCount;
unsigned sStringCount;

int compareSlots(const void *key, const void *stored, uint32_t)
{
    return std::strcmp(static_cast<const ScopeSlot *>(key)->name,
                       static_cast<const ScopeSlot *>(stored)->name);
}

uint32_t hashSlot(const void *key, uint32_t)
{
    return hashString(static_cast<const ScopeSlot *>(key)->name);
}

// A scope's table is made with its first entry: most block and tag scopes
// stay empty.
Scope *newScope()
{
    Scope *scope = new (std::nothrow) Scope();
    if (scope == nullptr)
        raiseOutOfMemory();
    return scope;
}

// Makes the scope's table when it is not made yet.
void prepareScope(Scope *scope)
{
    if (scope->table == nullptr) {
        scope->table = hashCreate(sizeof(ScopeSlot), 0, kScopeBuckets);
        if (scope->table == nullptr)
            raiseOutOfMemory();
        hashSetCompare(scope->table, compareSlots);
        hashSetHash(scope->table, hashSlot);
    }
}

// Frees the scope's table and record, never its entries.
void freeScope(Scope *scope)
{
    if (scope == nullptr)
        return;
    hashDestroy(scope->table, nullptr);
    delete scope;
}

SymtblEntry *find(const Scope *scope, const char *name)
{
    if (scope == nullptr || scope->table == nullptr || name == nullptr)
        return nullptr;
    ScopeSlot key = {name, nullptr};
    const ScopeSlot *slot = static_cast<const ScopeSlot *>(hashFind(scope->table, &key));
    return slot ? slot->entry : nullptr;
}

// Adds an entry to a scope's table under its name, hiding an older entry of
// the name there.
void addSlot(Scope *scope, SymtblEntry *entry)
{
    TQ_ASSERT(scope);
    prepareScope(scope);
    ScopeSlot key = {entry->name, entry};
    ScopeSlot *slot = static_cast<ScopeSlot *>(hashInsert(scope->table, &key));
    if (slot == nullptr)
        raiseOutOfMemory();
    *slot = key;
    scope->table = hashGrown(scope->table, kScopeLoad);
}

// A zero-filled entry named by a copy of the name, in no scope.
SymtblEntry *newEntry(const char *name)
{
    SymtblEntry *entry = sEntries.make();
    entry->name = sTexts.copy(name ? name : "");
    return entry;
}

// A zero-filled entry named by a copy of the name, added to the scope's table
// (hiding an older entry of the same name).
SymtblEntry *addEntry(Scope *scope, const char *name)
{
    TQ_ASSERT(scope);
    SymtblEntry *entry = newEntry(name);
    addSlot(scope, entry);
    return entry;
}

// A chain of one: a copy of the predefined plain char placed in memory.
Type *placedPlainChar(uint8_t location, uint8_t range, uint32_t qualifiers)
{
    Type *plainChar = getPredefinedType(PREDEF_PLAIN_CHAR);
    TQ_ASSERT(plainChar != NULL);
    Type *element = copyType(plainChar);
    element->location = location;
    element->range = range;
    element->qualifiers = qualifiers;
    return element;
}

SymtblEntry *newTemporaryVariable(const char *name, Type *type)
{
    SymtblEntry *entry = addEntry(sTempScope, name);
    entry->type = VARIABLE;
    entry->data.var.type = type;
    entry->data.var.linkage = INTERNAL;
    entry->storage = STORAGE_STATIC;
    return entry;
}

void freeStack(Scope *&stack)
{
    while (stack != nullptr) {
        Scope *outer = stack->next;
        freeScope(stack);
        stack = outer;
    }
}

} // namespace

int isInFunction()
{
    return sInFunction;
}

void pushScope()
{
    Scope *scope = newScope();
    scope->next = sScopes;
    sScopes = scope;
}

void popScope()
{
    TQ_ASSERT(sScopes != NULL && sScopes != sFileScope);
    Scope *scope = sScopes;
    for (auto restore = scope->outerTypes.rbegin(); restore != scope->outerTypes.rend(); ++restore)
        restore->first->data.var.type = restore->second;
    sScopes = scope->next;
    freeScope(scope);
}

void pushTagScope()
{
    Scope *scope = newScope();
    scope->next = sTagScopes;
    sTagScopes = scope;
}

void popTagScope()
{
    TQ_ASSERT(sTagScopes != NULL && sTagScopes != sFileTagScope);
    Scope *scope = sTagScopes;
    sTagScopes = scope->next;
    freeScope(scope);
}

void pushScopes()
{
    pushScope();
    pushTagScope();
}

void popScopes()
{
    popScope();
    popTagScope();
}

void initSymbolTable()
{
    TQ_ASSERT(first_time);
    first_time = 0;
    pushScope();
    pushTagScope();
    sTempScope = newScope();
    sLinkedScope = newScope();
    sFileScope = sScopes;
    sFileTagScope = sTagScopes;
}

void enterFunctionScope()
{
    TQ_ASSERT(!isInFunction ());
    sLabelScope = newScope();
    pushScopes();
    sInFunction = 1;
    sFirstBlockPending = 1;
}

void leaveFunctionScope()
{
    TQ_ASSERT(isInFunction ());
    freeScope(sLabelScope);
    sLabelScope = nullptr;
    sInFunction = 0;
}

void enterBlockScope()
{
    TQ_ASSERT(isInFunction ());
    if (sFirstBlockPending) {
        // The body's outermost block shares the scope of the parameters.
        sFirstBlockPending = 0;
        return;
    }
    pushScopes();
}

void leaveBlockScope()
{
    popScopes();
}

SymtblEntry *insertVariable(const char *name, const Type *givenType, uint8_t linkage,
                            uint8_t storage, int toFileScope)
{
    Scope *scope = sScopes;
    if (toFileScope) {
        while (scope != nullptr && scope->next != nullptr)
            scope = scope->next;
    }
    TQ_ASSERT(scope);

    SymtblEntry *entry = addEntry(scope, name);
    entry->type = VARIABLE;
    // The symbol gets its own copy: the caller's type may be shared by other
    // symbols (typedefs, predefined types) and must not change under them.
    Type *type = copyType(givenType);
    entry->data.var.type = type;
    entry->data.var.linkage = linkage != 0 ? linkage : defaultLinkage();
    entry->storage = storage != 0 ? storage : defaultStorage();
    if (entry->storage == STORAGE_AUTO && type != nullptr) {
        TQ_ASSERT(type->location != ROM_LOC);
        type->location = RAM_LOC;
        type->range = FAR_RANGE;
    }
    return entry;
}

SymtblEntry *insertLinkedVariable(const char *name, const Type *type, uint8_t linkage, uint8_t storage)
{
    Scope *current = sScopes;
    sScopes = sLinkedScope;
    SymtblEntry *entry = insertVariable(name, type, linkage, storage, 0);
    sScopes = current;
    bindSymbol(entry, 0);
    return entry;
}

void bindSymbol(SymtblEntry *entry, int toFileScope)
{
    addSlot(toFileScope ? sFileScope : sScopes, entry);
}

void setScopedType(SymtblEntry *entry, Type *type, int toFileScope)
{
    TQ_ASSERT(entry != nullptr && entry->type == VARIABLE);
    // A second declaration of the scope records the entry again; the records
    // are given back newest first, so the oldest, the type from before the
    // scope, is the one that stays.
    if (!toFileScope && sScopes != sFileScope)
        sScopes->outerTypes.emplace_back(entry, entry->data.var.type);
    entry->data.var.type = type;
}

SymtblEntry *insertLabel(const char *name)
{
    // Outside a function (a conditional expression in a file-level
    // initialiser) there is no label scope; such labels go with the
    // temporaries, which last for the whole run.
    SymtblEntry *entry = addEntry(sLabelScope ? sLabelScope : sTempScope, name);
    entry->type = LABEL_SYM;
    return entry;
}

SymtblEntry *newCompilerLabel(const char *name)
{
    TQ_ASSERT(name != nullptr && name[0] == '#');
    SymtblEntry *entry = newEntry(name);
    entry->type = LABEL_SYM;
    return entry;
}

SymtblEntry *findLabel(const char *name)
{
    return find(sLabelScope, name);
}

SymtblEntry *lookupSymbol(const char *name, int mode)
{
    switch (mode) {
    case LOOKUP_ALL:
        for (const Scope *scope = sScopes; scope != nullptr; scope = scope->next) {
            if (SymtblEntry *entry = find(scope, name))
                return entry;
        }
        return nullptr;
    case LOOKUP_CURRENT:
        return find(sScopes, name);
    case LOOKUP_CURRENT_FILE:
        if (SymtblEntry *entry = find(sScopes, name))
            return entry;
        return sScopes == sFileScope ? nullptr : find(sFileScope, name);
    case LOOKUP_FILE:
        return find(sFileScope, name);
    default:
        TQ_ASSERT(0);
        return nullptr;
    }
}

SymtblEntry *lookupLinked(const char *name)
{
    if (SymtblEntry *entry = find(sFileScope, name))
        return entry;
    return find(sLinkedScope, name);
}

SymtblEntry *lookupTag(const char *name, int currentOnly)
{
    for (const Scope *scope = sTagScopes; scope != nullptr; scope = scope->next) {
        if (SymtblEntry *entry = find(scope, name))
            return entry;
        if (currentOnly)
            break;
    }
    return nullptr;
}

SymtblEntry *insertTag(const char *name, uint8_t kind)
{
    SymtblEntry *entry = addEntry(sTagScopes, name);
    entry->data.tag.kind = kind;
    return entry;
}

SymtblEntry *newTemporary(uint32_t size)
{
    char name[32];
    std::snprintf(name, sizeof name, "tmp_%u", sTempCount++);
    Type *array = newType();
    array->type = ARRAY_TYPE;
    array->location = RAM_LOC;
    array->range = NEAR_RANGE;
    array->data.array.count = size;
    array->next = placedPlainChar(RAM_LOC, NEAR_RANGE, 0);
    return newTemporaryVariable(name, array);
}

SymtblEntry *newStringSymbol(uint32_t length, bool wide)
{
    char name[32];
    std::snprintf(name, sizeof name, "#string_%u", sStringCount++);
    uint8_t range = getDefaultRange(ROM_LOC);
    Type *array = newType();
    array->type = ARRAY_TYPE;
    array->location = ROM_LOC;
    array->range = range;
    array->qualifiers = Q_CONST;
    array->data.array.count = length + 1;   // room for the terminating zero
    array->next = placedPlainChar(ROM_LOC, range, Q_CONST);
    if (wide) {
        // wchar_t: an int without its sign.
        array->next = copyType(getPredefinedType(PREDEF_INT));
        array->next->data.basic.flags &= ~BF_SIGNED;
        array->next->location = ROM_LOC;
        array->next->range = range;
        array->next->qualifiers = Q_CONST;
    }
    return newTemporaryVariable(name, array);
}

SymtblEntry *newTemporaryLabel(OCode *label)
{
    // "tmplbl_%u", put together by hand: branch resolution names a label
    // for every long branch.
    char name[32] = "tmplbl_";
    char digits[16];
    std::size_t count = 0;
    for (unsigned value = sTempLabelCount++; value != 0 || count == 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    char *end = name + 7;
    while (count > 0)
        *end++ = digits[--count];
    *end = '\0';
    // No lookup looks for a temporary label (nothing searches the scope of
    // temporaries): it needs no place in a table.
    SymtblEntry *entry = newEntry(name);
    entry->type = LABEL_SYM;
    entry->labelFlags = LABEL_DEFINED;
    entry->ocLabel = label;
    return entry;
}

uint8_t defaultLinkage()
{
    return isInFunction() ? INTERNAL : EXTERNAL;
}

uint8_t defaultStorage()
{
    return isInFunction() ? STORAGE_AUTO : STORAGE_NONE;
}

void releaseSymbolTable()
{
    freeStack(sScopes);
    freeStack(sTagScopes);
    freeScope(sLabelScope);
    freeScope(sTempScope);
    freeScope(sLinkedScope);
    sFileScope = sFileTagScope = sLabelScope = sTempScope = sLinkedScope = nullptr;
    sInFunction = 0;
    sFirstBlockPending = 0;
    first_time = 1;
    sTempCount = sTempLabelCount = sStringCount = 0;
    sEntries.clear();
    sTexts.clear();
}
