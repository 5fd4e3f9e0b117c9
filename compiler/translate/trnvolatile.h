// Steps and compound assignments on volatile objects.
//
// C reads a volatile object once and writes it once in x++, --x or x op= v,
// and the value of the expression comes from that one read. The code
// generator's step and compound forms work on the object in place: they may
// read it again for the value (INCF x, then MOVF x), leave a byte untouched
// (the high byte of a 16-bit ++ only on a carry, CLRF for a byte ANDed with
// zero) or write it several times (a shift by 3 is three shifts of x).
//
// Once a function's body is translated, every such node on a volatile object
// in RAM (not a bit-field: the code generator keeps those to one read and one
// write) is built anew where its form would not touch each byte exactly once:
//   x op= v    as x = x op v, done at x's type (the node's own operation);
//   ++x, --x   as x = x + s, x = x - s (s the step: 1, or the pointed-to size);
//   x++, x--   as (x = x + s) - s and (x = x - s) + s, whose value is the old
//              one (a float keeps its old value in a temporary of the frame);
// x's address computed once (into a pointer of the frame when it reads
// anything). An assignment to a volatile object writes it once and gives the
// value it wrote without reading the object again (the code generator's
// part), so each form reads x once and writes it once.
//
// Where the value is thrown away (an expression statement, the left operand
// of a comma, a for clause) a volatile object's promoted read is its read
// alone (the code generator reads it there), and the forms that already
// touch each byte once stay:
// on a 1-byte object ++ -- += -= &= |= ^= (INCF x, ADDWF x and so on: one
// read and one write, which an interrupt cannot split); on a wider one
// += -= |= ^= (one ADDWF, ADDWFC ... a byte), and ++ and -- become += s and
// -= s. Products, quotients and shifts work in place by steps (a division
// by 4 is two shifts of x) and are built anew.
#ifndef TRNVOLATILE_H
#define TRNVOLATILE_H

struct PcodellList;

// Rewrites the trees of the list (a function's body) in place; the function
// must still be open (its frame may gain temporaries).
void lowerVolatileSteps(PcodellList *body);

#endif
