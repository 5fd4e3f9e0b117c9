// Type records of the compiler.
//
// A C type is a chain of `Type` records from the outermost constructor
// (pointer, array, function) down to the base type along `next`; every record
// carries its memory location, its range and its qualifiers. Declarations,
// expression nodes, temporaries and the code generator all share these
// records. Types, tag layouts, members and parameters live for the whole
// compilation: they are made here, never freed one by one, and released all
// together by releaseTypes() at the end of a compilation.
//
// Compatibility is decided here alone, without recursion. typesCompatible
// has C's rules: below the top level a record's memory and range count as
// its qualifiers do; plain char (BF_PLAIN) is neither signed nor unsigned
// char; each structure or union definition is a type of its own; an
// enumeration declares as its integer type, a basic record that keeps the
// enumeration's layout in data.sue.type, so it is compatible with that
// integer type and with no other enumeration; array sizes agree when both
// are known; a parameter counts as its unqualified type; a prototype meets
// an empty list when the default argument promotions leave its parameters
// alone, which BF_DOUBLE tells for a float written `double`.
#ifndef TYPE_H
#define TYPE_H

#include <cstdint>

struct SymtblEntry;
struct TagLayout;
struct TagMember;
struct TypeParam;

// Kinds of a Type record (`type`).
enum : uint8_t {
    BASIC_TYPE = 0,
    SUE_TYPE = 1,       // struct, union or enum
    POINTER_TYPE = 2,
    ARRAY_TYPE = 3,
    FUNCTION_TYPE = 4,
};

// Memory location (`location`).
enum : uint8_t {
    NO_LOC = 0,
    RAM_LOC = 100,      // data memory
    ROM_LOC = 101,      // program memory
};

// Range (`range`).
enum : uint8_t {
    NO_RANGE = 0,
    FAR_RANGE = 100,
    NEAR_RANGE = 101,   // access bank in data memory, 16-bit addresses in program memory
};

// Qualifier bits (`qualifiers`).
enum : uint32_t {
    Q_CONST = 0x1,
    Q_VOLATILE = 0x2,
};

// Base of a basic type (`data.basic.base`). Declarations of float and double
// both give BT_FLOAT; BT_DOUBLE is only recognised.
enum : uint8_t {
    BT_NONE = 0,
    BT_VOID = 1,
    BT_CHAR = 2,
    BT_INT = 3,
    BT_FLOAT = 4,
    BT_DOUBLE = 5,
};

// Flags of a basic type (`data.basic.flags`); short long is short and long together.
enum : uint32_t {
    BF_SIGNED = 0x1,
    BF_SHORT = 0x2,
    BF_LONG = 0x4,
    // Plain char, written without 'signed' or 'unsigned': a type of its own,
    // compatible with neither signed char nor unsigned char, whichever of
    // them it reads like (BF_SIGNED tells that).
    BF_PLAIN = 0x8,
    // A float written 'double' (or 'long double'): the same 32-bit type as
    // float, but one that the default argument promotions leave as it is.
    BF_DOUBLE = 0x10,
};

// Flags of a function type (`data.func.flags`).
enum : uint32_t {
    FF_PROTOTYPE = 0x1,     // a prototype was given
    FF_VARIADIC = 0x2,      // the parameter list ends with an ellipsis
};

// Tag kinds, shared by tag entries of the symbol table and by layouts.
enum : uint8_t {
    STRUCT_TAG = 0,
    UNION_TAG = 1,
    ENUM_TAG = 2,
};

struct Type {
    uint8_t type;           // kind: BASIC_TYPE .. FUNCTION_TYPE
    uint8_t location;       // RAM_LOC, ROM_LOC or NO_LOC
    uint8_t range;          // FAR_RANGE, NEAR_RANGE or NO_RANGE
    uint32_t qualifiers;    // Q_CONST, Q_VOLATILE
    // The members of `data` coexist (they are not overlaid); only those of the
    // record's kind mean anything, the others stay zero.
    struct {
        struct {
            uint8_t base;           // BT_*
            uint32_t flags;         // BF_*
            uint32_t isBitfield;    // 1 for the type of a bit-field member
            uint32_t bitOffset;     // first bit within the storage byte
            uint32_t bitWidth;      // width in bits
        } basic;
        // (array before sue: the count fills the word after basic, which
        // keeps the record at 72 bytes instead of 80)
        struct {
            uint32_t count;         // number of elements (0 when unsized)
        } array;
        // Also kept by the basic record that an enumeration declares as
        // (its integer type): `type` is then the enumeration's layout, which
        // tells two enumerations of one integer type apart.
        struct {
            SymtblEntry *tag;       // the tag entry, null for an untagged type
            TagLayout *type;        // the tag's layout, null while incomplete
        } sue;
        struct {
            TypeParam *params;      // first parameter, or null
            uint32_t flags;         // FF_*
        } func;
    } data;
    Type *next;             // pointed-to, element or return type; null otherwise
};

// One enumerator of an enumeration layout.
struct TagEnumerator {
    SymtblEntry *sym;       // the enumeration constant
    TagEnumerator *next;
};

