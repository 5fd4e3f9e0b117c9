// Actions of the condition rules (gendalvo-conditional.h).
#include "gendalvo-conditional.h"

#include "gen16seq.h"
#include "gen24seq.h"
#include "genwideseq.h"
#include "gen32seq.h"
#include "genfstep.h"
#include "gendalvo.h"
#include "gendalvo16.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "olayer.h"
#include "targetsymbols.h"

namespace {

// Bit numbers: C is bit 0 of STATUS on the PIC18, and bit 7 of a value's top byte is its sign.
constexpr int32_t kCarryBit = 0;
constexpr int32_t kSignBit = 7;

void add(Instruction *ins, SourcePos pos)
{
    ocAddInst(ins, pos);
}

// Emits a file-register instruction from a bare opcode, here SUBWFB for the upper bytes. It
// selects no bank, so the caller must already have the bank of `x` in BSR when `a` is BANKED.
void fileOp(uint8_t opcode, SymOffset x, int32_t d, int32_t a, SourcePos pos)
{
    add(instFileOp(opcode, x.sym, x.offset, d, a), pos);
}

SymOffset left(PcodellNode *p)
{
    return kid(p, Kid::L)->result;
}

SymOffset right(PcodellNode *p)
{
    return kid(p, Kid::R)->result;
}

// The constant at its place in the pattern: a bare I_CNSTn holds its own, a
// cnst kid (a constant, or the value of a constant assignment) carries one.
const ConstValue &constantAt(PcodellNode *p, Kid path)
{
    const PcodellNode *k = kid(p, path);
    // The range test relies on the I_CNSTn opcodes lying together between I_CNST8 and I_CNSTF; an
    // opcode added inside that range is read as a bare constant.
    return k->opcode >= I_CNST8 && k->opcode <= I_CNSTF ? ownConst(k) : carried(k);
}

// A byte read unsigned: the mask 0x80 is bit 7, not -128.
uint32_t unsignedByte(int8_t value)
{
    return static_cast<uint8_t>(value);
}

// The bit of a single-bit test's mask, the bare I_CNST8 at `path`. The rule's
// cost admits only a mask of one bit.
int maskBit(PcodellNode *p, Kid path)
{
    const PcodellNode *mask = kid(p, path);
    TQ_ASSERT(log2(unsignedByte(mask->data.expr.cnst.value.value.int8)) >= 0);
    return log2(unsignedByte(mask->data.expr.cnst.value.value.int8));
}

void branchTo(BranchOn on, SymtblEntry *label, SourcePos pos)
{
    TQ_ASSERT(label != nullptr);
    switch (on) {
    case BranchOn::Always:
        ocAddBranchTo(label, pos);
        return;
    case BranchOn::C:
        ocAddBcTo(label, pos);
        return;
    case BranchOn::NC:
        ocAddBncTo(label, pos);
        return;
    case BranchOn::Z:
        ocAddBzTo(label, pos);
        return;
    case BranchOn::NZ:
        ocAddBnzTo(label, pos);
        return;
    }
}

// The literal offset counts records from the branch itself: +1 would be the record right after it,
// so +2 passes over exactly one record.
void branchOver(BranchOn on, int32_t n, SourcePos pos)
{
    switch (on) {
    case BranchOn::Always:
        ocAddBranchOffset(n, pos);
        return;
    case BranchOn::C:
        ocAddBcOffset(n, pos);
        return;
    case BranchOn::NC:
        ocAddBncOffset(n, pos);
        return;
    case BranchOn::Z:
        ocAddBzOffset(n, pos);
        return;
    case BranchOn::NZ:
        ocAddBnzOffset(n, pos);
        return;
    }
}

void setCarry(SourcePos pos)
{
    // STATUS is reached through the access bank, so this does not depend on BSR and may follow a
    // MOVLB for the operand.
    add(instBsf(tsSTATUS, 0, kCarryBit, ACCESS_BANK), pos);
}

}  // namespace

// ---------------------------------------------------------------------------
// Branches and forms.

void actIfBranch(PcodellNode *p, BranchOn on)
{
    branchTo(on, p->data.stmt.label, p->pos);
}

