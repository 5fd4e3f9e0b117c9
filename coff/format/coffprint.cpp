// Text dumps of the COFF records and of a whole Coff object.
#include "coffprint.h"

#include "coff.h"
#include "textutil.h"
#include "timestamp.h"

namespace {

// Addresses, file pointers, section sizes and symbol values go through x4, and f_flags, n_type and
// l_flags through x2. Counts and indexes are printed in decimal by the callers.
std::string x4(std::uint32_t v) { return hexString(v, 4); }
std::string x2(std::uint32_t v) { return hexString(v, 2); }

} // namespace

void printFileHdr(std::ostream &out, const filehdr &r)
{
    out << "File Header: " << std::endl;
    out << "f_magic=" << r.f_magic << std::endl;
    out << "f_nscns=" << r.f_nscns << std::endl;
    // The stored number comes first and its calendar form in parentheses, so a dump can be
    // compared with the header's bytes as well as read.
    out << "f_timdat=" << r.f_timdat << " (" << calendarText(static_cast<std::time_t>(r.f_timdat))
        << ") " << std::endl;
    out << "f_symptr=" << x4(r.f_symptr) << std::endl;
    out << "f_nsyms=" << r.f_nsyms << std::endl;
    out << "f_opthdr=" << r.f_opthdr << std::endl;
    out << "f_flags=" << x2(r.f_flags) << std::endl;
}

// Prints whatever opthdr it is given. For an image read without the optional header, Coff::read
// never decodes one, so the values shown are those of a default opthdr and not of the file.
void printOptHdr(std::ostream &out, const opthdr &r)
{
    out << "Optional Header: " << std::endl;
    out << "magic=" << r.magic << std::endl;
    out << "vstamp=" << r.vstamp << std::endl;
    out << "proc_type=" << x4(r.proc_type) << std::endl;
    out << "rom_width_bits=" << r.rom_width_bits << std::endl;
    out << "ram_width_bits=" << r.ram_width_bits << std::endl;
}

void printScnHdr(std::ostream &out, const scnhdr &r)
{
    out << "Section Header: " << std::endl;
    // This printer has no string table, so a long name is shown as its offset and not as text. The
    // label tells the two forms apart, and in a dump by Coff::print the offset can be looked up
    // under "String Table".
    if (!isLongName(r))
        out << "_s_name=" << inlineName(r._s_name) << std::endl;
    else
        out << "_s_offset=" << r._s_offset() << std::endl;
    out << "s_paddr=" << x4(r.s_paddr) << std::endl;
    out << "s_vaddr=" << x4(r.s_vaddr) << std::endl;
    out << "s_size=" << x4(r.s_size) << std::endl;
    out << "s_scnptr=" << x4(r.s_scnptr) << std::endl;
    out << "s_relptr=" << x4(r.s_relptr) << std::endl;
    out << "s_lnnoptr=" << x4(r.s_lnnoptr) << std::endl;
    out << "s_nreloc=" << r.s_nreloc << std::endl;
    out << "s_nlnno=" << r.s_nlnno << std::endl;
    out << "s_flags=" << x4(r.s_flags) << std::endl;
}

void printGnuLineno(std::ostream &out, const gnu_lineno &r)
{
    out << "Gnu Line Number: " << std::endl;
    // A line number of 0 marks the start of a function. In such an entry l_addr holds a symbol
    // index and not an address, so it is printed in decimal under another label. Coff::read makes
    // the same distinction when it converts these entries.
    if (r.l_lnno != 0) {
        out << "l_paddr=" << x4(r.l_addr) << std::endl;
        out << "l_lnno=" << r.l_lnno << std::endl;
    } else {
        out << "l_symndx=" << r.l_addr << std::endl;
    }
}

void printReloc(std::ostream &out, const reloc &r)
{
    out << "Relocation: r_vaddr=" << x4(r.r_vaddr) << ", r_symndx=" << r.r_symndx
        << ", r_offset=" << r.r_offset << ", r_type=" << r.r_type << std::endl;
}

void printLineno(std::ostream &out, const coff_lineno &r)
{
    out << "Line Number: l_srcndx=" << r.l_srcndx << ", l_lnno=" << r.l_lnno
        << ", l_paddr=" << x4(r.l_paddr) << ", l_flags=" << x2(r.l_flags)
        << ", l_fcnndx=" << r.l_fcnndx << std::endl;
}

void printSyment(std::ostream &out, const syment &r)
{
    out << "Symbol: ";
    // As with section names, a long name appears only as its string table offset, because no table
    // is passed in.
    if (!isLongName(r))
        out << "_n_name=" << inlineName(r._n_name);
    else
        out << "_n_offset=" << r._n_offset();
    // The casts make the storage class and the aux count come out as numbers. A stream would write
    // a field of a character type as a character, so a class of 2 would appear as an unprintable
    // byte.
    out << ", n_value=" << x4(r.n_value) << ", n_scnum=" << r.n_scnum
        << ", n_type=" << x2(r.n_type) << ", n_sclass=" << static_cast<unsigned>(r.n_sclass)
        << ", n_numaux=" << static_cast<unsigned>(r.n_numaux) << std::endl;
}

void printAuxFile(std::ostream &out, const aux_file &r)
{
    out << "Aux File: x_offset=" << r.x_offset << ", x_incline=" << r.x_incline << std::endl;
}

void printAuxScn(std::ostream &out, const aux_scn &r)
{
    out << "Aux Scn: x_scnlen=" << r.x_scnlen << ", x_nreloc=" << r.x_nreloc
        << ", x_nlinno=" << r.x_nlinno << std::endl;
}

