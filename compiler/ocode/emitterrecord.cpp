// The compile record at the end of the symbol table (compilerecord.h): the
// options that change how files call and address each other, per external
// symbol the program-memory pointers of its type, the interrupt routines,
// the banks that the varlocate pragmas promised, and the calls, static
// objects and saved sections of the file's functions, so that the linker
// can refuse files that were compiled to disagree.
//
// - `.tqcc`: the options -ml, -Ol+, -Oa+, -ls.
// - `.romptr` per external symbol (defined or referenced) whose type holds
//   program-memory pointers: their sizes in the order a walk of the type meets
//   them (parameters, results, members, what pointers point to; each
//   structure once), or a function without a prototype or with `...`
//   (interfaceCode).
// - `.isr` per interrupt routine the file defines (its priority).
// - `.bank` per variable whose bank the optimizer took from a varlocate
//   pragma (its bank, or a group with the file's own variables of the
//   section named).
// - `.fn` per function that may run: a `.call` per function its code calls
//   or jumps to (emitInstruction notes each CALL, RCALL, GOTO and BRA to a
//   function that C or inline assembly names, in sFunctionCalls), a `.keep`
//   per data object it keeps static (staticObjectsOf, trnreentry.h; a
//   parameter's alias `#f:N`) and, for a routine, a `.save` per section of
//   its save= list.
// The entries are debug entries with inline names: no string is added, and
// the linker leaves them out of the executable.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "compilerecord.h"
#include "emitter.h"
#include "gensettings.h"
#include "optdalvo.h"
#include "optvarlocate.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trnentry.h"
#include "trninterrupt.h"
#include "trnlayer.h"
#include "trnreentry.h"
#include "type.h"

namespace {

using compilerecord::Kind;

// Appends an entry of the kind: its tag, section and storage class from the
// record's table, an n_type the kind has.
void appendRecordEntry(Kind kind, uint32_t value, uint16_t type)
{
    const compilerecord::KindInfo &info = compilerecord::kindInfo(kind);
    TQ_ASSERT(compilerecord::typeFits(info, type));
    appendSymbolEntry(info.tag, value, compilerecord::kSection, type, compilerecord::kStorageClass);
}

// What a walk of a type meets: the size of each program-memory pointer
// (true for 3 bytes), and whether a function type in it leaves its
// arguments' sizes open.
struct InterfaceWalk {
    std::vector<bool> wide;
    bool open = false;
    // Each structure or union is walked once: a member that points to its
    // own kind ends the walk there.
    std::set<const TagLayout *> seen;

