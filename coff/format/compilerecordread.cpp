// Reading and checking the compile record at the end of an object's symbol
// table (compilerecord.h, compilerecordread.h).
#include "compilerecordread.h"

#include "compilerecord.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

using namespace compilerecord;

const char *const kKinds[] = {kOptionsName, kInterfaceName, kIsrName, kBankName,
                              kFunctionName, kCallName,     kKeepName, kSaveName};

bool isAux(const Coff &input, std::size_t at)
{
    return at < input.cAuxType.size() && input.cAuxType[at] != AUX_NONE;
}

// The record kind of the entry (one of kKinds), or "" for any other entry:
// a symbol entry (not an aux entry) with an inline name of a kind, section
// N_DEBUG, storage class C_NULL and no aux entry.
std::string kindOf(const Coff &input, std::size_t at)
{
    if (isAux(input, at))
        return "";
    const syment sym = input.cSymbolTbl[at].sym();
    if (isLongName(sym) || sym.n_scnum != kSection || sym.n_sclass != kStorageClass || sym.n_numaux != 0)
        return "";
    const std::string name = inlineName(sym._n_name);
    for (const char *kind : kKinds) {
        if (name == kind)
            return name;
    }
    return "";
}

// The kind of section that holds a defined symbol (SCN_*), SCN_UNKNOWN for
// any other.
int sectionKindOf(const Coff &input, const syment &sym)
{
    if (sym.n_scnum <= 0)
        return SCN_UNKNOWN;
    const auto number = input.cScnNum.find(sym.n_scnum);
    if (number == input.cScnNum.end())
        return SCN_UNKNOWN;
    const auto header = input.cScnHdr.find(number->second);
    return header == input.cScnHdr.end() ? SCN_UNKNOWN : scnKind(header->second);
}

// The name of a symbol for a message, without the fatal lookup of getName.
std::string shownName(const Coff &input, const syment &sym)
{
    if (!isLongName(sym))
        return inlineName(sym._n_name);
    const auto found = input.cStringTbl.find(sym._n_offset());
    return found == input.cStringTbl.end() ? std::string() : found->second;
}

class RecordReader {
public:
    RecordReader(const Coff &input, CompileRecord &record, std::string &fault)
        : cInput(input), cRecord(record), cFault(fault)
    {
    }

    bool read();

private:
    std::string entry(std::size_t at, const std::string &kind) const
    {
        return "entry " + std::to_string(at) + " ('" + kind + "')";
    }
    bool fail(const std::string &text)
    {
        cFault = text;
        return false;
    }
    // The symbol entry the record entry's n_value names, before the record.
    bool target(std::size_t at, const std::string &kind, syment &sym);
    // The symbol's kind suits the entry's.
    bool suits(const std::string &kind, const syment &sym) const;
    // The entry's n_type is one its kind has.
    bool knownType(std::size_t at, const std::string &kind, std::uint16_t type);
    const char *wanted(const std::string &kind) const;
    // One symbol recorded once per kind (and per group for its entries).
    bool once(std::size_t at, const std::string &kind, std::uint32_t index, std::uint16_t type,
              std::unordered_map<std::uint32_t, std::pair<std::size_t, std::uint16_t>> &seen);

    const Coff &cInput;
    CompileRecord &cRecord;
    std::string &cFault;
    std::size_t cStart = 0;
};

bool RecordReader::target(std::size_t at, const std::string &kind, syment &sym)
{
    const std::uint32_t index = cInput.cSymbolTbl[at].sym().n_value;
    const std::size_t size = cInput.cSymbolTbl.size();
    if (index >= size)
        return fail(entry(at, kind) + " names entry " + std::to_string(index) + ", past the symbol table's " +
                    std::to_string(size) + " entries");
    if (index >= cStart)
        return fail(entry(at, kind) + " names entry " + std::to_string(index) +
                    (index == at ? ", itself" : ", an entry of the record"));
    if (isAux(cInput, index))
        return fail(entry(at, kind) + " names entry " + std::to_string(index) + ", an aux entry");
    sym = cInput.cSymbolTbl[index].sym();
    if (suits(kind, sym))
        return true;
    const std::string name = shownName(cInput, sym);
    return fail(entry(at, kind) + " names entry " + std::to_string(index) +
                (name.empty() ? "" : " ('" + name + "')") + ", which is no " + wanted(kind));
}

