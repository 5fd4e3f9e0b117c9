// The emitter's symbol side: source files, listing switches, functions,
// labels and variables with their initial data, their classes, types and aux
// entries, relocations and the symbols they wait for.
#include <cstdio>
#include <cstring>

#include "cerror.h"
#include "emitter.h"
#include "idata.h"
#include "ltcore.h"
#include "reloct.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trnentry.h"
#include "type.h"

namespace {

EmitterState &state()
{
    EmitterState *s = emitterState();
    TQ_ASSERT(s != NULL);
    return *s;
}

uint32_t entryCount()
{
    return static_cast<uint32_t>(state().sSymbolList.size());
}

// Appends an entry (a symbol or an aux record); its table index.
template <class Record>
uint32_t appendEntry(const Record &record)
{
    EmitterState &s = state();
    const uint32_t index = entryCount();
    // Made zero-filled in place: an aux record writes only its own fields.
    s.sSymbolList.emplace_back();
    coffEncode(record, s.sSymbolList.back().bytes);
    return index;
}

uint32_t appendSymbol(const syment &entry)
{
    return appendEntry(entry);
}

template <class Aux>
uint32_t appendAux(const Aux &aux)
{
    return appendEntry(aux);
}

syment makeEntry(const char *name, uint32_t value, int16_t scnum, uint16_t type, uint8_t sclass, uint8_t numaux)
{
    syment entry;
    coffSetSymbolName(&entry, name);
    entry.n_value = value;
    entry.n_scnum = scnum;
    entry.n_type = type;
    entry.n_sclass = sclass;
    entry.n_numaux = numaux;
    return entry;
}

int16_t numberOf(const EmitterSection *section)
{
    TQ_ASSERT(section->number >= 1 && section->number <= state().sSections.size() &&
              state().sSections[section->number - 1].get() == section);
    return static_cast<int16_t>(section->number);
}

EmitterSection &codeSection()
{
    EmitterSection *code = state().sCodeSection;
    TQ_ASSERT(code != NULL);
    return *code;
}

// An entry at the code section's counter: functions, ".bf", ".ef", labels.
syment codeEntry(const char *name, uint16_t type, uint8_t sclass, uint8_t numaux)
{
    EmitterSection &code = codeSection();
    return makeEntry(name, code.cCtr, numberOf(&code), type, sclass, numaux);
}

// The aux_bobf on top of the pending stack ends at the entry given.
void closePendingAux(uint32_t endIndex)
{
    EmitterState &s = state();
    TQ_ASSERT(!s.sPendingAux.empty());
    const uint32_t at = s.sPendingAux.back();
    aux_bobf aux;
    coffDecode(s.sSymbolList[at].bytes, aux);
    aux.x_endndx = endIndex;
    coffEncode(aux, s.sSymbolList[at].bytes);
    s.sPendingAux.pop_back();
    if (s.sPendingUnlined > 0)
        --s.sPendingUnlined;
}

uint16_t lastLine()
{
    const EmitterSection &code = codeSection();
    return code.lines.empty() ? 0 : code.lines.back().l_lnno;
}

uint8_t tagKind(const Type *type)
{
    if (type->data.sue.type != nullptr)
        return type->data.sue.type->type;
    if (type->data.sue.tag != nullptr)
        return type->data.sue.tag->data.tag.kind;
    return 0xFF;
}

// Keeps an external entry (class C_EXT) for the compile record.
void noteExternalEntry(uint32_t index, SymtblEntry *sym)
{
    if (coffStorageClass(sym) == C_EXT)
        state().sExternalEntries.emplace_back(index, sym);
}

// The index of a symbol that has one, or 0 with *waiting set.
int32_t indexOrWaiting(SymtblEntry *sym, bool *waiting)
{
    int32_t index = 0;
    *waiting = sym == nullptr || !symbolIndex(sym, &index);
    return *waiting ? 0 : index;
}

} // namespace

// ---- source files and listing ----

void objFileBegin(const char *name, int32_t line)
{
    // Any length: the name goes to the string table, so a long path keeps
    // its ".file" entry and with it the line numbers of its code.
    EmitterState &s = state();
    s.sFileNames.emplace_back(name != nullptr ? name : "");
    s.sFileIndexes.push_back(static_cast<int32_t>(entryCount()));
    appendSymbol(makeEntry(".file", 0, N_DEBUG, 0, C_FILE, 1));
    aux_file aux;
    aux.x_offset = coffAddString(s.sFileNames.back().c_str());
    aux.x_incline = static_cast<uint32_t>(line) & 0xFFFF;
    appendAux(aux);
}