    void walk(const Type *type);
};

void InterfaceWalk::walk(const Type *type)
{
    while (type != nullptr) {
        switch (type->type) {
        case ARRAY_TYPE:
            type = type->next;
            break;
        case POINTER_TYPE:
            // A pointer to program memory (data or a function) is 2 or 3
            // bytes by its range; what it points to is read through it.
            if (type->next != nullptr && type->next->location == ROM_LOC)
                wide.push_back(sizeofType(type) > 2);
            type = type->next;
            break;
        case FUNCTION_TYPE:
            if ((type->data.func.flags & FF_PROTOTYPE) == 0 || (type->data.func.flags & FF_VARIADIC) != 0)
                open = true;
            for (const TypeParam *param = type->data.func.params; param != nullptr; param = param->next)
                walk(param->type);
            type = type->next;
            break;
        case SUE_TYPE: {
            const TagLayout *layout = type->data.sue.type;
            if (layout == nullptr && type->data.sue.tag != nullptr)
                layout = type->data.sue.tag->data.tag.layout;
            if (layout != nullptr && layout->type != ENUM_TAG && seen.insert(layout).second) {
                for (const TagMember *member = layout->data.su.members; member != nullptr; member = member->next)
                    walk(member->type);
            }
            return;
        }
        default:
            return;
        }
    }
}

uint32_t optionBits()
{
    uint32_t bits = 0;
    if (getDefaultRange(ROM_LOC) == FAR_RANGE)
        bits |= compilerecord::kLargeModel;
    if (getDefaultLocalStorage() == STORAGE_STATIC)
        bits |= compilerecord::kStaticLocals;
    if (getDefaultRange(RAM_LOC) == NEAR_RANGE)
        bits |= compilerecord::kAccessData;
    if (isLargeStack())
        bits |= compilerecord::kLargeStack;
    return bits;
}

// The ".bank" entries (index, n_type): each variable whose bank a varlocate
// pragma told the optimizer, where the code takes it from the pragma (not
// from an absolute section of this file, not for a variable that may span
// banks): its bank, or the group of its section together with the file's
// own variables of that section.
std::vector<std::pair<uint32_t, uint16_t>> bankEntries(const EmitterState &s)
{
    std::vector<std::pair<uint32_t, uint16_t>> entries;
    if (getVarlocateList() == nullptr)
        return entries;
    // The entries of the variables this file places and of the external
    // symbols it refers to.
    std::map<const SymtblEntry *, uint32_t> indexOf;
    for (const auto &variable : s.sVariableEntries)
        indexOf.emplace(variable.second, variable.first);
    for (const auto &external : s.sExternalEntries)
        indexOf.emplace(external.second, external.first);
    std::map<std::string, uint16_t> groups;
    std::set<uint32_t> listed;
    for (const VarlocateItem *item = getVarlocateList(); item != nullptr; item = item->next) {
        SymtblEntry *sym = lookupSymbol(item->name, LOOKUP_ALL);
        const auto found = indexOf.find(sym);
        if (sym == nullptr || sym->type != VARIABLE || spansBanks(sym) || found == indexOf.end() ||
            !listed.insert(found->second).second)
            continue;
        const uint32_t index = found->second;
        if (item->kind == VARLOCATE_BANK) {
            if ((sym->flags & PLACE_BANK_KNOWN) != 0 && sym->bank == item->bank)
                entries.emplace_back(index, static_cast<uint16_t>(item->bank & 0x7FFF));
        } else if ((sym->flags & PLACE_SECTION_KNOWN) != 0 && sym->sectionName != nullptr &&
                   std::strcmp(sym->sectionName, item->section) == 0) {
            const auto group = groups.emplace(item->section, static_cast<uint16_t>(groups.size())).first;
            entries.emplace_back(index, static_cast<uint16_t>(compilerecord::kBankGroup | (group->second & 0x7FFF)));
        }
    }
    // The file's own variables of a section that a varlocate named.
    for (const auto &variable : s.sVariableEntries) {
        const SymtblEntry *sym = variable.second;
        if (sym->sectionName == nullptr || spansBanks(sym) || listed.count(variable.first) != 0)
            continue;
        const auto group = groups.find(sym->sectionName);
        if (group != groups.end())
            entries.emplace_back(variable.first,
                                 static_cast<uint16_t>(compilerecord::kBankGroup | (group->second & 0x7FFF)));
    }
    return entries;
}

// The entries of the symbols the file defines and refers to: its own ones
// by the emitter's index, the external references (made last, and indexed
// nowhere else) by their entries.
class Entries {
public:
    explicit Entries(const EmitterState &s)
    {
        for (const auto &external : s.sExternalEntries)
            cExternal.emplace(external.second, external.first);
    }
    bool of(const SymtblEntry *sym, uint32_t &index) const
    {
        if (sym == nullptr)
            return false;
        int32_t at = 0;
        if (symbolIndex(const_cast<SymtblEntry *>(sym), &at) && at >= 0) {
            index = static_cast<uint32_t>(at);
            return true;
        }
        const auto found = cExternal.find(sym);
        if (found == cExternal.end())
            return false;
        index = found->second;
        return true;
    }

private:
    std::unordered_map<const SymtblEntry *, uint32_t> cExternal;
};

// Whether the function may run: a static function that nothing names
// never does (warning 2065), so its calls call nothing.
bool mayRun(const SymtblEntry *function)
{
    return function->type != VARIABLE || function->data.var.linkage != INTERNAL || function->refCount != 0;
}

// The ".fn" groups: per function of the file that may run, the functions
// its code calls or jumps to, the data objects it keeps in static storage
// for its calls, and the sections of a routine's save= list. The linker
// follows the calls across files to the functions that an interrupt
// routine shares with other code, and checks that the routine saves their
// objects.
void appendFunctionGroups(const EmitterState &s)
{
    const Entries entries(s);
    for (std::size_t i = 0; i < s.sFunctionEntries.size(); ++i) {
        const SymtblEntry *function = s.sFunctionEntries[i].second;
        if (function == nullptr || !mayRun(function))
            continue;
        std::vector<uint32_t> calls, keeps, saves;
        uint32_t index = 0;
        for (const SymtblEntry *callee : s.sFunctionCalls[i]) {
            if (entries.of(callee, index))
                calls.push_back(index);
        }
        std::set<uint32_t> kept;
        for (const SymtblEntry *object : staticObjectsOf(function)) {
            // A static parameter lies in its alias "#f:N"; an object of
            // program memory is never written and needs no saving.
            const SymtblEntry *placed = object->alias != nullptr ? object->alias : object;
            const Type *type = placed->type == VARIABLE ? placed->data.var.type : nullptr;
            if (type != nullptr && typeLocation(type) == ROM_LOC)
                continue;
            if (entries.of(placed, index) && kept.insert(index).second)
                keeps.push_back(index);
        }
        if (function->interrupt != nullptr) {
            std::set<uint32_t> listed;
            for (const InterruptSaveItem *item = function->interrupt->saved; item != nullptr; item = item->next) {
                if (item->kind == SAVED_SECTION && entries.of(item->sym, index) && listed.insert(index).second)
                    saves.push_back(index);
            }
        }
        if (calls.empty() && keeps.empty() && saves.empty())
            continue;
        appendRecordEntry(Kind::function, s.sFunctionEntries[i].first, 0);
        for (const uint32_t at : calls)
            appendRecordEntry(Kind::call, at, 0);
        for (const uint32_t at : keeps)
            appendRecordEntry(Kind::keep, at, 0);
        for (const uint32_t at : saves)
            appendRecordEntry(Kind::save, at, 0);
    }
}

} // namespace

