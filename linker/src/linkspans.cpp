// Objects across a bank's end. The compiler selects the bank of an object
// once for all its bytes (MOVLB of one of its addresses, then its bytes with
// the access bit 1), unless it sees that the object may span banks: then
// each byte it reaches gets a MOVLB of its own address. A file sees that
// only from the object's size as it declares it, or from the section it
// defines it in; another file that declares an object that fits a bank
// reaches it as one bank. So when the linker has placed an object across a
// bank's end, a file whose code selects the object's bank with one of its
// addresses and reaches a byte in another bank without a MOVLB of that
// byte's own address reaches the wrong byte: the link stops.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "linkagree.h"
#include "linkview.h"
#include "textutil.h"

namespace {

constexpr std::int64_t kBankSize = 256;

// What one file's code does with one symbol: the offsets its MOVLBs select
// and the offsets its banked instructions reach.
struct SymbolUse {
    std::set<std::int16_t> selects;
    std::vector<std::int16_t> reaches;
};

std::int64_t bankOf(std::int64_t address) { return address / kBankSize; }

// The size its definition gives an array (its aux entry), 0 when it tells
// none.
std::uint32_t arraySize(const LinkView &view, const SymbolAt &def)
{
    const Coff &input = view.input(def.input);
    const std::size_t aux = def.index + 1;
    if (view.symbol(def).n_numaux == 0 || aux >= input.cSymbolTbl.size() || aux >= input.cAuxType.size() ||
        input.cAuxType[aux] != AUX_ARR)
        return 0;
    return input.cSymbolTbl[aux].get<aux_arr>().x_size;
}

} // namespace

int checkBankReach(const LinkView &view, std::string &error)
{
    for (std::size_t b = 0; b < view.inputs(); ++b) {
        if (!view.record(b).present)
            continue;
        const Coff &input = view.input(b);
        std::map<std::uint32_t, SymbolUse> uses;
        for (const std::string &section : view.codeSections(b)) {
            const std::vector<reloc> &relocs = input.cReloc.at(section);
            const std::vector<WordReach> &reaches = view.reaches(b, section);
            for (std::size_t k = 0; k < relocs.size() && k < reaches.size(); ++k) {
                const reloc &rel = relocs[k];
                const WordReach reach = reaches[k];
                if (reach == WordReach::BankSelect)
                    uses[rel.r_symndx].selects.insert(rel.r_offset);
                else if (reach == WordReach::Banked)
                    uses[rel.r_symndx].reaches.push_back(rel.r_offset);
            }
        }
        for (const auto &use : uses) {
            if (use.second.selects.empty())
                continue;
            SymbolAt def;
            if (!view.dataDefinition({b, use.first}, def))
                continue;
            const std::int64_t start = view.symbol(def).n_value;
            for (const std::int16_t reached : use.second.reaches) {
                // A byte selected by a MOVLB of its own address.
                if (use.second.selects.count(reached) != 0)
                    continue;
                for (const std::int16_t selected : use.second.selects) {
                    const std::int64_t byte = start + reached;
                    const std::int64_t chosen = start + selected;
                    if (bankOf(byte) == bankOf(chosen))
                        continue;
                    const std::string name = view.symbolName(def);
                    const std::int64_t boundary = std::max(bankOf(byte), bankOf(chosen)) * kBankSize;
                    error = "symbol '" + name + "' of file '" + view.fileName(def.input) +
                            "' lies across the bank boundary at " + hexString(static_cast<std::uint32_t>(boundary), 2) +
                            ", and file '" + view.fileName(b) + "' reaches it as one bank (its byte at " +
                            hexString(static_cast<std::uint32_t>(byte), 2) + " in the bank of " +
                            hexString(static_cast<std::uint32_t>(chosen), 2) + ")";
                    const std::uint32_t size = arraySize(view, def);
                    if (size > kBankSize && def.input != b)
                        error += ": the object is larger than a bank (" + std::to_string(size) +
                                 " bytes), and the file declares it with a size that fits one. Declare it there "
                                 "with its size, or without one ('[]').";
                    else
                        error += ": give the object a section of its own, which the linker keeps in one bank.";
                    return 0;
                }
            }
        }
    }
    return 1;
}
