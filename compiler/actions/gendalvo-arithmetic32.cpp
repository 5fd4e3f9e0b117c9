// The 32-bit two-operand and compound-assignment rules: see the header.
#include "gendalvo-arithmetic32.h"

#include "gen16util.h"
#include "gen32seq.h"
#include "gendalvo16.h"

void act32BinOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, Kid f, Kid w, int32_t a)
{
    const SymOffset x = kid(p, f)->result;
    selectBank(x, a, p->pos);
    gen32BinaryOp(lowOp, carryOp, p->dest, x, kid(p, w)->result, a, p->pos);
}

void act32AssignOp(PcodellNode *p, uint8_t lowOp, uint8_t carryOp, int32_t a)
{
    const SymOffset o = kid(p, Kid::L)->loc;
    p->result = o;
    selectBank(o, a, p->pos);
    gen32BinaryOp(lowOp, carryOp, o, o, kid(p, Kid::R)->result, a, p->pos);
}

void act32LowByteAnd(PcodellNode *p, int32_t a)
{
    const SymOffset x = kid(p, Kid::LL)->result;
    const int32_t k = constInt32(carried(kid(p, Kid::LR))) & 0xFF;
    selectBank(x, a, p->pos);
    if (k == 0xFF) {
        emitMovf(x, a, p->pos);
        return;
    }
    emitMovlw(k, p->pos);
    gen16util::fileOp(ANDWF, x, DEST_W, a, p->pos);
}