void actSkipNext(PcodellNode *p, BranchOn on)
{
    // After a skip, BRA +2 swaps the outcomes. If the skip is taken it jumps the BRA and the
    // consumer's record runs; if not, the BRA passes over that record. A bool thus becomes an
    // nbool and the reverse.
    branchOver(on, 2, p->pos);
}

void actToggleStatus(PcodellNode *p, int32_t bit)
{
    // Flipping the flag turns bcarry into bncarry or bzero into bnzero, so a consumer that needs
    // the opposite flag can be used without computing the condition again.
    add(instBtg(tsSTATUS, 0, bit, ACCESS_BANK), p->pos);
}

// ---------------------------------------------------------------------------
// Byte compares.

void actCompareByte(PcodellNode *p, Order order, int32_t a, int32_t fromProd)
{
    const SymOffset l = fromProd != 0 ? reg(tsPRODL) : left(p);
    // PRODL is a special function register, so it can only be addressed through the access bank.
    TQ_ASSERT(fromProd == 0 || a == ACCESS_BANK);
    selectBank(l, a, p->pos);
    switch (order) {
    case Order::LtU:
        gen8CmpLtU(l, a, p->pos);
        return;
    case Order::GtU:
        gen8CmpGtU(l, a, p->pos);
        return;
    case Order::LtS:
        gen8CmpLtS(l, p->pos);
        return;
    case Order::GtS:
        gen8CmpGtS(l, p->pos);
        return;
    }
}

void actCompareWConst(PcodellNode *p, Kid k, int32_t subtract)
{
    // The mask makes the constant unsigned: an int8 of -1 counts as 255 in both forms.
    const int32_t value = constInt8(constantAt(p, k)) & 0xFF;
    if (subtract != 0) {
        gen8CmpLiteral(value, p->pos);
        return;
    }
    // W + (256 - k) carries exactly when W >= k. Nothing is below 0: the
    // carry is set, so the relation does not hold (ADDLW 0 would clear it).
    if (value == 0) {
        setCarry(p->pos);
        return;
    }
    // The literal stays within 1 to 255 because 0 has been dealt with. For k = 10 it is 246: W =
    // 10 gives 256 and sets C, W = 9 gives 255 and leaves C clear, so W < 10 holds.
    emitAddlw(256 - value, p->pos);
}

void actCompareWObject(PcodellNode *p, int32_t a)
{
    const SymOffset o = kid(p, Kid::R)->loc;
    selectBank(o, a, p->pos);
    // SUBFWB computes W - o minus a borrow when C is clear, so C must be set first for a plain W -
    // o. With W = 3 and o = 5 it borrows and clears C, and the relation holds; with equal bytes C
    // stays set.
    setCarry(p->pos);
    emitSubfwb(o, DEST_W, a, p->pos);
}

void actEqualByteSkip(PcodellNode *p, int32_t a)
{
    selectBank(left(p), a, p->pos);
    gen8CmpEq(left(p), a, p->pos);
}

void actEqualWConst(PcodellNode *p, Kid k)
{
    emitXorlw(constInt8(constantAt(p, k)), p->pos);
}

void actEqualWObject(PcodellNode *p, int32_t a)
{
    const SymOffset o = kid(p, Kid::R)->loc;
    // Computes o - W into W, so the object is kept but the byte that was in W is lost.
    selectBank(o, a, p->pos);
    emitSubwf(o, DEST_W, a, p->pos);
}

// ---------------------------------------------------------------------------
// 16-bit compares.

void actCompare16(PcodellNode *p, Order order, int32_t a)
{
    const SymOffset l = left(p);
    const SymOffset r = right(p);
    // Only the operand described by `a` gets its bank selected. Selecting the other one's bank
    // would make the direct accesses inside the sequence read the wrong RAM.
    switch (order) {
    case Order::LtU:
        selectBank(l, a, p->pos);
        gen16CmpLtU(l, r, a, p->pos);
        return;
    case Order::GtU:
        selectBank(r, a, p->pos);
        gen16CmpGtU(l, r, a, p->pos);
        return;
    case Order::LtS:
        selectBank(l, a, p->pos);
        gen16CmpLtS(l, r, a, p->pos);
        return;
    case Order::GtS:
        selectBank(r, a, p->pos);
        gen16CmpGtS(l, r, a, p->pos);
        return;
    }
}

