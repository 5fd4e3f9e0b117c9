// Interrupt routines across files. A routine is entered by an interrupt,
// through the jump at its vector, and returns with RETFIE, which turns the
// interrupts on again: no code may call it as a function, jump to it from
// anywhere but a vector (its RETFIE returns to whatever called that code),
// or take its address (a call or jump through it does the same). A
// high-priority routine returns with RETFIE 1, which takes W, STATUS and
// BSR from the fast-return registers that a high-priority interrupt fills:
// reached from the low-priority vector (0x18) it restores what another
// interrupt left there. The compiler refuses all of these where the
// routine's own file shows them; the link sees the others, by the routines
// that the compile records list, in the code and data of every input (one
// without a record too: its references to the routines of compiled files
// count as any). What is a vector's code (linkvectors.h) the link decides
// as the compiler does. A routine that no code of the link names at all
// (no goto at a vector, no jump of a dispatcher) never runs, and the first
// interrupt runs into whatever lies at the vector: a warning naming it.
#include <set>
#include <utility>

#include "compilerecord.h"
#include "linkagree.h"
#include "linker.h"
#include "linkvectors.h"
#include "linkview.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

// What a relocation does with its symbol.
enum class Use { Call, Jump, Address };

// The use, and the offset of the instruction's first word.
struct UseAt {
    Use use;
    std::uint32_t word;
};

// The instruction of the word at the offset, or NOP outside the data and
// for a word that is none.
std::uint8_t opcodeAt(const Data &data, std::uint64_t offset)
{
    if (offset + 2 > data.size())
        return NOP;
    const std::uint16_t word = static_cast<std::uint16_t>(data.ptr()[offset] | data.ptr()[offset + 1] << 8);
    return ltinstIsValid(word, CORE_DALVO) ? ltinstDecode(word, CORE_DALVO) : static_cast<std::uint8_t>(NOP);
}

// A call (CALL, RCALL), a jump (GOTO, BRA, a conditional branch) or an
// address: any relocation of a data section, and any of code that patches
// no call or jump (a literal's bytes, MOVLW, a table's words).
UseAt useOf(const Data &data, const reloc &rel, bool code)
{
    if (!code)
        return {Use::Address, rel.r_vaddr};
    switch (rel.r_type) {
    case RELOCT_CALL:
        return {Use::Call, rel.r_vaddr};
    case RELOCT_GOTO:
    case RELOCT_CONDBRA:
        return {Use::Jump, rel.r_vaddr};
    case RELOCT_BRA:
        return {opcodeAt(data, rel.r_vaddr) == RCALL ? Use::Call : Use::Jump, rel.r_vaddr};
    case RELOCT_CALL2:
        // The second word of a CALL or a GOTO: the first word's use.
        if (rel.r_vaddr >= 2) {
            const std::uint8_t first = opcodeAt(data, rel.r_vaddr - 2);
            if (first == CALL)
                return {Use::Call, rel.r_vaddr - 2};
            if (first == GOTO)
                return {Use::Jump, rel.r_vaddr - 2};
        }
        return {Use::Address, rel.r_vaddr};
    default:
        return {Use::Address, rel.r_vaddr};
    }
}

// The input's section number of a section name, or 0.
std::int16_t sectionNumber(const Coff &input, const std::string &section)
{
    for (const auto &number : input.cScnNum) {
        if (number.second == section)
            return static_cast<std::int16_t>(number.first);
    }
    return 0;
}

// Where the reference lies, for a message: the address, and the function or
// object of the input whose symbol lies there or last before it.
std::string placeText(const LinkView &view, std::size_t b, const std::string &section, std::uint32_t at)
{
    const Coff &input = view.input(b);
    const std::int16_t number = sectionNumber(input, section);
    std::string holder;
    std::uint32_t best = 0;
    for (std::uint32_t i = 0; number > 0 && i < input.cSymbolTbl.size(); ++i) {
        if (!view.isSymbol(b, i))
            continue;
        const syment sym = input.cSymbolTbl[i].sym();
        if (sym.n_scnum != number || (sym.n_sclass != C_EXT && sym.n_sclass != C_STAT) || sym.n_value > at ||
            (!holder.empty() && sym.n_value <= best))
            continue;
        const std::string name = view.symbolName({b, i});
        if (name.empty() || name[0] == '.')
            continue;
        holder = name;
        best = sym.n_value;
    }
    return (holder.empty() ? "" : "in '" + holder + "', ") + "at " + hexString(at, 2);
}

} // namespace

int checkInterruptRoutines(const LinkView &view, const Linker &linker, std::string &error)
{
    const VectorJumps vectors(view, linker);
    for (std::size_t b = 0; b < view.inputs(); ++b) {
        const Coff &input = view.input(b);
        for (const auto &number : input.cScnNum) {
            const std::string &section = number.second;
            const auto relocs = input.cReloc.find(section);
            const auto data = input.cRawData.find(section);
            const auto header = input.cScnHdr.find(section);
            if (relocs == input.cReloc.end() || data == input.cRawData.end() || header == input.cScnHdr.end())
                continue;
            const bool code = scnKind(header->second) == SCN_CODE;
            const auto memory = linker.cScnMem.find(section);
            const std::uint32_t start =
                memory == linker.cScnMem.end() ? 0 : memory->second->loadStart(linker.inputKey(b), section);
            for (const reloc &rel : relocs->second) {
                SymbolAt def;
                if (!view.definition({b, rel.r_symndx}, def))
                    continue;
                const auto routine = view.record(def.input).routines.find(def.index);
                if (routine == view.record(def.input).routines.end())
                    continue;
                const UseAt use = useOf(data->second, rel, code);
                const std::string name = view.symbolName(def);
                const std::string owner = def.input == b ? "" : " of file '" + view.fileName(def.input) + "'";
                const std::string from = "file '" + view.fileName(b) + "', section '" + section + "', ";
                if (use.use == Use::Call) {
                    error = from + "calls '" + name + "', an interrupt routine" + owner +
                            ", as a function: its RETFIE turns the interrupts on. Reach a routine only from its "
                            "vector, and call a function of its own from both.";
                    return 0;
                }
                const std::uint32_t vector = use.use == Use::Jump ? vectors.vectorOf(b, section, use.word) : 0;
                if (vector == kLowVector && routine->second == compilerecord::kIsrHigh) {
                    error = "file '" + view.fileName(b) + "' sends the low-priority interrupts (" +
                            hexString(start + use.word, 2) + ") to '" + name + "', a high-priority routine" + owner +
                            " (#pragma interrupt), whose RETFIE 1 restores W, STATUS and BSR from the fast-return "
                            "registers, which only a high-priority interrupt fills: declare it with #pragma "
                            "interruptlow, or send the high-priority interrupts (0x08) to it.";
                    return 0;
                }
                // A reference within the routine's own file is the
                // compiler's to judge (errors 1236 and 1237).
                if (vector != 0 || def.input == b)
                    continue;
                const std::string place = placeText(view, b, section, start + use.word);
                if (use.use == Use::Jump) {
                    error = from + "jumps to '" + name + "', an interrupt routine" + owner +
                            ", from code that is no interrupt vector's (" + place +
                            "): its RETFIE returns to that code's caller with the interrupts on. Jump to a routine "
                            "only from its vector (the code that an absolute section puts at 0x08 or 0x18), and "
                            "call a function of its own from both.";
                } else {
                    error = from + "takes the address of '" + name + "', an interrupt routine" + owner + " (" +
                            place +
                            "): a call through it runs the routine as a function, whose RETFIE turns the "
                            "interrupts on. Point at an ordinary function instead, which the routine may call too.";
                }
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
