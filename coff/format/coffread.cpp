// Reading a COFF image into a Coff object.
//
// The reader is the front door of every tool, so nothing in the file is
// trusted: every position and size is computed in 64 bits and checked against
// the length of the file before anything is allocated or read, and the parts
// that a hostile file could make overlap (raw data, relocations, line
// numbers) may together take no more bytes than the file holds.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "coff.h"
#include "coffimage.h"
#include "compilerecordread.h"
#include "toolmsg.h"

namespace {

// Sections whose bytes are not stored (udata) get zero bytes in memory. No
// address of the format is wider than 24 bits, so no memory holds more than
// 16 MiB; more zero bytes than that in one image are refused.
constexpr std::uint64_t kMaxZeroFilled = 0x1000000;

} // namespace

std::unique_ptr<Coff> Coff::make(const std::string &fileName)
{
    // Binary mode keeps the host from translating line ends, which would shift the positions that
    // the headers give.
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) {
        report(MSG_ERROR, "Coff::make()", "Could not open Coff file '" + fileName + "' for reading.", false);
        return nullptr;
    }
    return make(in, 0, fileName);
}

std::unique_ptr<Coff> Coff::makeExecutable(const std::string &fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) {
        report(MSG_ERROR, "Coff::make()", "Could not open Coff file '" + fileName + "' for reading.", false);
        return nullptr;
    }
    // read can report an error and still return an image, so a null check alone is not enough.
    // Comparing the count before and after turns down such an image too, while errors from earlier
    // files do not matter.
    const int errorsBefore = errorCount();
    std::unique_ptr<Coff> coff = read(in, 0, fileName, std::string(), true);
    // The tests run from left to right and stop at the first failure: verify sees only an image
    // that was read without error, and checkCompileRecord only one that passed verify.
    if (!coff || errorCount() != errorsBefore || !coff->verify() || !checkCompileRecord(*coff))
        return nullptr;
    if (!isExecutable(coff->cFileHdr)) {
        report(MSG_ERROR, "Coff::makeExecutable()", "Coff file '" + fileName + "' is not an executable.", false);
        return nullptr;
    }
    return coff;
}

std::unique_ptr<Coff> Coff::make(std::istream &in, std::uint64_t base, const std::string &name,
                                 const std::string &library)
{
    // Not strict: an image without the expected optional header is reported but still read in the
    // legacy layout, and a section name missing from the string table ends in getName's fatal
    // message.
    return read(in, base, name, library, false);
}