void actCompare16Const(PcodellNode *p, Order order, int32_t a)
{
    const SymOffset l = left(p);
    const int32_t k = constInt16(constantAt(p, Kid::R));
    // Handled before the bank select because this sequence takes no access bit; a MOVLB here would
    // be wasted.
    if (order == Order::GtS) {
        gen16CmpGtSLiteral(l, k, p->pos);
        return;
    }
    selectBank(l, a, p->pos);
    switch (order) {
    case Order::LtU:
        gen16CmpLtULiteral(l, a, k, p->pos);
        return;
    case Order::GtU:
        gen16CmpGtULiteral(l, a, k, p->pos);
        return;
    case Order::LtS:
        gen16CmpLtSLiteral(l, a, k, p->pos);
        return;
    // Never reached, since GtS has returned above; it only completes the switch over Order.
    case Order::GtS:
        return;
    }
}

void actCompare16Address(PcodellNode *p, int32_t a)
{
    const SymOffset l = left(p);
    const SymOffset address = kid(p, Kid::R)->loc;
    selectBank(l, a, p->pos);
    // Subtracts the address from l, low byte first. MOVLW changes no flags, so the borrow of the
    // low bytes reaches SUBWFB intact. For l = 0x1200 and address 0x1234, 0x00 - 0x34 borrows,
    // then 0x12 - 0x12 - 1 borrows too: C ends clear and l < address holds. One bank select serves
    // both bytes of l.
    add(instMovlwLow(address.sym, address.offset), p->pos);
    emitSubwf(l, DEST_W, a, p->pos);
    add(instMovlwHigh(address.sym, address.offset), p->pos);
    fileOp(SUBWFB, l + 1, DEST_W, a, p->pos);
}

void actCompareWidened16(PcodellNode *p, Order order, int32_t ax, int32_t ar)
{
    // Only the unsigned orders have a sequence here; the byte is widened with a zero high byte,
    // loaded below as MOVLW 0.
    TQ_ASSERT(order == Order::GtU || order == Order::LtU);
    const SymOffset x = kid(p, Kid::LL)->result;
    const SymOffset r = right(p);
    // With x = 5 and r = 0x0103, 3 - 5 borrows but 1 - 0 - 1 does not, so C ends set and x > r
    // fails. With r = 3 the high step is 0 - 0 - 1, which borrows, and x > r holds.
    if (order == Order::GtU) {
        // r - x: a borrow when x > r.
        selectBank(x, ax, p->pos);
        emitMovf(x, ax, p->pos);
        selectBank(r, ar, p->pos);
        emitSubwf(r, DEST_W, ar, p->pos);
        emitMovlw(0, p->pos);
        fileOp(SUBWFB, r + 1, DEST_W, ar, p->pos);
        return;
    }
    // x - r: a borrow when x < r.
    selectBank(r, ar, p->pos);
    emitMovf(r, ar, p->pos);
    selectBank(x, ax, p->pos);
    emitSubwf(x, DEST_W, ax, p->pos);
    // The zero is now the minuend's high byte, so it stays in W and SUBFWB, not SUBWFB, takes r's
    // high byte from it. For x = 5 and r = 0x0103, 5 - 3 leaves no borrow, then 0 - 1 borrows and
    // x < r holds.
    emitMovlw(0, p->pos);
    // Selecting x's bank has displaced r's, so it is selected again for r's high byte. MOVLB
    // leaves C alone, so it may stand between the two subtractions. If x is in the access bank,
    // BSR still holds r's bank.
    if (ax == BANKED)
        selectBank(r, ar, p->pos);
    emitSubfwb(r + 1, DEST_W, ar, p->pos);
}

// ---------------------------------------------------------------------------
// Equality.

