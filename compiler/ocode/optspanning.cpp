// Objects that may span banks, and the bank selection their accesses need.
//
// The linker places a data section whole in one bank unless the command
// file gives it a DATABANK of several banks; a section larger than a bank can
// only lie there, and then any two of its addresses may lie in different
// banks. The code generator selects the bank of an operand once and reaches
// the operand's other bytes in it, and bank tracking takes a variable's bank
// for that of every address in it. For an object that may span banks neither
// holds: here each banked access to it gets a MOVLB of its own address unless
// the last MOVLB on the way selected exactly that address, and bank tracking
// (opttracking.cpp) matches such an object's MOVLBs by symbol and offset.
//
// markBankSpanningObjects marks PLACE_SPANS_BANKS: the variables of a data
// section larger than a bank (the unit's data sections summed as the emitter
// fills them, an absolute one that crosses a bank's end included), objects
// larger than a bank and extern arrays of unknown size, with the objects
// instructions name taken at their own size. selectSpanningBanks runs before
// the passes, with the optimizer off too. After a skip, the MOVLB goes before
// the skips in a row when none of them is banked; else the skip skips a
// branch past the access and a branch over that one leads to the MOVLB and
// the access. The code of a unit without such a variable is left byte for
// byte.
#include "optdalvo.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "instdalvo.h"
#include "instoperands.h"
#include "ltinstop.h"
#include "olayer.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trnentry.h"
#include "type.h"

namespace {

constexpr uint32_t kBankSize = 256;

// What a unit's declarations put into one data section.
struct SectionUse {
    uint32_t size = 0;
    bool hasAddress = false;
    uint32_t address = 0;
    std::vector<SymtblEntry *> members;
};

bool isRamVariable(const SymtblEntry *sym)
{
    return sym != nullptr && sym->type == VARIABLE && sym->data.var.type != nullptr &&
           !isTypeFunction(sym->data.var.type) && typeLocation(sym->data.var.type) == RAM_LOC;
}

// An object that is larger than a bank by its own type, or an array whose
// size the unit does not know (an extern `t[]`): it may span banks wherever
// it lies.
bool typeMaySpanBanks(const SymtblEntry *sym)
{
    const Type *type = sym->data.var.type;
    if (type->type == ARRAY_TYPE && type->data.array.count == 0)
        return true;
    return sizeofType(type) > kBankSize;
}

// The instruction reaches its file register through BSR.
bool isBankedAccess(const Instruction *ins)
{
    const int a = accessBitIndex(ins->opcode);
    return a >= 0 && ins->operand[0].type == SYMBOL_OP && ins->operand[a].type == LITERAL_OP &&
           ins->operand[a].value != 0;
}

// A banked access to an object that may span banks, outside inline assembly.
bool needsOwnBank(const OCode *record)
{
    if (record->type != OC_INST || record->asmLevel != 0)
        return false;
    const Instruction *ins = record->data.inst.ins;
    return isBankedAccess(ins) && spansBanks(ins->operand[0].symbol);
}

bool namesBsr(const Operand &op)
{
    return op.type == SYMBOL_OP && op.symbol != nullptr && op.symbol->name != nullptr &&
           std::string(op.symbol->name) == "BSR";
}

void linkBefore(OCode *record, OCode *at)
{
    TQ_ASSERT(at->prev != NULL);
    record->asmLevel = 0;
    record->prev = at->prev;
    record->next = at;
    at->prev->next = record;
    at->prev = record;
}

bool labelBetween(const OCode *from, const OCode *to)
{
    for (const OCode *r = from->next; r != to; r = r->next) {
        if (r->type == OC_LABEL)
            return true;
    }
    return false;
}

// Where a MOVLB selects the bank of `access`: right before it, or before the
// first of the skips in a row before it (a MOVLB between a skip and the
// instruction it skips would be skipped in its place). Null when no place
// serves: one of those skips reaches its own register through BSR, or a
// label after one of them lets a branch in behind the place.
OCode *selectionPlace(OCode *access)
{
    OCode *first = access;
    for (;;) {
        OCode *before = sGetPrevRealInstruction(first);
        if (before == nullptr || isSkipInst(before) == 0)
            return first;
        if (isBankedAccess(before->data.inst.ins) || labelBetween(before, first))
            return nullptr;
        first = before;
    }
}

// Selects the bank of the access's own operand right before it. After a skip
// that needs the bank BSR holds, the skip's two ways part: the skip skips a
// branch past the access, and a branch over that one leads to the MOVLB and
// the access. True when BSR then selects the operand's bank on every way
// on from the access.
bool selectOwnBank(OCode *access)
{
    const Operand &f = access->data.inst.ins->operand[0];
    OCode *movlb = ocNewInst(instMovlbHigh(f.symbol, f.offset), access->pos);
    OCode *place = selectionPlace(access);
    if (place != nullptr) {
        linkBefore(movlb, place);
        return true;
    }
    OCode *doIt = ocNewLabel(nullptr, access->pos);
    OCode *past = ocNewLabel(nullptr, access->pos);
    linkBefore(ocNewBranchNode(doIt, access->pos), access);
    linkBefore(ocNewBranchNode(past, access->pos), access);
    linkBefore(doIt, access);
    linkBefore(movlb, access);
    linkBefore(past, access->next);
    return false;
}

// Adds the MOVLBs one function's accesses to objects that may span banks
// need; the number added.
int selectInFunction(OCode *bfunct, OCode *efunct)
{
    bool any = false;
    for (const OCode *r = bfunct; r != efunct && !any; r = r->next)
        any = needsOwnBank(r);
    if (!any)
        return 0;
    // The address whose bank BSR selects for sure, when it is one of an
    // object that may span banks.
    const SymtblEntry *symbol = nullptr;
    int32_t offset = 0;
    int added = 0;
    for (OCode *r = bfunct->next; r != efunct; r = r->next) {
        if (r->type == OC_LABEL || r->type == OC_BRANCH) {
            symbol = nullptr;
            continue;
        }
        if (r->type != OC_INST)
            continue;
        const Instruction *ins = r->data.inst.ins;
        if (needsOwnBank(r)) {
            const Operand &f = ins->operand[0];
            if (symbol == f.symbol && offset == f.offset)
                continue;
            ++added;
            const bool selected = selectOwnBank(r);
            symbol = selected ? f.symbol : nullptr;
            offset = f.offset;
            continue;
        }
        // A MOVLB that a skip before it skips may not have run.
        const Operand &k = ins->operand[0];
        if (r->asmLevel == 0 && ins->opcode == MOVLB && k.type == SYMBOL_OP && spansBanks(k.symbol) &&
            isSkipInst(sGetPrevRealInstruction(r)) == 0) {
            symbol = k.symbol;
            offset = k.offset;
        } else if (r->asmLevel != 0 || ins->opcode == MOVLB || ins->opcode == CALL || ins->opcode == RCALL ||
                   namesBsr(k)) {
            symbol = nullptr;
        }
    }
    return added;
}

} // namespace

