// The interrupt context that depends on the function's body: FSR0, the
// product, the table pointer and latch, PCLATH/PCLATU, the math registers
// and ".tmpdata" (see genisrcontext.h), and the loop that moves a section.
#include "genisrcontext.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "cerror.h"
#include "gencalls.h"
#include "gendalvo16.h"
#include "gendalvoptr.h"
#include "gendalvotmp.h"
#include "instdalvo.h"
#include "instoperands.h"
#include "ltinstop.h"
#include "olayer.h"
#include "symtbl.h"
#include "targetsymbols.h"
#include "trninterrupt.h"
#include "trnpragma.h"
#include "type.h"

namespace {

void add(Instruction *ins, SourcePos pos) { ocAddInst(ins, pos); }

void internalError(const char *format, long value)
{
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    cerror(100, text);
}

// Data-memory addresses of the registers whose operands the analysis below
// tells apart (a register's symbol with an offset, or a literal address).
enum : int32_t {
    ADDR_FSR0L = 0xFE9,
    ADDR_FSR0H = 0xFEA,
    ADDR_PREINC0 = 0xFEC,
    ADDR_POSTDEC0 = 0xFED,
    ADDR_POSTINC0 = 0xFEE,
    ADDR_INDF0 = 0xFEF,
    ADDR_PRODL = 0xFF3,
    ADDR_PRODH = 0xFF4,
    ADDR_TABLAT = 0xFF5,
    ADDR_TBLPTRL = 0xFF6,
    ADDR_TBLPTRU = 0xFF8,
    ADDR_PCL = 0xFF9,
    ADDR_PCLATH = 0xFFA,
    ADDR_PCLATU = 0xFFB,
    ADDR_NONE = -1,
};

int32_t symbolAddress(const Operand &op)
{
    if (op.type != SYMBOL_OP || op.symbol == nullptr)
        return ADDR_NONE;
    const struct {
        SymtblEntry *sym;
        int32_t address;
    } known[] = {
        {tsFSR0L, ADDR_FSR0L},       {tsFSR0H, ADDR_FSR0H},       {tsPREINC0, ADDR_PREINC0},
        {tsPOSTDEC0, ADDR_POSTDEC0}, {tsPOSTINC0, ADDR_POSTINC0}, {tsINDF0, ADDR_INDF0},
        {tsPRODL, ADDR_PRODL},       {tsPRODH, ADDR_PRODH},       {tsTABLAT, ADDR_TABLAT},
        {tsTBLPTRL, ADDR_TBLPTRL},   {tsTBLPTRH, ADDR_TBLPTRL + 1}, {tsTBLPTRU, ADDR_TBLPTRU},
        {tsPCL, ADDR_PCL},           {tsPCLATH, ADDR_PCLATH},     {tsPCLATU, ADDR_PCLATU},
    };
    for (const auto &k : known) {
        if (op.symbol == k.sym)
            return k.address + op.offset;
    }
    return ADDR_NONE;
}

// Symbolic, or (for MOVFF) a literal address.
int32_t operandAddress(const Operand &op, bool literalToo)
{
    if (op.type == LITERAL_OP)
        return literalToo ? op.value : ADDR_NONE;
    return symbolAddress(op);
}

// The d operand of such an instruction; it must be a literal.
bool writesFile(const Instruction *ins)
{
    if (ins->operand[1].type != LITERAL_OP)
        internalError("destination bit of opcode %ld is not a literal", ins->opcode);
    return ins->operand[1].value == 1;
}

// Instructions that only write their register.
bool isPlainWrite(uint8_t opcode) { return opcode == CLRF || opcode == SETF || opcode == MOVWF; }

bool writesRegister(uint8_t opcode)
{
    switch (opcode) {
    case BCF: case BSF: case BTG: case CLRF: case MOVWF: case NEGF: case SETF:
        return true;
    default:
        return false;
    }
}

// The WORD2 record after a MOVFF.
const Instruction *secondWord(const OCode *record)
{
    const OCode *second = record->next;
    if (second == nullptr || second->type != OC_INST || second->data.inst.ins->opcode != WORD2)
        internalError("MOVFF without its second word (opcode %ld)", record->data.inst.ins->opcode);
    return second->data.inst.ins;
}

// ---- FSR0 ----

bool isStepping(int32_t address)
{
    return address == ADDR_PREINC0 || address == ADDR_POSTDEC0 || address == ADDR_POSTINC0;
}

bool isPointer(int32_t address) { return address == ADDR_FSR0L || address == ADDR_FSR0H; }

// 1 when the instruction (with the record after it, for MOVFF) changes FSR0.
bool changesFsr0(const OCode *record)
{
    const Instruction *ins = record->data.inst.ins;
    const uint8_t opcode = ins->opcode;
    if (hasDestinationBit(opcode)) {
        const bool toFile = writesFile(ins);
        const int32_t address = operandAddress(ins->operand[0], false);
        return isStepping(address) || (isPointer(address) && toFile);
    }
    switch (opcode) {
    case BCF: case BSF: case BTG: case CLRF: case MOVWF: case NEGF: case SETF: {
        const int32_t address = operandAddress(ins->operand[0], false);
        return isStepping(address) || isPointer(address);
    }
    case MULWF:
        return isStepping(operandAddress(ins->operand[0], false));
    case LFSR:
        return ins->operand[0].type == LITERAL_OP && ins->operand[0].value == 0;
    case MOVFF: {
        const int32_t source = operandAddress(ins->operand[0], true);
        const int32_t dest = operandAddress(secondWord(record)->operand[0], true);
        return isStepping(source) || isStepping(dest) || isPointer(dest);
    }
    case CALL:
    case RCALL:
        return true;
    default:
        return false;
    }
}

OCode *insertMovff(SymtblEntry *src, SymtblEntry *dst, OCode *after)
{
    OCode *first = ocInsertInstAfter(instMovff(src, 0, dst, 0), after);
    return ocInsertInstAfter(instMovffWord2(src, 0, dst, 0), first);
}

// ---- what the body changes besides FSR0 ----

enum Need : unsigned {
    NEED_PROD = 1,      // PRODL, PRODH
    NEED_TABLE = 2,     // TBLPTRL, TBLPTRH, TBLPTRU, TABLAT
    NEED_LATCH = 4,     // PCLATH, PCLATU
    NEED_MATH = 8,      // the math library's work registers
    NEED_TMPDATA = 16,  // the section ".tmpdata"
};

// What any call may change: a math routine its work registers, a function
// of this file or another whatever the math routines it calls change too
// (nothing here tells what it calls), and ".tmpdata" besides.
constexpr unsigned kCallNeeds = NEED_PROD | NEED_TABLE | NEED_LATCH | NEED_MATH;

unsigned needsOfAddress(int32_t address)
{
    if (address == ADDR_PRODL || address == ADDR_PRODH)
        return NEED_PROD;
    if (address >= ADDR_TABLAT && address <= ADDR_TBLPTRU)
        return NEED_TABLE;
    if (address == ADDR_PCLATH || address == ADDR_PCLATU)
        return NEED_LATCH;
    return 0;
}

bool isMathRegister(const SymtblEntry *sym)
{
    const SymtblEntry *group = nullptr;
    int place = 0;
    return mathRegisterPlace(sym, group, place);
}

// The needs of the register an instruction writes.
unsigned needsOfWrite(const Operand &op, bool literalToo)
{
    if (op.type == SYMBOL_OP && isMathRegister(op.symbol))
        return NEED_MATH;
    return needsOfAddress(operandAddress(op, literalToo));
}

// Reading PCL loads PCLATH and PCLATU.
unsigned needsOfRead(const Operand &op, bool literalToo)
{
    return operandAddress(op, literalToo) == ADDR_PCL ? static_cast<unsigned>(NEED_LATCH) : 0u;
}

unsigned needsOf(const OCode *record)
{
    const Instruction *ins = record->data.inst.ins;
    const uint8_t opcode = ins->opcode;
    switch (opcode) {
    case MULWF:
        return NEED_PROD | needsOfRead(ins->operand[0], false);
    case MULLW:
        return NEED_PROD;
    case TBLRD: case TBLRDPOSTDEC: case TBLRDPOSTINC: case TBLRDPREINC:
    case TBLWT: case TBLWTPOSTDEC: case TBLWTPOSTINC: case TBLWTPREINC:
        return NEED_TABLE;
    case CALL:
        if (ins->operand[0].type == SYMBOL_OP && isMathRoutine(ins->operand[0].symbol))
            return kCallNeeds;
        return kCallNeeds | NEED_TMPDATA;
    case RCALL:
        return kCallNeeds | NEED_TMPDATA;
    case MOVFF: {
        const Operand &dest = secondWord(record)->operand[0];
        return needsOfRead(ins->operand[0], true) | needsOfWrite(dest, true);
    }
    default:
        break;
    }
    unsigned needs = 0;
    if (hasDestinationBit(opcode) && writesFile(ins))
        needs |= needsOfWrite(ins->operand[0], false);
    if (writesRegister(opcode))
        needs |= needsOfWrite(ins->operand[0], false);
    if ((hasDestinationBit(opcode) || writesRegister(opcode) || opcode == CPFSEQ || opcode == CPFSGT ||
         opcode == CPFSLT || opcode == TSTFSZ || opcode == BTFSC || opcode == BTFSS) &&
        !isPlainWrite(opcode))
        needs |= needsOfRead(ins->operand[0], false);
    return needs;
}

// The records after `after` up to and with `last`.
unsigned bodyNeeds(const OCode *after, const OCode *last)
{
    unsigned needs = 0;
    for (const OCode *r = after; r != last && r != nullptr;) {
        r = r->next;
        if (r != nullptr && r->type == OC_INST)
            needs |= needsOf(r);
    }
    return needs;
}

// One byte to save: a register's symbol and offset.
struct SavedByte {
    SymtblEntry *sym;
    int32_t offset;
};

// The bytes of a need, in the order they are pushed.
std::vector<SavedByte> bytesOf(unsigned need)
{
    switch (need) {
    case NEED_PROD:
        return {{tsPRODL, 0}, {tsPRODH, 0}};
    case NEED_TABLE:
        return {{tsTBLPTRL, 0}, {tsTBLPTRH, 0}, {tsTBLPTRU, 0}, {tsTABLAT, 0}};
    case NEED_LATCH:
        return {{tsPCLATH, 0}, {tsPCLATU, 0}};
    case NEED_MATH:
        // At rising addresses; B's exponent lies right above BARGB0 (a float
        // in B is BARGB2 + 0 .. + 3), and the library need not name it.
        return {{tsAARGB7, 0}, {tsAARGB6, 0}, {tsAARGB5, 0}, {tsAARGB4, 0}, {tsAARGB3, 0}, {tsAARGB2, 0},
                {tsAARGB1, 0}, {tsAARGB0, 0}, {tsAEXP, 0},   {tsBARGB3, 0}, {tsBARGB2, 0}, {tsBARGB1, 0},
                {tsBARGB0, 0}, {tsBARGB0, 1}, {tsREMB3, 0},  {tsREMB2, 0},  {tsREMB1, 0},  {tsREMB0, 0}};
    default:
        return {};
    }
}

// The one name of a byte, whichever symbol reaches it: a register of known
// address by its address; a math register by its group and place in it
// (AARGB7 .. AARGB0, AEXP; BARGB3 .. BARGB0, BEXP; REMB3 .. REMB0 at rising
// addresses); anything else by symbol and offset.
std::pair<const void *, int32_t> byteKey(SymtblEntry *sym, int32_t offset)
{
    Operand op{};
    op.type = SYMBOL_OP;
    op.symbol = sym;
    op.offset = offset;
    const int32_t address = symbolAddress(op);
    if (address != ADDR_NONE)
        return {nullptr, address};
    const SymtblEntry *group = nullptr;
    int place = 0;
    if (mathRegisterPlace(sym, group, place))
        return {group, place + offset};
    return {sym, offset};
}

// Whether the section item names the section this file placed the symbol in.
bool sectionHolds(const InterruptSaveItem *item, const SymtblEntry *sym)
{
    return (sym->flags & PLACE_SECTION_KNOWN) != 0 && sym->sectionName != nullptr &&
           std::strcmp(item->sym->name + 1, sym->sectionName) == 0;
}

// A byte the save list names already: a variable item over it, or a section
// item naming the section that this file placed its symbol in (a section
// of another file is saved whole, whatever it holds: nothing here tells).
bool listNames(const InterruptInfo *info, const SavedByte &byte)
{
    const auto key = byteKey(byte.sym, byte.offset);
    for (const InterruptSaveItem *item = info->saved; item != nullptr; item = item->next) {
        if (item->kind == SAVED_SECTION && sectionHolds(item, byte.sym))
            return true;
        if (item->kind != SAVED_VARIABLE)
            continue;
        for (uint32_t i = 0; i < item->size; ++i)
            if (byteKey(item->sym, static_cast<int32_t>(i)) == key)
                return true;
    }
    return false;
}

// The symbol that stands for ".tmpdata" in a save list.
constexpr const char *kTmpdataSymbol = "..tmpdata";

bool listNamesTmpdata(const InterruptInfo *info)
{
    for (const InterruptSaveItem *item = info->saved; item != nullptr; item = item->next)
        if (item->kind == SAVED_SECTION && std::strcmp(item->sym->name, kTmpdataSymbol) == 0)
            return true;
    return false;
}

} // namespace

