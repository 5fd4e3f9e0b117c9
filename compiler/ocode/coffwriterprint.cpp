// A text dump of the compiler's object model, for inspection.
#include <cstdio>
#include <ctime>
#include <string>

#include "cerror.h"
#include "coffwriter.h"

namespace {

// Dumps a CoffFile to the standard output in a fixed order: file header, optional header, each
// section with its entries and bytes, symbols, strings. Header counts are printed as stored while
// the loops run over the vectors, so a disagreement between the two shows in the text. Names go
// through coffNameOf and need the object's string table in place. An aux entry carries no mark of
// its own kind, so coffFilePrint works the kind out from the owning symbol and passes it to
// printAux with the raw bytes.
std::string calendar(uint32_t when)
{
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm parts{};
    char text[64];
    // The text is in local time, so the same stamp can read differently on two machines while the
    // number beside it stays the same. In UTC, 0 gives "Thu Jan  1 00:00:00 1970". A failed
    // conversion, or a text that does not fit the buffer, gives "?".
    if (localtime_r(&t, &parts) == nullptr || std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &parts) == 0)
        return "?";
    return text;
}

std::string name(const CoffFile *file, const char field[8])
{
    // A long name whose offset lies outside the string table prints as an empty name instead of
    // stopping the dump.
    return coffNameOf(file, field);
}

void printFileHeader(const filehdr &h)
{
    std::printf("File Header: \n");
    std::printf("  f_magic   = %s\n", formatHex(h.f_magic, 2));
    std::printf("  f_nscns   = %u\n", h.f_nscns);
    std::printf("  f_timdat  = %u (%s)\n", h.f_timdat, calendar(h.f_timdat).c_str());
    std::printf("  f_symptr  = %s\n", formatHex(h.f_symptr, 4));
    std::printf("  f_nsyms   = %u\n", h.f_nsyms);
    std::printf("  f_opthdr  = %u\n", h.f_opthdr);
    std::printf("  f_flags   = %s\n", formatHex(h.f_flags, 2));
}

void printOptHeader(const opthdr &h)
{
    std::printf("Optional Header: \n");
    std::printf("  magic          = %s\n", formatHex(h.magic, 2));
    std::printf("  vstamp         = %s\n", formatHex(h.vstamp, 2));
    std::printf("  proc_type      = %s\n", formatHex(h.proc_type, 4));
    std::printf("  rom_width_bits = %u\n", h.rom_width_bits);
    std::printf("  ram_width_bits = %u\n", h.ram_width_bits);
}

void printSection(const CoffFile *file, const CoffFileSection &section)
{
    const scnhdr &h = section.header;
    std::printf("Section Header: \n");
    std::printf("  s_name    = '%s'\n", name(file, h._s_name).c_str());
    std::printf("  s_paddr   = %s\n", formatHex(h.s_paddr, 4));
    std::printf("  s_vaddr   = %s\n", formatHex(h.s_vaddr, 4));
    std::printf("  s_size    = %u\n", h.s_size);
    std::printf("  s_scnptr  = %s\n", formatHex(h.s_scnptr, 4));
    std::printf("  s_relptr  = %s\n", formatHex(h.s_relptr, 4));
    std::printf("  s_lnnoptr = %s\n", formatHex(h.s_lnnoptr, 4));
    std::printf("  s_nreloc  = %u\n", h.s_nreloc);
    std::printf("  s_nlnno   = %u\n", h.s_nlnno);
    std::printf("  s_flags   = %s\n", formatHex(h.s_flags, 4));
    // Line numbers are printed ahead of relocations, the reverse of their order in the written
    // file.
    for (const coff_lineno &l : section.lines) {
        std::printf("Line Number: l_srcndx=%u l_lnno=%u l_paddr=%s", l.l_srcndx, l.l_lnno, formatHex(l.l_paddr, 4));
        std::printf(" l_flags=%s l_fcnndx=%u\n", formatHex(l.l_flags, 2), l.l_fcnndx);
    }
    for (const reloc &r : section.relocs) {
        std::printf("Relocation: r_vaddr=%s r_symndx=%u r_offset=%d r_type=%u\n", formatHex(r.r_vaddr, 4),
                    r.r_symndx, r.r_offset, r.r_type);
    }
    if (section.rawData.empty())
        return;
    std::printf("Raw Data: \n");
    for (size_t i = 0; i < section.rawData.size(); ++i) {
        std::printf("%02X", section.rawData[i]);
        // Bytes are grouped by four and lines hold 32. The line end is tested first, so neither a
        // full line nor the last byte is followed by a blank: 40 bytes give one line of eight
        // groups and one of two.
        if ((i + 1) % 32 == 0 || i + 1 == section.rawData.size())
            std::printf("\n");
        else if ((i + 1) % 4 == 0)
            std::printf(" ");
    }
}

