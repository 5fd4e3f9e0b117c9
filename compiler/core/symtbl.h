// The symbol table of the compiler.
//
// Every named object of a translation unit is a SymtblEntry: variables,
// functions, typedef names, labels, tags and the compiler's own temporaries,
// string literals and temporary labels. Entries live in scopes: a stack of
// identifier scopes whose outermost member is the file scope, a parallel stack
// of tag scopes, one label scope per function and one scope of compiler
// temporaries. The code generator, the optimizer and the object writer keep
// pointers to entries for the rest of the run, so leaving a scope only removes
// its entries from lookup; entries are released all together by
// releaseSymbolTable() at the end of the compilation.
//
// The compiler's own names are "tmp_%d" (temporaries), "#string_%d" (string
// literals) and "tmplbl_%d" (the label a GOTO of branch resolution names);
// a "tmplbl_%d", like the translation's "#..._lbl" labels, is an entry of
// no scope's table.
#ifndef SYMTBL_H
#define SYMTBL_H

#include <cstdint>

#include "const.h"
#include "type.h"

struct IData;
struct InterruptInfo;
struct OCode;

// Entry kinds (`type`). Tag entries keep 0 and carry their kind in data.tag.
enum : uint8_t {
    LABEL_SYM = 0,
    VARIABLE = 1,   // objects, functions, typedef names, temporaries
};

// Linkage (`data.var.linkage`).
enum : uint8_t {
    EXTERNAL = 100,
    INTERNAL = 101,     // static names at file scope, and names inside a function
};

// Storage classes (`storage`, and TypeParam::storage).
enum : uint8_t {
    STORAGE_NONE = 0,
    STORAGE_EXTERN = 100,
    STORAGE_STATIC = 101,
    STORAGE_AUTO = 102,     // register declarations are auto too
};

// Bits of `defFlags`, the symbol's own flags.
enum : uint32_t {
    SYM_DEFINED = 0x1,          // the object or function has been defined
    SYM_HAS_INLINE_ASM = 0x2,   // the function contains inline assembly; the optimizer leaves it alone
    SYM_REGISTER = 0x4,         // declared 'register': its address may not be taken
    SYM_STATIC_BY_DEFAULT = 0x8, // a local without a storage class that -Ol+ made static
};

// Bits of `flags`, the placement flags that the output-code list and the
// optimizer write and the optimizer's bank tracking reads.
enum : uint32_t {
    PLACE_SECTION_KNOWN = 0x1,  // sectionName is valid
    PLACE_BANK_KNOWN = 0x2,     // bank is valid
    // The object may span banks (its section, or the object itself, is
    // larger than a bank, or its size is unknown): no two of its addresses
    // are taken to share a bank.
    PLACE_SPANS_BANKS = 0x4,
};

// Bits of `labelFlags`.
enum : uint32_t {
    LABEL_DEFINED = 0x1,        // bound to an output-code label record
};

struct SymtblEntry {
    uint8_t type;           // LABEL_SYM or VARIABLE
    char *name;             // own copy of the name (the tag name for a tag entry)

    // The members of `data` coexist (they are not overlaid).
    struct {
        struct {
            Type *type;         // the declared type; the symbol owns it
            uint8_t linkage;    // EXTERNAL or INTERNAL
        } var;
        struct {
            uint8_t kind;       // STRUCT_TAG, UNION_TAG or ENUM_TAG
            TagLayout *layout;  // the tag's definition, null while incomplete
        } tag;
    } data;

    // Variables, functions and typedef names.
    uint8_t storage;            // STORAGE_*
    int32_t frameOffset;        // auto objects: offset in the stack frame (parameters negative)
    uint32_t defFlags;          // SYM_DEFINED, SYM_HAS_INLINE_ASM, SYM_REGISTER, SYM_STATIC_BY_DEFAULT
    InterruptInfo *interrupt;   // a defined interrupt function's record, or null
    uint32_t isAlias;           // bit 0: the file-level alias that stands for a static parameter
    SymtblEntry *alias;         // a static parameter's file-level symbol "#%s:%d", or null
    uint32_t isEnumConst;       // bit 0: the name is an enumeration constant
    ConstValue enumValue;       // the enumeration constant's value
    uint32_t refCount;          // references translated (uses of a string literal)
    char *literal;              // a string-literal symbol's characters (NULs included), then a zero byte
    uint32_t literalLength;     // the count of their bytes (two per character of a wide literal)
    uint32_t flags;             // PLACE_SECTION_KNOWN, PLACE_BANK_KNOWN, PLACE_SPANS_BANKS
    char *sectionName;          // the section that holds the variable
    uint32_t bank;              // the data-memory bank of the variable
    IData *idata;               // first initial-value item, or null
    // The type records the translation's reads of the variable share: the
    // type a read sees and the pointer type of its address (null until the
    // first read; see translateVariable).
    Type *readType;
    Type *readAddressType;

