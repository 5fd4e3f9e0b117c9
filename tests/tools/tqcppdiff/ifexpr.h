// Expressions of "#if" lines whose value means the same to both
// preprocessors compared: tqcpp evaluates in 32 bits (long and unsigned long
// of the target), the host in 64. An expression is kept only when nothing in
// it is undefined (division by zero, overflow of a signed value, a shift by
// the width or more) in either width and its truth is the same in both, for
// every value its defined operators may have.
#ifndef TQCPPDIFF_IFEXPR_H
#define TQCPPDIFF_IFEXPR_H

#include "random.h"

#include <string>
#include <vector>

// A macro of the prelude that expressions may use: name and value.
struct numeric_macro {
    std::string name;
    long value;
};

// Writes an expression; names lists the macro names that defined may test
// and that may stand alone (an identifier that is no macro counts 0).
std::string generate_if_expression(random_source &r, const std::vector<numeric_macro> &numbers,
                                   const std::vector<std::string> &names);

// The definitions of the prelude's function-like macros that expressions
// call (ADD, NEG, SEL), one per line.
std::string if_expression_prelude();

#endif