bool RecordReader::suits(const std::string &kind, const syment &sym) const
{
    const int section = sectionKindOf(cInput, sym);
    const bool external = sym.n_sclass == C_EXT;
    const bool ownOrExternal = external || sym.n_sclass == C_STAT;
    const bool reference = isExtRef(sym);
    const bool data = section == SCN_UDATA || section == SCN_IDATA;
    // The compiler writes a function's entry with the function type, every
    // other object's with its own: a register is a referenced variable,
    // and a section reference (".NAME", the sections of a save= list) has
    // no type at all.
    const bool function = isFunctionSym(sym);
    const std::string name = reference ? shownName(cInput, sym) : std::string();
    const bool sectionReference = name.size() > 1 && name[0] == '.';
    if (kind == kInterfaceName)
        return external && (sym.n_scnum > 0 || reference);
    if (kind == kIsrName)
        return external && section == SCN_CODE && function;
    if (kind == kBankName)
        return ownOrExternal && (data || reference) && !function && !sectionReference;
    if (kind == kFunctionName)
        return ownOrExternal && section == SCN_CODE && function;
    if (kind == kCallName)
        return ((ownOrExternal && section == SCN_CODE) || reference) && function && !sectionReference;
    if (kind == kKeepName)
        return ownOrExternal && data && !function;
    // kSaveName: a section reference.
    return sectionReference && !function;
}

bool RecordReader::knownType(std::size_t at, const std::string &kind, std::uint16_t type)
{
    if (kind == kInterfaceName) {
        // Every code tells the sizes in its low 15 bits, a 1 bit above them
        // (compilerecord.h): 0 there is no code.
        if ((type & ~kInterfaceOpen) != 0)
            return true;
        return fail(entry(at, kind) + " gives interface code " + hexString(type, 2) +
                    ", which tells no pointer sizes");
    }
    if (kind == kIsrName) {
        if (type == kIsrHigh || type == kIsrLow)
            return true;
        return fail(entry(at, kind) + " gives priority " + std::to_string(type) + ", neither " +
                    std::to_string(kIsrHigh) + " (high) nor " + std::to_string(kIsrLow) + " (low)");
    }
    // A bank or a group of banks: any value. The other entries have none.
    if (kind == kBankName || type == 0)
        return true;
    return fail(entry(at, kind) + " has type " + hexString(type, 2) + ", where a '" + kind +
                "' entry has type 0");
}

const char *RecordReader::wanted(const std::string &kind) const
{
    if (kind == kInterfaceName)
        return "external symbol";
    if (kind == kIsrName)
        return "external function of the file";
    if (kind == kBankName)
        return "variable";
    if (kind == kFunctionName)
        return "function of the file";
    if (kind == kCallName)
        return "function";
    if (kind == kKeepName)
        return "data object of the file";
    return "section reference";
}

bool RecordReader::once(std::size_t at, const std::string &kind, std::uint32_t index, std::uint16_t type,
                        std::unordered_map<std::uint32_t, std::pair<std::size_t, std::uint16_t>> &seen)
{
    const auto first = seen.emplace(index, std::make_pair(at, type));
    if (first.second)
        return true;
    const std::string name = shownName(cInput, cInput.cSymbolTbl[index].sym());
    const std::string what = name.empty() ? "entry " + std::to_string(index) : "'" + name + "'";
    const std::string earlier = "entry " + std::to_string(first.first->second.first);
    if (first.first->second.second != type)
        return fail(entry(at, kind) + " contradicts " + earlier + " on " + what + " (" +
                    hexString(first.first->second.second, 2) + " there, " + hexString(type, 2) + " here)");
    return fail(entry(at, kind) + " records " + what + " again, as " + earlier + " does");
}

