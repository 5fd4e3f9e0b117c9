// Shared parts of the byte shift, step and program-memory actions (actbyte8.h).
#include "actbyte8.h"

#include "gendalvo.h"
#include "gendalvoptr.h"
#include "targetsymbols.h"

int32_t accessOf(Place8 place)
{
    TQ_ASSERT(place == Place8::Access || place == Place8::Banked);
    return place == Place8::Banked ? BANKED : ACCESS_BANK;
}

void act8PointerIntoTblptr(PcodellNode *p)
{
    kid(p, Kid::LL)->dest = reg(tsTBLPTRL);
}

void copyPointerToFsr0(PcodellNode *p)
{
    genCopyBytes(kid(p, Kid::LL)->result, reg(tsFSR0L), 2, p->pos);
}

void loadTablePointer(PcodellNode *p, RomAddr addr)
{
    const SymOffset tblptr = reg(tsTBLPTRL);
    switch (addr) {
    case RomAddr::Object16:
    case RomAddr::Object24: {
        const SymOffset x = kid(p, Kid::L)->loc;
        genLoadAddress(tblptr, x.sym, x.offset, addr == RomAddr::Object16 ? 2 : 3, ACCESS_BANK, p->pos);
        return;
    }
    case RomAddr::Pointer16:
        genCopyBytes(kid(p, Kid::LL)->result, tblptr, 2, p->pos);
        genClearTblptrUpper(p->pos);
        return;
    case RomAddr::Pointer24:
        genCopyBytes(kid(p, Kid::LL)->result, tblptr, 3, p->pos);
        return;
    case RomAddr::Computed16:
        // The kid wrote TBLPTRL and TBLPTRH only.
        genClearTblptrUpper(p->pos);
        return;
    case RomAddr::Computed24:
        return;
    }
    TQ_ASSERT(!"a program-memory address form");
}

void tableOnRomObject(PcodellNode *p, RomAddr addr)
{
    TQ_ASSERT(addr == RomAddr::Object16 || addr == RomAddr::Object24 || addr == RomAddr::Pointer16 ||
              addr == RomAddr::Pointer24);
    if (addr == RomAddr::Object16 || addr == RomAddr::Object24)
        p->loc = kid(p, Kid::L)->loc;
    loadTablePointer(p, addr);
}

void tableBackOnPointedObject(PcodellNode *p, RomAddr addr)
{
    if (addr == RomAddr::Pointer16 || addr == RomAddr::Pointer24)
        loadTablePointer(p, addr);
}