    // Labels.
    uint32_t labelFlags;        // LABEL_DEFINED
    OCode *ocLabel;             // the output-code label record it is bound to
};

inline int hasInlineAsm(const SymtblEntry *sym)
{
    return (sym->defFlags & SYM_HAS_INLINE_ASM) != 0;
}

// Scopes and their lifetimes.
void initSymbolTable();
void enterFunctionScope();
void leaveFunctionScope();
void enterBlockScope();
void leaveBlockScope();
void pushScopes();
void popScopes();
void pushScope();
void popScope();
void pushTagScope();
void popTagScope();
int isInFunction();

// Insertion and lookup. insertVariable gives the symbol its own copy of the
// type (null stays null), so types shared with other symbols never change.
SymtblEntry *insertVariable(const char *name, const Type *type, uint8_t linkage,
                            uint8_t storage, int toFileScope);
SymtblEntry *insertLabel(const char *name);
// A label that the compiler made, under a name that begins with '#' (no
// source can write it, so no lookup looks for it): in no scope's table, it
// lives as long as every other symbol.
SymtblEntry *newCompilerLabel(const char *name);
SymtblEntry *findLabel(const char *name);
// Lookup modes.
enum : int {
    LOOKUP_ALL = 0,         // the current scope, then every outer scope
    LOOKUP_CURRENT = 1,     // the current scope only
    LOOKUP_CURRENT_FILE = 2,    // the current scope, then the file scope
    LOOKUP_FILE = 3             // the file scope only
};
SymtblEntry *lookupSymbol(const char *name, int mode);
// The entry with linkage that a name refers to wherever it is declared: the
// file scope's, else one that a block declared 'extern' (or a function in a
// block) without a declaration at file scope; null when neither exists.
SymtblEntry *lookupLinked(const char *name);
// Enters a name with linkage declared in a block that the file scope does not
// know: an entry that later declarations of the name find through
// lookupLinked, and that the current scope sees (bindSymbol).
SymtblEntry *insertLinkedVariable(const char *name, const Type *type, uint8_t linkage, uint8_t storage);
// Makes an existing entry visible in the current scope (a block's 'extern'
// naming an object of file scope), or in the file scope when `toFileScope`.
void bindSymbol(SymtblEntry *entry, int toFileScope);
// Gives an entry with linkage the type that a declaration of the current
// scope (of the file scope when `toFileScope`) makes for it. Leaving a block
// scope gives the entry back the type it had before the block's first such
// declaration: a composite type holds only in the scope of the declaration
// that made it. At file scope the type stays.
void setScopedType(SymtblEntry *entry, Type *type, int toFileScope);
SymtblEntry *lookupTag(const char *name, int currentOnly);
SymtblEntry *insertTag(const char *name, uint8_t kind);

// Compiler temporaries, in the scope of temporaries.
SymtblEntry *newTemporary(uint32_t size);
// The label symbol "tmplbl_n" of a label record that a GOTO names: an entry
// of no scope's table (no lookup looks for it).
SymtblEntry *newTemporaryLabel(OCode *label);
// A string literal's symbol "#string_n": a constant array in program memory
// of `length` characters and a closing zero, plain chars or, `wide`,
// wchar_t (unsigned 16-bit ints).
SymtblEntry *newStringSymbol(uint32_t length, bool wide = false);

uint8_t defaultLinkage();
uint8_t defaultStorage();

// Releases every scope and every entry and returns the module to its state
// before initSymbolTable. Nothing may use the entries afterwards.
void releaseSymbolTable();

#endif