namespace {

// The high byte of the size in the counter, the low byte in W. Each pass of
// the inner loop moves one byte while W counts down; when W runs out the
// high count is decremented and one more byte moved, so each unit of the
// high byte moves 256.
void sectionLoop(SymtblEntry *section, bool save, SymOffset counter, SourcePos pos)
{
    if (save)
        genLoadFsr(section, 0, 0, pos);
    else
        genLoadFsrSectionEnd(section, 0, 0, pos);
    const SymOffset from = symAt(save ? tsPOSTINC0 : tsPOSTDEC1);
    const SymOffset to = symAt(save ? tsPOSTINC1 : tsPOSTDEC0);
    add(instMovlwScnszHigh(section, 0), pos);
    emitMovwf(counter, ACCESS_BANK, pos);
    add(instMovlwScnszLow(section, 0), pos);
    add(instFileOp(DECF, tsWREG, 0, DEST_W, ACCESS_BANK), pos);
    ocAddBncOffset(4, pos);
    emitMovff(from, to, pos);
    genBranchOffset(-4, pos);
    add(instFileOp(DECF, counter.sym, counter.offset, DEST_F, ACCESS_BANK), pos);
    ocAddBncOffset(4, pos);
    emitMovff(from, to, pos);
    genBranchOffset(-9, pos);
}

// A byte of the interrupt function's own block.
SymOffset loopCounter() { return symAt(getTempDataSymbol(), static_cast<int32_t>(tempAlloc(1))); }

} // namespace

