// The output-code list: every instruction, label, branch, function boundary,
// declaration, section change and listing switch of one translation unit, in
// program order, between code generation and the object file.
//
// The code generator appends records with the ocAdd operations; the
// optimizer rewrites the list in place; the emitter walks it once. The list
// owns its records; a record owns the file name of an OC_BFILE and the
// Instruction of an OC_INST. Symbols and IData lists stay with their makers;
// section names are copied into the module and live until ocFreeList.
//
// ocOpen opens the four default sections, named after the object file;
// ocAddDecl places static variables and checks near and far against the
// section (2001, 1303); ocDump prints a record's -s line. Branches are
// pseudo-instructions that the optimizer binds and resolves (optdalvo.h).
#ifndef OLAYER_H
#define OLAYER_H

#include <cstdint>

#include "instruction.h"
#include "sourcepos.h"

struct HInst;
struct IData;
struct SymtblEntry;

// Record kinds (`OCode::type`).
enum : uint8_t {
    OC_START = 0,
    OC_NOP = 1,
    OC_BFILE = 2,
    OC_EFILE = 3,
    OC_LABEL = 4,
    OC_BFUNCT = 5,
    OC_EFUNCT = 6,
    OC_DECL = 7,
    OC_BBLOCK = 8,
    OC_EBLOCK = 9,
    OC_INST = 10,
    OC_SECTION = 11,
    OC_END = 12,
    OC_BRANCH = 13,  // branch pseudo-instructions: 13 to 19
    OC_BZ = 14,      // conditional ones: 14 to 19
    OC_BNZ = 15,
    OC_BC = 16,
    OC_BNC = 17,
    OC_BOV = 18,
    OC_BNOV = 19,
    OC_LIST = 20,
    OC_NOLIST = 21,
};

// Target kinds of a branch pseudo-instruction (`data.branch.type`).
enum : uint8_t {
    LITERAL_BRANCH = 0,  // a signed count of real instructions from the branch
    SYMBOL_BRANCH = 1,   // a label symbol, whose ocLabel is the target record
    LABEL_BRANCH = 2,    // an OC_LABEL record
};

// The encoding branch resolution chose (`data.branch.form`); 0 when made.
enum : uint8_t {
    BRANCH_UNDECIDED = 0,
};

// Section types of OC_SECTION records (`data.section.type`).
enum : uint8_t {
    OC_SECTION_CODE = 1,
    OC_SECTION_IDATA = 2,
    OC_SECTION_UDATA = 3,
    OC_SECTION_ROMDATA = 4,
};

struct OCode;

struct OCodeSection {
    const char *name;   // the module's copy
    uint8_t type;       // 1 code, 2 idata, 3 udata, 4 romdata
    int32_t shared;     // 0 or 1
    int32_t overlay;
    int32_t access;
    int32_t hasAddress;
    int32_t address;    // the absolute address when hasAddress is 1
};

struct OCodeBranch {
    uint8_t type;       // LITERAL_BRANCH, SYMBOL_BRANCH or LABEL_BRANCH
    union {
        int32_t offset;         // LITERAL_BRANCH: the instruction count
        SymtblEntry *symbol;    // SYMBOL_BRANCH: the label symbol
        OCode *label;           // LABEL_BRANCH: the OC_LABEL record
    } target;
    uint8_t form;       // BRANCH_UNDECIDED, then the resolved form
};

// The narrow fields come first and share one word (a unit's list holds tens
// of thousands of records).
struct OCode {
    uint8_t type;       // OC_START .. OC_NOLIST
    int16_t asmLevel;   // inline-assembly nesting when appended
    int32_t seq;        // sequence number (0 when made; renumbering sets it)
    union {
        struct {
            Instruction *ins;       // OC_INST: owned by the record
        } inst;
        OCodeSection section;       // OC_SECTION
        OCodeBranch branch;         // OC_BRANCH .. OC_BNOV
        struct {
            SymtblEntry *sym;       // OC_DECL: the variable
            IData *idata;           // its initial values, or null
        } decl;
        SymtblEntry *label;         // OC_LABEL: the label, or null
        SymtblEntry *funct;         // OC_BFUNCT, OC_EFUNCT: the function
        char *fileName;             // OC_BFILE: owned by the record
    } data;
    SourcePos pos;      // line 0 and no file for records made without one
    OCode *prev;
    OCode *next;
};