// Reads the file header, the optional header, the string table, the symbols and then the sections.
// The strings must come before the sections, whose long names are looked up in them, and before
// the symbols, because legacy file names are appended behind them. A failure returns null and the
// partly filled object is released with its pointer.
std::unique_ptr<Coff> Coff::read(std::istream &in, std::uint64_t base, const std::string &name,
                                 const std::string &library, bool strict)
{
    ImageReader file(in);
    auto coff = std::make_unique<Coff>();
    coff->cFileName = name;
    coff->cLibraryName = library;
    // Both names must be set before this line, since inputName uses them. The opening quote is
    // left unclosed here, so each text added to head has to begin with the closing one.
    const std::string head = "Coff file '" + coff->inputName();
    auto fail = [&](const char *rest) {
        report(MSG_ERROR, "Coff::make()", head + rest, false);
        return nullptr;
    };

    // One buffer serves the file header, the optional header, the string table length and the
    // section headers, so SCNHSZ must not be smaller than any of these.
    unsigned char bytes[SCNHSZ];
    if (!file.readAt(base, bytes, FILHSZ))
        return fail("' could not read file header.");
    filehdr &fh = coff->cFileHdr;
    decodeRecord(bytes, fh);
    if (fh.f_magic != COFF_MAGIC)
        return fail("' does not appear to be a valid COFF file.");
    // Any optional header size other than OPTHSZ selects the legacy layout, not only 0. The choice
    // changes the sizes of relocations and line entries and the meaning of a file symbol's aux
    // entry.
    const bool legacy = fh.f_opthdr != OPTHSZ;
    if (!legacy) {
        if (!file.readAt(base + FILHSZ, bytes, OPTHSZ))
            return fail("' could not read optional file header.");
        decodeRecord(bytes, coff->cOptHdr);
    } else {
        report(MSG_ERROR, "Coff::make()", head + "' missing optional file header.", false);
        // Its section headers would be read from the wrong place.
        if (strict)
            return nullptr;
    }

    // String table: behind the symbol table, or behind the other parts when
    // there is no symbol table (a stripped image).
    const std::uint64_t symStart = base + fh.f_symptr;
    // The product is formed in 64 bits, so a large f_nsyms cannot wrap to a small size that would
    // pass the check below.
    const std::uint64_t symBytes = SYMESZ * static_cast<std::uint64_t>(fh.f_nsyms);
    std::uint64_t strStart = 0;
    if (!stringTableStart(file, base, fh, strStart))
        return fail("' could not read section header.");
    if (!file.readAt(strStart, bytes, 4))
        return fail("' could not read string table length.");
    const std::uint32_t strLength = getU32(bytes);
    // The stored length counts its own 4 bytes: 11 means 7 bytes of text, and 4 or less means an
    // empty table.
    const std::uint64_t strData = strLength > 4 ? strLength - 4u : 0;
    std::string strings;
    // The check comes before the resize, so a false length cannot cause an allocation larger than
    // the file.
    if (!file.fits(strStart + 4, strData))
        return fail("' could not read string table.");
    strings.resize(strData);
    if (!file.readAt(strStart + 4, &strings[0], strData))
        return fail("' could not read string table.");
    std::size_t at = 0;
    // Keys are offsets from the start of the table, so the text begins at 4. With the bytes "abc",
    // NUL, "de", NUL, the entries are 4 and 8, and the next free offset is 11. The loop ends at an
    // empty string, which may be padding, or at a last string without its NUL, which is dropped.
    while (at < strings.size() && strings[at] != '\0') {
        const std::size_t nul = strings.find('\0', at);
        if (nul == std::string::npos)
            break;
        coff->cStringTbl.emplace(static_cast<std::uint32_t>(4 + at), strings.substr(at, nul - at));
        at = nul + 1;
    }
    std::uint64_t nextOffset = 4 + at;
    strings = std::string();

    // Symbol table.
    if (!file.fits(symStart, symBytes))
        return fail("' could not read symbol table.");
    std::vector<unsigned char> symbols(symBytes);
    if (!file.readAt(symStart, symbols.data(), symBytes))
        return fail("' could not read symbol table.");
    coff->cSymbolTbl.reserve(fh.f_nsyms);
    coff->cAuxType.reserve(fh.f_nsyms);
    auto entryAt = [&](std::uint64_t i) {
        SymEntry e;
        std::memcpy(e.bytes, &symbols[i * SYMESZ], SYMESZ);
        return e;
    };
    // cSymbolTbl and cAuxType grow together, so an index means the same entry in both and symbol
    // indexes from the file stay valid. A symbol whose kind has an aux entry takes exactly one
    // more: with three entries and such a symbol first, index 1 is its aux and index 2 the next
    // symbol.
    for (std::uint64_t i = 0; i < fh.f_nsyms; ++i) {
        const SymEntry entry = entryAt(i);
        coff->cSymbolTbl.push_back(entry);
        coff->cAuxType.push_back(0);
        const int kind = auxKind(entry.sym());
        if (kind == AUX_NONE)
            continue;
        ++i;
        // The last symbol wants an aux entry that lies beyond the table. It is kept without one,
        // and verify is what checks for this.
        if (i >= fh.f_nsyms)
            break;
        SymEntry aux = entryAt(i);
        if (legacy && kind == AUX_FILE) {
            // The legacy aux entry holds the file name itself.
            std::size_t length = 0;
            // A name that fills the whole entry has no NUL, so the entry size also ends the count.
            while (length < SYMESZ && aux.bytes[length] != 0)
                ++length;
            // Inside this block the name file means the aux record and hides the ImageReader. The
            // name moves to the string table and the entry keeps its offset, as in the current
            // layout. With the next offset at 11, "main.c" is stored at 11 and the next string
            // goes to 18, past its 6 characters and a NUL, which keeps the offsets contiguous.
            aux_file file;
            if (length != 0 && nextOffset <= 0xFFFFFFFFu) {
                file.x_offset = static_cast<std::uint32_t>(nextOffset);
                coff->cStringTbl.emplace(file.x_offset,
                                         std::string(reinterpret_cast<const char *>(aux.bytes), length));
                nextOffset += length + 1;
            }
            aux.set(file);
        }
        coff->cSymbolTbl.push_back(aux);
        coff->cAuxType.push_back(kind);
    }
    symbols = std::vector<unsigned char>();

    // Sections.
    const std::uint64_t headers = base + FILHSZ + fh.f_opthdr;
    const std::uint64_t relSize = legacy ? GNU_RELSZ : RELSZ;
    const std::uint64_t lineSize = legacy ? GNU_LINESZ : LINESZ;
    // fits checks one block at a time, so several headers could claim the same bytes and each
    // pass. The running totals stop that: in a file of 1000 bytes, three sections of 400 stored
    // bytes reach 1200 and the third is refused. Raw data, relocations and line numbers are each
    // counted separately.
    std::uint64_t storedBytes = 0;
    std::uint64_t zeroBytes = 0;
    std::uint64_t relocBytes = 0;
    std::uint64_t lineBytes = 0;
    const std::uint64_t budget = file.fileSize();
    // Section numbers start at 1, while the headers are stored from position 0, hence the n - 1
    // below.
    for (int n = 1; n <= fh.f_nscns; ++n) {
        if (!file.readAt(headers + SCNHSZ * static_cast<std::uint64_t>(n - 1), bytes, SCNHSZ))
            return fail("' could not read section header.");
        scnhdr h;
        decodeRecord(bytes, h);
        // Must come before getName, whose answer to a missing offset is fatal.
        if (strict && isLongName(h) && coff->cStringTbl.count(h._s_offset()) == 0)
            return fail("': Unable to find section name in string table.");
        const std::string scnName = getName(h, coff->cStringTbl, coff->inputName());
        coff->cScnHdr[scnName] = h;
        coff->cScnNum[n] = scnName;
        // An empty section keeps its header and number but gets no entry in the other maps, so
        // users of cRawData must expect a name to be missing. Its line numbers and relocations are
        // not read either.
        if (h.s_size == 0)
            continue;

        if (h.s_scnptr != 0 && !isUdataScn(h)) {
            storedBytes += h.s_size;
            if (storedBytes > budget || !file.fits(base + h.s_scnptr, h.s_size))
                return fail("' could not read raw data.");
            Data raw(h.s_size);
            if (!file.readAt(base + h.s_scnptr, raw.ptr(), h.s_size))
                return fail("' could not read raw data.");
            coff->cRawData[scnName] = std::move(raw);
        } else {
            // These bytes are not in the file, so its length sets no bound and the limit covers
            // the sum over the image. Two sections of 0x900000 bytes make 0x1200000 and are
            // refused, though each alone would pass.
            zeroBytes += h.s_size;
            if (zeroBytes > kMaxZeroFilled) {
                report(MSG_ERROR, "Coff::make()", head + "', section '" + scnName + "' is too large.", false);
                return nullptr;
            }
            coff->cRawData[scnName] = Data(h.s_size);
        }

        if (h.s_nlnno != 0) {
            const std::uint64_t count = h.s_nlnno;
            lineBytes += lineSize * count;
            if (lineBytes > budget || !file.fits(base + h.s_lnnoptr, lineSize * count))
                return fail("' could not read line numbers.");
            std::vector<unsigned char> block(lineSize * count);
            if (!file.readAt(base + h.s_lnnoptr, block.data(), block.size()))
                return fail("' could not read line numbers.");
            std::vector<coff_lineno> &lines = coff->cLineInfo[scnName];
            lines.reserve(count);
            std::uint32_t function = 0;
            for (std::uint64_t j = 0; j < count; ++j) {
                const unsigned char *p = &block[j * lineSize];
                if (!legacy) {
                    coff_lineno line;
                    decodeRecord(p, line);
                    lines.push_back(line);
                    continue;
                }
                gnu_lineno old;
                decodeRecord(p, old);
                if (old.l_lnno == 0) {
                    function = old.l_addr;
                    continue;
                }
                coff_lineno line;
                line.l_lnno = old.l_lnno;
                line.l_paddr = old.l_addr;
                line.l_flags = LINENO_HASFCN;
                line.l_fcnndx = function;
                lines.push_back(line);
            }
            // A legacy block of markers alone yields no lines. The entry that operator[] made is
            // removed, so the map holds no empty list; the reference lines is invalid from here
            // on.
            if (lines.empty())
                coff->cLineInfo.erase(scnName);
        }

        if (h.s_nreloc != 0) {
            const std::uint64_t count = h.s_nreloc;
            relocBytes += relSize * count;
            if (relocBytes > budget || !file.fits(base + h.s_relptr, relSize * count))
                return fail("' could not read relocation info.");
            std::vector<unsigned char> block(relSize * count);
            if (!file.readAt(base + h.s_relptr, block.data(), block.size()))
                return fail("' could not read relocation info.");
            std::vector<reloc> &relocs = coff->cReloc[scnName];
            relocs.reserve(count);
            for (std::uint64_t j = 0; j < count; ++j) {
                const unsigned char *p = &block[j * relSize];
                reloc r;
                if (!legacy) {
                    decodeRecord(p, r);
                } else {
                    // The legacy record gives only an address and a symbol index here. Each one
                    // becomes a RELOCT_LOW relocation, and r_offset keeps its default.
                    gnu_reloc old;
                    decodeRecord(p, old);
                    r.r_vaddr = old.r_vaddr;
                    r.r_symndx = old.r_symndx;
                    r.r_type = RELOCT_LOW;
                }
                relocs.push_back(r);
            }
        }
    }
    return coff;
}
