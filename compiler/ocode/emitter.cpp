// The emitter's walk over the output-code list: the listing, sections,
// instruction words with their relocations and line numbers, and the
// assembly of the object at the end of the list.
#include "emitter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "cerror.h"
#include "driver.h"
#include "lifepool.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "olayer.h"
#include "sourcelines.h"
#include "symtbl.h"
#include "tqassert.h"
#include "type.h"

namespace {

// The format's counts of sections, relocations and line numbers are 16 bits.
constexpr size_t kMaxCount = 65535;
// The largest line number of a line-number entry, an include line or a
// listing switch.
constexpr int32_t kMaxLineNumber = 65535;

EmitterState &state()
{
    EmitterState *s = emitterState();
    TQ_ASSERT(s != NULL);
    return *s;
}

EmitterSection *&currentSection(EmitterState &s, uint8_t type)
{
    switch (type) {
    case OC_SECTION_CODE:
        return s.sCodeSection;
    case OC_SECTION_IDATA:
        return s.sIdataSection;
    case OC_SECTION_UDATA:
        return s.sUdataSection;
    default:
        TQ_ASSERT(type == OC_SECTION_ROMDATA);
        return s.sRomdataSection;
    }
}

// The source listing: the source lines up to each record, then the record.
class Listing {
public:
    Listing() : cursor_(getSourceLines()) {}