void actEqual(PcodellNode *p, int32_t n, int32_t al, int32_t ar)
{
    TQ_ASSERT(n == 2 || n == 4);
    const SymOffset l = left(p);
    const SymOffset r = right(p);
    // With both operands banked every byte selects its own bank; with one,
    // its first byte selects the bank that serves all of its bytes.
    const bool eachByte = al == BANKED && ar == BANKED;
    for (int32_t i = 0; i < n; ++i) {
        // The branch lands on the next byte's BNZ, or past the end after the last byte. Z is still
        // clear there, so an inequality runs through all the later branches. The offset is one
        // more than the records per byte: four with two MOVLBs (MOVLB, MOVF, MOVLB, SUBWFB), two
        // without. Adding a record to the loop means changing it.
        if (i > 0)
            ocAddBnzOffset(eachByte ? 5 : 3, p->pos);
        if (eachByte || (i == 0 && al == BANKED))
            emitMovlb(l + i, p->pos);
        emitMovf(l + i, al, p->pos);
        if (eachByte || (i == 0 && ar == BANKED))
            emitMovlb(r + i, p->pos);
        // The first byte has no borrow to take in. Later bytes are reached only after an equal
        // one, which leaves C set, so SUBWFB there subtracts exactly and Z means equal.
        if (i == 0)
            emitSubwf(r, DEST_W, ar, p->pos);
        else
            fileOp(SUBWFB, r + i, DEST_W, ar, p->pos);
    }
}

void actEqualConst(PcodellNode *p, int32_t n, int32_t a)
{
    TQ_ASSERT(n == 2 || n == 4);
    const SymOffset l = left(p);
    // Unsigned, so the shifts below bring in zeros even for a negative constant.
    const uint32_t k = static_cast<uint32_t>(constOfWidth(constantAt(p, Kid::R), n));
    auto byte = [&](int32_t i) { return static_cast<int32_t>(k >> (8 * i) & 0xFF); };
    // A byte of k is loaded only when it is not 0: after an equal byte W
    // holds 0 (and no borrow is pending).
    auto loads = [&](int32_t i) { return byte(i) != 0 ? 1 : 0; };
    selectBank(l, a, p->pos);
    // The low byte is loaded even when it is 0, because nothing is known yet about what W holds.
    emitMovlw(byte(0), p->pos);
    emitSubwf(l, DEST_W, a, p->pos);
    for (int32_t i = 1; i < n; ++i) {
        // To the end of the sequence: one more than the records after it.
        int32_t count = 2;
        for (int32_t j = i + 1; j < n; ++j)
            count += 2 + loads(j);
        // Unlike in actEqual, the branch goes straight to the end. Each later byte takes a BNZ, a
        // subtraction and perhaps a MOVLW, hence 2 + loads(j). For n = 4 and k = 5 the first BNZ
        // gets 2 + 2 + 2 = 6: five records follow it (SUBWF, BNZ, SUBWF, BNZ, SUBWF) and it lands
        // just after them. For n = 2 and k = 0x0100 it gets 3, over MOVLW 1 and SUBWFB.
        ocAddBnzOffset(count + loads(i), p->pos);
        if (loads(i) != 0)
            emitMovlw(byte(i), p->pos);
        if (n == 2)
            fileOp(SUBWFB, l + i, DEST_W, a, p->pos);
        else
            emitSubwf(l + i, DEST_W, a, p->pos);
    }
}

// ---------------------------------------------------------------------------
// Sign tests and wide compares.

void actNegative(PcodellNode *p, int32_t n, int32_t a)
{
    // The rule's cost admits only the constant 0.
    switch (n) {
    case 1:
        TQ_ASSERT(RIGHT_CHILD(p)->data.expr.cnst.value.value.int8 == 0);
        break;
    case 3:
        TQ_ASSERT(RIGHT_CHILD(p)->data.expr.cnst.value.value.int24 == 0);
        break;
    case 4:
        TQ_ASSERT(RIGHT_CHILD(p)->data.expr.cnst.value.value.int32 == 0);
        break;
    default:
        TQ_ASSERT(n == 1 || n == 3 || n == 4);
    }
    // Values are stored low byte first, so the sign is in the last byte, for example at offset 2
    // of a 24-bit value. The bank is selected for that byte, the only one read. BTFSS skips when
    // the bit is set, that is, when the value is negative.
    const SymOffset sign = left(p) + (n - 1);
    selectBank(sign, a, p->pos);
    add(instBtfss(sign.sym, sign.offset, kSignBit, a), p->pos);
}

