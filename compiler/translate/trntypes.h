// Declarations, types and aggregate layout in the translation layer.
//
// Turns the declaration specifiers of the high-level tree (typehl lists) into
// Type chains, lays out structures, unions and enumerations, evaluates the
// constant expressions of declarations and reads a list's storage class.
#ifndef TRNTYPES_H
#define TRNTYPES_H

#include <cstdint>

struct HlEnumerator;
struct HlNode;
struct PcodellNode;
struct TagLayout;
struct Type;
struct TypehlSpec;
struct typehl;

// Selects the classification table, makes the predefined types (long double,
// double, float, long, short long, short, int, plain char, unsigned char,
// void, the implicit function and the interrupt function) and enters
// "__VoidSym" in the file scope. Called once per compilation.
void makePredefinedTypes();
// A new copy of the predefined signed integer of the size: signed char (1),
// int (2), short long (3), else long; its signed flag set.
Type *signedTypeOfSize(uint32_t size);
// A parameter's type as the function takes it: an array is a pointer to a
// copy of its element type (with the element's memory and range; in data
// memory, where parameters live, when the element lies in program memory),
// a function a pointer to it in data memory; any other type as it is.
Type *adjustedParameterType(Type *type);

// The head of a new Type chain for a specifier list; declares the tags and
// enumerators it defines. The types of a structure's members and of a
// function's parameters are built inside it: a nesting of such builds past
// kDeclarationNestingLimit is error 1313, naming `nested` as what nests.
Type *typeFromSpecifiers(const typehl *specifiers, const char *nested = "declarations");
// 'struct T;' or 'union T;': declares the tag in the current scope (a new
// type even when an outer scope has the tag), unless the scope has it.
void declareTag(const TypehlSpec *spec);
// How many arrays so far were larger than a type may be (error 1306) and
// were cut to one element: a declaration whose type had one cut takes no
// initial values.
uint32_t arraysCutToFit();
// Forgets the definitions, array sizes and tag references met (at the start
// of a unit's translation), and the faults reported.
void resetSpecifierTranslation();
// The storage class of a specifier list: extern 100, static 101, register and
// auto 102, none 0. A second storage class is error 1160 (the later one
// counts); typedef is internal error 100.
uint8_t specifierStorage(const typehl *specifiers);

// The layout of a struct (kind 0) or union (kind 1) member list, and of an
// enumerator list.
TagLayout *layoutAggregate(int kind, const typehl *members);
TagLayout *layoutEnum(const HlEnumerator *list);

// A constant node for a constant expression of a declaration (array length,
// bit-field width, enumerator value); null for no expression. A result that
// is not a constant is error 1219 and the char constant 1. The operand of
// sizeof is translated for its type only, as a statement's expression is
// (x++, f() and assignments may stand there).
PcodellNode *translateConstExpr(const HlNode *expression);
// The same for an array length or an enumerator value, which must be
// integers as well: a constant of another type (1.5, (float)2) is 1219 too.
PcodellNode *translateIntegerConstExpr(const HlNode *expression);
// In an integer constant expression (an array length, a bit-field width, an
// enumerator value, a case label), an operand below the whole that is a
// floating constant other than the immediate operand of a cast, or a cast
// to a type other than an integer (`2.5 > 1`, `(int)(float)2`): the
// diagnostic `number` at it, once, and true. The operand of sizeof is not
// looked into; the whole expression's type is the caller's to judge.
bool reportFloatingOperand(const HlNode *expression, uint32_t number);

#endif