    void show(const OCode *record)
    {
        if (record->pos.file != nullptr) {
            while (cursor_ != nullptr && std::strcmp(cursor_->file, record->pos.file) == 0 &&
                   cursor_->line <= static_cast<uint32_t>(record->pos.line)) {
                std::printf("\t\t\t\t%s(%d)\t\t%s\n", cursor_->file, static_cast<int>(cursor_->line), cursor_->text);
                cursor_ = cursor_->next;
            }
        }
        std::printf("%4d", words_);
        words_ += ocDump(record);
    }

private:
    const SourceLine *cursor_;
    int words_ = 0;
};

// The object's line numbers are 16 bits wide: a record on a later line is
// error 1312, raised once.
void checkLineNumber(const OCode *record)
{
    EmitterState &s = state();
    if (record->pos.line <= kMaxLineNumber || s.sLineLimitReported)
        return;
    s.sLineLimitReported = true;
    makePositionCurrent(record->pos);
    cerror(1312, std::to_string(record->pos.line).c_str(), std::to_string(kMaxLineNumber).c_str());
}

void emitRecord(OCode *record)
{
    state().sRecordPos = record->pos;
    switch (record->type) {
    case OC_BFILE:
    case OC_INST:
    case OC_LIST:
    case OC_NOLIST:
        checkLineNumber(record);
        break;
    default:
        break;
    }
    switch (record->type) {
    case OC_START:
    case OC_BBLOCK:
    case OC_EBLOCK:
        break;
    case OC_BFILE:
        objFileBegin(record->data.fileName, record->pos.line & 0xFFFF);
        break;
    case OC_EFILE:
        objFileEnd();
        break;
    case OC_LABEL:
        emitLabel(record->data.label);
        break;
    case OC_BFUNCT:
        objFunctionBegin(record->data.funct);
        break;
    case OC_EFUNCT:
        objFunctionEnd();
        break;
    case OC_DECL:
        emitDeclaration(record->data.decl.sym);
        break;
    case OC_INST:
        emitInstruction(record->data.inst.ins, record->pos.line);
        break;
    case OC_SECTION: {
        const OCodeSection &s = record->data.section;
        uint32_t diagnostic = 0;
        if (!emitSection(s.name, s.type, s.shared, s.overlay, s.access, s.hasAddress, s.address, &diagnostic)) {
            makePositionCurrent(record->pos);
            cerror(diagnostic);
        }
        break;
    }
    case OC_END:
        objEnd();
        objFinish();
        break;
    case OC_LIST:
    case OC_NOLIST:
        objListing(record->type == OC_LIST, record->pos.line & 0xFFFF);
        break;
    default:
        // Branches are resolved and no-operations removed before the emitter runs.
        TQ_ASSERT(record->type != OC_NOP && !isBranchPseudoInst(record) && record->type <= OC_NOLIST);
        break;
    }
}

// Reports a count that the object format cannot hold (its counts are 16
// bits wide, the size of code 32 bits): an error of the user's source, which
// leaves no object behind.
void checkCount(uint64_t count, uint64_t limit, const char *what, const std::string &section)
{
    if (count <= limit)
        return;
    const std::string number = std::to_string(count);
    const std::string most = std::to_string(limit);
    cerror(1310, section.c_str(), number.c_str(), what, most.c_str());
}

// The object's symbol table from the entries made.
void makeSymbolTable(EmitterState &s)
{
    if (s.sSymbolList.empty())
        return;
    // The entries move to the object: the emitter makes no more of them.
    s.sCoff->fileHeader.f_nsyms = static_cast<uint32_t>(s.sSymbolList.size());
    s.sCoff->symbols = std::move(s.sSymbolList);
    s.sSymbolList.clear();
}

// The object's sections from the sections made.
void makeSections(EmitterState &s)
{
    if (s.sSections.size() > kMaxCount)
        cerror(1311, std::to_string(s.sSections.size()).c_str(), std::to_string(kMaxCount).c_str());
    for (const std::unique_ptr<EmitterSection> &section : s.sSections) {
        checkCount(section->relocs.size(), kMaxCount, "relocation entries", section->cName);
        checkCount(section->lines.size(), kMaxCount, "line numbers", section->cName);
    }
    CoffFile &coff = *s.sCoff;
    coff.sections.resize(s.sSections.size());
    coff.fileHeader.f_nscns = static_cast<uint16_t>(s.sSections.size());
    // The section's relocations and line numbers move to the object (the
    // emitter is done with them), and its words go once they are bytes: the
    // object does not hold a second copy of them while it is written.
    for (size_t n = 0; n < s.sSections.size(); ++n) {
        EmitterSection &from = *s.sSections[n];
        CoffFileSection &to = coff.sections[n];
        std::memcpy(to.header._s_name, from.header._s_name, 8);
        to.header.s_flags = from.header.s_flags;
        to.header.s_nreloc = static_cast<uint16_t>(from.relocs.size());
        to.relocs = std::move(from.relocs);
        from.relocs.clear();
        to.header.s_nlnno = static_cast<uint16_t>(from.lines.size());
        to.lines = std::move(from.lines);
        from.lines.clear();
        to.header.s_paddr = from.header.s_paddr;
        const size_t items = from.rawData.size();
        switch (coffScnType(from.header)) {
        case OC_SECTION_UDATA:
            to.header.s_size = from.cCtr - from.header.s_paddr;
            break;
        case OC_SECTION_CODE:
            checkCount(items, 0xFFFFFFFFull / 2, "program words", from.cName);
            to.rawData.resize(2 * items);
            for (size_t i = 0; i < items; ++i) {
                to.rawData[2 * i] = static_cast<uint8_t>(from.rawData[i]);
                to.rawData[2 * i + 1] = static_cast<uint8_t>(from.rawData[i] >> 8);
            }
            to.header.s_size = static_cast<uint32_t>(2 * items);
            break;
        default:
            to.rawData.resize(items);
            for (size_t i = 0; i < items; ++i)
                to.rawData[i] = static_cast<uint8_t>(from.rawData[i]);
            to.header.s_size = static_cast<uint32_t>(items);
            break;
        }
        std::vector<uint16_t>().swap(from.rawData);
    }
}

} // namespace

