// The banks that "#pragma varlocate" promised. A file's code takes a
// variable that a varlocate names to lie in the bank it says (or, for a
// section, in one bank with the file's own variables of that section), and
// one MOVLB then serves several of them; the compiler can check that only
// for the variables it places itself. The compile record lists every such
// variable, so the link checks the others where they were placed: one that
// lies in another bank would be read and written in the wrong bank.
#include <map>
#include <vector>

#include "compilerecord.h"
#include "linkagree.h"
#include "linkview.h"
#include "textutil.h"

namespace {

struct Member {
    SymbolAt def;
    std::uint32_t address;
};

// "'count' (file './log.o') at 0x0264, in bank 2", the file named where it
// is another than the one whose pragma it is.
std::string placed(const LinkView &view, std::size_t b, const Member &m)
{
    const std::string owner = m.def.input == b ? "" : " (file '" + view.fileName(m.def.input) + "')";
    return "'" + view.symbolName(m.def) + "'" + owner + " lies at " + hexString(m.address, 2) + ", in bank " +
           std::to_string(m.address >> 8);
}

} // namespace

int checkVarlocateBanks(const LinkView &view, std::string &error)
{
    for (std::size_t b = 0; b < view.inputs(); ++b) {
        const CompileRecord &record = view.record(b);
        std::map<std::uint16_t, std::vector<Member>> groups;
        for (const auto &entry : record.banks) {
            SymbolAt def;
            if (!view.dataDefinition({b, entry.first}, def))
                continue;
            const Member member{def, view.symbol(def).n_value};
            if ((entry.second & compilerecord::kBankGroup) != 0) {
                groups[entry.second].push_back(member);
                continue;
            }
            if (member.address >> 8 == entry.second)
                continue;
            error = "file '" + view.fileName(b) + "' takes '" + view.symbolName(def) + "' to lie in bank " +
                    std::to_string(entry.second) + " (#pragma varlocate), but " + placed(view, b, member) +
                    ": assign its section to that bank (a SECTION line of the command file), or mend the pragma.";
            return 0;
        }
        for (const auto &group : groups) {
            const std::vector<Member> &members = group.second;
            for (const Member &m : members) {
                if (m.address >> 8 == members.front().address >> 8)
                    continue;
                error = "file '" + view.fileName(b) + "' takes '" + view.symbolName(members.front().def) +
                        "' and '" + view.symbolName(m.def) +
                        "' to lie in one bank (#pragma varlocate of a section), but " +
                        placed(view, b, members.front()) + ", and " + placed(view, b, m) +
                        ": put them in one section, or mend the pragma.";
                return 0;
            }
        }
    }
    return 1;
}
