// How deep a program may nest what the compiler builds level by level.
//
// Statements and expressions are walked without recursion: their nesting is
// limited only so that a compilation stays within reasonable time and
// memory, far beyond what any program writes. Declarations are built with
// recursion (a structure's members are laid out before the structure, a
// parameter's type before the function's), so their nesting is limited far
// lower, still well beyond what programs write, so that the recursion stays
// within any stack the compiler runs on. Past either limit the compilation
// ends with error 1313 naming what was nested too deeply.
#ifndef NESTING_H
#define NESTING_H

#include <cstdint>

// Levels of blocks, statements, expressions and initializer braces: each
// statement, operator, cast, call, conditional and braced initializer list
// is a level; parentheses alone are none, nor are the links of a list (a
// statement list, an argument list, the values of an initializer), the
// parts that continue their construct (an else, the branches of ?:) or the
// left operand of an operator that groups from the left (a + b + c is one
// level above its operands).
constexpr uint32_t kNestingLimit = 65535;

// Levels of declarations: pointer, array and function declarators applied
// to one type; structures and unions inside structures and unions (defined
// there or named); parameter declarations inside function declarators;
// type names inside the array sizes of type names.
constexpr uint32_t kDeclarationNestingLimit = 256;

// Error 1313 for a nesting past `limit`; `what` names it ("expressions").
// Ends the compilation.
[[noreturn]] void refuseNesting(const char *what, uint32_t limit);

// One level of a recursion over declarations, counted in `level` for as long
// as the object lives; the level past kDeclarationNestingLimit is refused.
class DeclarationLevel {
public:
    DeclarationLevel(uint32_t &level, const char *what);
    ~DeclarationLevel() { --level_; }
    DeclarationLevel(const DeclarationLevel &) = delete;
    DeclarationLevel &operator=(const DeclarationLevel &) = delete;

private:
    uint32_t &level_;
};

#endif
