// Interrupt routines across files. A routine returns with RETFIE, which
// turns the interrupts on again, so no code may call it as a function; and
// a high-priority routine returns with RETFIE 1, which takes W, STATUS and
// BSR from the fast-return registers that a high-priority interrupt fills:
// reached from the low-priority vector (0x18) it restores what another
// interrupt left there. The compiler refuses both where the routine's own
// file shows them; the link sees the others, by the routines that the
// compile record lists: a CALL or RCALL of one, and a jump placed at the low
// vector (the code from 0x18 up to 0x28) to a high-priority one. A routine
// that no code of the link names at all (no goto at a vector, no jump of a
// dispatcher) never runs, and the first interrupt runs into whatever lies at
// the vector: a warning naming it.
#include <set>
#include <utility>

#include "compilerecord.h"
#include "linkagree.h"
#include "linker.h"
#include "linkview.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

constexpr std::uint32_t kLowVector = 0x18;
constexpr std::uint32_t kLowVectorEnd = 0x28;

// The word of the relocation is a CALL or an RCALL.
bool isCallWord(const Data &data, const reloc &rel)
{
    if (rel.r_type == RELOCT_CALL)
        return true;
    if (rel.r_type != RELOCT_BRA || static_cast<std::uint64_t>(rel.r_vaddr) + 2 > data.size())
        return false;
    const std::uint16_t word = static_cast<std::uint16_t>(data.ptr()[rel.r_vaddr] | data.ptr()[rel.r_vaddr + 1] << 8);
    return ltinstIsValid(word, CORE_DALVO) && ltinstDecode(word, CORE_DALVO) == RCALL;
}

} // namespace

int checkInterruptRoutines(const LinkView &view, const Linker &linker, std::string &error)
{
    for (std::size_t b = 0; b < view.inputs(); ++b) {
        if (!view.record(b).present)
            continue;
        const Coff &input = view.input(b);
        for (const std::string &section : view.codeSections(b)) {
            const Data &data = input.cRawData.at(section);
            const auto memory = linker.cScnMem.find(section);
            const std::uint32_t start =
                memory == linker.cScnMem.end() ? 0 : memory->second->loadStart(linker.inputKey(b), section);
            for (const reloc &rel : input.cReloc.at(section)) {
                const bool call = isCallWord(data, rel);
                const std::uint32_t at = start + rel.r_vaddr;
                const bool lowVector = (rel.r_type == RELOCT_GOTO || rel.r_type == RELOCT_BRA) && !call &&
                                       at >= kLowVector && at < kLowVectorEnd && memory != linker.cScnMem.end();
                if (!call && !lowVector)
                    continue;
                SymbolAt def;
                if (!view.definition({b, rel.r_symndx}, def))
                    continue;
                const auto routine = view.record(def.input).routines.find(def.index);
                if (routine == view.record(def.input).routines.end())
                    continue;
                const std::string name = view.symbolName(def);
                const std::string owner = def.input == b ? "" : " of file '" + view.fileName(def.input) + "'";
                if (call) {
                    error = "file '" + view.fileName(b) + "', section '" + section + "', calls '" + name +
                            "', an interrupt routine" + owner +
                            ", as a function: its RETFIE turns the interrupts on. Reach a routine only from its "
                            "vector, and call a function of its own from both.";
                    return 0;
                }
                if (routine->second != compilerecord::kIsrHigh)
                    continue;
                error = "file '" + view.fileName(b) + "' sends the low-priority interrupts (" +
                        hexString(at, 2) + ") to '" + name + "', a high-priority routine" + owner +
                        " (#pragma interrupt), whose RETFIE 1 restores W, STATUS and BSR from the fast-return "
                        "registers, which only a high-priority interrupt fills: declare it with #pragma "
                        "interruptlow, or send the high-priority interrupts (0x08) to it.";
                return 0;
            }
        }
    }
    return 1;
}

void warnUnreachedRoutines(const LinkView &view)
{
    // Every definition that a relocation of any input names.
    std::set<std::pair<std::size_t, std::uint32_t>> named;
    for (std::size_t b = 0; b < view.inputs(); ++b) {
        for (const auto &section : view.input(b).cReloc) {
            for (const reloc &rel : section.second) {
                SymbolAt def;
                if (view.definition({b, rel.r_symndx}, def))
                    named.emplace(def.input, def.index);
            }
        }
    }
    for (std::size_t b = 0; b < view.inputs(); ++b) {
        std::set<std::uint32_t> routines;
        for (const auto &routine : view.record(b).routines)
            routines.insert(routine.first);
        for (const std::uint32_t index : routines) {
            if (named.count({b, index}) != 0)
                continue;
            const std::string name = view.symbolName({b, index});
            const bool high = view.record(b).routines.at(index) == compilerecord::kIsrHigh;
            report(MSG_WARNING, "Linker::checkAgreement()",
                   "interrupt routine '" + name + "' of file '" + view.fileName(b) +
                       "' is reached by no code of the link: no vector leads to it, and an interrupt runs into "
                       "whatever lies at the vector. Place 'goto " + name + "' at " + (high ? "0x08" : "0x18") +
                       " (an absolute code section with an _asm block).",
                   false);
        }
    }
}
