// The Coff object: names, checks, layout, size, writing and function line
// pointers. The reader lives in coffread.cpp, the dump in coffprint.cpp.
#include "coff.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <unordered_map>

#include "coffimage.h"
#include "outputfile.h"
#include "timestamp.h"
#include "toolmsg.h"
#include "tqassert.h"

// Where write() puts every part of the image, in the order it writes them:
// the format's layout (coffimage.h) of the sections in section-number order.
struct Coff::Layout {
    // A section's position here, not its number, is the index that ties it to its ImageSection.
    // Numbers come from cScnNum and need not be consecutive.
    std::vector<std::string> names;      // the sections, in section-number order
    std::vector<ImageSection> sections;  // their parts, in the same order
    std::uint64_t symptr = 0;            // 0 when the symbol table is empty
    std::uint64_t nsyms = 0;
    std::uint64_t total = 0;             // bytes of the whole image
};

namespace {

// Largest value the 16-bit fields f_nscns, s_nreloc and s_nlnno can hold.
constexpr std::uint64_t kMaxCount16 = 0xFFFF;
constexpr std::uint64_t kMaxImage = 0xFFFFFFFFu;

const char *const kWhereWrite = "Coff::write()";

// The table opens with a 4-byte length that counts itself, and each string takes one more byte for
// its NUL. A table holding only "longsymbol" has 4 + 10 + 1 = 15 bytes. The sum is 64 bits wide so
// that reportLimits sees an oversized table instead of a wrapped total.
std::uint64_t stringTableSize(const StringTable &strings)
{
    std::uint64_t size = 4;
    for (const auto &entry : strings)
        size += entry.second.size() + 1;
    return size;
}

// A section absent from the map counts as having no entries. The lookup goes through find because
// operator[] would insert an empty list and does not work on a const map.
template <class Map>
std::size_t entriesOf(const Map &map, const std::string &name)
{
    const auto found = map.find(name);
    return found == map.end() ? 0 : found->second.size();
}

// Writes the bytes; false when the stream failed, errno then holding the
// host's reason when a write of the file failed.
bool writeBytes(std::ostream &out, const unsigned char *bytes, std::size_t n)
{
    // Cleared first so that a failure is not explained by a stale reason from some earlier call.
    errno = 0;
    out.write(reinterpret_cast<const char *>(bytes), static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
}

} // namespace

// ---- names ----

std::string Coff::inputName() const
{
    // A library member is shown inside its library: member "a.o" of "x.lib" reads "x.lib(a.o)".
    if (cLibraryName.empty())
        return cFileName;
    return cLibraryName + "(" + cFileName + ")";
}

namespace {

// A name missing from the string table ends the program; the message names
// the image whose table lacks it, so a damaged input among many is found.
[[noreturn]] void missingName(const char *text, const std::string &owner)
{
    report(MSG_ERROR, "Coff::getName()", owner.empty() ? std::string(text) : "Coff file '" + owner + "': " + text,
           true);
    // This call must not return: the getName functions go on to dereference the iterator that
    // their failed lookup left at end().
    finish(255);
}

} // namespace

std::string Coff::getName(const scnhdr &hdr, const StringTable &strings, const std::string &owner)
{
    if (!isLongName(hdr))
        return inlineName(hdr._s_name);
    // The offset must be the exact start of a string, since the table is keyed by starting
    // offsets. With strings at 4 and 15, an offset of 7 points inside the first one and counts as
    // missing.
    const auto found = strings.find(hdr._s_offset());
    if (found == strings.end())
        missingName("Unable to find section name in string table.", owner);
    return found->second;
}

std::string Coff::getName(const syment &sym, const StringTable &strings, const std::string &owner)
{
    if (!isLongName(sym))
        return inlineName(sym._n_name);
    const auto found = strings.find(sym._n_offset());
    if (found == strings.end())
        missingName("Unable to find symbol name in string table.", owner);
    return found->second;
}

// Unlike a section or symbol name, this one has no inline form here, so every aux_file name needs
// an entry in the string table.
std::string Coff::getName(const aux_file &aux, const StringTable &strings, const std::string &owner)
{
    const auto found = strings.find(aux.x_offset);
    if (found == strings.end())
        missingName("Unable to find aux_file name in string table.", owner);
    return found->second;
}

std::vector<std::string> Coff::sourceFileNames() const
{
    std::vector<std::string> names;
    const std::size_t count = cSymbolTbl.size();
    // Writing the bound as i + 1 < count keeps an empty table from wrapping count - 1 to a huge
    // value. cAuxType is checked separately because it is a vector of its own, indexed in step
    // with cSymbolTbl.
    for (std::size_t i = 0; i + 1 < count && i + 1 < cAuxType.size(); ++i) {
        // The AUX_NONE test comes first because the bytes of an aux entry, read as a symbol, could
        // happen to show C_FILE.
        if (cAuxType[i] != AUX_NONE || cSymbolTbl[i].sym().n_sclass != C_FILE || cAuxType[i + 1] != AUX_FILE)
            continue;
        names.push_back(getName(cSymbolTbl[i + 1].get<aux_file>(), cStringTbl, inputName()));
    }
    return names;
}

namespace {

// Stores name into an 8-byte name field; false when it is long and the table
// lacks it.
bool storeName(char field[8], const StringTable &strings, const std::string &name,
               std::uint32_t &offset, bool &isLong)
{
    // A name of exactly 8 characters still goes inline and fills the field without a terminating
    // NUL. Shorter names are padded with zeros, which also clears whatever the field held before.
    if (name.size() <= 8) {
        std::memset(field, 0, 8);
        std::memcpy(field, name.data(), name.size());
        isLong = false;
        return true;
    }
    isLong = true;
    // The table is keyed by offset, so finding a text means walking it. When the same text is
    // stored twice, the first entry met supplies the offset. If none matches, field and offset
    // stay untouched.
    for (const auto &entry : strings) {
        if (entry.second == name) {
            offset = entry.first;
            return true;
        }
    }
    return false;
}

} // namespace

// A name longer than 8 characters must already be in the table, for instance through addString,
// because nothing is added here. When it is missing, the header keeps its old name.
void Coff::setName(scnhdr &hdr, const StringTable &strings, const std::string &name)
{
    std::uint32_t offset = 0;
    bool isLong = false;
    if (!storeName(hdr._s_name, strings, name, offset, isLong)) {
        report(MSG_ERROR, "Coff::setName()",
               "Could not find section name '" + name + "' in string table.", true);
        return;
    }
    // A short name has already been copied into the field by storeName; only a long one still
    // needs its offset recorded.
    if (isLong)
        hdr.setLongName(offset);
}

void Coff::setName(syment &sym, const StringTable &strings, const std::string &name)
{
    std::uint32_t offset = 0;
    bool isLong = false;
    if (!storeName(sym._n_name, strings, name, offset, isLong)) {
        report(MSG_ERROR, "Coff::setName()",
               "Could not find symbol name '" + name + "' in string table.", true);
        return;
    }
    if (isLong)
        sym.setLongName(offset);
}

// The first string starts at 4, just past the length field. After that the new offset follows the
// last string and its NUL: "longsymbol" at 4 gives 4 + 10 + 1 = 15. This relies on the table's
// last entry being the one with the highest offset.
std::uint32_t Coff::nextStringOffset(const StringTable &strings)
{
    if (strings.empty())
        return 4;
    const auto &last = *strings.rbegin();
    return static_cast<std::uint32_t>(last.first + last.second.size() + 1);
}

// Existing texts are not searched, so adding one text twice makes two entries with different
// offsets.
std::uint32_t Coff::addString(StringTable &strings, const std::string &text)
{
    TQ_ASSERT(!text.empty());
    // Strings end at their first NUL in the image, so one inside the text would cut the name short
    // for a reader.
    TQ_ASSERT(text.find('\0') == std::string::npos);
    const std::uint32_t offset = nextStringOffset(strings);
    strings[offset] = text;
    return offset;
}

bool Coff::reportLimits(const char *where) const
{
    return reportLimits(layout(), where);
}

// The counts the headers hold in 16 bits and the file pointers in 32.
bool Coff::reportLimits(const Layout &plan, const char *where) const
{
    const std::string head = "Coff file '" + inputName();
    // Checking goes on after a failure, so one run reports every limit the image exceeds.
    bool ok = true;
    if (plan.sections.size() > kMaxCount16) {
        report(MSG_ERROR, where, head + "' has more than 65535 sections.", false);
        ok = false;
    }
    for (std::size_t n = 0; n < plan.sections.size(); ++n) {
        const ImageSection &s = plan.sections[n];
        if (s.nreloc > kMaxCount16) {
            report(MSG_ERROR, where,
                   head + "', section '" + plan.names[n] + "' has more than 65535 relocation entries.", false);
            ok = false;
        }
        if (s.nlnno > kMaxCount16) {
            report(MSG_ERROR, where,
                   head + "', section '" + plan.names[n] + "' has more than 65535 line numbers.", false);
            ok = false;
        }
    }
    if (plan.total > kMaxImage) {
        report(MSG_ERROR, where, head + "' is larger than 4294967295 bytes.", false);
        ok = false;
    }
    return ok;
}

// ---- layout ----

Coff::Layout Coff::layout() const
{
    Layout plan;
    plan.names.reserve(cScnNum.size());
    plan.sections.reserve(cScnNum.size());
    for (const auto &number : cScnNum) {
        const std::string &name = number.second;
        ImageSection s;
        const auto hdr = cScnHdr.find(name);
        // An udata section has a size but no bytes in the image. A section without a header is
        // treated as stored.
        s.stored = !(hdr != cScnHdr.end() && isUdataScn(hdr->second));
        const auto raw = cRawData.find(name);
        s.size = raw == cRawData.end() ? 0 : raw->second.size();
        s.nreloc = entriesOf(cReloc, name);
        s.nlnno = entriesOf(cLineInfo, name);
        plan.names.push_back(name);
        plan.sections.push_back(s);
    }
    plan.nsyms = cSymbolTbl.size();
    // Fills in the file pointers of plan.sections, which must therefore have their sizes and
    // counts set by now.
    const ImageTables tables = layoutImage(plan.sections, plan.nsyms);
    plan.symptr = tables.symptr;
    plan.total = tables.strings + stringTableSize(cStringTbl);
    return plan;
}

// Compares the plan's wide values with the header fields before any narrowing, so 65536
// relocations do not match a stored 0. The timestamp is not compared, and a section without a
// header makes the result false.
bool Coff::matchesLayout(const Layout &plan) const
{
    if (cFileHdr.f_magic != COFF_MAGIC || cFileHdr.f_opthdr != OPTHSZ ||
        cFileHdr.f_nscns != plan.sections.size() || cFileHdr.f_nsyms != plan.nsyms ||
        cFileHdr.f_symptr != plan.symptr) {
        return false;
    }
    for (std::size_t n = 0; n < plan.sections.size(); ++n) {
        const ImageSection &s = plan.sections[n];
        const auto hdr = cScnHdr.find(plan.names[n]);
        if (hdr == cScnHdr.end())
            return false;
        const scnhdr &h = hdr->second;
        if (h.s_size != s.size || h.s_scnptr != s.scnptr || h.s_relptr != s.relptr ||
            h.s_lnnoptr != s.lnnoptr || h.s_nreloc != s.nreloc || h.s_nlnno != s.nlnno) {
            return false;
        }
    }
    return true;
}

// The casts keep only the low bits, so the headers are exact only for a plan within the limits of
// reportLimits; 65536 relocations would be stored as 0.
void Coff::applyLayout(const Layout &plan)
{
    cFileHdr.f_magic = COFF_MAGIC;
    cFileHdr.f_opthdr = OPTHSZ;
    cFileHdr.f_nscns = static_cast<std::uint16_t>(plan.sections.size());
    cFileHdr.f_nsyms = static_cast<std::uint32_t>(plan.nsyms);
    cFileHdr.f_symptr = static_cast<std::uint32_t>(plan.symptr);
    for (std::size_t n = 0; n < plan.sections.size(); ++n) {
        const ImageSection &s = plan.sections[n];
        const auto hdr = cScnHdr.find(plan.names[n]);
        if (hdr == cScnHdr.end())
            continue;
        scnhdr &h = hdr->second;
        h.s_size = static_cast<std::uint32_t>(s.size);
        h.s_scnptr = static_cast<std::uint32_t>(s.scnptr);
        h.s_relptr = static_cast<std::uint32_t>(s.relptr);
        h.s_lnnoptr = static_cast<std::uint32_t>(s.lnnoptr);
        h.s_nreloc = static_cast<std::uint16_t>(s.nreloc);
        h.s_nlnno = static_cast<std::uint16_t>(s.nlnno);
    }
}

void Coff::preWrite()
{
    const Layout plan = layout();
    // Must come before fixupAuxFcns, which computes the functions' line pointers from the
    // s_lnnoptr values stored here.
    applyLayout(plan);
    cFileHdr.f_timdat = static_cast<std::uint32_t>(currentTime());
    fixupAuxFcns();
    DebugSwitch trace("Coff::preWrite");
    if (trace) {
        std::cout << "Coff::preWrite(): '" << cFileName << "' sections=" << plan.sections.size()
                  << " symptr=" << plan.symptr << " nsyms=" << plan.nsyms << " size=" << plan.total
                  << std::endl;
    }
}

std::uint32_t Coff::size() const
{
    const std::uint64_t total = layout().total;
    DebugSwitch trace("Coff::size");
    if (trace)
        std::cout << "Coff::size(): '" << cFileName << "' " << total << std::endl;
    return static_cast<std::uint32_t>(total);
}

void Coff::fixupAuxFcns()
{
    DebugSwitch trace("Coff::fixupAuxFcns");
    // First line entry of each function, per section: (section name, function
    // index) -> position in the section's list.
    std::map<std::string, std::unordered_map<std::uint32_t, std::size_t>> firstLine;
    // Indexes a section's line entries on first request and keeps the result, so a section with
    // many functions is scanned once. The returned references stay valid as other sections are
    // added, because std::map does not move its elements.
    auto firstLineOf = [&](const std::string &name) -> const std::unordered_map<std::uint32_t, std::size_t> & {
        auto found = firstLine.find(name);
        if (found != firstLine.end())
            return found->second;
        auto &positions = firstLine[name];
        const auto lines = cLineInfo.find(name);
        if (lines != cLineInfo.end()) {
            for (std::size_t p = 0; p < lines->second.size(); ++p) {
                const coff_lineno &line = lines->second[p];
                // emplace leaves an existing key alone, so the lowest position, the function's
                // first line entry, is the one kept.
                if (hasFcnIndex(line))
                    positions.emplace(line.l_fcnndx, p);
            }
        }
        return positions;
    };

    std::size_t s = 0;
    while (s < cSymbolTbl.size()) {
        const syment sym = cSymbolTbl[s].sym();
        if (auxKind(sym) == AUX_FCN && s + 1 < cSymbolTbl.size()) {
            // A symbol whose section number is not in cScnNum, such as an undefined function, has
            // no line list here and keeps its aux entry as it is.
            const auto number = cScnNum.find(sym.n_scnum);
            if (number != cScnNum.end()) {
                const auto &positions = firstLineOf(number->second);
                const auto pos = positions.find(static_cast<std::uint32_t>(s));
                const auto hdr = cScnHdr.find(number->second);
                if (pos != positions.end() && hdr != cScnHdr.end()) {
                    // The aux entry is read, changed and stored back whole, so its other fields
                    // survive.
                    aux_fcn aux = cSymbolTbl[s + 1].get<aux_fcn>();
                    // The section's line table start plus the entries before this one: with
                    // s_lnnoptr 1000 and position 3, the pointer is 1000 + 3 * LINESZ.
                    aux.x_lnnoptr = static_cast<std::uint32_t>(hdr->second.s_lnnoptr + LINESZ * pos->second);
                    cSymbolTbl[s + 1].set(aux);
                    if (trace) {
                        std::cout << "Coff::fixupAuxFcns(): symbol[" << s << "] x_lnnoptr="
                                  << aux.x_lnnoptr << std::endl;
                    }
                }
            }
        }
        // Step over the symbol and all of its aux entries, so that no aux
        // entry is ever taken for a symbol.
        s += 1 + static_cast<std::size_t>(sym.n_numaux);
    }
}

// ---- writing ----

int Coff::write()
{
    OutputFile file(cFileName);
    if (!writeStaged(file))
        return 0;
    // Reached only once the whole image has been written and finished. writeStaged reports its own
    // failures, so write() adds a message only for a failed commit.
    if (!file.commit()) {
        report(MSG_ERROR, kWhereWrite, "Coff file '" + cFileName + "' could not be written." + file.failureNote(),
               false);
        return 0;
    }
    return 1;
}

int Coff::writeStaged(OutputFile &file)
{
    // Checked before the file is opened, so an image the format cannot hold never gets as far as
    // the output file.
    if (!reportLimits(kWhereWrite))
        return 0;
    if (!file.open()) {
        report(MSG_ERROR, kWhereWrite, "Could not open Coff file '" + cFileName + "' for writing." + file.failureNote(),
               false);
        return 0;
    }
    if (!write(file.stream(), 0, cFileName)) {
        // The stream overload has already reported the reason, so the output is dropped without a
        // second message.
        file.discard();
        return 0;
    }
    if (!file.finish()) {
        report(MSG_ERROR, kWhereWrite, "Coff file '" + cFileName + "' could not be written." + file.failureNote(),
               false);
        return 0;
    }
    return 1;
}

// The image starts at byte base of the stream, but its file pointers count from the image's own
// start: with base 5000, raw data at s_scnptr 200 lands at byte 5200. Returns 1 on success and 0
// after reporting a failure.
int Coff::write(std::ostream &out, std::uint64_t base, const std::string &fileName)
{
    const Layout plan = layout();
    if (!reportLimits(plan, kWhereWrite))
        return 0;
    // Headers that already fit, as after preWrite, are left alone, and so are the aux line
    // pointers. Otherwise both are brought up to date before the first byte goes out.
    if (!matchesLayout(plan)) {
        applyLayout(plan);
        fixupAuxFcns();
    }
    const std::string head = "Coff file '" + (fileName.empty() ? inputName() : fileName);
    auto failed = [&](const char *rest) {
        // Saved before anything else, because building and reporting the message may change errno.
        const int error = errno;
        report(MSG_ERROR, kWhereWrite,
               head + rest + (error != 0 ? std::string(" ") + std::strerror(error) + "." : std::string()), false);
        return 0;
    };
    // Shared by all the encoded records below, so SCNHSZ must be at least as large as each of
    // their sizes.
    unsigned char buffer[SCNHSZ];

    errno = 0;
    out.seekp(static_cast<std::streamoff>(base));
    encodeRecord(cFileHdr, buffer);
    if (!out || !writeBytes(out, buffer, FILHSZ))
        return failed("' could not write file header.");
    encodeRecord(cOptHdr, buffer);
    if (!writeBytes(out, buffer, OPTHSZ))
        return failed("' could not write optional file header.");
    for (const std::string &name : plan.names) {
        const auto hdr = cScnHdr.find(name);
        // A numbered section without a header still gets a default one, which keeps the number of
        // headers equal to f_nscns.
        encodeRecord(hdr == cScnHdr.end() ? scnhdr() : hdr->second, buffer);
        if (!writeBytes(out, buffer, SCNHSZ))
            return failed("' could not write section header.");
    }
    for (std::size_t n = 0; n < plan.sections.size(); ++n) {
        // Skipping size 0 also makes the lookup below valid: a nonzero size can only have come
        // from an entry in cRawData.
        if (!plan.sections[n].stored || plan.sections[n].size == 0)
            continue;
        const Data &raw = cRawData.find(plan.names[n])->second;
        if (!writeBytes(out, raw.ptr(), raw.size()))
            return failed("' could not write raw data.");
    }
    // Relocations of all sections follow the raw data of all sections, and line numbers come after
    // them. This order has to agree with layoutImage, since nothing seeks to the planned pointers
    // while writing.
    for (const std::string &name : plan.names) {
        const auto relocs = cReloc.find(name);
        if (relocs == cReloc.end())
            continue;
        for (const reloc &r : relocs->second) {
            encodeRecord(r, buffer);
            if (!writeBytes(out, buffer, RELSZ))
                return failed("' could not write reloc.");
        }
    }
    for (const std::string &name : plan.names) {
        const auto lines = cLineInfo.find(name);
        if (lines == cLineInfo.end())
            continue;
        for (const coff_lineno &line : lines->second) {
            encodeRecord(line, buffer);
            if (!writeBytes(out, buffer, LINESZ))
                return failed("' could not write lineinfo.");
        }
    }
    // Entries are held as raw bytes, aux entries among them, so they go out unencoded and in table
    // order. Symbol indexes elsewhere in the image depend on that order.
    for (const SymEntry &entry : cSymbolTbl) {
        if (!writeBytes(out, entry.bytes, SYMESZ))
            return failed("' could not write symbol.");
    }
    putU32(buffer, static_cast<std::uint32_t>(stringTableSize(cStringTbl)));
    if (!writeBytes(out, buffer, 4))
        return failed("' could not write string table length.");
    // Strings are written back to back and their keys are not consulted, so the offsets stored in
    // names hold only if the table has no gaps, as addString builds it.
    for (const auto &entry : cStringTbl) {
        const std::string &text = entry.second;
        if (!writeBytes(out, reinterpret_cast<const unsigned char *>(text.c_str()), text.size() + 1))
            return failed("' could not write string.");
    }
    errno = 0;
    // Buffered bytes may reach the host only now, so a full disk can first show up here.
    out.flush();
    if (!out)
        return failed("' could not write string.");
    return 1;
}
