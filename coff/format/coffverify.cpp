// Checking a Coff object: the indexes that tie its tables together, the aux
// entries every symbol announces, the names of the source files, and the
// addresses of the line numbers.
//
// A tool that takes an object in (the linker, the librarian) checks it here,
// so an object that passes reads the same through every tool: each symbol has
// no aux entry or exactly the one its class and type give a layout, so walking
// the table by n_numaux and reading it by aux kind meet the same symbols; and
// whatever a tool looks up by an index, an offset or an address is there.
//
// What verify holds, besides the symbol, section and string-offset indexes:
// - a symbol's aux entry lies inside the table (the reader types one aux
//   entry per symbol while the linker and the map file step over n_numaux);
// - the aux entry of a .file symbol (by class or by name) names a string of
//   the table, every .file has one, and a .file entry has the source file's
//   class and name both (the reader and the linker would otherwise take it
//   two ways);
// - every line entry of a code section lies in its section's raw data
//   (program addresses count locations of (rom_width_bits + 7) / 8 bytes, one
//   without a width);
// - every index of a relocation, an aux entry or a line entry names an entry
//   before the compile record, which the linker leaves out of its executable;
// - two section headers of one name (the reader keeps one) fail with the
//   format's message and a sentence naming the name and section numbers.
// So an object that passes links into an executable that tq2cod and tq2hex
// read, and the linker's check of its executable never fails on an input's
// fault. checkFileSymbols and checkLineNumbers are run by tq2cod again.
#include "coff.h"

#include "compilerecordread.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

const char *const kWhereVerify = "Coff::verify()";

// The name of a symbol without the fatal lookup of Coff::getName: empty when
// it lives in the string table under an offset the table lacks.
std::string nameOrEmpty(const syment &sym, const StringTable &strings)
{
    if (!isLongName(sym))
        return inlineName(sym._n_name);
    const auto found = strings.find(sym._n_offset());
    return found == strings.end() ? std::string() : found->second;
}

// What a user reads where two section headers give one name: the reader
// keeps one header per name, so a tool that went on would lose the other
// section's bytes. Names the sections by their numbers, one sentence per
// name.
std::string sameNameSections(const std::map<int, std::string> &numbers)
{
    std::map<std::string, std::vector<int>> byName;
    for (const auto &entry : numbers)
        byName[entry.second].push_back(entry.first);
    std::string text;
    for (const auto &entry : byName) {
        const std::vector<int> &which = entry.second;
        if (which.size() < 2)
            continue;
        std::string list;
        for (std::size_t k = 0; k < which.size(); ++k) {
            if (k > 0)
                list += k + 1 == which.size() ? " and " : ", ";
            list += std::to_string(which[k]);
        }
        const std::string count = which.size() == 2 ? "two" : std::to_string(which.size());
        if (!text.empty())
            text += " ";
        text += "It has " + count + " sections named '" + entry.first + "' (sections " + list + ").";
    }
    return text;
}

} // namespace

