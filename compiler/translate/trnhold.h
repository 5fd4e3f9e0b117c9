// Structure values that an expression holds while it goes on.
//
// A structure or union that a call returns goes straight where it is used
// when it is assigned, passed on as an argument, returned or thrown away:
// the code generator takes it from the software stack. Anywhere else (a
// member selected from it, an operand of a comma, an arm of '?:') it must be
// held while the expression goes on, and a structure '?:' must put one of
// two values somewhere. Once a function's body is translated, such values
// are given a place in the function's frame instead of the code generator's
// temporary block (whose size would grow with the structure's):
//   f().m        as (#t = f(), #t).m, #t a frame temporary of f's type;
//   x = c ? a : b (a statement, x an object named without a pointer, or
//                one whose address makes a call) as
//                c ? (x = a) : (x = b), each arm assigning straight;
//   c ? a : b    elsewhere as (c ? (#t = a) : (#t = b), #t);
// but return c ? a : b as c ? (return a) : (return b) and return (x, v), v a
// call's structure or a '?:', as (x, return v), never held, so that a
// return takes no more stack than an if with two returns.
// The value of an assignment of a structure that the expression uses gets
// a place too: its target read again (a frame object's as well), its
// source, or a frame temporary. A temporary is shared by the statements of
// a function, never by two values of one statement. Where each value goes
// is decided in one place (heldPlace: its own bytes, the frame, or no place
// held); where the frame has no room left (its 120 bytes) the value goes
// straight to where it is used (each arm of a '?:' assigns or is read, an
// assignment goes inside a comma, the outer or the inner of two
// assignments first) or on the software stack (a call's structure stays
// where the call left it, any other source of an assignment is pushed whole
// and kept there, the assignment marked so), never into the code
// generator's temporary block at its size (README.md).
#ifndef TRNHOLD_H
#define TRNHOLD_H

struct PcodellList;

// Rewrites the trees of the list (a function's body) in place; the function
// must still be open (its frame may gain temporaries).
void holdStructureValues(PcodellList *body);

#endif