void genSectionLoop(SymtblEntry *section, bool save, SourcePos pos)
{
    sectionLoop(section, save, loopCounter(), pos);
}

InterruptBodySaves genInterruptBodySaves(const InterruptInfo *info, OCode *markContext, OCode *bodyAfter,
                                         OCode *bodyLast, SourcePos pos)
{
    const unsigned needs = bodyNeeds(bodyAfter, bodyLast);
    std::vector<SavedByte> bytes;
    for (unsigned need : {NEED_PROD, NEED_TABLE, NEED_LATCH, NEED_MATH}) {
        if ((needs & need) == 0)
            continue;
        for (const SavedByte &byte : bytesOf(need))
            if (!listNames(info, byte))
                bytes.push_back(byte);
    }
    // The unit declares ".tmpdata" when it refers to it, so that the link
    // has the section even where no unit uses temporaries.
    const bool listed = listNamesTmpdata(info);
    SymtblEntry *tmpdata = (needs & NEED_TMPDATA) != 0 && !listed ? saveSectionSymbol(kTmpdataSymbol + 1) : nullptr;
    if (listed || tmpdata != nullptr)
        tempReferFileSection();
    InterruptBodySaves saves;
    saves.registerBytes = static_cast<uint32_t>(bytes.size());
    saves.tmpdata = tmpdata != nullptr;
    if (bytes.empty() && tmpdata == nullptr)
        return saves;

    // The saves, made at the list's end and moved behind the context save;
    // both loops count in one byte.
    const SourcePos entry = markContext->pos;
    const SymOffset counter = tmpdata != nullptr ? loopCounter() : SymOffset{};
    OCode *before = ocListTail();
    for (const SavedByte &byte : bytes)
        emitMovff(symAt(byte.sym, byte.offset), symAt(tsPOSTINC1), entry);
    if (tmpdata != nullptr)
        sectionLoop(tmpdata, true, counter, entry);
    ocMoveAfter(before->next, ocListTail(), markContext);

    // The restores, in the reverse order.
    if (tmpdata != nullptr)
        sectionLoop(tmpdata, false, counter, pos);
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte)
        emitMovff(symAt(tsPOSTDEC1), symAt(byte->sym, byte->offset), pos);
    return saves;
}

bool sPreserveFsr0(OCode *markBegin, OCode *markContext, OCode *markRestore)
{
    bool changes = false;
    for (const OCode *r = markBegin; r != nullptr && !changes; r = r->next) {
        if (r->type == OC_INST)
            changes = changesFsr0(r);
        if (r == markRestore)
            break;
    }
    if (!changes)
        return false;
    OCode *after = insertMovff(tsFSR0L, tsPOSTINC1, markContext);
    insertMovff(tsFSR0H, tsPOSTINC1, after);
    after = insertMovff(tsPOSTDEC1, tsFSR0H, markRestore);
    insertMovff(tsPOSTDEC1, tsFSR0L, after);
    return true;
}
