// The helpers every rule-action file shares (actsupport.h).
#include "actsupport.h"

#include "gen16seq.h"
#include "gen24seq.h"
#include "genwideseq.h"
#include "gen32seq.h"
#include "selector.h"
#include "targetsymbols.h"
#include "type.h"

// Gives the rule actions their common checks and dispatchers: volatility tests, kid paths, bank
// selection, and the choice of an 8, 16, 24 or 32-bit emitter by byte count. The width switches
// take only real counts, so kSizeX has to go through widthOf first. The volatile pair shares
// p->temp: volatileShadow fills it and volatileWriteBack reads it, so they must run in that order
// on the same node.
bool isVolatileNode(const PcodellNode *p)
{
    return p != nullptr && p->type != nullptr && (p->type->qualifiers & Q_VOLATILE) != 0;
}

bool isVolatileRead(const PcodellNode *p)
{
    return p != nullptr && p->fromLvalue && p->lvalueType != nullptr && (p->lvalueType->qualifiers & Q_VOLATILE) != 0;
}

SymOffset volatileShadow(PcodellNode *p, SymOffset x)
{
    // The node must not hold a temporary yet, because the shadow takes over p->temp, which would
    // lose the location of an earlier one.
    TQ_ASSERT(p->tempSize == 0);
    allocTempForNode(p, 1);
    emitMovff(x, p->temp, p->pos);
    return p->temp;
}

void volatileWriteBack(PcodellNode *p, SymOffset x)
{
    emitMovff(p->temp, x, p->pos);
}

PcodellNode *kid(PcodellNode *p, Kid path)
{
    // Indexed by the enumerator's value, so the strings must stay in the order of enum Kid.
    static const char *const kSteps[] = {"",    "L",   "R",   "LL",  "LR",  "RL",  "RR",  "LLL",
                                         "LLR", "LRL", "LRR", "RLL", "RLR", "RRL", "RRR"};
    TQ_ASSERT(p != nullptr);
    // For Kid::LR the loop takes p->left, then that node's right; the empty string of Kid::Self
    // leaves p unchanged.
    for (const char *step = kSteps[static_cast<int>(path)]; *step != '\0'; ++step) {
        p = *step == 'L' ? p->left : p->right;
        TQ_ASSERT(p != nullptr);
    }
    return p;
}

int32_t widthOf(const PcodellNode *p, int32_t n)
{
    if (n != kSizeX)
        return n;
    TQ_ASSERT(p->size > 0);
    return p->size;
}

void selectBank(SymOffset x, int32_t a, SourcePos pos)
{
    TQ_ASSERT(a == ACCESS_BANK || a == BANKED);
    if (a == BANKED)
        emitMovlb(x, pos);
}

int32_t constOfWidth(const ConstValue &c, int32_t n)
{
    switch (n) {
    case 1:
        return constInt8(c);
    case 2:
        return constInt16(c);
    case 3:
    case 4:
        return constInt32(c);
    }
    TQ_ASSERT(n >= 1 && n <= 4);
    return 0;
}

void storeConstant(SymOffset x, int32_t a, int32_t n, const ConstValue &k, SourcePos pos)
{
    const int32_t value = constOfWidth(k, n);
    switch (n) {
    case 1:
        gen8StoreLiteral(x, a, value, pos);
        return;
    case 2:
        gen16StoreLiteral(x, a, value, pos);
        return;
    case 3:
    case 4:
        wideStoreLiteral(n, x, a, static_cast<uint32_t>(value), pos);
        return;
    }
}

void storeToFrame(int32_t f, SymOffset src, int32_t n, SourcePos pos)
{
    switch (n) {
    case 1:
        gen8StoreFrame(f, src, pos);
        return;
    case 2:
        gen16StoreFrame(f, src, pos);
        return;
    case 3:
        gen24StoreFrame(f, src, pos);
        return;
    case 4:
        gen32StoreFrame(f, src, pos);
        return;
    }
    TQ_ASSERT(n >= 1 && n <= 4);
}

int bitOf(uint32_t k)
{
    // For k = 8 the bit number is 3; a negative result means that k has none.
    int bit = log2(k);
    TQ_ASSERT(bit >= 0);
    return bit;
}

namespace {

SymOffset block(SymtblEntry *const *registers, int32_t count, int32_t n)
{
    TQ_ASSERT(n >= 1 && n <= count);
    // The tables run from the high byte down, so the last register of an n-byte operand is at
    // index n - 1: aargOf(4) gives AARGB3.
    TQ_ASSERT(registers[n - 1] != nullptr);
    return symAt(registers[n - 1]);
}

}  // namespace

SymOffset aargOf(int32_t n)
{
    SymtblEntry *const registers[] = {tsAARGB0, tsAARGB1, tsAARGB2, tsAARGB3,
                                      tsAARGB4, tsAARGB5, tsAARGB6, tsAARGB7};
    return block(registers, 8, n);
}

SymOffset bargOf(int32_t n)
{
    SymtblEntry *const registers[] = {tsBARGB0, tsBARGB1, tsBARGB2, tsBARGB3};
    return block(registers, 4, n);
}

SymOffset rembOf(int32_t n)
{
    SymtblEntry *const registers[] = {tsREMB0, tsREMB1, tsREMB2, tsREMB3};
    return block(registers, 4, n);
}
