// The shared view of the checks of files that disagree.
#include "linkview.h"

#include "linker.h"
#include "ltinst.h"
#include "ltinstop.h"

WordReach wordReach(const Data &data, const reloc &rel, bool sameWordAccess)
{
    if (static_cast<std::uint64_t>(rel.r_vaddr) + 2 > data.size())
        return WordReach::Other;
    const unsigned char *bytes = data.ptr() + rel.r_vaddr;
    const std::uint16_t word = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    if (!ltinstIsValid(word, CORE_DALVO))
        return WordReach::Other;
    const std::uint8_t id = ltinstDecode(word, CORE_DALVO);
    if (id == MOVLB)
        return rel.r_type == RELOCT_HIGH || rel.r_type == RELOCT_BANKSEL || rel.r_type == RELOCT_MOVLB
                   ? WordReach::BankSelect
                   : WordReach::Other;
    // A file-register instruction: its register in operand 0 (patched by
    // RELOCT_F or RELOCT_LOW), the access bit in its last operand, one bit.
    if ((rel.r_type != RELOCT_F && rel.r_type != RELOCT_LOW) || sameWordAccess ||
        ltinstOperand0Reloc(id, CORE_DALVO) != RELOCT_F || !ltinstHasOperand1(id, CORE_DALVO))
        return WordReach::Other;
    const int last = ltinstHasOperand2(id, CORE_DALVO) ? 2 : 1;
    if (ltinstOperandWidth(id, CORE_DALVO, 0) != 8 || ltinstOperandWidth(id, CORE_DALVO, last) != 1)
        return WordReach::Other;
    return ltinstOperand(word, CORE_DALVO, last) != 0 ? WordReach::Banked : WordReach::AccessBank;
}

LinkView::LinkView(const Linker &linker)
{
    cInputs.resize(linker.cCoff.size());
    for (std::size_t i = 0; i < linker.cCoff.size(); ++i) {
        Input &in = cInputs[i];
        in.coff = linker.cCoff[i].get();
        in.record = readCompileRecord(*in.coff);
        const std::vector<SymEntry> &table = in.coff->cSymbolTbl;
        in.isSymbol.assign(table.size(), 0);
        for (std::size_t at = 0; at < table.size(); at += 1 + static_cast<std::size_t>(table[at].sym().n_numaux)) {
            in.isSymbol[at] = 1;
            if (isExtDef(table[at].sym()))
                cExternals.emplace(Coff::getName(table[at].sym(), in.coff->cStringTbl, in.coff->inputName()),
                                   SymbolAt{i, static_cast<std::uint32_t>(at)});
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
    const syment sym = symbol(at);
    if (sym.n_scnum > 0) {
        def = at;
        return true;
    }
    if (!isExtRef(sym))
        return false;
    const auto found = cExternals.find(symbolName(at));
    if (found == cExternals.end())
        return false;
    def = found->second;
    return true;
}

int LinkView::sectionKind(const SymbolAt &def) const
{
    const Coff &coff = input(def.input);
    const auto number = coff.cScnNum.find(symbol(def).n_scnum);
    if (number == coff.cScnNum.end())
        return SCN_UNKNOWN;
    const auto header = coff.cScnHdr.find(number->second);
    return header == coff.cScnHdr.end() ? SCN_UNKNOWN : scnKind(header->second);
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
