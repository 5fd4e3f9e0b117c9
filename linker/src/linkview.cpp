// The shared view of the checks of files that disagree.
#include "linkview.h"

#include <set>

#include "linker.h"
#include "ltinst.h"
#include "ltinstop.h"

namespace {

// What an instruction does with a relocated operand 0, by identifier: a
// file register with its access bit as operand `accessBit`, a bank select,
// or neither. Found once per identifier.
struct OpcodeUse {
    bool known = false;
    bool fileRegister = false;
    bool bankSelect = false;
    int accessBit = 0;
};

// One slot for each value an 8-bit identifier can take, so the index needs no range check. The
// slot is filled on the first call for an identifier, and later calls return the same reference.
const OpcodeUse &opcodeUse(std::uint8_t id)
{
    static OpcodeUse uses[256];
    OpcodeUse &use = uses[id];
    if (use.known)
        return use;
    use.known = true;
    // A bank select is settled by the identifier alone; fileRegister and accessBit then keep their
    // defaults, and wordReach tests bankSelect first.
    use.bankSelect = id == MOVLB;
    // A file-register instruction: its register in operand 0 (8 bits), the
    // access bit in its last operand, one bit.
    if (!use.bankSelect && ltinstOperand0Reloc(id, CORE_DALVO) == RELOCT_F && ltinstHasOperand1(id, CORE_DALVO)) {
        // The access bit is looked for in the last operand: an instruction with three operands has
        // it at index 2, one with two at index 1. The two widths then confirm the shape, 8 bits
        // for the register and 1 for the access bit; a different shape leaves fileRegister false.
        const int last = ltinstHasOperand2(id, CORE_DALVO) ? 2 : 1;
        use.fileRegister = ltinstOperandWidth(id, CORE_DALVO, 0) == 8 && ltinstOperandWidth(id, CORE_DALVO, last) == 1;
        use.accessBit = last;
    }
    return use;
}

} // namespace

WordReach wordReach(const Data &data, const reloc &rel, bool sameWordAccess)
{
    // A file register's address (RELOCT_F, RELOCT_LOW) or a bank select
    // (the high byte): no other relocation names a register or a bank.
    const bool fileRegister = rel.r_type == RELOCT_F || rel.r_type == RELOCT_LOW;
    const bool bankSelect = rel.r_type == RELOCT_HIGH || rel.r_type == RELOCT_BANKSEL || rel.r_type == RELOCT_MOVLB;
    // The sum is made in 64 bits so that an offset near 2^32 cannot wrap round and pass. With 4
    // bytes of data, offset 2 is accepted (2 + 2 = 4) and offset 3 is refused.
    if ((!fileRegister && !bankSelect) || static_cast<std::uint64_t>(rel.r_vaddr) + 2 > data.size())
        return WordReach::Other;
    const unsigned char *bytes = data.ptr() + rel.r_vaddr;
    // Instruction words lie low byte first: the bytes 0x34 0x12 give 0x1234.
    const std::uint16_t word = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    if (!ltinstIsValid(word, CORE_DALVO))
        return WordReach::Other;
    const OpcodeUse &use = opcodeUse(ltinstDecode(word, CORE_DALVO));
    // Relocation and instruction must agree. A MOVLB whose relocation gives a low byte counts as
    // Other, and so does a file-register instruction with a bank relocation.
    if (use.bankSelect)
        return bankSelect ? WordReach::BankSelect : WordReach::Other;
    if (!use.fileRegister || !fileRegister || sameWordAccess)
        return WordReach::Other;
    return ltinstOperand(word, CORE_DALVO, use.accessBit) != 0 ? WordReach::Banked : WordReach::AccessBank;
}

