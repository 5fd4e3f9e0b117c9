// The model: runs a generated program on the host by the target C's rules
// in a mode (dialect.h), independently of the compiler, and gives the bytes
// every global must hold at the end. The program's own tree is interpreted:
// each value carries its kind, every operation is done at the kind the mode
// gives and cut to its width.
//
// What C leaves undefined is reported instead of being given a value, with
// the number of the expression that met it: a division or remainder by
// zero, the smallest signed value divided by -1, a shift count below 0 or
// not below the shifted value's (promoted) width, an index outside its
// array, a null pointer read. The generator mends such an expression and
// runs the model again.
#ifndef RANDCHECK_MODEL_H
#define RANDCHECK_MODEL_H

#include <cstdint>
#include <string>
#include <vector>

#include "dialect.h"
#include "program.h"

namespace randcheck {

// A global's bytes at the end, little-endian as they lie in data memory.
struct GlobalImage {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> mask;     // the bits that hold a value (not the unused bits of bit-field bytes)
    bool isPointer = false;
    int targetGlobal = -1;              // a pointer: the global it points into, -1 for null
    int targetOffset = 0;               // and the byte offset there
};

struct ModelResult {
    enum class Status { Done, Undefined, Limit };
    Status status = Status::Done;
    int exprId = -1;                    // Undefined: the expression
    bool inAssignment = false;          // Undefined: the compound assignment whose value exprId is
    std::string problem;                // Undefined, Limit: what happened
    std::vector<GlobalImage> globals;   // Done: one per global, in order
    long steps = 0;                     // statements and calls run
};

ModelResult runModel(const Program &p, Mode mode, long stepLimit = 2000000);

// One operation as the model does it: a binary operator (not && or ||) on
// two values, or a unary one (-, ~, !, +). applyBinary returns false with
// the reason when C leaves the operation undefined. A compound assignment
// is applyBinary of its operator, then a conversion to the target's kind.
bool applyBinary(Op op, Value a, Value b, Mode mode, Value &result, std::string &why);
Value applyUnary(Op op, Value a, Mode mode);

// The byte offset of a scalar cell (element, member) within its variable.
int cellOffset(const Program &p, const Var &v, int cell);
// The number of scalar cells a variable holds.
int cellCount(const Program &p, const Var &v);

} // namespace randcheck

#endif
