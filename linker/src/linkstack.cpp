// The large stack across files. Code compiled without -ls steps FSR1 and
// moves FSR2 by their low bytes alone (FSR1L, FSR2L), inside one bank; with
// -ls it carries into the high bytes. So once the linker has placed the
// stack across a bank's end, every file whose code moves the stack pointers
// must be compiled with -ls. Code that never names FSR1L or FSR2L (data
// alone, functions without frames or arguments) does not care.
#include "compilerecord.h"
#include "linkagree.h"
#include "linker.h"
#include "linkview.h"
#include "textutil.h"

namespace {

constexpr std::uint32_t kBankSize = 256;

// The input refers to the low byte of a stack pointer.
bool movesStackPointers(const LinkView &view, std::size_t i)
{
    const Coff &input = view.input(i);
    for (std::uint32_t at = 0; at < input.cSymbolTbl.size(); ++at) {
        if (!view.isSymbol(i, at) || !isExtRef(input.cSymbolTbl[at].sym()))
            continue;
        const std::string name = view.symbolName({i, at});
        if (name == "FSR1L" || name == "FSR2L")
            return true;
    }
    return false;
}

} // namespace

int checkStackBanks(const LinkView &view, const Linker &linker, std::string &error)
{
    if (!linker.cHasStackDesc)
        return 1;
    const auto memory = linker.cScnMem.find(linker.cStackScnName);
    if (memory == linker.cScnMem.end() || memory->second == nullptr)
        return 1;
    const std::uint64_t size = memory->second->sectionSize(linker.cStackScnName);
    if (size == 0)
        return 1;
    const std::uint64_t first = memory->second->sectionStart(linker.cStackScnName);
    const std::uint64_t last = first + size - 1;
    if (first / kBankSize == last / kBankSize)
        return 1;
    for (std::size_t i = 0; i < view.inputs(); ++i) {
        const CompileRecord &record = view.record(i);
        if (!record.present || record.has(compilerecord::kLargeStack) || !movesStackPointers(view, i))
            continue;
        error = "the stack (" + hexString(static_cast<std::uint32_t>(first), 2) + " to " +
                hexString(static_cast<std::uint32_t>(last), 2) + ") lies across the bank boundary at " +
                hexString(static_cast<std::uint32_t>(first / kBankSize + 1) * kBankSize, 2) + ", but file '" +
                view.fileName(i) +
                "' was compiled without -ls, which keeps FSR1 and FSR2 inside one bank: compile every file with "
                "-ls, or keep the stack in one bank.";
        return 0;
    }
    return 1;
}
