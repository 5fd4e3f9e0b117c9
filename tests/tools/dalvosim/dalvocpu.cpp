// The Dalvo core of the test simulator: decoding, data-memory access through
// the register map, and the effect of every instruction.
#include "dalvocpu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dalvointerrupt.h"
#include "dalvowatch.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "tqassert.h"

namespace dalvo {

namespace {

// Marks a word that was decoded and found invalid, as against op 0, which means not decoded yet.
constexpr std::uint8_t kIllegal = 0xFF;
constexpr std::uint8_t kArith = kC | kDC | kZ | kOV | kN;
constexpr std::uint16_t kNoRegister = kDataSize;  // the byte that reads 0 and keeps nothing

// Kinds of data addresses (low 4 bits); the FSR number of an indirect
// register sits in bits 4 and 5.
enum : std::uint8_t {
    // The order counts: the indirect kinds from kIndf to kPlusW stand together for the range test
    // in isIndirect and the counting in the constructor, and kTosl to kTosu follow one another so
    // that their distance from kTosl is the byte number.
    kPlain = 0,
    kIndf,
    kPostInc,
    kPostDec,
    kPreInc,
    kPlusW,
    kPcl,
    kTosl,
    kTosh,
    kTosu,
    kStkptr,
    kNone
};

constexpr std::uint16_t kFsrLow[3] = {sfr::FSR0L, sfr::FSR1L, sfr::FSR2L};
constexpr std::uint16_t kFsrHigh[3] = {sfr::FSR0H, sfr::FSR1H, sfr::FSR2H};

bool isIndirect(std::uint8_t kind)
{
    // Drops the FSR number: POSTINC1 has the kind 0x12, which is kPostInc in the low bits and 1
    // above them.
    const std::uint8_t type = kind & 0x0F;
    return type >= kIndf && type <= kPlusW;
}

std::int32_t signExtend(std::uint32_t value, int bits)
{
    // The value must have no bits above the given width. With 8 bits, 0xFE becomes 0x7E by the
    // exclusive or, and less 0x80 that is -2.
    const std::uint32_t sign = 1u << (bits - 1);
    return static_cast<std::int32_t>((value ^ sign) - sign);
}

std::string hex(std::uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

} // namespace

Cpu::Cpu(std::uint32_t programBytes)
{
    TQ_ASSERT(programBytes % 2 == 0 && programBytes <= kMaxProgramSize);
    cProgram.assign(programBytes, 0xFF);
    cInsns.assign(programBytes / 2, Insn());
    cStandInAt.assign(programBytes / 2, 0);
    // Registers with fewer bits get a narrower mask below. The loop runs one past data memory, so
    // kNoRegister has an entry as well.
    for (std::uint32_t a = 0; a <= kDataSize; ++a)
        cMask[a] = 0xFF;
    cMask[sfr::BSR] = 0x0F;
    cMask[sfr::STATUS] = 0x1F;
    cMask[sfr::TBLPTRU] = 0x3F;
    cMask[sfr::PCLATU] = 0x1F;
    // The columns must keep the order of the kinds from kIndf to kPlusW, since the kind is
    // computed from the column number.
    const std::uint16_t indirect[3][5] = {
        {sfr::INDF0, sfr::POSTINC0, sfr::POSTDEC0, sfr::PREINC0, sfr::PLUSW0},
        {sfr::INDF1, sfr::POSTINC1, sfr::POSTDEC1, sfr::PREINC1, sfr::PLUSW1},
        {sfr::INDF2, sfr::POSTINC2, sfr::POSTDEC2, sfr::PREINC2, sfr::PLUSW2}};
    for (int n = 0; n < 3; ++n) {
        cMask[kFsrHigh[n]] = 0x0F;
        for (int k = 0; k < 5; ++k)
            cKind[indirect[n][k]] = static_cast<std::uint8_t>((kIndf + k) | (n << 4));
    }
    cKind[sfr::PCL] = kPcl;
    cKind[sfr::TOSL] = kTosl;
    cKind[sfr::TOSH] = kTosh;
    cKind[sfr::TOSU] = kTosu;
    cKind[sfr::STKPTR] = kStkptr;
    cKind[kNoRegister] = kNone;
}

// ---- program memory ----

void Cpu::setProgramByte(std::uint32_t address, std::uint8_t value)
{
    // Bytes outside program memory are dropped, which lets a table write with any pointer come
    // here; invalidate relies on an address in range.
    if (address >= cProgram.size())
        return;
    cProgram[address] = value;
    invalidate(address);
}

void Cpu::setProgramWords(std::uint32_t address, const std::vector<std::uint16_t> &words)
{
    // The low byte of a word goes to the even address, the order in which word() puts it together
    // again.
    for (std::size_t i = 0; i < words.size(); ++i) {
        setProgramByte(static_cast<std::uint32_t>(address + 2 * i), static_cast<std::uint8_t>(words[i]));
        setProgramByte(static_cast<std::uint32_t>(address + 2 * i + 1), static_cast<std::uint8_t>(words[i] >> 8));
    }
}

void Cpu::setStandIn(std::uint32_t address, int id)
{
    TQ_ASSERT(address % 2 == 0 && address < cProgram.size() && id > 0 && id < 256);
    cStandInAt[address / 2] = static_cast<std::uint8_t>(id);
}

std::uint16_t Cpu::word(std::uint32_t address) const
{
    return static_cast<std::uint16_t>(programByte(address) | (programByte(address + 1) << 8));
}

// A changed byte drops the decoding of its word and of the word before it,
// whose second word it may be.
void Cpu::invalidate(std::uint32_t address)
{
    // A change at 0x105 drops word 0x82 and also word 0x81, which may be a CALL, GOTO, LFSR or
    // MOVFF reaching into it.
    const std::uint32_t index = address / 2;
    cInsns[index].op = 0;
    if (index > 0)
        cInsns[index - 1].op = 0;
}

const Cpu::Insn &Cpu::decoded(std::uint32_t index)
{
    // Words are decoded when first needed and kept until invalidate sets op back to 0.
    if (cInsns[index].op == 0)
        decode(index);
    return cInsns[index];
}

void Cpu::decode(std::uint32_t index)
{
    const std::uint32_t address = index * 2;
    const std::uint16_t w = word(address);
    Insn in;
    if (!ltinstIsValid(w, CORE_DALVO)) {
        in.op = kIllegal;
        cInsns[index] = in;
        return;
    }
    in.op = ltinstDecode(w, CORE_DALVO);
    const std::uint32_t o0 = ltinstOperand0(w, CORE_DALVO);
    const std::uint32_t o1 = ltinstOperand1(w, CORE_DALVO);
    const std::uint32_t o2 = ltinstOperand2(w, CORE_DALVO);
    switch (in.op) {
    case BC: case BN: case BNC: case BNN: case BNOV: case BNZ: case BOV: case BZ:
        // Branch distances count words and are kept here in bytes: an operand of 0xFF is -1 word,
        // so n is -2.
        in.n = 2 * signExtend(o0, 8);
        break;
    case BRA: case RCALL:
        in.n = 2 * signExtend(o0, 11);
        break;
    case BCF: case BSF: case BTFSC: case BTFSS: case BTG:
        in.f = static_cast<std::uint16_t>(o0);
        in.b = static_cast<std::uint8_t>(o1);
        in.a = static_cast<std::uint8_t>(o2);
        break;
    case CALL:
        // Just the low part of the target so far; the second word supplies the rest below. The
        // flag in b asks for the fast call that saves W, STATUS and BSR.
        in.k = o0;
        in.b = static_cast<std::uint8_t>(o1);
        break;
    case LFSR:
        // b is the FSR number and k the upper part of the value, completed from the second word.
        in.b = static_cast<std::uint8_t>(o0);
        in.k = o1;
        break;
    case MOVFF:
        in.f = static_cast<std::uint16_t>(o0);
        break;
    case RETFIE: case RETURN:
        in.b = static_cast<std::uint8_t>(o0);
        break;
    default:
        // The number of operands tells the remaining forms apart: three are register, destination
        // and access bit, two are register and access bit, and a single one is a literal or the
        // first part of an address.
        if (ltinstHasOperand2(in.op, CORE_DALVO)) {  // f, d, a
            in.f = static_cast<std::uint16_t>(o0);
            in.d = static_cast<std::uint8_t>(o1);
            in.a = static_cast<std::uint8_t>(o2);
        } else if (ltinstHasOperand1(in.op, CORE_DALVO)) {  // f, a
            in.f = static_cast<std::uint16_t>(o0);
            in.a = static_cast<std::uint8_t>(o1);
        } else {
            in.k = o0;
        }
        break;
    }
    if (ltinstIsTwoWord(in.op, CORE_DALVO)) {
        // The second word must be there and be a continuation word.
        const std::uint16_t w2 = word(address + 2);
        // There are three FSRs, so an LFSR naming number 3 is refused along with a missing or
        // wrong second word.
        if (address + 2 >= cProgram.size() || !ltinstIsValid(w2, CORE_DALVO) ||
            ltinstDecode(w2, CORE_DALVO) != WORD2 || (in.op == LFSR && in.b == 3)) {
            in = Insn();
            // Starting from a fresh Insn drops the operands filled in so far, so an illegal word
            // carries nothing of the failed decoding.
            in.op = kIllegal;
            cInsns[index] = in;
            return;
        }
        const std::uint32_t rest = ltinstOperand0(w2, CORE_DALVO);
        in.size = 4;
        // The parts form a word address, doubled to bytes: a low part of 0x34 and a rest of 0x12
        // give 0x1234 and then 0x2468. For LFSR an upper part of 1 and a rest of 0x23 give 0x123.
        if (in.op == CALL || in.op == GOTO)
            in.k = ((rest << 8) | in.k) << 1;
        else if (in.op == LFSR)
            in.k = (in.k << 8) | (rest & 0xFF);
        else
            in.f2 = static_cast<std::uint16_t>(rest);
    }
    cInsns[index] = in;
}

std::uint32_t Cpu::sizeAt(std::uint32_t address)
{
    // A skip at the very end of memory may ask for an address beyond it; it gets a size without
    // decoding, and step() then faults on the program counter.
    if (address >= cProgram.size())
        return 2;
    const Insn &in = decoded(address / 2);
    return in.op == kIllegal ? 2 : in.size;
}

// ---- data memory ----

void Cpu::setData(std::uint32_t address, std::uint8_t value)
{
    // Addresses wrap at 4 KB. The value is stored directly, without the side effects of write() or
    // a call to the watch, but with the register's missing bits cleared.
    address &= 0xFFF;
    cData[address] = value & cMask[address];
}

void Cpu::copyData(std::uint8_t *to) const { std::memcpy(to, cData, kDataSize); }

void Cpu::restoreData(const std::uint8_t *from)
{
    // Eight bytes at a time: the run tests restore all of data memory before
    // each of their thousands of runs.
    static_assert(kDataSize % 8 == 0, "data memory in whole words");
    // The masks are applied here as in setData, so both ways of filling memory keep unimplemented
    // bits at 0.
    for (std::uint32_t a = 0; a < kDataSize; a += 8) {
        std::uint64_t bytes = 0, mask = 0;
        std::memcpy(&bytes, from + a, 8);
        std::memcpy(&mask, cMask + a, 8);
        bytes &= mask;
        std::memcpy(cData + a, &bytes, 8);
    }
}

std::uint16_t Cpu::fsr(int n) const
{
    // Twelve bits: the low nibble of the high register above the low register.
    return static_cast<std::uint16_t>(((cData[kFsrHigh[n]] & 0x0F) << 8) | cData[kFsrLow[n]]);
}

void Cpu::setFsr(int n, std::uint16_t value)
{
    cData[kFsrLow[n]] = static_cast<std::uint8_t>(value);
    cData[kFsrHigh[n]] = static_cast<std::uint8_t>((value >> 8) & 0x0F);
}

std::uint32_t Cpu::tblptr() const
{
    return static_cast<std::uint32_t>(cData[sfr::TBLPTRL] | (cData[sfr::TBLPTRH] << 8) |
                                      ((cData[sfr::TBLPTRU] & 0x3F) << 16));
}

void Cpu::setTblptr(std::uint32_t value)
{
    // The pointer has 22 bits; higher bits of the value are lost.
    cData[sfr::TBLPTRL] = static_cast<std::uint8_t>(value);
    cData[sfr::TBLPTRH] = static_cast<std::uint8_t>(value >> 8);
    cData[sfr::TBLPTRU] = static_cast<std::uint8_t>((value >> 16) & 0x3F);
}

// The data address of a file-register operand: the bank in BSR, or the
// access bank (its low part in bank 0, the register area in bank 15).
std::uint16_t Cpu::fileAddress(std::uint16_t f, bool banked) const
{
    // With BSR = 3, operand 0x20 is address 0x320. In the access bank, operand 0xFF is 0xFFF
    // whatever BSR holds.
    if (banked)
        return static_cast<std::uint16_t>(((cData[sfr::BSR] & 0x0F) << 8) | f);
    return f < (sfr::kAreaStart & 0xFF) ? f : static_cast<std::uint16_t>(0xF00 | f);
}

// The byte an instruction reaches at the address: an indirect register
// stands for the byte its FSR addresses (and steps the FSR once); an
// indirect register reached indirectly is no register.
std::uint16_t Cpu::resolve(std::uint16_t address)
{
    // Call this once per operand: a second call would step the FSR again. Instructions that read
    // and write back therefore keep the address returned here for both.
    const std::uint8_t kind = cKind[address];
    if (!isIndirect(kind)) {
        cViaFsr = -1;
        return address;
    }
    const int n = kind >> 4;
    const std::uint16_t pointer = fsr(n);
    std::uint16_t target = pointer;
    switch (kind & 0x0F) {
    case kPostInc:
        // The FSR steps within its 12 bits, so 0xFFF is followed by 0x000.
        setFsr(n, static_cast<std::uint16_t>((pointer + 1) & 0xFFF));
        break;
    case kPostDec:
        setFsr(n, static_cast<std::uint16_t>((pointer - 1) & 0xFFF));
        break;
    case kPreInc:
        // The step comes first here, and the new value is the address used.
        target = static_cast<std::uint16_t>((pointer + 1) & 0xFFF);
        setFsr(n, target);
        break;
    case kPlusW:
        // W counts as signed: with the FSR at 0x200 and W = 0xFF the byte reached is 0x1FF, and
        // the FSR stays as it is.
        target = static_cast<std::uint16_t>((pointer + static_cast<std::int8_t>(cData[sfr::WREG])) & 0xFFF);
        break;
    default:
        break;
    }
    // Remembered for the stack check in write(), which must tell a write through an FSR from one
    // that names its address directly.
    cViaFsr = n;
    cViaTarget = target;
    return isIndirect(cKind[target]) ? kNoRegister : target;
}

std::uint8_t Cpu::read(std::uint16_t address)
{
    switch (cKind[address]) {
    case kPlain:
        // What the watch returns is what the instruction gets, so a watch may supply a value other
        // than the stored one.
        if (cWatch != nullptr && cWatch->watches(address))
            return cWatch->read(address, cData[address], cInsnPc);
        return cData[address];
    case kPcl: {
        // Reading PCL latches the upper bytes of the program counter, which
        // then holds the address after the reading instruction.
        const std::uint32_t pc = cInsnPc + sizeAt(cInsnPc);
        cData[sfr::PCLATH] = static_cast<std::uint8_t>(pc >> 8);
        cData[sfr::PCLATU] = static_cast<std::uint8_t>((pc >> 16) & 0x1F);
        return static_cast<std::uint8_t>(pc);
    }
    case kTosl:
    case kTosh:
    case kTosu: {
        // With an empty return stack the three bytes read as 0.
        if (cStackDepth == 0)
            return 0;
        const std::uint32_t top = cStack[cStackDepth - 1];
        // With 0x012345 on top, TOSL reads 0x45, TOSH 0x23 and TOSU 0x01.
        return static_cast<std::uint8_t>(top >> (8 * (cKind[address] - kTosl)));
    }
    case kStkptr:
        return static_cast<std::uint8_t>(cStackDepth);
    default:
        return 0;
    }
}

void Cpu::write(std::uint16_t address, std::uint8_t value)
{
    // Writes through FSR1 and FSR2 are held to the stack once the check has begun; FSR0 is exempt.
    // The end is exclusive here, although FSR1 itself may stand on it when the stack is full. A
    // refused write changes nothing and ends the run.
    if (cStackArmed && cViaFsr >= 1 && address == cViaTarget && !inStack(address, cStackStart + cStackSize)) {
        outsideStack("a write through FSR" + std::to_string(cViaFsr) + " to " + hex(address, 3) + " is outside " +
                     stackText());
        return;
    }
    switch (cKind[address]) {
    case kPlain:
        // The mask comes before the report, so the watch hears of the value really kept.
        cData[address] = value & cMask[address];
        if (cWatch != nullptr && cWatch->watches(address))
            cWatch->wrote(address, cData[address], cInsnPc);
        return;
    case kPcl: {
        // Writing PCL jumps, with PCLATU and PCLATH as the upper bits.
        cData[address] = value;
        // The lowest bit is dropped, so the target is even: PCLATU = 0, PCLATH = 0x12 and a value
        // of 0x35 lead to 0x1234.
        const std::uint32_t target = static_cast<std::uint32_t>(
            ((cData[sfr::PCLATU] & 0x1F) << 16) | (cData[sfr::PCLATH] << 8) | (value & 0xFE));
        jump(target);
        return;
    }
    case kTosl:
    case kTosh:
    case kTosu: {
        if (cStackDepth == 0)
            return;
        const int shift = 8 * (cKind[address] - kTosl);
        std::uint32_t &top = cStack[cStackDepth - 1];
        // Replaces one byte of the top entry: writing 0xAB to TOSH turns 0x012345 into 0x01AB45.
        // The entry is then cut to the 21 bits of a program address.
        top = (top & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(value) << shift);
        top &= 0x1FFFFF;
        return;
    }
    case kStkptr:
        // Sets the depth without touching the entries, so raising it brings back whatever those
        // places last held.
        cStackDepth = (value & 0x1F) > kStackDepth ? kStackDepth : (value & 0x1F);
        return;
    default:
        return;
    }
}

void Cpu::flags(std::uint8_t mask, std::uint8_t bits)
{
    // STATUS bits outside the mask keep their value.
    cData[sfr::STATUS] = static_cast<std::uint8_t>((cData[sfr::STATUS] & ~mask) | (bits & mask));
}

// x + y + carry and its flags (in bits): C and DC the carries out of bits 7
// and 3, OV the signed overflow. A subtraction x - y - borrow is
// x + ~y + carry, C then meaning "no borrow".
std::uint8_t Cpu::add(std::uint8_t x, std::uint8_t y, unsigned carry, std::uint8_t &bits)
{
    // For 5 - 3 the call is 5 + 0xFC + 1 = 0x102: the result is 2 and C is set, no borrow. For 3 -
    // 5 it is 3 + 0xFA + 1 = 0xFE: C is clear and N is set.
    const unsigned sum = x + y + carry;
    const std::uint8_t r = static_cast<std::uint8_t>(sum);
    bits = 0;
    if (sum > 0xFF)
        bits |= kC;
    if ((x & 0x0F) + (y & 0x0F) + carry > 0x0F)
        bits |= kDC;
    if (r == 0)
        bits |= kZ;
    // Overflow needs operands of equal sign and a result of the other: 0x7F + 1 = 0x80 sets OV,
    // while 0xFF + 1 = 0 sets C and not OV.
    if (~(x ^ y) & (x ^ r) & 0x80)
        bits |= kOV;
    if (r & 0x80)
        bits |= kN;
    return r;
}

void Cpu::logic(std::uint8_t result)
{
    // C, DC and OV are left alone.
    flags(kZ | kN, static_cast<std::uint8_t>((result == 0 ? kZ : 0) | (result & 0x80 ? kN : 0)));
}

// ---- control ----

bool Cpu::fault(const std::string &text)
{
    // The first outcome stands, so a later event in the same instruction cannot replace its
    // message. The result is false so that callers can end with "return fault(...)".
    if (cOutcome == Outcome::Running) {
        cOutcome = Outcome::Fault;
        cMessage = text;
    }
    return false;
}

bool Cpu::stop(const std::string &text)
{
    // An ending that is not an error, kept apart from Fault; as there, an earlier outcome is not
    // overwritten.
    if (cOutcome == Outcome::Running) {
        cOutcome = Outcome::Stopped;
        cMessage = text;
    }
    return false;
}

void Cpu::setStackCheck(std::uint32_t start, std::uint32_t size)
{
    // A size of 0 turns the check off. Otherwise it may begin at once, if FSR1 already points into
    // the stack; there is no instruction to look at yet, hence the null.
    cStackStart = start;
    cStackSize = size;
    cStackArmed = false;
    cStackDeepest = 0;
    if (size != 0)
        checkStackPointer(nullptr);
}

std::string Cpu::stackText() const
{
    return "the stack " + hex(cStackStart, 3) + ".." + hex(cStackStart + cStackSize - 1, 3);
}

bool Cpu::outsideStack(const std::string &event)
{
    if (cOutcome == Outcome::Running) {
        cOutcome = Outcome::OutsideStack;
        cMessage = "stack check: " + event + ", at " + hex(cInsnPc, 6);
    }
    return false;
}

// After an instruction (in, or none before the first): begins the check once
// FSR1 lies in the stack (start + size, a full stack, included); from then
// on FSR1 must stay there and must not wrap inside its bank.
void Cpu::checkStackPointer(const Insn *in)
{
    const std::uint32_t pointer = fsr(1);
    const bool inside = inStack(pointer, cStackStart + cStackSize + 1);
    if (!cStackArmed) {
        // Until FSR1 first reaches the stack it may hold anything, so code that runs before the
        // stack is set up is not reported.
        cStackArmed = inside;
        return;
    }
    if (!inside) {
        outsideStack("FSR1 = " + hex(pointer, 3) + " is " + (pointer < cStackStart ? "below " : "past ") + stackText());
        return;
    }
    // The greatest distance of FSR1 from the start, in bytes, seen after an instruction or when
    // the check was set.
    cStackDeepest = std::max(cStackDeepest, pointer - cStackStart);
    // An add that carried out of FSR1L, or a subtract that borrowed, left
    // FSR1H as it was.
    bool up;
    // These can change FSR1L in one step with a carry or borrow that never reaches FSR1H. Adding
    // 0x10 to 0x3F8 this way leaves 0x308 with C set, where 0x408 was meant; with a stack that
    // covers both addresses the range test above would not notice.
    switch (in == nullptr ? 0 : in->op) {
    case ADDWF: case ADDWFC: case INCF:
        up = true;
        break;
    case SUBWF: case SUBWFB: case SUBFWB: case DECF:
        up = false;
        break;
    default:
        return;
    }
    // No wrap when the result went to W, when another register was the operand, or when C does not
    // show it: set after an addition, clear after a subtraction, where it means a borrow.
    if (in->d == 0 || fileAddress(in->f, in->a != 0) != sfr::FSR1L || ((cData[sfr::STATUS] & kC) != 0) != up)
        return;
    const std::uint32_t meant = (up ? pointer + 0x100 : pointer - 0x100) & 0xFFF;
    outsideStack("FSR1 = " + hex(pointer, 3) + " wrapped inside its bank, for " + hex(meant, 3) +
                 " (without the large stack FSR1H stays), " + stackText());
}

bool Cpu::push(std::uint32_t address)
{
    // A full stack is a fault here, and nothing is stored.
    if (cStackDepth == kStackDepth)
        return fault("return stack overflow at " + hex(cInsnPc, 6));
    cStack[cStackDepth++] = address & 0x1FFFFF;
    return true;
}

bool Cpu::pop(std::uint32_t &address)
{
    if (cStackDepth == 0)
        return fault("return stack underflow at " + hex(cInsnPc, 6));
    // The entry stays in cStack; only the depth moves, which is why a write to STKPTR can bring it
    // back.
    address = cStack[--cStackDepth];
    return true;
}

// Continues at the target; a target outside program memory is a fault, the
// instruction's own address the end of the program.
bool Cpu::jump(std::uint32_t target)
{
    if (target >= cProgram.size() || (target & 1) != 0)
        return fault("jump to " + hex(target, 6) + " outside program memory at " + hex(cInsnPc, 6));
    // A program that ends in an endless loop finishes this way, for example a BRA with n = -2,
    // whose target is its own address plus 2 less 2.
    if (target == cInsnPc)
        return stop("branch to itself at " + hex(cInsnPc, 6));
    // step() has already set cNextPc to the following instruction; this replaces it, and step()
    // moves cPc there at the end.
    cNextPc = target;
    return true;
}

void Cpu::reset()
{
    // Just the register area is cleared; the rest of data memory keeps its contents, as after a
    // RESET instruction.
    for (std::uint32_t a = sfr::kAreaStart; a <= sfr::kAreaEnd; ++a)
        cData[a] = 0;
    cStackDepth = 0;
    cNextPc = 0;
    // FSR1 is 0 again, so the stack check has to wait until it is set up anew.
    cStackArmed = false;
    clearInterrupts();
}

// mode: 0 TBLxT*, 1 *+, 2 *-, 3 +*.
void Cpu::tableRead(int mode)
{
    std::uint32_t pointer = tblptr();
    // Mode 3 moves the pointer before the access, modes 1 and 2 after it. The pointer wraps at 22
    // bits.
    if (mode == 3)
        pointer = (pointer + 1) & 0x3FFFFF;
    cData[sfr::TABLAT] = programByte(pointer);
    if (mode == 1)
        pointer = (pointer + 1) & 0x3FFFFF;
    else if (mode == 2)
        pointer = (pointer - 1) & 0x3FFFFF;
    setTblptr(pointer);
}

void Cpu::tableWrite(int mode)
{
    std::uint32_t pointer = tblptr();
    if (mode == 3)
        pointer = (pointer + 1) & 0x3FFFFF;
    // Direct writes change program memory at once and drop the decoding of the words concerned.
    // Otherwise the byte waits in one of 64 holding places chosen by the low six bits: pointer
    // 0x1045 uses place 5.
    if (cDirectTableWrites)
        setProgramByte(pointer, cData[sfr::TABLAT]);
    else
        cHolding[pointer & 63] = cData[sfr::TABLAT];
    if (mode == 1)
        pointer = (pointer + 1) & 0x3FFFFF;
    else if (mode == 2)
        pointer = (pointer - 1) & 0x3FFFFF;
    setTblptr(pointer);
}

// ---- execution ----

bool Cpu::execute(const Insn &in)
{
    // A reference into data memory, so an instruction that writes WREG by its address changes w
    // too.
    std::uint8_t &w = cData[sfr::WREG];
    // Skips a whole instruction, so a two-word one counts 4 bytes and its second word is not run
    // by itself. It builds on the cNextPc that step() set.
    const auto skip = [this]() { cNextPc += sizeAt(cNextPc); };
    const auto branch = [this, &in](bool taken) {
        // The distance counts from the word after the branch and wraps at 21 bits. A branch not
        // taken is a success and leaves cNextPc alone.
        return !taken || jump((cInsnPc + 2 + static_cast<std::uint32_t>(in.n)) & 0x1FFFFF);
    };
    // The operand of a file-register instruction and where its result goes.
    const auto operand = [this, &in]() { return resolve(fileAddress(in.f, in.a != 0)); };
    const auto store = [this, &in, &w](std::uint16_t at, std::uint8_t value) {
        if (in.d)
            write(at, value);
        else
            w = value;
    };
    // Taken before the instruction stores anything. It is used as the number 0 or 1 in additions
    // and rotates, so kC has to be bit 0.
    const std::uint8_t carry = cData[sfr::STATUS] & kC;
    std::uint8_t bits = 0;

    switch (in.op) {
    case ADDLW:
        w = add(w, static_cast<std::uint8_t>(in.k), 0, bits);
        flags(kArith, bits);
        return true;
    case ADDWF: case ADDWFC: case SUBWF: case SUBWFB: case SUBFWB: {
        const std::uint16_t at = operand();
        const std::uint8_t f = read(at);
        std::uint8_t r;
        switch (in.op) {
        case ADDWF: r = add(f, w, 0, bits); break;
        case ADDWFC: r = add(f, w, carry, bits); break;
        case SUBWF: r = add(f, static_cast<std::uint8_t>(~w), 1, bits); break;
        case SUBWFB: r = add(f, static_cast<std::uint8_t>(~w), carry, bits); break;
        // SUBFWB, the reverse of SUBWFB: W less the register less the borrow.
        default: r = add(w, static_cast<std::uint8_t>(~f), carry, bits); break;
        }
        store(at, r);
        // The flags come after the store, so if STATUS itself is the destination, the flag bits of
        // the instruction win over the stored result.
        flags(kArith, bits);
        return true;
    }
    case ANDLW:
        w &= static_cast<std::uint8_t>(in.k);
        logic(w);
        return true;
    case IORLW:
        w |= static_cast<std::uint8_t>(in.k);
        logic(w);
        return true;
    case XORLW:
        w ^= static_cast<std::uint8_t>(in.k);
        logic(w);
        return true;
    case SUBLW:
        w = add(static_cast<std::uint8_t>(in.k), static_cast<std::uint8_t>(~w), 1, bits);
        flags(kArith, bits);
        return true;
    case MOVLW:
        w = static_cast<std::uint8_t>(in.k);
        return true;
    case RETLW: {
        w = static_cast<std::uint8_t>(in.k);
        std::uint32_t to;
        // The literal is already in W when the return address is taken; on an empty stack the jump
        // does not happen.
        return pop(to) && jump(to);
    }
    case MULLW: {
        // The 16-bit product goes to PRODH:PRODL; W and the flags stay as they were.
        const unsigned product = w * (in.k & 0xFF);
        cData[sfr::PRODL] = static_cast<std::uint8_t>(product);
        cData[sfr::PRODH] = static_cast<std::uint8_t>(product >> 8);
        return true;
    }
    case MOVLB:
        cData[sfr::BSR] = static_cast<std::uint8_t>(in.k & 0x0F);
        return true;
    case ANDWF: case IORWF: case XORWF: case COMF: case MOVF: case SWAPF: case RLNCF: case RRNCF: {
        const std::uint16_t at = operand();
        const std::uint8_t f = read(at);
        std::uint8_t r;
        switch (in.op) {
        case ANDWF: r = f & w; break;
        case IORWF: r = f | w; break;
        case XORWF: r = f ^ w; break;
        case COMF: r = static_cast<std::uint8_t>(~f); break;
        case MOVF: r = f; break;
        case SWAPF: r = static_cast<std::uint8_t>((f << 4) | (f >> 4)); break;
        case RLNCF: r = static_cast<std::uint8_t>((f << 1) | (f >> 7)); break;
        default: r = static_cast<std::uint8_t>((f >> 1) | (f << 7)); break;
        }
        store(at, r);
        // SWAPF is the one of this group that leaves the flags alone.
        if (in.op != SWAPF)
            logic(r);
        return true;
    }
    case RLCF: case RRCF: {
        const std::uint16_t at = operand();
        const std::uint8_t f = read(at);
        std::uint8_t r;
        std::uint8_t out;
        // The old carry moves in at one end and the bit pushed out becomes the new one: RLCF of
        // 0x81 with C clear gives 0x02 and sets C.
        if (in.op == RLCF) {
            r = static_cast<std::uint8_t>((f << 1) | carry);
            out = f >> 7;
        } else {
            r = static_cast<std::uint8_t>((f >> 1) | (carry << 7));
            out = f & 1;
        }
        store(at, r);
        flags(kC | kZ | kN, static_cast<std::uint8_t>(out | (r == 0 ? kZ : 0) | (r & 0x80 ? kN : 0)));
        return true;
    }
    case INCF: case DECF: {
        const std::uint16_t at = operand();
        // Decrementing adds 0xFF, which gives C its subtraction meaning: 5 becomes 4 with C set,
        // and 0 becomes 0xFF with C clear, a borrow.
        const std::uint8_t r = add(read(at), in.op == INCF ? 1 : 0xFF, 0, bits);
        store(at, r);
        flags(kArith, bits);
        return true;
    }
    case INCFSZ: case DECFSZ: case INFSNZ: case DCFSNZ: {
        const std::uint16_t at = operand();
        const std::uint8_t r = static_cast<std::uint8_t>(read(at) + (in.op == INCFSZ || in.op == INFSNZ ? 1 : -1));
        store(at, r);
        // INCFSZ and DECFSZ skip on a zero result, INFSNZ and DCFSNZ on any other. The flags do
        // not change.
        if ((r == 0) == (in.op == INCFSZ || in.op == DECFSZ))
            skip();
        return true;
    }
    case NEGF: {
        const std::uint16_t at = resolve(fileAddress(in.f, in.a != 0));
        // 0 - f, written as 0 + ~f + 1: for f = 1 that is 0xFE + 1 = 0xFF with C clear, and for f
        // = 0 it is 0 with C set.
        const std::uint8_t r = add(0, static_cast<std::uint8_t>(~read(at)), 1, bits);
        write(at, r);
        flags(kArith, bits);
        return true;
    }
    case CLRF:
        write(resolve(fileAddress(in.f, in.a != 0)), 0);
        // Z is set after the write, so clearing STATUS leaves Z set in it.
        flags(kZ, kZ);
        return true;
    case SETF:
        write(resolve(fileAddress(in.f, in.a != 0)), 0xFF);
        return true;
    case MOVWF:
        write(resolve(fileAddress(in.f, in.a != 0)), w);
        return true;
    case MULWF: {
        const unsigned product = w * read(resolve(fileAddress(in.f, in.a != 0)));
        cData[sfr::PRODL] = static_cast<std::uint8_t>(product);
        cData[sfr::PRODH] = static_cast<std::uint8_t>(product >> 8);
        return true;
    }
    case CPFSEQ: case CPFSGT: case CPFSLT: case TSTFSZ: {
        const std::uint8_t f = read(resolve(fileAddress(in.f, in.a != 0)));
        // The comparisons are unsigned: 0x80 is greater than 0x7F.
        const bool taken = in.op == CPFSEQ ? f == w : in.op == CPFSGT ? f > w : in.op == CPFSLT ? f < w : f == 0;
        if (taken)
            skip();
        return true;
    }
    case BCF: case BSF: case BTG: {
        // The whole byte is read and written back, with one resolve for both, so a post-increment
        // operand steps its FSR once.
        const std::uint16_t at = resolve(fileAddress(in.f, in.a != 0));
        const std::uint8_t f = read(at);
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << in.b);
        write(at, static_cast<std::uint8_t>(in.op == BCF ? f & ~bit : in.op == BSF ? f | bit : f ^ bit));
        return true;
    }
    case BTFSC: case BTFSS: {
        const std::uint8_t f = read(resolve(fileAddress(in.f, in.a != 0)));
        const bool set = (f >> in.b) & 1;
        // BTFSS skips on a set bit, BTFSC on a clear one.
        if (set == (in.op == BTFSS))
            skip();
        return true;
    }
    case MOVFF: {
        // The source is read, and its FSR stepped, before the destination is resolved. With FSR0 =
        // 0x100, a move from POSTINC0 to POSTINC0 copies 0x100 to 0x101 and leaves FSR0 at 0x102.
        // The later resolve also makes the stack check in write() judge the destination, not the
        // source.
        const std::uint8_t value = read(resolve(in.f));
        write(resolve(in.f2), value);
        return true;
    }
    case LFSR:
        setFsr(in.b, static_cast<std::uint16_t>(in.k & 0xFFF));
        return true;
    case BC: return branch(carry != 0);
    case BNC: return branch(carry == 0);
    case BZ: return branch((cData[sfr::STATUS] & kZ) != 0);
    case BNZ: return branch((cData[sfr::STATUS] & kZ) == 0);
    case BN: return branch((cData[sfr::STATUS] & kN) != 0);
    case BNN: return branch((cData[sfr::STATUS] & kN) == 0);
    case BOV: return branch((cData[sfr::STATUS] & kOV) != 0);
    case BNOV: return branch((cData[sfr::STATUS] & kOV) == 0);
    case BRA: return branch(true);
    case RCALL:
        // The return address is pushed first; if the stack is full the fault ends the call before
        // any jump.
        return push(cInsnPc + 2) && branch(true);
    case CALL:
        // There is one set of shadow registers, so another fast call before the return overwrites
        // them.
        if (in.b) {
            cShadowW = w;
            cShadowStatus = cData[sfr::STATUS];
            cShadowBsr = cData[sfr::BSR];
        }
        return push(cInsnPc + 4) && jump(in.k);
    case GOTO:
        return jump(in.k);
    case RETURN: case RETFIE: {
        std::uint32_t to;
        // With nothing to return to, neither the shadow registers nor the interrupt state are
        // touched.
        if (!pop(to))
            return false;
        if (in.b) {
            w = cShadowW;
            cData[sfr::STATUS] = cShadowStatus;
            cData[sfr::BSR] = cShadowBsr;
        }
        if (in.op == RETFIE)
            endInterrupt();
        return jump(to);
    }
    case PUSH:
        return push(cInsnPc + 2);
    case POP: {
        std::uint32_t dropped;
        return pop(dropped);
    }
    case TBLRD: tableRead(0); return true;
    case TBLRDPOSTINC: tableRead(1); return true;
    case TBLRDPOSTDEC: tableRead(2); return true;
    case TBLRDPREINC: tableRead(3); return true;
    case TBLWT: tableWrite(0); return true;
    case TBLWTPOSTINC: tableWrite(1); return true;
    case TBLWTPOSTDEC: tableWrite(2); return true;
    case TBLWTPREINC: tableWrite(3); return true;
    case DAW: {
        // Wider than a byte, so the carry of the first correction is kept. 0x3C, from adding 0x15
        // and 0x27, becomes 0x42. For 0xFA the first step gives 0x100, and the mask 0x1F lets the
        // second test see that and add 0x60.
        unsigned r = w;
        if ((r & 0x0F) > 9 || (cData[sfr::STATUS] & kDC))
            r += 0x06;
        if (((r >> 4) & 0x1F) > 9 || carry)
            r += 0x60;
        w = static_cast<std::uint8_t>(r);
        // C is set or kept, not cleared: a carry from the addition before still belongs to the
        // decimal result.
        flags(kC, r > 0xFF || carry ? kC : 0);
        return true;
    }
    // A continuation word reached by itself, say by a jump into the middle of a two-word
    // instruction, does nothing.
    case NOP: case CLRWDT: case WORD2:
        return true;
    case RESET:
        reset();
        return true;
    case SLEEP:
        return stop("SLEEP at " + hex(cInsnPc, 6));
    case kIllegal:
        return fault("illegal instruction word " + hex(word(cInsnPc), 4) + " at " + hex(cInsnPc, 6));
    default:
        // HALT, STOP, PAUSE, LOG, TRAP and TRET: no effect of theirs is defined.
        return fault(std::string("instruction ") + ltinstMnemonic(in.op) + " is not simulated, at " +
                     hex(cInsnPc, 6));
    }
}

bool Cpu::step()
{
    if (cOutcome != Outcome::Running)
        return false;
    // Interrupts are looked at between instructions, before cPc is taken as the address of the
    // current one. The first tests spare the call when there is no source and nothing pending.
    if ((cInterruptSource != nullptr || cIrqPending[0] || cIrqPending[1]) && pollInterrupts() &&
        cOutcome != Outcome::Running)
        return false;
    cInsnPc = cPc;
    if (cPc >= cProgram.size() || (cPc & 1) != 0)
        return fault("program counter " + hex(cPc, 6) + " outside program memory");
    const std::uint32_t index = cPc / 2;
    if (cStandInAt[index] != 0 && cStandIns != nullptr)
        cStandIns->perform(*this, cStandInAt[index]);
    // The reference stays valid: a table write only marks words for decoding.
    const Insn &in = decoded(index);
    // The default successor; jumps replace it and skips add to it, so it must be set before
    // execute().
    cNextPc = cPc + in.size;
    ++cSteps;
    if ((cIrqInService[0] | cIrqInService[1]) != 0)
        ++cIrqSteps;
    // Forgets the FSR access of the instruction before, which could otherwise make a plain write
    // look like one through an FSR.
    cViaFsr = -1;
    execute(in);
    if (cStackSize != 0 && cOutcome == Outcome::Running)
        checkStackPointer(&in);
    // When the run has ended, cPc stays at the instruction that ended it.
    if (cOutcome != Outcome::Running)
        return false;
    cPc = cNextPc;
    return true;
}

void Cpu::restartAt(std::uint32_t pc)
{
    // Makes a finished processor runnable again with an empty return stack. Data memory, the step
    // count and the settings of the stack check are not reset here.
    cOutcome = Outcome::Running;
    cMessage.clear();
    cStackDepth = 0;
    cPc = pc;
    clearInterrupts();
}

Outcome Cpu::run(std::uint64_t maxSteps, std::ostream *trace)
{
    std::uint64_t ran = 0;
    while (cOutcome == Outcome::Running) {
        // Tested before the step, so exactly maxSteps steps are allowed and a limit of 0 runs
        // none. The outcome then keeps step() from going on until restartAt.
        if (ran == maxSteps) {
            cOutcome = Outcome::StepLimit;
            cMessage = "step limit of " + std::to_string(maxSteps) + " reached at " + hex(cPc, 6);
            break;
        }
        ++ran;
        if (trace == nullptr) {
            step();
            continue;
        }
        const std::uint64_t highBefore = cIrqTaken[1];
        // Polled here ahead of step(), so that the interrupt gets its own line and the address
        // traced below is where execution goes on.
        if (pollInterrupts())
            *trace << "------  interrupt, " << (cIrqTaken[1] != highBefore ? "high" : "low") << " priority\n";
        const std::uint32_t at = cPc;
        std::string text;
        if (at < cProgram.size() && (at & 1) == 0) {
            const int standIn = cStandInAt[at / 2];
            if (standIn != 0 && cStandIns != nullptr)
                *trace << hex(at, 6).substr(2) << "  [stand-in " << cStandIns->name(standIn) << "]\n";
            // The text is made before the step, since a table write in the step may change the
            // program words.
            if (ltinstIsValid(word(at), CORE_DALVO)) {
                std::uint8_t used = 0;
                text = ltinstDisassemble(at, word(at), word(at + 2), &used, CORE_DALVO);
            }
        }
        // A faulting instruction gets no line of its own, but one that stops the program, such as
        // SLEEP, is still traced.
        if (!step() && (cOutcome == Outcome::Fault || cOutcome == Outcome::OutsideStack))
            break;
        char state[48];
        // Shows the registers as the instruction left them.
        std::snprintf(state, sizeof state, "W=%02X STATUS=%02X BSR=%X", cData[sfr::WREG], cData[sfr::STATUS],
                      cData[sfr::BSR]);
        char line[128];
        std::snprintf(line, sizeof line, "%06X  %-32s %s\n", static_cast<unsigned>(at), text.c_str(), state);
        *trace << line;
    }
    return cOutcome;
}

} // namespace dalvo