void objFileEnd()
{
    EmitterState &s = state();
    if (s.sFileNames.empty())
        return;
    s.sFileNames.pop_back();
    if (s.sFileIndexes.empty())
        return;
    s.sFileIndexes.pop_back();
    appendSymbol(makeEntry(".eof", 0, N_DEBUG, 0, 107, 0));
}

void objListing(int on, int32_t line)
{
    appendSymbol(makeEntry(on ? ".list" : ".nolist", static_cast<uint32_t>(line) & 0xFFFF, N_DEBUG, 0, 108, 0));
}

// ---- functions, blocks and labels ----

void objFunctionBegin(SymtblEntry *function)
{
    EmitterState &s = state();
    if (s.sInFunction)
        return;
    s.sInFunction = true;
    const int32_t index = static_cast<int32_t>(entryCount());
    s.sFunctionIndex = index;
    if (symbolIndex(function, nullptr))
        cerror(153, function->name);
    resolveReferences(function, index);
    recordSymbolIndex(function, index);
    noteExternalEntry(static_cast<uint32_t>(index), function);
    s.sFunctionEntries.emplace_back(static_cast<uint32_t>(index), function);
    s.sFunctionCalls.emplace_back();
    s.sCallsMet.clear();
    appendSymbol(codeEntry(function->name, coffSymbolType(function), coffStorageClass(function), 1));
    appendAux(aux_fcn());
    appendSymbol(codeEntry(".bf", 0, C_FCN, 1));
    s.sPendingAux.push_back(appendAux(aux_bobf()));
    ++s.sPendingUnlined;
}

void objFunctionEnd()
{
    EmitterState &s = state();
    if (!s.sInFunction)
        return;
    s.sInFunction = false;
    appendSymbol(codeEntry(".ef", 0, C_FCN, 1));
    aux_eobf aux;
    aux.x_lnno = lastLine();
    appendAux(aux);
    closePendingAux(entryCount() - 1);
}

void objBlockBegin()
{
    EmitterState &s = state();
    if (!s.sInFunction)
        return;
    ++s.sBlockDepth;
    appendSymbol(codeEntry(".bb", 0, C_BLOCK, 1));
    s.sPendingAux.push_back(appendAux(aux_bobf()));
    ++s.sPendingUnlined;
}

void objBlockEnd()
{
    EmitterState &s = state();
    if (!s.sInFunction || s.sBlockDepth <= 0)
        return;
    --s.sBlockDepth;
    appendSymbol(codeEntry(".eb", 0, C_BLOCK, 1));
    aux_eobf aux;
    aux.x_lnno = lastLine();
    appendAux(aux);
    closePendingAux(entryCount());
}

int emitLabel(SymtblEntry *label)
{
    if (!state().sInFunction)
        return 0;
    if (label == nullptr)
        return 1;
    const int32_t index = static_cast<int32_t>(entryCount());
    if (!recordNewSymbolIndex(label, index))
        cerror(150, label->name);
    appendSymbol(codeEntry(label->name, 0, C_LABEL, 0));
    resolveReferences(label, index);
    return 1;
}

// ---- variables ----

void emitDeclaration(SymtblEntry *sym)
{
    SymtblEntry *alias = sym->alias;
    if (sym->storage == STORAGE_EXTERN || (alias != nullptr && alias->storage == STORAGE_EXTERN) ||
        isTypeFunction(sym->data.var.type) || (sym->isAlias & 1) != 0)
        return;
    if (alias != nullptr)
        emitVariable(alias, alias->idata);
    emitVariable(sym, sym->idata);
}