// Layout of a structure, union or enumeration (filled by the declarations).
struct TagLayout {
    uint8_t type;           // STRUCT_TAG, UNION_TAG or ENUM_TAG
    uint32_t size;          // size in bytes
    uint32_t depth;         // struct, union: the levels of structures, unions and
                            // array dimensions its members nest, itself included
    struct {
        struct {
            Type *parent;           // the struct or union this is an anonymous member of, or null
            TagMember *members;     // first member
        } su;
        struct {
            TagEnumerator *list;    // the enumerators
            Type *intType;          // the integer type that represents the enumeration
        } en;
    } data;
};

// One member of a structure or union.
struct TagMember {
    const char *name;       // null (or empty) for an unnamed member
    Type *type;
    int32_t offset;         // byte offset
    uint32_t isBitfield;
    int32_t bitOffset;      // first bit within the byte
    int32_t bitWidth;       // width in bits
    TagMember *next;
};

// One parameter of a function type.
struct TypeParam {
    Type *type;
    uint8_t storage;        // storage class codes of the symbol table (101 static, 102 auto, ...)
    SymtblEntry *alias;     // file-level alias of a static parameter, or null
    TypeParam *next;
};

// A new zero-filled Type. Out of memory is diagnostic 101.
Type *newType();
// A copy of the whole chain along `next`; tag entries, layouts and parameter
// lists are shared, not copied. Null for null.
Type *copyType(const Type *type);
// 1 when `copy` holds what copyType(source) would: a chain of the same
// length whose records equal the source's but for their links.
int typeChainEquals(const Type *copy, const Type *source);
// A type equal to copyType(type) for a node to hold and never write into:
// a type of one record (a basic type, or an enumeration's) is one record
// shared by every equal request until releaseTypes, so that the constants,
// conversions and operators of a unit do not each make one; a longer chain
// is copied. Null for null.
Type *shareType(const Type *type);
// A new pointer to `target` itself (not a copy): RAM_LOC, FAR_RANGE, const.
Type *newPointerType(Type *target);

// New zero-filled layout records, living as long as the types. newTagMember
// keeps its own copy of the name (null stays null).
TagLayout *newTagLayout();
TagMember *newTagMember(const char *name);
TypeParam *newTypeParam();
TagEnumerator *newTagEnumerator();

// The member of that name in a struct or union layout, looking through
// anonymous struct and union members and then the parent; null when none.
TagMember *findMember(const TagLayout *layout, const char *name);
// The const and volatile bits that C gives an object of the type: an
// array's are those of its elements (the array's own record is marked
// const, as no assignment may change an array, which is no qualifier a
// pointer to it could lose).
uint32_t objectQualifiers(const Type *type);
// 1 when the two types are compatible, else 0: C's compatibility (an
// enumeration is compatible with its integer type and with no other
// enumeration), with the memory (location and range) of every record below
// the top level counting as much as its qualifiers. With `strict` the top-level records
// must also agree in location, range, const and volatile (a function record
// in location and range alone).
int typesCompatible(const Type *a, const Type *b, int strict);
// 1 for two basic types of one base and the same flags: one arithmetic
// type, whichever enumerations they were declared by.
int sameArithmeticType(const Type *a, const Type *b);
// 1 for two pointers whose pointed-to types are compatible apart from their
// own qualifiers and lie in one memory: the pairs that the comparisons, the
// difference and the conditional operator take.
int pointerTargetsCompatible(const Type *a, const Type *b);
// The composite of two compatible types (typesCompatible, not strict): a
// new chain with a's records, where an array of unknown size takes b's size
// and a function without a prototype b's parameters, level by level.
Type *compositeType(const Type *a, const Type *b);
// 1 for basic char, int, float and double and for pointers, else 0.
int isTypeScalar(const Type *type);
// A copy of a function type's return type.
Type *functionReturnType(const Type *ftype);
uint8_t typeLocation(const Type *type);
int isTypeFunction(const Type *type);
int isTypePointer(const Type *type);

// The predefined types of a compilation, made once by the declarations and
// read by the symbol table (temporaries, string symbols) and the code
// generator. Each is null until it is set.
enum PredefinedType {
    PREDEF_LONG_DOUBLE,
    PREDEF_DOUBLE,
    PREDEF_FLOAT,
    PREDEF_LONG,
    PREDEF_SHORT_LONG,
    PREDEF_SHORT,
    PREDEF_INT,
    PREDEF_PLAIN_CHAR,
    PREDEF_UNSIGNED_CHAR,
    PREDEF_VOID,
    PREDEF_IMPLICIT_FUNCTION,
    PREDEF_INTERRUPT_FUNCTION,
    PREDEF_COUNT
};
void setPredefinedType(PredefinedType which, Type *type);
Type *getPredefinedType(PredefinedType which);

// Default range (FAR_RANGE / NEAR_RANGE) of objects in data memory (RAM_LOC)
// and program memory (ROM_LOC) that name none; any other location is an
// internal error. Initially data memory far, program memory near.
void setDefaultRange(uint8_t location, uint8_t range);
uint8_t getDefaultRange(uint8_t location);

// Frees every type record, layout, member and parameter made so far and
// forgets the predefined types. Nothing may use them afterwards.
void releaseTypes();

#endif