LinkView::LinkView(const Linker &linker)
{
    cInputs.resize(linker.cCoff.size());
    // This pass must be finished for all inputs before the next loop looks names up, because an
    // input may refer to a definition in a later one. It also sets the coff pointers that
    // symbolName() and codeSections() read.
    for (std::size_t i = 0; i < linker.cCoff.size(); ++i) {
        Input &in = cInputs[i];
        in.coff = linker.cCoff[i].get();
        in.record = readCompileRecord(*in.coff);
        const std::vector<SymEntry> &table = in.coff->cSymbolTbl;
        in.isSymbol.assign(table.size(), 0);
        // Steps over the aux entries, which hold no symbol: after an entry at 0 with two aux
        // entries comes the one at 3. Skipped indexes keep isSymbol 0. When two inputs define the
        // same name, emplace keeps the first.
        for (std::size_t at = 0; at < table.size(); at += 1 + static_cast<std::size_t>(table[at].sym().n_numaux)) {
            in.isSymbol[at] = 1;
            if (isExtDef(table[at].sym()))
                cExternals.emplace(Coff::getName(table[at].sym(), in.coff->cStringTbl, in.coff->inputName()),
                                   SymbolAt{i, static_cast<std::uint32_t>(at)});
        }
    }
    // The definition of every external reference, looked up once; the kind
    // of every section; what each relocation's word of code does.
    for (std::size_t i = 0; i < cInputs.size(); ++i) {
        Input &in = cInputs[i];
        for (const auto &number : in.coff->cScnNum) {
            const auto header = in.coff->cScnHdr.find(number.second);
            if (number.first <= 0 || header == in.coff->cScnHdr.end())
                continue;
            // The vector is indexed by section number, so slot 0 and any gap between numbers stay
            // SCN_UNKNOWN: with sections 1 and 3, kindOf[2] is unknown.
            if (in.kindOf.size() <= static_cast<std::size_t>(number.first))
                in.kindOf.resize(static_cast<std::size_t>(number.first) + 1, SCN_UNKNOWN);
            in.kindOf[static_cast<std::size_t>(number.first)] = scnKind(header->second);
        }
        if (in.record.present) {
            // The at() calls below find their entries because codeSections() names only sections
            // that have both relocations and raw data.
            for (const std::string &section : codeSections(i)) {
                const std::vector<reloc> &relocs = in.coff->cReloc.at(section);
                const Data &data = in.coff->cRawData.at(section);
                // A word whose access bit another relocation sets (RELOCT_ACCESS).
                std::set<std::uint32_t> accessSet;
                // Collected before any word is classified, since the RELOCT_ACCESS entry may come
                // after the relocation of the same word that it affects.
                for (const reloc &rel : relocs) {
                    if (rel.r_type == RELOCT_ACCESS)
                        accessSet.insert(rel.r_vaddr);
                }
                std::vector<WordReach> &list = in.reaches[section];
                list.reserve(relocs.size());
                // One result goes in for each relocation, Other included, so that element k of the
                // list belongs to relocation k.
                for (const reloc &rel : relocs)
                    list.push_back(wordReach(data, rel, accessSet.count(rel.r_vaddr) != 0));
            }
        }
        const std::vector<SymEntry> &table = in.coff->cSymbolTbl;
        in.definedAt.assign(table.size(), SymbolAt{});
        in.definedBy.assign(table.size(), 0);
        for (std::size_t at = 0; at < table.size(); ++at) {
            if (!in.isSymbol[at] || !isExtRef(table[at].sym()))
                continue;
            // References left without a match keep definedBy 0, which definition() reports as
            // false.
            const auto found = cExternals.find(symbolName({i, static_cast<std::uint32_t>(at)}));
            if (found == cExternals.end())
                continue;
            in.definedAt[at] = found->second;
            in.definedBy[at] = 1;
        }
    }
}

bool LinkView::isSymbol(std::size_t i, std::uint32_t index) const
{
    return index < cInputs[i].isSymbol.size() && cInputs[i].isSymbol[index] != 0;
}

std::string LinkView::symbolName(const SymbolAt &at) const
{
    const Coff &coff = input(at.input);
    return Coff::getName(coff.cSymbolTbl[at.index].sym(), coff.cStringTbl, coff.inputName());
}

bool LinkView::definition(const SymbolAt &at, SymbolAt &def) const
{
    if (!isSymbol(at.input, at.index))
        return false;
    // A positive section number means that the input defines the symbol itself, be it external or
    // static, so no lookup by name is made. On a false result def is left untouched.
    const syment sym = symbol(at);
    if (sym.n_scnum > 0) {
        def = at;
        return true;
    }
    const Input &in = cInputs[at.input];
    if (!isExtRef(sym) || !in.definedBy[at.index])
        return false;
    def = in.definedAt[at.index];
    return true;
}

int LinkView::sectionKind(const SymbolAt &def) const
{
    const std::vector<int> &kinds = cInputs[def.input].kindOf;
    const std::int16_t number = symbol(def).n_scnum;
    // Numbers of 0 and below name no section of the input, and a number past the vector had no
    // header when the view was built; both give SCN_UNKNOWN.
    return number > 0 && static_cast<std::size_t>(number) < kinds.size() ? kinds[static_cast<std::size_t>(number)]
                                                                         : SCN_UNKNOWN;
}

bool LinkView::dataDefinition(const SymbolAt &at, SymbolAt &def) const
{
    // def is already filled in when the symbol turns out to lie in code, so a caller may use it
    // only after a true result.
    if (!definition(at, def))
        return false;
    const int kind = sectionKind(def);
    return kind == SCN_UDATA || kind == SCN_IDATA;
}

const std::vector<WordReach> LinkView::kNoReaches;

const std::vector<WordReach> &LinkView::reaches(std::size_t i, const std::string &section) const
{
    // Returns a reference into the view, or to the shared empty list. A caller that walks
    // relocations and reaches side by side must therefore check the size first.
    const auto found = cInputs[i].reaches.find(section);
    return found == cInputs[i].reaches.end() ? kNoReaches : found->second;
}

std::vector<std::string> LinkView::codeSections(std::size_t i) const
{
    std::vector<std::string> names;
    const Coff &coff = input(i);
    for (const auto &number : coff.cScnNum) {
        const auto header = coff.cScnHdr.find(number.second);
        if (header != coff.cScnHdr.end() && scnKind(header->second) == SCN_CODE &&
            coff.cReloc.count(number.second) != 0 && coff.cRawData.count(number.second) != 0)
            names.push_back(number.second);
    }
    return names;
}
