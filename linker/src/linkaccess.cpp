// References through the access bank. A file-register instruction with the
// access bit 0 reaches its register without a bank select: the access bank,
// which the command file's ACCESSBANK memories describe (the low part of
// bank 0 and the register area of bank 15). The compiler writes such a
// reference for a variable it takes to lie there: one declared near, every
// variable of a file compiled with -Oa+, the registers. When the symbol
// lies elsewhere (another file defined it in an ordinary section), the
// instruction reaches another address, so the link stops. A link whose
// command files describe no access bank is not checked.
#include "compilerecord.h"
#include "linkagree.h"
#include "linker.h"
#include "linkview.h"
#include "textutil.h"

namespace {

bool inAccessBank(const Linker &linker, std::uint32_t address)
{
    for (const Memory &memory : linker.cAccessBanks) {
        if (address >= memory.start() && address <= memory.end())
            return true;
    }
    return false;
}

std::string shownSymbol(const std::string &name, std::int16_t offset)
{
    if (offset == 0)
        return "'" + name + "'";
    return "'" + name + "'" + (offset > 0 ? " + " : " - ") + std::to_string(offset > 0 ? offset : -offset);
}

} // namespace

int checkAccessReferences(const LinkView &view, const Linker &linker, std::string &error)
{
    if (linker.cAccessBanks.empty())
        return 1;
    for (std::size_t b = 0; b < view.inputs(); ++b) {
        if (!view.record(b).present)
            continue;
        const Coff &input = view.input(b);
        for (const std::string &section : view.codeSections(b)) {
            const std::vector<reloc> &relocs = input.cReloc.at(section);
            const std::vector<WordReach> &reaches = view.reaches(b, section);
            for (std::size_t k = 0; k < relocs.size() && k < reaches.size(); ++k) {
                const reloc &rel = relocs[k];
                if (reaches[k] != WordReach::AccessBank)
                    continue;
                SymbolAt def;
                if (!view.dataDefinition({b, rel.r_symndx}, def))
                    continue;
                const std::uint32_t address =
                    view.symbol(def).n_value + static_cast<std::uint32_t>(static_cast<std::int32_t>(rel.r_offset));
                if (inAccessBank(linker, address))
                    continue;
                const std::string name = view.symbolName(def);
                error = "file '" + view.fileName(b) + "', section '" + section + "', reaches symbol " +
                        shownSymbol(name, rel.r_offset) + " through the access bank, without a bank select, but " +
                        (def.input == b ? "it lies" : "file '" + view.fileName(def.input) + "' defines it") +
                        " at " + hexString(address, 2) + ", outside the access bank";
                const bool accessHere = view.record(b).has(compilerecord::kAccessData);
                const CompileRecord &other = view.record(def.input);
                const Coff &owner = view.input(def.input);
                const auto section = owner.cScnNum.find(view.symbol(def).n_scnum);
                const std::string holder =
                    section == owner.cScnNum.end() ? "its section" : "section '" + section->second + "'";
                if (def.input != b && accessHere && other.present && !other.has(compilerecord::kAccessData))
                    error += ": compile both files with -Oa+ or both without it (the first is compiled with it), "
                             "and declare a variable 'near' only where an access section holds it.";
                else if (!accessHere)
                    error += ": the file, compiled without -Oa+, reaches it so because its declaration of '" + name +
                             "' is 'near', but " + holder +
                             " is no access section. Declare a variable 'near' only where an access section "
                             "holds it (#pragma udata access).";
                else
                    error += ": the file, compiled with -Oa+, takes a variable declared without 'near' or 'far' to "
                             "lie in the access bank, but " + holder +
                             " is no access section. Declare it 'far' there, or place it in an access section "
                             "(#pragma udata access).";
                return 0;
            }
        }
    }
    return 1;
}
