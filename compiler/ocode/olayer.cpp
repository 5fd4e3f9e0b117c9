// The output-code list: records, constructors, append and insert operations,
// the current sections and the listing dump of a record.
#include "olayer.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "cerror.h"
#include "coffwriter.h"
#include "driver.h"
#include "idata.h"
#include "lifepool.h"
#include "phasepool.h"
#include "ltproc.h"
#include "pcodell.h"
#include "symtbl.h"
#include "tqassert.h"
#include "type.h"

namespace {

// Both pointers are null while no list is open. Once ocOpen has run, the list holds at least one
// record and the tail is the record whose next is null.
OCode *sOCodeList = nullptr;
OCode *sOCodeTail = nullptr;
// Nesting depth of inline assembly; ocAppend stamps it on each record.
int32_t sAsmLevel = 0;
// Indexed directly by section type, which is why callers run checkSectionType first.
CurrentSection sCurrentSection[5];
// One saved copy for each type, not a stack: a second save of the same type replaces the first.
CurrentSection sSavedSection[5];
// The section names of the records and current sections; equal names share
// one copy, which lives until ocFreeList.
std::set<std::string> sSectionNames;

// The pointer stays valid while further names are added, because a std::set does not move its
// elements. A null name stays null.
const char *keepSectionName(const char *name)
{
    if (name == nullptr)
        return nullptr;
    try {
        // For a name already present, insert returns the existing element, so equal names yield
        // the same pointer.
        return sSectionNames.insert(name).first->c_str();
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}

// Stores the pointer that keepSourceName returns rather than the caller's own. It may throw, which
// ocNewInst has to allow for.
OCode *withPos(OCode *record, SourcePos pos)
{
    record->pos.line = pos.line;
    record->pos.file = keepSourceName(pos.file);
    return record;
}

// Leaves the links and asmLevel to ocAppend or the insert operations.
OCode *newKind(uint8_t type)
{
    OCode *record = ocAlloc();
    record->type = type;
    return record;
}

// The caller must then fill the member of target that targetType names, since ocDump chooses the
// member to read by that type.
OCode *newBranch(uint8_t kind, uint8_t targetType, SourcePos pos)
{
    OCode *record = withPos(newKind(kind), pos);
    record->data.branch.type = targetType;
    record->data.branch.form = BRANCH_UNDECIDED;
    return record;
}

OCode *newOffsetBranch(uint8_t kind, int32_t offset, SourcePos pos)
{
    OCode *record = newBranch(kind, LITERAL_BRANCH, pos);
    record->data.branch.target.offset = offset;
    return record;
}

OCode *newSymbolBranch(uint8_t kind, SymtblEntry *label, SourcePos pos)
{
    OCode *record = newBranch(kind, SYMBOL_BRANCH, pos);
    record->data.branch.target.symbol = label;
    return record;
}

// Keeps a bad type from indexing past the section arrays.
void checkSectionType(uint8_t type)
{
    TQ_ASSERT(type >= OC_SECTION_CODE && type <= OC_SECTION_ROMDATA);
}

// The order must follow the values of the OC_* kinds, because ocDump indexes this table with them;
// a new kind needs its name at the same position.
const char *const kKindNames[] = {"OC_START", "OC_NOP",    "OC_BFILE", "OC_EFILE",   "OC_LABEL",  "OC_BFUNCT",
                                  "OC_EFUNCT", "OC_DECL",  "OC_BBLOCK", "OC_EBLOCK", "OC_INST",   "OC_SECTION",
                                  "OC_END",   "OC_BRANCH", "OC_BZ",    "OC_BNZ",     "OC_BC",     "OC_BNC",
                                  "OC_BOV",   "OC_BNOV",   "OC_LIST",  "OC_NOLIST"};

// The initial values of an OC_DECL: 20 constant bytes a line, each address
// item on a line of its own.
void dumpInitialValues(const IData *item)
{
    int count = 0;
    for (; item != nullptr; item = item->next) {
        if (item->type == VALUE_INITIALIZER) {
            std::printf("%02x ", item->value);
            if (++count == 20) {
                std::printf("\n");
                count = 0;
            }
            continue;
        }
        // A low selector prints no word, and one that is neither low nor high prints as UPPER.
        if (item->selector == IDATA_HIGH)
            std::printf("%s ", "HIGH");
        else if (item->selector != IDATA_LOW)
            std::printf("%s ", "UPPER");
        std::printf("&%s", item->sym != nullptr && item->sym->name != nullptr ? item->sym->name : "");
        // The + flag always prints a sign: offset 4 gives "&buf+4" and -2 gives "&buf-2".
        if (item->offset != 0)
            std::printf("%+ld", static_cast<long>(item->offset));
        std::printf("\n");
    }
    // The loop ends only full lines: 45 bytes print as 20, 20 and 5, and the last 5 need this
    // newline.
    if (count != 0)
        std::printf("\n");
}

// Gives printf an empty string instead of a null pointer, which %s must not receive.
const char *nameOf(const SymtblEntry *sym)
{
    return sym != nullptr && sym->name != nullptr ? sym->name : "";
}

} // namespace

namespace {

// The list's records are made and freed in great numbers; the pool serves a
// freed one to the next made. It lasts until the program ends.
RecyclePool<OCode> &recordPool()
{
    // Built on the first call, so code that runs during static initialisation can already use it.
    static RecyclePool<OCode> *pool = new RecyclePool<OCode>();
    return *pool;
}

} // namespace

OCode *ocAlloc()
{
    return recordPool().make();
}

OCode *ocNewStart()
{
    return newKind(OC_START);
}

OCode *ocNewEnd()
{
    return newKind(OC_END);
}

OCode *ocNewNop(SourcePos pos)
{
    return withPos(newKind(OC_NOP), pos);
}

// The record owns a copy of the name, so the caller may reuse its buffer; null becomes an empty
// name.
OCode *ocNewBFile(const char *fileName)
{
    OCode *record = newKind(OC_BFILE);
    const char *name = fileName != nullptr ? fileName : "";
    const size_t length = std::strlen(name);
    // The nothrow form returns null on failure, which leaves room to give the record back before
    // raising the diagnostic.
    record->data.fileName = new (std::nothrow) char[length + 1];
    if (record->data.fileName == nullptr) {
        ocFree(record);
        raiseOutOfMemory();
    }
    // The extra byte is the terminator: "a.c" copies 4 bytes.
    std::memcpy(record->data.fileName, name, length + 1);
    return record;
}

OCode *ocNewEFile()
{
    return newKind(OC_EFILE);
}

// Besides making the record, this ties the symbol to it: ocLabel leads from the symbol to the
// record, and the symbol counts as defined even before the record is linked. A second record for
// the same symbol takes over ocLabel. A null label makes an anonymous record that only a branch by
// node can reach.
OCode *ocNewLabel(SymtblEntry *label, SourcePos pos)
{
    OCode *record = withPos(newKind(OC_LABEL), pos);
    record->data.label = label;
    if (label != nullptr) {
        label->ocLabel = record;
        label->labelFlags |= LABEL_DEFINED;
    }
    return record;
}

OCode *ocNewBFunct(SymtblEntry *funct, SourcePos pos)
{
    OCode *record = withPos(newKind(OC_BFUNCT), pos);
    record->data.funct = funct;
    return record;
}

OCode *ocNewEFunct(SymtblEntry *funct, SourcePos pos)
{
    OCode *record = withPos(newKind(OC_EFUNCT), pos);
    record->data.funct = funct;
    return record;
}

OCode *ocNewBBlock(SourcePos pos)
{
    return withPos(newKind(OC_BBLOCK), pos);
}

OCode *ocNewEBlock(SourcePos pos)
{
    return withPos(newKind(OC_EBLOCK), pos);
}

// Only the pointers are stored, and ocFree releases neither the symbol nor the initial values.
OCode *ocNewDecl(SymtblEntry *sym, IData *idata, SourcePos pos)
{
    OCode *record = withPos(newKind(OC_DECL), pos);
    record->data.decl.sym = sym;
    record->data.decl.idata = idata;
    return record;
}

// Takes ownership of the instruction from the moment of the call: if anything throws, it is freed
// here and the caller must not free it again.
OCode *ocNewInst(Instruction *ins, SourcePos pos)
{
    OCode *record;
    try {
        record = ocAlloc();
    } catch (...) {
        // No record exists yet that could free the instruction, so it is freed directly.
        freeInstruction(ins);
        throw;
    }
    // The type and the instruction go in before withPos can throw, so that ocFree in the handler
    // sees an OC_INST and frees the instruction with the record.
    record->type = OC_INST;
    record->data.inst.ins = ins;
    try {
        withPos(record, pos);
    } catch (...) {
        ocFree(record);
        throw;
    }
    return record;
}

// Only makes the record; the current section changes in ocAddSection.
OCode *ocNewSection(uint8_t type, const char *name, int32_t shared, int32_t overlay, int32_t access,
                    int32_t hasAddress, int32_t address, SourcePos pos)
{
    OCode *record = withPos(newKind(OC_SECTION), pos);
    OCodeSection &section = record->data.section;
    section.name = keepSectionName(name);
    section.type = type;
    section.shared = shared;
    section.overlay = overlay;
    section.access = access;
    section.hasAddress = hasAddress;
    section.address = address;
    return record;
}

OCode *ocNewList(SourcePos pos)
{
    return withPos(newKind(OC_LIST), pos);
}

OCode *ocNewNolist(SourcePos pos)
{
    return withPos(newKind(OC_NOLIST), pos);
}

OCode *ocNewBranchOffset(int32_t offset, SourcePos pos) { return newOffsetBranch(OC_BRANCH, offset, pos); }
OCode *ocNewBzOffset(int32_t offset, SourcePos pos) { return newOffsetBranch(OC_BZ, offset, pos); }
OCode *ocNewBnzOffset(int32_t offset, SourcePos pos) { return newOffsetBranch(OC_BNZ, offset, pos); }
OCode *ocNewBcOffset(int32_t offset, SourcePos pos) { return newOffsetBranch(OC_BC, offset, pos); }
OCode *ocNewBncOffset(int32_t offset, SourcePos pos) { return newOffsetBranch(OC_BNC, offset, pos); }
OCode *ocNewBovOffset(int32_t offset, SourcePos pos) { return newOffsetBranch(OC_BOV, offset, pos); }
OCode *ocNewBnovOffset(int32_t offset, SourcePos pos) { return newOffsetBranch(OC_BNOV, offset, pos); }
// Stores just the symbol, so a forward branch can be made before its label has a record.
OCode *ocNewBranchTo(SymtblEntry *label, SourcePos pos) { return newSymbolBranch(OC_BRANCH, label, pos); }
OCode *ocNewBzTo(SymtblEntry *label, SourcePos pos) { return newSymbolBranch(OC_BZ, label, pos); }
OCode *ocNewBnzTo(SymtblEntry *label, SourcePos pos) { return newSymbolBranch(OC_BNZ, label, pos); }
OCode *ocNewBcTo(SymtblEntry *label, SourcePos pos) { return newSymbolBranch(OC_BC, label, pos); }
OCode *ocNewBncTo(SymtblEntry *label, SourcePos pos) { return newSymbolBranch(OC_BNC, label, pos); }

// Targets the label record itself, which suits the symbol-less labels of ocInsertLabelBefore. That
// record must stay alive as long as the branch does.
OCode *ocNewBranchNode(OCode *label, SourcePos pos)
{
    OCode *record = newBranch(OC_BRANCH, LABEL_BRANCH, pos);
    record->data.branch.target.label = label;
    return record;
}

OCode *ocAppend(OCode *record)
{
    // An open list always has a tail, since ocOpen places OC_START itself; hence no case for an
    // empty list below.
    TQ_ASSERT(sOCodeList);
    // The level is the one at the time of appending, not of making the record.
    record->asmLevel = static_cast<int16_t>(sAsmLevel);
    record->prev = sOCodeTail;
    record->next = nullptr;
    sOCodeTail->next = record;
    sOCodeTail = record;
    return record;
}

// Each ocAdd function makes a record and appends it at once; the returned pointer belongs to the
// list, so callers must not free it.
OCode *ocAddBFile(const char *fileName) { return ocAppend(ocNewBFile(fileName)); }
OCode *ocAddEFile() { return ocAppend(ocNewEFile()); }
OCode *ocAddBFunct(SymtblEntry *funct, SourcePos pos) { return ocAppend(ocNewBFunct(funct, pos)); }
OCode *ocAddEFunct(SymtblEntry *funct, SourcePos pos) { return ocAppend(ocNewEFunct(funct, pos)); }
OCode *ocAddBBlock(SourcePos pos) { return ocAppend(ocNewBBlock(pos)); }
OCode *ocAddEBlock(SourcePos pos) { return ocAppend(ocNewEBlock(pos)); }
OCode *ocAddLabel(SymtblEntry *label, SourcePos pos) { return ocAppend(ocNewLabel(label, pos)); }
OCode *ocAddInst(Instruction *ins, SourcePos pos) { return ocAppend(ocNewInst(ins, pos)); }
OCode *ocAddNop(SourcePos pos) { return ocAppend(ocNewNop(pos)); }
OCode *ocAddList(SourcePos pos) { return ocAppend(ocNewList(pos)); }
OCode *ocAddNolist(SourcePos pos) { return ocAppend(ocNewNolist(pos)); }
OCode *ocAddBranchOffset(int32_t offset, SourcePos pos) { return ocAppend(ocNewBranchOffset(offset, pos)); }
OCode *ocAddBzOffset(int32_t offset, SourcePos pos) { return ocAppend(ocNewBzOffset(offset, pos)); }
OCode *ocAddBnzOffset(int32_t offset, SourcePos pos) { return ocAppend(ocNewBnzOffset(offset, pos)); }
OCode *ocAddBcOffset(int32_t offset, SourcePos pos) { return ocAppend(ocNewBcOffset(offset, pos)); }
OCode *ocAddBncOffset(int32_t offset, SourcePos pos) { return ocAppend(ocNewBncOffset(offset, pos)); }
OCode *ocAddBovOffset(int32_t offset, SourcePos pos) { return ocAppend(ocNewBovOffset(offset, pos)); }
OCode *ocAddBnovOffset(int32_t offset, SourcePos pos) { return ocAppend(ocNewBnovOffset(offset, pos)); }
OCode *ocAddBranchTo(SymtblEntry *label, SourcePos pos) { return ocAppend(ocNewBranchTo(label, pos)); }
OCode *ocAddBzTo(SymtblEntry *label, SourcePos pos) { return ocAppend(ocNewBzTo(label, pos)); }
OCode *ocAddBnzTo(SymtblEntry *label, SourcePos pos) { return ocAppend(ocNewBnzTo(label, pos)); }
OCode *ocAddBcTo(SymtblEntry *label, SourcePos pos) { return ocAppend(ocNewBcTo(label, pos)); }
OCode *ocAddBncTo(SymtblEntry *label, SourcePos pos) { return ocAppend(ocNewBncTo(label, pos)); }
OCode *ocAddBranchNode(OCode *label, SourcePos pos) { return ocAppend(ocNewBranchNode(label, pos)); }

OCode *ocAddSection(uint8_t type, const char *name, int32_t shared, int32_t overlay, int32_t access,
                    int32_t hasAddress, int32_t address, SourcePos pos)
{
    // Checked before the record is linked, since the type indexes sCurrentSection below.
    checkSectionType(type);
    OCode *record = ocAppend(ocNewSection(type, name, shared, overlay, access, hasAddress, address, pos));
    CurrentSection &slot = sCurrentSection[type];
    // Takes the shared copy of the name from the record, as the caller's string may not live long
    // enough.
    slot.name = record->data.section.name;
    slot.type = type;
    slot.shared = shared;
    slot.overlay = overlay;
    slot.access = access;
    slot.hasAddress = hasAddress;
    slot.address = address;
    slot.pos = record->pos;
    return record;
}

// Looks up the current data section to fix the variable's placement, so the section must be set
// before its variables are declared.
OCode *ocAddDecl(SymtblEntry *sym, IData *idata, SourcePos pos)
{
    TQ_ASSERT(sym->type == VARIABLE);
    const Type *type = sym->data.var.type;
    // Variables in program memory, extern ones and automatic ones skip the placement and go
    // straight to the append.
    if (type != nullptr && typeLocation(type) == RAM_LOC && sym->storage != STORAGE_EXTERN &&
        sym->storage != STORAGE_AUTO) {
        // A variable with initial values goes to the current IDATA section, one without to UDATA.
        const CurrentSection &slot = sCurrentSection[idata != nullptr ? OC_SECTION_IDATA : OC_SECTION_UDATA];
        sym->flags |= PLACE_SECTION_KNOWN;
        // The symbol borrows the shared name: it must not be changed or freed through this
        // pointer, and it ends with ocFreeList.
        sym->sectionName = const_cast<char *>(slot.name);
        if (slot.hasAddress == 1) {
            sym->flags |= PLACE_BANK_KNOWN;
            // Bits 8 to 11 of the section's address: 0x3A0 gives bank 3.
            sym->bank = (static_cast<uint32_t>(slot.address) >> 8) & 0x0F;
        }
        const char *section = slot.name != nullptr ? slot.name : "";
        // An access section requires a near variable (2001 otherwise), and a section without
        // access a far one (1303).
        if (slot.access == 1 && type->range != NEAR_RANGE)
            cerror(2001, sym->name, section);
        else if (slot.access == 0 && type->range != FAR_RANGE)
            cerror(1303, sym->name, section);
    }
    return ocAppend(ocNewDecl(sym, idata, pos));
}

// Starts a unit: drops any earlier list, sets up the object file, then appends the four default
// sections and the source file's OC_BFILE. Everything that appends needs this call first.
void ocOpen()
{
    ocFreeList();
    OCode *start = ocNewStart();
    // Set by hand because ocAppend asserts that a list already exists.
    sOCodeList = start;
    sOCodeTail = start;
    const uint8_t device = getProcessor();
    if (!objInit(getObjectFileName(), ltprocFamily(device), device, isGenericCore()))
        cerror(155);
    // Default data sections get the access attribute when the default RAM range is near, so a
    // variable of the default range passes the check in ocAddDecl.
    const int32_t access = getDefaultRange(RAM_LOC) == NEAR_RANGE ? 1 : 0;
    const SourcePos pos = makeSourcePos(0, sourceFullPath.c_str());
    // CODE comes last, so it is the section record nearest to the code that follows.
    const uint8_t order[] = {OC_SECTION_UDATA, OC_SECTION_IDATA, OC_SECTION_ROMDATA, OC_SECTION_CODE};
    for (uint8_t type : order) {
        const bool data = type == OC_SECTION_UDATA || type == OC_SECTION_IDATA;
        ocAddSection(type, defaultSectionName(type), 0, 0, data ? access : 0, 0, 0, pos);
    }
    ocAddBFile(sourceFullPath.c_str());
}

// Adds the closing records only; ocIsOpen still returns 1 and the list stays readable until
// ocFreeList.
void ocClose()
{
    ocAddEFile();
    ocAppend(ocNewEnd());
}

OCode *ocListHead()
{
    TQ_ASSERT(sOCodeList);
    return sOCodeList;
}

OCode *ocListTail()
{
    TQ_ASSERT(sOCodeList);
    return sOCodeTail;
}

int ocIsOpen()
{
    return sOCodeList != nullptr ? 1 : 0;
}

// Does not unlink the record, so take it out of the list first. The type decides what else is
// owned: the name of an OC_BFILE or the instruction of an OC_INST.
void ocFree(OCode *record)
{
    if (record == nullptr)
        return;
    if (record->type == OC_BFILE)
        delete[] record->data.fileName;
    else if (record->type == OC_INST)
        freeInstruction(record->data.inst.ins);
    recordPool().free(record);
}

void ocDisposeEmitted(OCode *record)
{
    // Only the head can go, and never the last record, so the list does not become empty and the
    // tail stays valid. Other requests are ignored.
    if (record == nullptr || record != sOCodeList || record->next == nullptr)
        return;
    sOCodeList = record->next;
    sOCodeList->prev = nullptr;
    if (record->type == OC_BFILE)
        delete[] record->data.fileName;
    else if (record->type == OC_INST)
        disposeInstruction(record->data.inst.ins);
    recordPool().dispose(record);
}

void ocFreeList()
{
    // The list is detached before anything is freed, so the globals never point at freed records.
    OCode *record = sOCodeList;
    sOCodeList = nullptr;
    sOCodeTail = nullptr;
    while (record != nullptr) {
        // Read before the free, after which the record belongs to the pool again.
        OCode *next = record->next;
        ocFree(record);
        record = next;
    }
    sAsmLevel = 0;
    // The slots hold pointers into sSectionNames, so they are blanked before the names go.
    for (int type = 0; type < 5; ++type) {
        sCurrentSection[type] = CurrentSection();
        sSavedSection[type] = CurrentSection();
    }
    sSectionNames.clear();
}

// A counter rather than a flag, so each call needs its own ocLeaveAsm; records appended in between
// carry the raised level.
void ocEnterAsm()
{
    ++sAsmLevel;
}

void ocLeaveAsm()
{
    --sAsmLevel;
}

// Needs a record before the given one, so nothing can be placed ahead of the head.
OCode *ocInsertLabelBefore(OCode *record)
{
    TQ_ASSERT(record->prev != NULL);
    OCode *label = ocNewLabel(nullptr, record->pos);
    // Inserted records bypass ocAppend, so they count as outside inline assembly even beside a
    // record that is inside it.
    label->asmLevel = 0;
    label->prev = record->prev;
    label->next = record;
    // The predecessor is reached through record->prev, so this must come before that link is
    // overwritten.
    record->prev->next = label;
    record->prev = label;
    return label;
}

// Takes over the instruction as ocNewInst does and gives it the position of its neighbour.
OCode *ocInsertInstAfter(Instruction *ins, OCode *record)
{
    OCode *inst = ocNewInst(ins, record->pos);
    inst->asmLevel = 0;
    inst->prev = record;
    inst->next = record->next;
    // The tail moves only if the neighbour really was the tail; a record outside the list may also
    // have a null next.
    if (record->next != nullptr)
        record->next->prev = inst;
    else if (record == sOCodeTail)
        sOCodeTail = inst;
    record->next = inst;
    return inst;
}

// Moves the run first..last without copying. The run must be in list order and after must lie
// outside it, or the links would form a loop. Moving B..C after D in A B C D gives A D B C, with C
// as the new tail.
void ocMoveAfter(OCode *first, OCode *last, OCode *after)
{
    TQ_ASSERT(first->prev != nullptr && after != nullptr);
    OCode *before = first->prev;
    OCode *beyond = last->next;
    before->next = beyond;
    if (beyond != nullptr)
        beyond->prev = before;
    else
        sOCodeTail = before;
    // The run is already cut out here, so after->next is right even when after is the record just
    // ahead of it; that case restores the old order.
    last->next = after->next;
    if (after->next != nullptr)
        after->next->prev = last;
    else
        sOCodeTail = last;
    after->next = first;
    first->prev = after;
}

void ocSaveSection(uint8_t type)
{
    checkSectionType(type);
    sSavedSection[type] = sCurrentSection[type];
}

// Needs an earlier ocSaveSection for this type, since a blank slot would give a section without a
// name.
void ocRestoreSection(uint8_t type)
{
    checkSectionType(type);
    const CurrentSection saved = sSavedSection[type];
    sCurrentSection[type] = saved;
    // The section is reopened without a fixed address: one saved with address 0x300 comes back
    // with hasAddress 0, so ocAddDecl no longer marks the bank as known.
    ocAddSection(type, saved.name, saved.shared, saved.overlay, saved.access, 0, 0, saved.pos);
}

const CurrentSection *ocCurrentSection(uint8_t type)
{
    checkSectionType(type);
    // Points at the live slot, which the next ocAddSection of this type overwrites; copy it to
    // keep the values.
    return &sCurrentSection[type];
}

// Returns 1 for an instruction or a branch and 0 for other records.
int ocDump(const OCode *record)
{
    const long line = record->pos.line;
    const uint8_t kind = record->type;
    switch (kind) {
    case OC_BFILE:
        std::printf("(%4ld): OC_BFILE: %s\n", line, record->data.fileName);
        return 0;
    case OC_EFILE:
        std::printf("(%4ld): OC_EFILE: %s\n", line, "");
        return 0;
    case OC_LABEL:
        if (record->data.label != nullptr)
            std::printf("(%4ld): OC_LABEL: %s\n", line, nameOf(record->data.label));
        else
            std::printf("(%4ld): OC_LABEL\n", line);
        return 0;
    case OC_BFUNCT:
    case OC_EFUNCT:
        std::printf("(%4ld): %s: %s\n", line, kKindNames[kind], nameOf(record->data.funct));
        return 0;
    case OC_DECL:
        std::printf("(%4ld): OC_DECL: %s\n", line, nameOf(record->data.decl.sym));
        dumpInitialValues(record->data.decl.idata);
        return 0;
    case OC_INST:
        // The text sits in a shared buffer that the next instructionText call overwrites, so it is
        // printed at once.
        std::printf("(%4ld):     %s\n", line, instructionText(record->data.inst.ins));
        return 1;
    case OC_BRANCH:
    case OC_BZ:
    case OC_BNZ:
    case OC_BC:
    case OC_BNC:
    case OC_BOV:
    case OC_BNOV:
        switch (record->data.branch.type) {
        case SYMBOL_BRANCH:
            std::printf("(%4ld): %s %s\n", line, kKindNames[kind], nameOf(record->data.branch.target.symbol));
            break;
        case LITERAL_BRANCH:
            std::printf("(%4ld): %s %ld\n", line, kKindNames[kind],
                        static_cast<long>(record->data.branch.target.offset));
            break;
        // Reached by branches to a label record, which may have no name to print.
        default:
            std::printf("(%4ld): %s xxxx\n", line, kKindNames[kind]);
            break;
        }
        return 1;
    default:
        // Kinds past the table print as a number instead of reading beyond its end.
        if (kind < sizeof kKindNames / sizeof kKindNames[0])
            std::printf("(%4ld): %s\n", line, kKindNames[kind]);
        else
            std::printf("(%4ld): OC_%d\n", line, static_cast<int>(kind));
        return 0;
    }
}