void actLess16Skip(PcodellNode *p, int32_t a)
{
    selectBank(left(p), a, p->pos);
    gen16LtSLiteralBool(left(p), a, constInt16(constantAt(p, Kid::R)), p->pos);
}

void actCompareWide(PcodellNode *p, int32_t n, Order order, int32_t a)
{
    TQ_ASSERT(n == 3 || n == 4);
    const SymOffset l = left(p);
    const SymOffset r = right(p);
    selectBank(n == 4 && order == Order::GtU ? r : l, a, p->pos);
    // Every order returns from the inner switch, so a 3-byte compare does not run on into the
    // 32-bit sequences.
    if (n == 3) {
        switch (order) {
        case Order::LtU:
            gen24CmpLtU(l, r, a, p->pos);
            return;
        case Order::GtU:
            gen24CmpGtU(l, r, a, p->pos);
            return;
        case Order::LtS:
            gen24CmpLtS(l, a, r, p->pos);
            return;
        case Order::GtS:
            gen24CmpGtS(l, a, r, p->pos);
            return;
        }
    }
    switch (order) {
    case Order::LtU:
        gen32CmpLtU(l, r, a, p->pos);
        return;
    case Order::GtU:
        gen32CmpGtU(l, r, a, p->pos);
        return;
    case Order::LtS:
        gen32CmpLtS(l, a, r, p->pos);
        return;
    case Order::GtS:
        gen32CmpGtS(l, a, r, p->pos);
        return;
    }
}

void actCompare24Const(PcodellNode *p, Order order, int32_t a)
{
    const SymOffset l = left(p);
    const uint32_t k = static_cast<uint32_t>(constInt24(constantAt(p, Kid::R)));
    // Nothing is below 0: no code, no skip, the relation never holds.
    if (order == Order::LtU && (k & 0xFFFFFF) == 0)
        return;
    selectBank(l, a, p->pos);
    switch (order) {
    case Order::LtU:
        gen24CmpLtULiteral(l, a, k, p->pos);
        return;
    case Order::GtU:
        gen24CmpGtULiteral(l, a, k, p->pos);
        return;
    case Order::LtS:
        gen24CmpLtSLiteral(l, a, k, p->pos);
        return;
    case Order::GtS:
        gen24CmpGtSLiteral(l, a, k, p->pos);
        return;
    }
}

void actEqual24Skip(PcodellNode *p, int32_t a)
{
    selectBank(left(p), a, p->pos);
    wideCmpEq(3, left(p), right(p), a, p->pos);
}

// ---------------------------------------------------------------------------
// Tests against zero.

void actStepAndSkip(PcodellNode *p, StepSkip op, int32_t a)
{
    // The object is changed in place and its new value tested by the same instruction, so the loc
    // is used, not a computed result. Decfsz and Incfsz skip when the new value is zero, Dcfsnz
    // and Infsnz when it is not.
    const SymOffset o = kid(p, Kid::LL)->loc;
    selectBank(o, a, p->pos);
    switch (op) {
    case StepSkip::Decfsz:
        emitDecfsz(o, a, p->pos);
        return;
    case StepSkip::Dcfsnz:
        emitDcfsnz(o, a, p->pos);
        return;
    case StepSkip::Incfsz:
        emitIncfsz(o, a, p->pos);
        return;
    case StepSkip::Infsnz:
        emitInfsnz(o, a, p->pos);
        return;
    }
}

namespace {

// MOVF of each byte into W, a BNZ +2 before each byte after the first: a
// non-zero byte leaves Z clear through every later branch.
void testBytes(const SymOffset *bytes, int32_t n, int32_t a, SourcePos pos)
{
    for (int32_t i = 0; i < n; ++i) {
        // A branch taken here lands on the next BNZ or just past the last MOVF, so the last MOVF
        // decides Z only when all bytes before it were zero.
        if (i > 0)
            ocAddBnzOffset(2, pos);
        emitMovf(bytes[i], a, pos);
    }
}

}  // namespace