uint16_t interfaceCode(const Type *type)
{
    InterfaceWalk walk;
    walk.walk(type);
    const std::size_t n = walk.wide.size();
    uint32_t code = 0;
    if (n <= 13) {
        code = 1u << n;
        for (std::size_t i = 0; i < n; ++i)
            code |= (walk.wide[i] ? 1u : 0u) << (n - 1 - i);
    } else {
        // FNV-1a over the sizes, folded to 14 bits.
        uint32_t hash = 2166136261u;
        for (bool wide : walk.wide)
            hash = (hash ^ (wide ? 3u : 2u)) * 16777619u;
        code = 0x4000u | ((hash ^ (hash >> 14) ^ (hash >> 28)) & 0x3FFFu);
    }
    if (walk.open)
        code |= compilerecord::kInterfaceOpen;
    return static_cast<uint16_t>(code);
}

void appendCompileRecord()
{
    EmitterState *s = emitterState();
    TQ_ASSERT(s != NULL);
    std::vector<std::pair<uint32_t, uint16_t>> entries;
    for (const auto &external : s->sExternalEntries) {
        const SymtblEntry *sym = external.second;
        if (sym == nullptr || sym->type != VARIABLE || sym->data.var.type == nullptr)
            continue;
        const uint16_t code = interfaceCode(sym->data.var.type);
        if (code != compilerecord::kInterfacePlain)
            entries.emplace_back(external.first, code);
    }
    appendRecordEntry(Kind::options, optionBits(), 0);
    for (const auto &entry : entries)
        appendRecordEntry(Kind::interface, entry.first, entry.second);
    // The interrupt routines this file defines, which no code may call and
    // which a vector of the other priority may not reach.
    for (const auto &external : s->sExternalEntries) {
        const SymtblEntry *sym = external.second;
        if (sym != nullptr && sym->interrupt != nullptr && (sym->defFlags & SYM_DEFINED) != 0)
            appendRecordEntry(Kind::isr, external.first,
                              sym->interrupt->highPriority ? compilerecord::kIsrHigh : compilerecord::kIsrLow);
    }
    for (const auto &entry : bankEntries(*s))
        appendRecordEntry(Kind::bank, entry.first, entry.second);
    appendFunctionGroups(*s);
}