bool spansBanks(const SymtblEntry *sym)
{
    return sym != nullptr && (sym->flags & PLACE_SPANS_BANKS) != 0;
}

void markBankSpanningObjects(OCode *head)
{
    // The sections as the emitter fills them: each declaration goes into the
    // data section of its kind in force at its record.
    std::map<std::string, SectionUse> sections;
    std::string udata;
    std::string idata;
    std::set<const SymtblEntry *> placed;
    auto place = [&](SymtblEntry *sym) {
        if (!isRamVariable(sym) || sym->storage == STORAGE_EXTERN || sym->storage == STORAGE_AUTO ||
            (sym->isAlias & 1) != 0 || !placed.insert(sym).second)
            return;
        SectionUse &use = sections[sym->idata != nullptr ? idata : udata];
        use.size += sizeofType(sym->data.var.type);
        use.members.push_back(sym);
    };
    for (OCode *r = head; r != nullptr; r = r->next) {
        if (r->type == OC_SECTION) {
            const OCodeSection &s = r->data.section;
            if (s.type != OC_SECTION_UDATA && s.type != OC_SECTION_IDATA)
                continue;
            const std::string name = s.name != nullptr ? s.name : "";
            (s.type == OC_SECTION_UDATA ? udata : idata) = name;
            SectionUse &use = sections[name];
            if (s.hasAddress != 0 && !use.hasAddress) {
                use.hasAddress = true;
                use.address = static_cast<uint32_t>(s.address);
            }
        } else if (r->type == OC_DECL) {
            SymtblEntry *sym = r->data.decl.sym;
            const SymtblEntry *owner = sym->alias;
            if (sym->storage == STORAGE_EXTERN || (owner != nullptr && owner->storage == STORAGE_EXTERN))
                continue;
            if (owner != nullptr)
                place(sym->alias);
            place(sym);
        } else if (r->type == OC_INST) {
            SymtblEntry *sym = r->data.inst.ins->operand[0].symbol;
            if (r->data.inst.ins->operand[0].type == SYMBOL_OP && isRamVariable(sym) && typeMaySpanBanks(sym))
                sym->flags |= PLACE_SPANS_BANKS;
        }
    }
    // A section larger than a bank, or an absolute one that crosses a bank's
    // end: each of its variables may lie in another bank than the others.
    for (auto &entry : sections) {
        const SectionUse &use = entry.second;
        const uint32_t start = use.hasAddress ? use.address % kBankSize : 0;
        if (start + use.size <= kBankSize)
            continue;
        for (SymtblEntry *sym : use.members)
            sym->flags |= PLACE_SPANS_BANKS;
    }
}

int selectSpanningBanks(OCode *head)
{
    int added = 0;
    OptFunction function;
    for (int found = optFirstFunction(&function, head); found == 0; found = optNextFunction(&function))
        added += selectInFunction(function.bfunct, function.efunct);
    return added;
}