void printAuxTag(std::ostream &out, const aux_tag &r)
{
    out << "Aux Tag: x_size=" << r.x_size << ", x_endndx=" << r.x_endndx << std::endl;
}

void printAuxEos(std::ostream &out, const aux_eos &r)
{
    out << "Aux Eos: x_tagndx=" << r.x_tagndx << ", x_size=" << r.x_size << std::endl;
}

void printAuxFcn(std::ostream &out, const aux_fcn &r)
{
    out << "Aux Fcn: x_tagndx=" << r.x_tagndx << " (unused?), x_size=" << r.x_size
        << " (unused?), x_lnnoptr=" << x4(r.x_lnnoptr) << ", x_edndx=" << r.x_endndx << std::endl;
}

void printAuxArr(std::ostream &out, const aux_arr &r)
{
    out << "Aux Arr: x_tagndx=" << r.x_tagndx << " (unused?), x_lnno=" << r.x_lnno
        << " (unused?), x_size=" << r.x_size;
    // All four dimensions are printed, whether the array uses them or not.
    for (int d = 0; d < 4; ++d)
        out << ", x_dimen[" << d << "]=" << r.x_dimen[d];
    out << std::endl;
}

void printAuxEobf(std::ostream &out, const aux_eobf &r)
{
    out << "Aux Eobf: x_lnno=" << r.x_lnno << std::endl;
}

void printAuxBobf(std::ostream &out, const aux_bobf &r)
{
    out << "Aux Bobf: x_lnno=" << r.x_lnno << ", x_endndx=" << r.x_endndx << std::endl;
}

void printAuxVar(std::ostream &out, const aux_var &r)
{
    out << "Aux Var: x_tagndx=" << r.x_tagndx << ", x_size=" << r.x_size << std::endl;
}

// The bytes of an entry do not say how to read them, so the kind alone picks the record type. It
// must belong to the same index as the entry: a wrong kind still prints, but shows the bytes as
// fields of another record.
void printSymEntry(std::ostream &out, const SymEntry &entry, int kind)
{
    switch (kind) {
    case AUX_FILE:
        printAuxFile(out, entry.get<aux_file>());
        break;
    case AUX_SCN:
        printAuxScn(out, entry.get<aux_scn>());
        break;
    case AUX_TAG:
        printAuxTag(out, entry.get<aux_tag>());
        break;
    case AUX_EOS:
        printAuxEos(out, entry.get<aux_eos>());
        break;
    case AUX_FCN:
        printAuxFcn(out, entry.get<aux_fcn>());
        break;
    case AUX_ARR:
        printAuxArr(out, entry.get<aux_arr>());
        break;
    case AUX_EOBF:
        printAuxEobf(out, entry.get<aux_eobf>());
        break;
    case AUX_BOBF:
        printAuxBobf(out, entry.get<aux_bobf>());
        break;
    case AUX_VAR:
        printAuxVar(out, entry.get<aux_var>());
        break;
    // Takes kind 0, the symbol entry, and also each kind without a case above. A new aux kind
    // therefore needs its own case, or its entries are dumped as symbols.
    default:
        printSyment(out, entry.sym());
        break;
    }
}

// Dumps the headers, then each section with its line numbers, relocations and raw data, then the
// symbols and strings. The tables are public and may be filled only in part, so each lookup uses
// find and copes with a missing entry; operator[] would insert one and cannot be used in a const
// method.
void Coff::print(std::ostream &out) const
{
    out << "CoffFile: " << std::endl << std::endl;
    printFileHdr(out, cFileHdr);
    out << std::endl;
    printOptHdr(out, cOptHdr);
    out << std::endl;

    // Walking cScnNum gives the sections in the order of their numbers. The other maps are keyed
    // by name and would give them alphabetically.
    for (const auto &number : cScnNum) {
        const std::string &name = number.second;
        const auto hdr = cScnHdr.find(name);
        // A numbered section without a header is shown with a default one, so the rest of the dump
        // still appears.
        printScnHdr(out, hdr != cScnHdr.end() ? hdr->second : scnhdr());
        out << std::endl;
        const auto lines = cLineInfo.find(name);
        // The closing blank line belongs to the list, so a missing or empty list leaves no gap in
        // the dump.
        if (lines != cLineInfo.end() && !lines->second.empty()) {
            for (const coff_lineno &line : lines->second)
                printLineno(out, line);
            out << std::endl;
        }
        const auto relocs = cReloc.find(name);
        if (relocs != cReloc.end() && !relocs->second.empty()) {
            for (const reloc &r : relocs->second)
                printReloc(out, r);
            out << std::endl;
        }
        // The heading appears even when no data follows, as for a section of size 0, for which the
        // reader stores no raw data.
        out << "Raw Data: " << std::endl;
        const auto raw = cRawData.find(name);
        if (raw != cRawData.end())
            out << raw->second << std::endl << std::endl;
    }

    out << "Symbol Table: " << std::endl;
    for (std::size_t i = 0; i < cSymbolTbl.size(); ++i) {
        out << "Index[" << i << "]= ";
        // An entry beyond the end of cAuxType is taken as a symbol, so a shorter kind table causes
        // no read outside the vector.
        printSymEntry(out, cSymbolTbl[i], i < cAuxType.size() ? cAuxType[i] : 0);
    }
    if (!cSymbolTbl.empty())
        out << std::endl;

    out << "String Table: " << std::endl;
    // The map is ordered by offset, so the strings appear in table order. The cast makes offsets
    // from 0x80000000 upward print as negative numbers.
    for (const auto &entry : cStringTbl)
        out << "Offset[" << static_cast<std::int32_t>(entry.first) << "]= " << entry.second << std::endl;
    if (!cStringTbl.empty())
        out << std::endl;
}