bool RecordReader::read()
{
    const std::size_t size = cInput.cSymbolTbl.size();
    // The ".tqcc" entry and the entries of the record's shape before it.
    std::size_t options = size;
    for (std::size_t at = 0; at < size; ++at) {
        const std::string kind = kindOf(cInput, at);
        if (kind.empty())
            continue;
        if (kind != kOptionsName) {
            if (options == size)
                return fail(entry(at, kind) + " stands before the record's '.tqcc' entry, or in an object "
                                              "without one");
            continue;
        }
        if (options != size)
            return fail(entry(at, kind) + " is a second '.tqcc' entry (the first is entry " +
                        std::to_string(options) + ")");
        options = at;
    }
    if (options == size)
        return true;
    cStart = options;
    for (std::size_t at = options + 1; at < size; ++at) {
        if (kindOf(cInput, at).empty())
            return fail("entry " + std::to_string(at) +
                        " follows the record's '.tqcc' entry but is none of the record's: the record must close "
                        "the symbol table");
    }
    cRecord.present = true;
    cRecord.options = cInput.cSymbolTbl[options].sym().n_value;
    if ((cRecord.options & ~kKnownOptions) != 0)
        return fail(entry(options, kOptionsName) + " sets option bits " +
                    hexString(cRecord.options & ~kKnownOptions, 4) + " that these tools do not know");
    if (!knownType(options, kOptionsName, cInput.cSymbolTbl[options].sym().n_type))
        return false;

    using Seen = std::unordered_map<std::uint32_t, std::pair<std::size_t, std::uint16_t>>;
    Seen interfaces, routines, banks, functions, calls, keeps, saves;
    std::vector<std::size_t> saveEntries;   // per group of a function, its first ".save"
    for (std::size_t at = options + 1; at < size; ++at) {
        const std::string kind = kindOf(cInput, at);
        const syment entrySym = cInput.cSymbolTbl[at].sym();
        syment sym;
        if (!target(at, kind, sym))
            return false;
        const std::uint32_t index = entrySym.n_value;
        const std::uint16_t type = entrySym.n_type;
        if (!knownType(at, kind, type))
            return false;
        if (kind == kInterfaceName) {
            if (!once(at, kind, index, type, interfaces))
                return false;
            cRecord.interfaces[index] = type;
        } else if (kind == kIsrName) {
            if (!once(at, kind, index, type, routines))
                return false;
            cRecord.routines[index] = type;
        } else if (kind == kBankName) {
            if (!once(at, kind, index, type, banks))
                return false;
            cRecord.banks.emplace_back(index, type);
        } else if (kind == kFunctionName) {
            if (!once(at, kind, index, 0, functions))
                return false;
            cRecord.functions.emplace_back();
            cRecord.functions.back().index = index;
            saveEntries.push_back(0);
            calls.clear();
            keeps.clear();
            saves.clear();
        } else {
            if (cRecord.functions.empty())
                return fail(entry(at, kind) + " stands outside a function's group: no '.fn' entry comes "
                                              "before it");
            CompileRecord::Function &function = cRecord.functions.back();
            if (kind == kCallName) {
                if (!once(at, kind, index, 0, calls))
                    return false;
                function.calls.push_back(index);
            } else if (kind == kKeepName) {
                if (!once(at, kind, index, 0, keeps))
                    return false;
                function.keeps.push_back(index);
            } else {
                if (!once(at, kind, index, 0, saves))
                    return false;
                function.saves.push_back(index);
                if (saveEntries.back() == 0)
                    saveEntries.back() = at;
            }
        }
    }
    // The routines' lists are the only ones of sections.
    for (std::size_t i = 0; i < cRecord.functions.size(); ++i) {
        const CompileRecord::Function &function = cRecord.functions[i];
        if (!function.saves.empty() && cRecord.routines.count(function.index) == 0)
            return fail(entry(saveEntries[i], kSaveName) + " lists a section saved by '" +
                        shownName(cInput, cInput.cSymbolTbl[function.index].sym()) +
                        "', which no '.isr' entry makes an interrupt routine");
    }
    return true;
}

} // namespace

std::uint16_t CompileRecord::interfaceOf(std::uint32_t index) const
{
    const auto found = interfaces.find(index);
    return found == interfaces.end() ? kInterfacePlain : found->second;
}

std::size_t compileRecordStart(const Coff &input)
{
    const std::size_t size = input.cSymbolTbl.size();
    std::size_t at = size;
    while (at > 0) {
        const std::string kind = kindOf(input, at - 1);
        if (kind.empty())
            return size;
        --at;
        if (kind == kOptionsName)
            return at;
    }
    return size;
}

bool readCompileRecord(const Coff &input, CompileRecord &record, std::string &fault)
{
    record = CompileRecord();
    fault.clear();
    RecordReader reader(input, record, fault);
    if (reader.read())
        return true;
    record = CompileRecord();
    return false;
}

CompileRecord readCompileRecord(const Coff &input)
{
    CompileRecord record;
    std::string fault;
    readCompileRecord(input, record, fault);
    return record;
}

int checkCompileRecord(const Coff &input)
{
    CompileRecord record;
    std::string fault;
    if (readCompileRecord(input, record, fault))
        return 1;
    report(MSG_ERROR, "checkCompileRecord()",
           "Coff file '" + input.inputName() + "' has a damaged compile record: " + fault + ".", false);
    return 0;
}