int Coff::verify() const
{
    const std::string head = "Coff file '" + inputName();
    const std::uint64_t n = cSymbolTbl.size();
    // The compile record at the table's end stays out of an executable:
    // what a relocation, an aux entry or a line entry names lies before it,
    // or the linker's executable would name another input's entry or one
    // past its table.
    const std::uint64_t named = compileRecordStart(*this);
    bool ok = true;
    auto fault = [&](const std::string &text) {
        report(MSG_ERROR, kWhereVerify, text, false);
        ok = false;
    };
    auto kindOf = [&](std::size_t i) { return i < cAuxType.size() ? cAuxType[i] : 0; };

    for (std::size_t i = 0; i < cSymbolTbl.size(); ++i) {
        if (kindOf(i) != 0)
            continue;
        const syment sym = cSymbolTbl[i].sym();
        if (sym.n_scnum != N_UNDEF && sym.n_scnum != N_ABS && sym.n_scnum != N_DEBUG &&
            cScnNum.find(sym.n_scnum) == cScnNum.end()) {
            fault(head + "' symbol[" + std::to_string(i) + "] has an invalid n_scnum.");
        }
    }
    for (std::size_t i = 0; i < cSymbolTbl.size(); ++i) {
        if (kindOf(i) != 0)
            continue;
        const syment sym = cSymbolTbl[i].sym();
        if (isLongName(sym) && cStringTbl.find(sym._n_offset()) == cStringTbl.end())
            fault(head + "' symbol[" + std::to_string(i) + "] has an invalid n_offset.");
    }
    // A symbol has no aux entry or one, inside the table, of the kind that its
    // class, type and name give: an entry that one tool would step over as an
    // aux entry and another read as a symbol makes the tools disagree on what
    // the table holds (and what the linker copies into an executable).
    for (std::size_t i = 0; i < cSymbolTbl.size(); ++i) {
        if (kindOf(i) != 0)
            continue;
        const syment sym = cSymbolTbl[i].sym();
        if (sym.n_numaux > 1 || (sym.n_numaux == 1 && (i + 1 >= n || auxKind(sym) == AUX_NONE)))
            fault(head + "' symbol[" + std::to_string(i) + "] has an invalid n_numaux.");
    }
    std::size_t j = 0;
    for (const auto &entry : cScnHdr) {
        if (isLongName(entry.second) && cStringTbl.find(entry.second._s_offset()) == cStringTbl.end())
            fault(head + "' section[" + std::to_string(j) + "] has an invalid s_offset.");
        ++j;
    }
    for (const auto &entry : cReloc) {
        if (entry.second.empty())
            continue;
        if (n == 0) {
            fault(head + "' has relocation entries but an empty symbol table.");
            continue;
        }
        for (std::size_t k = 0; k < entry.second.size(); ++k) {
            if (entry.second[k].r_symndx >= named) {
                fault(head + "', section '" + entry.first + "' reloc[" + std::to_string(k) +
                      "] has an invalid r_symndx.");
            }
        }
    }
    for (std::size_t i = 0; i < cSymbolTbl.size(); ++i) {
        const int kind = kindOf(i);
        bool bad = false;
        switch (kind) {
        case AUX_TAG:
            bad = cSymbolTbl[i].get<aux_tag>().x_endndx >= named;
            break;
        case AUX_BOBF:
            bad = cSymbolTbl[i].get<aux_bobf>().x_endndx >= named;
            break;
        case AUX_EOS:
            bad = cSymbolTbl[i].get<aux_eos>().x_tagndx >= named;
            break;
        case AUX_ARR:
            bad = cSymbolTbl[i].get<aux_arr>().x_tagndx >= named;
            break;
        case AUX_VAR:
            bad = cSymbolTbl[i].get<aux_var>().x_tagndx >= named;
            break;
        case AUX_FCN: {
            const aux_fcn aux = cSymbolTbl[i].get<aux_fcn>();
            bad = aux.x_tagndx >= named || aux.x_endndx >= named;
            break;
        }
        default:
            break;
        }
        if (bad)
            fault(head + "' symbol[" + std::to_string(i) + "] has an invalid x_tagndx or x_endndx.");
    }
    // The aux entry of a source file names it through the string table; the
    // tools take a ".file" by its class or by its name.
    for (std::size_t i = 0; i + 1 < cSymbolTbl.size(); ++i) {
        if (kindOf(i) != 0 || kindOf(i + 1) == 0)
            continue;
        const syment sym = cSymbolTbl[i].sym();
        const bool byName = nameOrEmpty(sym, cStringTbl) == ".file";
        if (sym.n_sclass != C_FILE && !byName)
            continue;
        if (cStringTbl.find(cSymbolTbl[i + 1].get<aux_file>().x_offset) == cStringTbl.end())
            fault(head + "' symbol[" + std::to_string(i + 1) + "] has an invalid x_offset.");
        // The reader types the aux entry by the class, the linker maps the
        // file's name by the symbol's name: the two must agree, or the
        // executable's entry is read as one kind and written as another.
        if (sym.n_sclass != C_FILE)
            fault(head + "' symbol[" + std::to_string(i) + "] is named '.file' but has storage class " +
                  std::to_string(sym.n_sclass) + ", not a source file's " + std::to_string(C_FILE) + ".");
        else if (!byName)
            fault(head + "' symbol[" + std::to_string(i) + "] has a source file's storage class " +
                  std::to_string(C_FILE) + " but is not named '.file'.");
    }
    if (!checkFileSymbols())
        ok = false;
    for (const auto &entry : cLineInfo) {
        for (std::size_t k = 0; k < entry.second.size(); ++k) {
            const coff_lineno &line = entry.second[k];
            const std::string where = head + "', section '" + entry.first + "' line[" + std::to_string(k);
            if (line.l_srcndx >= named)
                fault(where + "] has an invalid l_srcndx.");
            if (line.l_fcnndx >= named)
                fault(where + "] has an invalid l_fcnndx.");
        }
    }
    // Program addresses count locations of the width that the optional header
    // gives (a header without one counts bytes).
    const std::uint64_t width = cOptHdr.rom_width_bits;
    const std::uint64_t perLocation = width == 0 ? 1 : (width + 7) / 8;
    if (!checkLineNumbers(perLocation))
        ok = false;
    if (cScnHdr.size() != cScnNum.size())
        fault(head + "', cScnHdr.size() != cScnNum.size() . " + sameNameSections(cScnNum));
    if (!reportLimits(kWhereVerify))
        ok = false;
    return ok ? 1 : 0;
}

int Coff::checkFileSymbols() const
{
    int ok = 1;
    const std::size_t count = cSymbolTbl.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i < cAuxType.size() && cAuxType[i] != AUX_NONE)
            continue;
        if (cSymbolTbl[i].sym().n_sclass != C_FILE)
            continue;
        if (i + 1 >= count || i + 1 >= cAuxType.size() || cAuxType[i + 1] != AUX_FILE) {
            report(MSG_ERROR, kWhereVerify,
                   "Coff file '" + inputName() + "' has a '.file' symbol without its aux entry (index " +
                       std::to_string(i) + ").",
                   false);
            ok = 0;
        }
    }
    return ok;
}

int Coff::checkLineNumbers(std::uint64_t bytesPerLocation) const
{
    for (const auto &scn : cScnHdr) {
        if (scnKind(scn.second) != SCN_CODE)
            continue;
        const auto lines = cLineInfo.find(scn.first);
        if (lines == cLineInfo.end())
            continue;
        const auto raw = cRawData.find(scn.first);
        const std::uint64_t size = raw == cRawData.end() ? 0 : raw->second.size();
        for (const coff_lineno &line : lines->second) {
            // A line shows the instruction word at its address: the whole
            // word must lie in the section's raw data.
            const bool inside = line.l_paddr >= scn.second.s_paddr &&
                                (std::uint64_t(line.l_paddr) - scn.second.s_paddr) * bytesPerLocation + 2 <= size;
            if (!inside) {
                report(MSG_ERROR, kWhereVerify,
                       "Coff file '" + inputName() + "' has a line number entry for address " +
                           hexString(line.l_paddr, 4) + " outside section '" + scn.first + "'.",
                       false);
                return 0;
            }
        }
    }
    return 1;
}