void actTestValue(PcodellNode *p, int32_t n, int32_t a)
{
    TQ_ASSERT(n >= 1 && n <= 4);
    SymOffset bytes[4];
    for (int32_t i = 0; i < n; ++i)
        bytes[i] = left(p) + i;
    selectBank(bytes[0], a, p->pos);
    testBytes(bytes, n, a, p->pos);
}

void actTestRegs(PcodellNode *p, int32_t n, TestRegs regs)
{
    TQ_ASSERT(n >= 1 && n <= 4);
    SymOffset bytes[4];
    switch (regs) {
    case TestRegs::W:
        TQ_ASSERT(n == 1);
        // MOVF of WREG into W leaves the value as it was but sets Z from it, so the test does not
        // depend on which instruction loaded W.
        bytes[0] = reg(tsWREG);
        break;
    case TestRegs::Prod:
        TQ_ASSERT(n <= 2);
        bytes[0] = reg(tsPRODL);
        bytes[1] = reg(tsPRODL) + 1;
        break;
    case TestRegs::Aarg: {
        // Each byte is found by its own symbol, so nothing here relies on the order of the four
        // registers in memory.
        SymtblEntry *const aarg[] = {tsAARGB0, tsAARGB1, tsAARGB2, tsAARGB3};
        for (int32_t i = 0; i < n; ++i)
            bytes[i] = reg(aarg[i]);
        break;
    }
    case TestRegs::Indf0:
        // The high byte after the low one: FSR0 goes up and comes back.
        TQ_ASSERT(n <= 2);
        // A single byte is read through plain INDF0, which leaves FSR0 unmoved; bytes[1] is then
        // filled in but not read.
        bytes[0] = reg(n == 1 ? tsINDF0 : tsPOSTINC0);
        bytes[1] = reg(tsPOSTDEC0);
        break;
    }
    testBytes(bytes, n, ACCESS_BANK, p->pos);
}

void actTestSkip(PcodellNode *p, int32_t n, int32_t a)
{
    const SymOffset l = left(p);
    selectBank(l, a, p->pos);
    switch (n) {
    case 1:
        emitTstfsz(l, a, p->pos);
        return;
    case 2:
        gen16Test(l, a, p->pos);
        return;
    case 3:
    case 4:
        wideTest(n, l, a, p->pos);
        return;
    }
    // Reached only for a width outside 1 to 4, as every case above returns, so the assertion fails
    // whenever it is evaluated.
    TQ_ASSERT(n >= 1 && n <= 4);
}

void actTestObjectSkip(PcodellNode *p)
{
    // Emits no MOVLB, so the object must lie in the access bank. This also keeps the whole
    // condition to one record, as nbool_one requires.
    emitTstfsz(kid(p, Kid::L)->loc, ACCESS_BANK, p->pos);
}

void actTestWSkip(PcodellNode *p)
{
    emitTstfsz(reg(tsWREG), ACCESS_BANK, p->pos);
}

void actTestFloatSkip(PcodellNode *p)
{
    // The library's equality routine takes the operands at AARGB2 and
    // BARGB2 upward and sets bit 0 of W when they are equal.
    const SymOffset l = left(p);
    emitMovlb(l, p->pos);
    genCopyBytes(l, reg(tsAARGB2), 4, p->pos);
    genFStoreLiteral(reg(tsBARGB2), ACCESS_BANK, 0.0f, p->pos);
    genCall(tsTAEQB32, p->pos);
    // Bit 0 set means the value equals 0.0, so the skip is taken when the tested value does not
    // count as true.
    add(instBtfss(tsWREG, 0, 0, ACCESS_BANK), p->pos);
}

// ---------------------------------------------------------------------------
// Single bits.

void actMaskW(PcodellNode *p, Kid m)
{
    // Z is clear if any masked bit is set: mask 0x06 with W = 0x04 leaves 0x04, and the condition
    // holds. W is overwritten by the result.
    emitAndlw(constInt8(constantAt(p, m)), p->pos);
}