void printAux(const CoffFile *file, int kind, const unsigned char *bytes)
{
    // The kind must be the one coffAuxKind gives for the symbol in front. The same bytes decode
    // without complaint as any other kind, only with meaningless values.
    switch (kind) {
    case AUX_FILE: {
        aux_file a;
        decodeRecord(bytes, a);
        std::string text;
        if (a.x_offset >= 4 && a.x_offset < file->strings.size())
            text = reinterpret_cast<const char *>(file->strings.data()) + a.x_offset;
        std::printf("Aux File: x_offset=%u ('%s') x_incline=%u\n", a.x_offset, text.c_str(), a.x_incline);
        break;
    }
    case AUX_SCN: {
        aux_scn a;
        decodeRecord(bytes, a);
        std::printf("Aux Scn: x_scnlen=%u x_nreloc=%u x_nlinno=%u\n", a.x_scnlen, a.x_nreloc, a.x_nlinno);
        break;
    }
    case AUX_TAG: {
        aux_tag a;
        decodeRecord(bytes, a);
        std::printf("Aux Tag: x_size=%u x_endndx=%u\n", a.x_size, a.x_endndx);
        break;
    }
    case AUX_EOS: {
        aux_eos a;
        decodeRecord(bytes, a);
        std::printf("Aux Eos: x_tagndx=%u x_size=%u\n", a.x_tagndx, a.x_size);
        break;
    }
    case AUX_FCN: {
        aux_fcn a;
        decodeRecord(bytes, a);
        std::printf("Aux Fcn:  x_tagndx=%u x_size=%u x_lnnoptr=%s x_endndx=%u\n", a.x_tagndx, a.x_size,
                    formatHex(a.x_lnnoptr, 4), a.x_endndx);
        break;
    }
    case AUX_ARR: {
        aux_arr a;
        decodeRecord(bytes, a);
        std::printf("Aux Arr: x_tagndx=%u x_lnno=%u x_size=%u x_dimen=%u,%u,%u,%u\n", a.x_tagndx, a.x_lnno,
                    a.x_size, a.x_dimen[0], a.x_dimen[1], a.x_dimen[2], a.x_dimen[3]);
        break;
    }
    case AUX_EOBF: {
        aux_eobf a;
        decodeRecord(bytes, a);
        std::printf("Aux Eobf: x_lnno=%u\n", a.x_lnno);
        break;
    }
    case AUX_BOBF: {
        aux_bobf a;
        decodeRecord(bytes, a);
        std::printf("Aux Bobf: x_lnno=%u x_endndx=%u\n", a.x_lnno, a.x_endndx);
        break;
    }
    case AUX_VAR: {
        aux_var a;
        decodeRecord(bytes, a);
        std::printf("Aux Var: x_tagndx=%u x_size=%u\n", a.x_tagndx, a.x_size);
        break;
    }
    // Reached for AUX_NONE, when a symbol has aux entries but none of the kind tests matched it.
    default:
        std::printf("Aux: (unknown)\n");
        break;
    }
}

} // namespace

void coffFilePrint(const CoffFile *file)
{
    if (file->name.empty())
        std::printf("CoffFile: <unnamed>\n");
    else
        std::printf("CoffFile: '%s'\n", file->name.c_str());
    printFileHeader(file->fileHeader);
    printOptHeader(file->optHeader);
    for (const CoffFileSection &section : file->sections)
        printSection(file, section);

    std::printf("Symbol Table: \n");
    for (size_t index = 0; index < file->symbols.size(); ++index) {
        const syment s = file->symbols[index].sym();
        // The printed index is the place in the table with aux entries counted, the same numbering
        // that l_fcnndx uses, so line-number entries can be matched to their functions by eye.
        std::printf("Index[%d]= '%s' n_value=%s n_scnum=%d n_type=%s n_sclass=%u n_numaux=%u\n",
                    static_cast<int>(index), name(file, s._n_name).c_str(), formatHex(s.n_value, 4), s.n_scnum,
                    formatHex(s.n_type, 2), s.n_sclass, s.n_numaux);
        // Taken once, before index moves on to the aux entries; all aux entries of a symbol are
        // decoded as this one kind.
        const int kind = coffAuxKind(s);
        // Advancing the outer index here keeps the aux entries from being printed again as
        // symbols: a symbol at 4 with two aux entries prints 5 and 6, and the next symbol is 7.
        // The size test ends the loop when n_numaux claims more entries than the table holds.
        for (int aux = 0; aux < s.n_numaux && index + 1 < file->symbols.size(); ++aux) {
            ++index;
            std::printf("Index[%d]= ", static_cast<int>(index));
            printAux(file, kind, file->symbols[index].bytes);
        }
    }

    std::printf("String Table: \n");
    // Starts behind the length word, so the offsets shown are the ones long names store; a table
    // of four bytes or fewer prints nothing.
    for (size_t at = 4; at < file->strings.size();) {
        const char *text = reinterpret_cast<const char *>(file->strings.data()) + at;
        // The bound keeps a last text without a terminator inside the table.
        const size_t length = strnlen(text, file->strings.size() - at);
        std::printf("Offset[%d]= %s \n", static_cast<int>(at), std::string(text, length).c_str());
        // The extra one steps over the terminator and also guarantees progress on an empty text. A
        // 9-character text at 4 puts the next one at 14.
        at += length + 1;
    }
}
