// What the actions of the byte shifts, increments and decrements and of the
// compound assignments on program-memory bytes share: the words their
// grammar slots pass (where the byte lies, what the rule leaves), the
// pre-actions that compute a pointer kid straight into FSR0 or TBLPTR, and
// the loading of the table pointer.
//
// Byte << >> and <<= >>= (right shifts logical for signed bytes too), prefix
// and postfix ++ --, and every compound assignment on a program-memory byte.
// A pointer kid that the pattern names as an rv* computes straight into FSR0
// or TBLPTR (pre-actions act8PointerToFsr0, act8PointerIntoTblptr); a
// pointer value is copied there after every kid is reduced. A 2-byte
// program-memory address also clears TBLPTRU on devices above 64 KB.
#ifndef ACTBYTE8_H
#define ACTBYTE8_H

#include <cstdint>

#include "actsupport.h"

// Where the byte a rule works on lies.
enum class Place8 : int32_t {
    W,          // in W
    Access,     // a named object or value in the access bank (a = 0)
    Banked,     // a named object or value in any bank (MOVLB, a = 1)
    Fsr0,       // at the address in FSR0 (INDF0)
    Frame,      // in the frame at FSR2 + the offset of the pstk kid's loc
    Rom16,      // in program memory at a 2-byte address in TBLPTR
    Rom24,      // in program memory at a 3-byte address in TBLPTR
};

// What the rule leaves for its parent.
enum class Result8 : int32_t {
    Stmt,       // nothing
    W,          // the value in W
    Value,      // the value where it lies: p.result, INDF0 or TBLPTR
    Dest,       // the value stored at p.dest
};

enum class ShiftDir : int32_t { Left, Right };

// How a program-memory byte's address reaches TBLPTR.
enum class RomAddr : int32_t {
    Object16,       // obj8rom16: the object's 2-byte address, loaded as a constant
    Object24,       // obj8rom24: its 3-byte address
    Pointer16,      // I_IND8ROM16(v16ram16): the pointer's 2 bytes copied
    Pointer24,      // I_IND8ROM24(v24ram16): its 3 bytes copied
    Computed16,     // I_IND8ROM16(rv16ram16): computed into TBLPTR by the kid
    Computed24,     // I_IND8ROM24(rv24ram16)
};

// The access bit of a named byte (Access or Banked).
int32_t accessOf(Place8 place);

// Pre-action: the pointer kid (the left kid's kid) computes its value
// straight into TBLPTR. (Into FSR0: act8PointerToFsr0,
// gendalvo-arithmetic8.h.)
void act8PointerIntoTblptr(PcodellNode *p);

// The pointer kid's value (the left kid's kid, 2 bytes) copied into FSR0.
void copyPointerToFsr0(PcodellNode *p);

// TBLPTR := the address of the program-memory byte (the rule's left kid).
// A 2-byte address also clears TBLPTRU on devices above 64 KB.
void loadTablePointer(PcodellNode *p, RomAddr addr);

// The compound assignments on a program-memory object, the rule's left kid:
// a named object (Object16, Object24: p.loc := the object) or the object at
// a pointer held in RAM (Pointer16, Pointer24). tableOnRomObject loads
// TBLPTR with its address; tableBackOnPointedObject, after a sequence that
// leaves TBLPTR elsewhere, loads it again for the object at a pointer,
// whose rule's value is the object at TBLPTR.
void tableOnRomObject(PcodellNode *p, RomAddr addr);
void tableBackOnPointedObject(PcodellNode *p, RomAddr addr);

#endif
