// Reading the compile record at the end of an input's symbol table.
#include "linkrecord.h"

#include <cstring>

#include "compilerecord.h"

namespace {

// An entry of the record of that name: a symbol entry (no aux entry of the
// one before it), section N_DEBUG, storage class C_NULL, no aux entries.
bool isRecordEntry(const Coff &input, std::size_t at, const char *name)
{
    if (at < input.cAuxType.size() && input.cAuxType[at] != AUX_NONE)
        return false;
    const syment sym = input.cSymbolTbl[at].sym();
    return !isLongName(sym) && sym.n_scnum == compilerecord::kSection &&
           sym.n_sclass == compilerecord::kStorageClass && sym.n_numaux == 0 &&
           inlineName(sym._n_name) == name;
}

} // namespace

std::uint16_t CompileRecord::interfaceOf(std::uint32_t index) const
{
    const auto found = interfaces.find(index);
    return found == interfaces.end() ? compilerecord::kInterfacePlain : found->second;
}

std::size_t compileRecordStart(const Coff &input)
{
    const std::size_t size = input.cSymbolTbl.size();
    std::size_t at = size;
    while (at > 0 && (isRecordEntry(input, at - 1, compilerecord::kInterfaceName) ||
                      isRecordEntry(input, at - 1, compilerecord::kIsrName) ||
                      isRecordEntry(input, at - 1, compilerecord::kBankName)))
        --at;
    if (at > 0 && isRecordEntry(input, at - 1, compilerecord::kOptionsName))
        return at - 1;
    return size;
}

CompileRecord readCompileRecord(const Coff &input)
{
    CompileRecord record;
    const std::size_t start = compileRecordStart(input);
    if (start == input.cSymbolTbl.size())
        return record;
    record.present = true;
    record.options = input.cSymbolTbl[start].sym().n_value;
    for (std::size_t at = start + 1; at < input.cSymbolTbl.size(); ++at) {
        const syment sym = input.cSymbolTbl[at].sym();
        const std::string name = inlineName(sym._n_name);
        if (name == compilerecord::kBankName)
            record.banks.emplace_back(sym.n_value, sym.n_type);
        else if (name == compilerecord::kIsrName)
            record.routines[sym.n_value] = sym.n_type;
        else
            record.interfaces[sym.n_value] = sym.n_type;
    }
    return record;
}