void emitVariable(SymtblEntry *sym, const IData *data)
{
    EmitterState &s = state();
    const Type *type = sym->data.var.type;
    const bool automatic = sym->storage == STORAGE_AUTO;
    const bool rom = typeLocation(type) == ROM_LOC;
    EmitterSection *section = nullptr;
    if (!automatic) {
        section = rom ? s.sRomdataSection : data != nullptr ? s.sIdataSection : s.sUdataSection;
        TQ_ASSERT(section != NULL);
    }
    // An alias names its owner's storage and takes none of its own: it gets
    // the owner's address, since the owner follows it.
    const uint32_t size = (sym->isAlias & 1) != 0 ? 0 : sizeofType(type);
    if (symbolIndex(sym, nullptr))
        return;
    const int32_t index = static_cast<int32_t>(entryCount());
    resolveReferences(sym, index);
    recordSymbolIndex(sym, index);
    const uint32_t value = automatic ? static_cast<uint32_t>(sym->frameOffset) : section->cCtr;
    const int16_t scnum = automatic ? N_ABS : numberOf(section);
    const uint32_t entry = appendSymbol(makeEntry(sym->name, value, scnum, coffSymbolType(sym), coffStorageClass(sym), 0));
    noteExternalEntry(entry, sym);
    if (!automatic)
        s.sVariableEntries.emplace_back(entry, sym);
    addAuxArrOrVar(sym, entry);
    if (automatic)
        return;

    if (data != nullptr) {
        for (const IData *item = data; item != nullptr; item = item->next) {
            if (item->type == VALUE_INITIALIZER) {
                section->rawData.push_back(item->value);
                continue;
            }
            // An address byte. Addresses have 24 bits: a selector beyond the
            // upper byte (the top byte of a 32-bit slot) is a 0 byte.
            static const uint16_t types[] = {RELOCT_LOW, RELOCT_HIGH, RELOCT_UPPER};
            if (item->selector >= IDATA_LOW && item->selector <= IDATA_UPPER) {
                bool waiting = false;
                const int32_t target = indexOrWaiting(item->sym, &waiting);
                addRelocationAt(section, target, types[item->selector], item->offset, item->sym, waiting);
            }
            section->rawData.push_back(0);
        }
    } else if (rom) {
        section->rawData.insert(section->rawData.end(), size, 0);
    }

    if (!rom) {
        section->cCtr += size;
    } else if (s.sFamily == CORE_DALVO) {
        section->cCtr += size;
    } else if (s.sFamily == CORE_CORRA) {
        section->cCtr += (size + 1) / 2;
        if (size % 2 != 0)
            section->rawData.push_back(0);
    } else {
        cerror(100, "unsupported core detected in emitter");
    }
}

void emitTypedef(SymtblEntry *sym)
{
    if (typedefIndex(sym, nullptr))
        return;
    const uint32_t index = entryCount();
    recordTypedefIndex(sym, static_cast<int32_t>(index));
    appendSymbol(makeEntry(sym->name, 0, N_DEBUG, coffSymbolType(sym), 13, 0));
    addAuxArrOrVar(sym, index);
}

// ---- classes, types and aux entries ----

uint8_t coffStorageClass(const SymtblEntry *sym)
{
    if (sym->type == LABEL_SYM)
        return C_LABEL;
    switch (sym->storage) {
    case STORAGE_EXTERN:
        return C_EXT;
    case STORAGE_STATIC:
        return C_STAT;
    case STORAGE_AUTO:
        return 1;
    case 103:
        return 13;
    default:
        TQ_ASSERT(sym->data.var.linkage == EXTERNAL);
        return C_EXT;
    }
}

uint16_t coffSymbolType(const SymtblEntry *sym)
{
    if (sym->type == LABEL_SYM)
        return 0;
    const Type *type = sym->data.var.type;
    uint32_t derived = 0;
    int level = 0;
    for (; type != nullptr && (type->type == POINTER_TYPE || type->type == FUNCTION_TYPE || type->type == ARRAY_TYPE);
         type = type->next, ++level) {
        const uint32_t code = type->type == POINTER_TYPE ? DT_PTR : type->type == FUNCTION_TYPE ? DT_FCN : DT_ARY;
        // Six levels fit the 16 bits; deeper ones are lost.
        if (level < 6)
            derived |= code << (4 + 2 * level);
    }
    TQ_ASSERT(type != NULL);
    if (type->type == SUE_TYPE) {
        switch (tagKind(type)) {
        case STRUCT_TAG:
            return static_cast<uint16_t>(derived | T_STRUCT);
        case UNION_TAG:
            return static_cast<uint16_t>(derived | T_UNION);
        case ENUM_TAG:
            return static_cast<uint16_t>(derived | T_ENUM);
        default:
            return static_cast<uint16_t>(derived);
        }
    }
    TQ_ASSERT(type->type==SUE_TYPE || type->type == BASIC_TYPE);
    const uint32_t flags = type->data.basic.flags;
    const bool isSigned = (flags & BF_SIGNED) != 0;
    switch (type->data.basic.base) {
    case BT_NONE:
        return 0;
    case BT_VOID:
        return static_cast<uint16_t>(derived);
    case BT_CHAR:
        return static_cast<uint16_t>(derived | (isSigned ? 2 : 12));
    case BT_INT: {
        const uint32_t width = (flags & BF_SHORT) != 0 ? 3 : (flags & BF_LONG) != 0 ? 5 : 4;
        return static_cast<uint16_t>(derived | (isSigned ? width : width + 10));
    }
    case BT_FLOAT:
        return static_cast<uint16_t>(derived | 6);
    case BT_DOUBLE:
        return static_cast<uint16_t>(derived | 7);
    default:
        return static_cast<uint16_t>(derived);
    }
}