void actBitOfW(PcodellNode *p, Kid m, int32_t skipWhenSet)
{
    // A mask of 0x20 becomes bit 5. Unlike actMaskW, the bit test leaves W and the flags
    // unchanged.
    const int bit = maskBit(p, m);
    add(skipWhenSet != 0 ? instBtfss(tsWREG, 0, bit, ACCESS_BANK) : instBtfsc(tsWREG, 0, bit, ACCESS_BANK), p->pos);
}

void actBitOfValue(PcodellNode *p, Kid x, Kid m, int32_t a, int32_t skipWhenSet)
{
    const int bit = maskBit(p, m);
    const SymOffset v = kid(p, x)->result;
    selectBank(v, a, p->pos);
    add(skipWhenSet != 0 ? instBtfss(v.sym, v.offset, bit, a) : instBtfsc(v.sym, v.offset, bit, a), p->pos);
}

// ---------------------------------------------------------------------------
// Short-circuit operators.

void actShortCircuit(PcodellNode *p, BranchOn on)
{
    // Conditional branches do not alter STATUS, so the code at the label finds the flags as they
    // were when the left operand was decided. The label is the one actShortCircuitLabel places.
    branchTo(on, p->data.expr.logic.label, p->pos);
}

void actShortCircuitLabel(PcodellNode *p)
{
    TQ_ASSERT(p->data.expr.logic.label != nullptr);
    ocAddLabel(p->data.expr.logic.label, p->pos);
}

// ---------------------------------------------------------------------------
// Conditions as values.

void actConditionToW(PcodellNode *p, int32_t skipWhenHolds)
{
    // The skip passes over BRA +3 into the first MOVLW; otherwise BRA +3
    // reaches the second.
    const int32_t first = skipWhenHolds != 0 ? 1 : 0;
    // This BRA must directly follow the condition, since it is the one record its skip passes
    // over. For a bool that holds, the skip reaches MOVLW 1 and BRA +2 leaves past the end; if it
    // does not hold, BRA +3 reaches MOVLW 0. For an nbool the two literals change places.
    ocAddBranchOffset(3, p->pos);
    emitMovlw(first, p->pos);
    ocAddBranchOffset(2, p->pos);
    emitMovlw(1 - first, p->pos);
}

void actConditionToDest(PcodellNode *p, int32_t skipWhenHolds, int32_t a)
{
    actConditionToW(p, skipWhenHolds);
    // The bank is selected only here, where both paths have joined: a MOVLB ahead of the first BRA
    // would be skipped in its place. MOVLB does not disturb W.
    selectBank(p->dest, a, p->pos);
    emitMovwf(p->dest, a, p->pos);
    // The value is 0 or 1 and fits the low byte; the high byte shares the bank already selected.
    add(instClrf(p->dest.sym, p->dest.offset + 1, a), p->pos);
}

// ---------------------------------------------------------------------------
// The conditional operator.

void actArmIntoDest(PcodellNode *p)
{
    // Must run before the arm is generated, so that the arm's code writes straight to the final
    // place and no copy is needed afterwards.
    kid(p, Kid::L)->dest = p->dest;
}

void actSeparatorIntoDest(PcodellNode *p)
{
    // The separator is the first kid of I_LEFT, the node's right kid.
    kid(p, Kid::RL)->dest = p->dest;
}

void actFirstArm(PcodellNode *p, int32_t bothArms)
{
    // Setting the destinations emits no code, so the BRA below is still the first record after the
    // condition. Both arms get the same place, because the code after the end label cannot tell
    // which one ran.
    if (bothArms != 0) {
        kid(p, Kid::L)->dest = p->dest;
        kid(p, Kid::RR)->dest = p->dest;
    }
    // The condition's skip passes over this BRA when it holds and falls into the first arm;
    // otherwise the BRA goes to the second arm.
    branchTo(BranchOn::Always, p->data.expr.cond.falseLabel, p->pos);
}

void actSecondArm(PcodellNode *p)
{
    // Keeps the first arm from running on into the second, which would overwrite its result.
    branchTo(BranchOn::Always, p->data.expr.cond.endLabel, p->pos);
}