void emitOCodeList(OCode *head)
{
    try {
        Listing listing;
        const bool listed = getSourceListing() != 0;
        for (OCode *record = head; record != nullptr;) {
            OCode *next = record->next;
            if (listed)
                listing.show(record);
            emitRecord(record);
            // The written record goes: the object's tables grow into its memory.
            ocDisposeEmitted(record);
            record = next;
        }
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}

int sectionExists(const char *name)
{
    for (const std::unique_ptr<EmitterSection> &section : state().sSections) {
        if (section->cName == name)
            return 1;
    }
    return 0;
}

EmitterSection *findEmitterSection(const char *name)
{
    for (const std::unique_ptr<EmitterSection> &section : state().sSections) {
        if (section->cName == name)
            return section.get();
    }
    TQ_ASSERT(!"the section exists");
    return nullptr;
}

int sectionNumber(const char *name)
{
    const EmitterState &s = state();
    for (size_t n = 0; n < s.sSections.size(); ++n) {
        if (s.sSections[n]->cName == name)
            return static_cast<int>(n + 1);
    }
    TQ_ASSERT(!"the section exists");
    return 0;
}

EmitterSection *newEmitterSection(const char *name, uint8_t type, int32_t shared, int32_t overlay,
                                  int32_t access, int32_t hasAddress, int32_t address)
{
    EmitterState &s = state();
    s.sSections.push_back(std::make_unique<EmitterSection>());
    EmitterSection &section = *s.sSections.back();
    section.cName = name;
    section.number = s.sSections.size();
    coffSetSectionName(&section.header, name);
    coffScnSetFlags(&section.header, type, hasAddress, shared, overlay, access);
    if (hasAddress) {
        section.header.s_paddr = static_cast<uint32_t>(address);
        section.cCtr = static_cast<uint32_t>(address);
    }
    return &section;
}

int emitSection(const char *name, uint8_t type, int32_t shared, int32_t overlay, int32_t access,
                int32_t hasAddress, int32_t address, uint32_t *diagnostic)
{
    EmitterState &s = state();
    if (s.sInFunction) {
        *diagnostic = 1051;
        return 0;
    }
    std::string chosen = name != nullptr && name[0] != '\0' ? name : defaultSectionName(type);
    bool made = false;
    if (!sectionExists(chosen.c_str())) {
        newEmitterSection(chosen.c_str(), type, shared, overlay, access, hasAddress, address);
        made = true;
    }
    EmitterSection *scn = findEmitterSection(chosen.c_str());
    TQ_ASSERT(scn);
    if (coffScnType(scn->header) != type)
        *diagnostic = 1054;
    else if (coffScnIsShared(scn->header) != (shared != 0))
        *diagnostic = 1053;
    else if (coffScnIsOverlay(scn->header) != (overlay != 0))
        *diagnostic = 1052;
    else if (!made && hasAddress)
        *diagnostic = 1050;
    else
        *diagnostic = 0;
    if (*diagnostic != 0)
        return 0;
    currentSection(s, type) = scn;
    return 1;
}

namespace {

// A call of, or a jump to, a function that the file's C code or inline
// assembly names (the math library's routines, which the code generator
// calls, are named by none): one of the open function's calls for the
// compile record.
void noteCallOf(EmitterState &s, const Instruction *instruction)
{
    const uint8_t opcode = instruction->opcode;
    if ((opcode != CALL && opcode != RCALL && opcode != GOTO && opcode != BRA) || s.sFunctionCalls.empty())
        return;
    const Operand &op = instruction->operand[0];
    SymtblEntry *callee = op.type == SYMBOL_OP ? op.symbol : nullptr;
    if (callee == nullptr || callee->type != VARIABLE || !isTypeFunction(callee->data.var.type) ||
        (callee->refCount == 0 && (callee->defFlags & SYM_DEFINED) == 0) ||
        callee == s.sFunctionEntries.back().second || !s.sCallsMet.insert(callee).second)
        return;
    s.sFunctionCalls.back().push_back(callee);
}

} // namespace

int emitInstruction(const Instruction *instruction, int32_t line)
{
    EmitterState &s = state();
    if (!s.sInFunction)
        return 0;
    EmitterSection *code = s.sCodeSection;
    TQ_ASSERT(code != NULL);
    if (line != 0) {
        if (s.sFileIndexes.empty())
            return 0;
        coff_lineno entry;
        entry.l_srcndx = static_cast<uint32_t>(s.sFileIndexes.back());
        entry.l_lnno = static_cast<uint16_t>(line);
        entry.l_paddr = code->cCtr;
        entry.l_flags = 1;
        entry.l_fcnndx = static_cast<uint32_t>(s.sFunctionIndex);
        code->lines.push_back(entry);
        // The open records without a line take this one; the others keep theirs.
        for (std::size_t n = s.sPendingAux.size() - s.sPendingUnlined; n < s.sPendingAux.size(); ++n) {
            const uint32_t at = s.sPendingAux[n];
            aux_bobf aux;
            decodeRecord(s.sSymbolList[at].bytes, aux);
            TQ_ASSERT(aux.x_lnno == 0);
            aux.x_lnno = static_cast<uint16_t>(line);
            encodeRecord(aux, s.sSymbolList[at].bytes);
        }
        // A line beyond 16 bits (error 1312) can leave a record at 0.
        if (static_cast<uint16_t>(line) != 0)
            s.sPendingUnlined = 0;
    }

    noteCallOf(s, instruction);
    int32_t index[3] = {0, 0, 0};
    bool waiting[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        const Operand &op = instruction->operand[i];
        if (op.type == SYMBOL_OP)
            waiting[i] = op.symbol == nullptr || !symbolIndex(op.symbol, &index[i]);
    }

    uint16_t word = 0;
    if (instruction->opcode == BANKSEL) {
        TQ_ASSERT(s.sFamily != CORE_DALVO);
        if (s.sFamily != CORE_CORRA)
            return 1;
        ltinstSetOpcode(&word, NOP, s.sFamily);
        const Operand &op = instruction->operand[0];
        addRelocation(code, index[0], RELOCT_BANKSEL, static_cast<int16_t>(op.offset), op.symbol, waiting[0]);
    } else {
        for (int i = 0; i < 3; ++i) {
            const Operand &op = instruction->operand[i];
            if (op.type == SYMBOL_OP && op.relocType != -1)
                addRelocationAt(code, index[i], static_cast<uint16_t>(op.relocType), op.offset, op.symbol,
                                waiting[i]);
        }
        uint32_t values[3] = {0, 0, 0};
        unsigned literals = 0;
        for (int i = 0; i < 3; ++i) {
            const Operand &op = instruction->operand[i];
            if (op.type == LITERAL_OP) {
                values[i] = static_cast<uint32_t>(op.value) & 0xFFFF;
                literals |= 1u << i;
            }
        }
        word = ltinstEncode(instruction->opcode, s.sFamily, values, literals);
    }
    code->rawData.push_back(word);
    code->cCtr += s.sFamily == CORE_DALVO ? 2 : 1;
    return 1;
}

void objEnd()
{
    EmitterState &s = state();
    anchorWideRelocations();
    populateExternalReferences();
    appendCompileRecord();
    makeSymbolTable(s);
    buildStringTable();
    makeSections(s);
    // A compilation with errors leaves no object behind.
    if (getErrorCount() != 0)
        return;
    coffFileLayout(s.sCoff);
    // Both errors are about the object file, not a line of the source.
    const char *failure = nullptr;
    std::string reason;
    switch (coffFileWriteChecked(s.sCoff, &failure, reason)) {
    case COFF_WRITTEN:
        break;
    case COFF_NOT_OPENED:
        cerrorFile(1500, reason.c_str(), s.sCoff->name.c_str());
        break;
    case COFF_NOT_WRITTEN: {
        // The writer's message names the part and the file.
        const int length = std::snprintf(nullptr, 0, failure, s.sCoff->name.c_str());
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::snprintf(&text[0], text.size(), failure, s.sCoff->name.c_str());
        text.resize(static_cast<std::size_t>(length));
        text.erase(text.find_last_not_of(' ') + 1);
        // The host's reason follows, a sentence of its own ("No space left
        // on device.").
        cerrorFile(1504, reason.c_str(), text.c_str());
        break;
    }
    }
}

void printSections()
{
    const EmitterState &s = state();
    std::printf("printSections()--------------------------------------\n");
    for (const std::unique_ptr<EmitterSection> &section : s.sSections) {
        std::printf("cName='%s', cCtr=%lx\n", section->cName.c_str(), static_cast<unsigned long>(section->cCtr));
        const scnhdr &h = section->header;
        std::printf("  s_name='%s' s_paddr=%s", coffNameOf(nullptr, h._s_name).c_str(), formatHex(h.s_paddr, 4));
        std::printf(" s_size=%u s_nreloc=%u s_nlnno=%u", h.s_size, h.s_nreloc, h.s_nlnno);
        std::printf(" s_flags=%s\n", formatHex(h.s_flags, 4));
    }
}