// The section in force for one section type.
struct CurrentSection {
    const char *name;
    uint8_t type;
    int32_t shared;
    int32_t overlay;
    int32_t access;
    int32_t hasAddress;
    int32_t address;
    SourcePos pos;
};

// Constructors: a zero-filled record of the kind, not linked. Exhausted
// memory is the fatal diagnostic 101.
OCode *ocAlloc();
OCode *ocNewStart();
OCode *ocNewEnd();
OCode *ocNewNop(SourcePos pos);
OCode *ocNewBFile(const char *fileName);
OCode *ocNewEFile();
// Binds the symbol (when given) to the record: its ocLabel becomes the
// record and it is marked LABEL_DEFINED.
OCode *ocNewLabel(SymtblEntry *label, SourcePos pos);
OCode *ocNewBFunct(SymtblEntry *funct, SourcePos pos);
OCode *ocNewEFunct(SymtblEntry *funct, SourcePos pos);
OCode *ocNewBBlock(SourcePos pos);
OCode *ocNewEBlock(SourcePos pos);
OCode *ocNewDecl(SymtblEntry *sym, IData *idata, SourcePos pos);
// The record takes ownership of the instruction.
OCode *ocNewInst(Instruction *ins, SourcePos pos);
OCode *ocNewSection(uint8_t type, const char *name, int32_t shared, int32_t overlay, int32_t access,
                    int32_t hasAddress, int32_t address, SourcePos pos);
OCode *ocNewList(SourcePos pos);
OCode *ocNewNolist(SourcePos pos);
OCode *ocNewBranchOffset(int32_t offset, SourcePos pos);
OCode *ocNewBzOffset(int32_t offset, SourcePos pos);
OCode *ocNewBnzOffset(int32_t offset, SourcePos pos);
OCode *ocNewBcOffset(int32_t offset, SourcePos pos);
OCode *ocNewBncOffset(int32_t offset, SourcePos pos);
OCode *ocNewBovOffset(int32_t offset, SourcePos pos);
OCode *ocNewBnovOffset(int32_t offset, SourcePos pos);
OCode *ocNewBranchTo(SymtblEntry *label, SourcePos pos);
OCode *ocNewBzTo(SymtblEntry *label, SourcePos pos);
OCode *ocNewBnzTo(SymtblEntry *label, SourcePos pos);
OCode *ocNewBcTo(SymtblEntry *label, SourcePos pos);
OCode *ocNewBncTo(SymtblEntry *label, SourcePos pos);
OCode *ocNewBranchNode(OCode *label, SourcePos pos);

// Append operations: make the record, append it, return it.
OCode *ocAddBFile(const char *fileName);
OCode *ocAddEFile();
OCode *ocAddBFunct(SymtblEntry *funct, SourcePos pos);
OCode *ocAddEFunct(SymtblEntry *funct, SourcePos pos);
OCode *ocAddBBlock(SourcePos pos);
OCode *ocAddEBlock(SourcePos pos);
OCode *ocAddLabel(SymtblEntry *label, SourcePos pos);
OCode *ocAddInst(Instruction *ins, SourcePos pos);
OCode *ocAddNop(SourcePos pos);
// Places a static RAM variable in the current data section (idata when
// initial values are given, else udata) before appending: its sectionName,
// and its bank when the section has an address. Warns 2001 / errs 1303 when
// its near or far range does not fit the section's access attribute.
OCode *ocAddDecl(SymtblEntry *sym, IData *idata, SourcePos pos);
// Appends the section and makes it the current section of its type.
OCode *ocAddSection(uint8_t type, const char *name, int32_t shared, int32_t overlay, int32_t access,
                    int32_t hasAddress, int32_t address, SourcePos pos);