namespace {

// A size or element count as a 16-bit field of an aux entry holds it: one
// of 65536 or more (a far object past 64 KB) stays at 65535, "at least that
// many", never a small value. The linker reads the size to refuse a 16-bit
// address of an array that reaches past 64 KB.
uint16_t recordedSize(uint32_t size)
{
    return static_cast<uint16_t>(size > UINT16_MAX ? UINT16_MAX : size);
}

} // namespace

void addAuxArrOrVar(const SymtblEntry *sym, uint32_t entry)
{
    EmitterState &s = state();
    syment symbol = coffSymbolOf(s.sSymbolList[entry]);
    symbol.n_numaux = 0;
    if (coffSymIsArray(symbol)) {
        aux_arr aux;
        addArrayDims(sym, &aux);
        aux.x_size = recordedSize(sizeofType(sym->data.var.type));
        appendAux(aux);
        symbol.n_numaux = 1;
    } else if (coffSymIsSue(symbol)) {
        appendAux(aux_var());
        symbol.n_numaux = 1;
    }
    coffEncode(symbol, s.sSymbolList[entry].bytes);
}

void addArrayDims(const SymtblEntry *sym, aux_arr *aux)
{
    int dimension = 0;
    for (const Type *type = sym->data.var.type;
         type != nullptr && (type->type == POINTER_TYPE || type->type == FUNCTION_TYPE || type->type == ARRAY_TYPE);
         type = type->next) {
        // Four dimensions fit the record: the first four are kept.
        if (type->type == ARRAY_TYPE && dimension < 4)
            aux->x_dimen[dimension++] = recordedSize(type->data.array.count);
    }
}

// ---- relocations and references ----

void addRelocation(EmitterSection *section, int32_t index, uint16_t type, int16_t offset, SymtblEntry *sym,
                   int waiting)
{
    if (sym == nullptr)
        cerror(100, "attempting to relocation on NULL symbol");
    reloc entry;
    const uint64_t items = section->rawData.size();
    entry.r_vaddr = static_cast<uint32_t>(coffScnType(section->header) == 1 ? 2 * items : items);
    entry.r_symndx = static_cast<uint32_t>(index);
    entry.r_offset = offset;
    entry.r_type = type;
    section->relocs.push_back(entry);
    if (waiting)
        addReference(sym, section, static_cast<uint32_t>(section->relocs.size() - 1));
}

uint32_t appendSymbolEntry(const char *name, uint32_t value, int16_t scnum, uint16_t type, uint8_t sclass)
{
    return appendSymbol(makeEntry(name, value, scnum, type, sclass, 0));
}

void populateExternalReferences()
{
    EmitterState &s = state();
    // Entries resolved on the way are null; the list does not grow here.
    for (size_t i = 0; i < s.cReferenceList.size(); ++i) {
        SymtblEntry *sym = s.cReferenceList[i];
        if (sym == nullptr)
            continue;
        if (sym->type != VARIABLE || sym->data.var.linkage != EXTERNAL)
            cerror(151, sym->name);
        const int32_t index = static_cast<int32_t>(
            appendSymbol(makeEntry(sym->name, 0, N_UNDEF, coffSymbolType(sym), coffStorageClass(sym), 0)));
        noteExternalEntry(static_cast<uint32_t>(index), sym);
        resolveReferences(sym, index);
    }
}