OCode *ocAddList(SourcePos pos);
OCode *ocAddNolist(SourcePos pos);
OCode *ocAddBranchOffset(int32_t offset, SourcePos pos);
OCode *ocAddBzOffset(int32_t offset, SourcePos pos);
OCode *ocAddBnzOffset(int32_t offset, SourcePos pos);
OCode *ocAddBcOffset(int32_t offset, SourcePos pos);
OCode *ocAddBncOffset(int32_t offset, SourcePos pos);
OCode *ocAddBovOffset(int32_t offset, SourcePos pos);
OCode *ocAddBnovOffset(int32_t offset, SourcePos pos);
OCode *ocAddBranchTo(SymtblEntry *label, SourcePos pos);
OCode *ocAddBzTo(SymtblEntry *label, SourcePos pos);
OCode *ocAddBnzTo(SymtblEntry *label, SourcePos pos);
OCode *ocAddBcTo(SymtblEntry *label, SourcePos pos);
OCode *ocAddBncTo(SymtblEntry *label, SourcePos pos);
OCode *ocAddBranchNode(OCode *label, SourcePos pos);

// Opens the list of a translation unit: OC_START, the object under
// construction (objInit; refused: the fatal 155), the four default sections
// (udata, idata, romdata, code) and OC_BFILE of the source file.
void ocOpen();
// Appends OC_EFILE and OC_END.
void ocClose();
// Stamps the nesting level into the record and links it behind the tail.
OCode *ocAppend(OCode *record);
// Head and tail of the open list (an internal assertion when none is open).
OCode *ocListHead();
OCode *ocListTail();
// 1 while a list is open (between ocOpen and ocFreeList).
int ocIsOpen();
// Frees every record, the module's section names and the current sections;
// the list is closed afterwards. Safe when no list is open.
void ocFreeList();
// Frees one record and what it owns; does not unlink it.
void ocFree(OCode *record);
// Once the emitter has written the head of the open list: unlinks and frees
// it so that the chunks of records and instructions it empties go back to
// the pool blocks, for the object's tables to take (nothing reads a record
// once it is written). The last record stays, so the list stays open until
// ocFreeList; a record that is not the head is left alone.
void ocDisposeEmitted(OCode *record);

void ocEnterAsm();
void ocLeaveAsm();
// Appends an inline-assembly block, every record one nesting level deeper:
// an OC_LABEL per label item, an OC_INST per instruction item (and its WORD2
// for a two-word instruction). An item the selected device's instruction set
// lacks (1252) or whose operand count does not fit (1251) is reported on its
// line and skipped; a symbol where the instruction takes a literal is
// reported (1250) and assembled as 0. The remaining items are still appended.
void ocAddInlineAsm(HInst *list);
// A symbol-less OC_LABEL linked just before the record, with its position.
OCode *ocInsertLabelBefore(OCode *record);
// An OC_INST for the instruction linked just behind the record.
OCode *ocInsertInstAfter(Instruction *ins, OCode *record);
// Moves the records first .. last (linked in that order, the list's start
// record not among them) to just behind the record `after`, which must lie
// outside them.
void ocMoveAfter(OCode *first, OCode *last, OCode *after);

void ocSaveSection(uint8_t type);
// Appends the saved section of the type again, without its address.
void ocRestoreSection(uint8_t type);
// The section in force for a type 1 to 4.
const CurrentSection *ocCurrentSection(uint8_t type);

// Prints the record's line of the source listing; 1 for the records that
// become program words (OC_INST and the branch kinds), else 0.
int ocDump(const OCode *record);

// The record classes, asked of nearly every record by every optimizer pass:
// defined here so that they cost no call.
inline int isBranchPseudoInst(const OCode *record)
{
    return record != nullptr && record->type >= OC_BRANCH && record->type <= OC_BNOV ? 1 : 0;
}

inline int isConditionalBranchPseudoInst(const OCode *record)
{
    return record != nullptr && record->type >= OC_BZ && record->type <= OC_BNOV ? 1 : 0;
}

inline int isRealInstruction(const OCode *record)
{
    return record != nullptr && (record->type == OC_INST || isBranchPseudoInst(record)) ? 1 : 0;
}

#endif
