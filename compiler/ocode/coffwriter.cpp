// The compiler's object model: names and the string table, section flags and
// symbol predicates, layout and writing. Every record reaches its bytes
// through the format's codec (coffrecords.h, coffimage.h).
#include "coffwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <unordered_map>
#include <vector>

#include "cerror.h"
#include "coffimage.h"
#include "driver.h"
#include "emitterstate.h"
#include "lifepool.h"
#include "outputfile.h"
#include "tqassert.h"

// Builds and writes COFF objects from the in-memory CoffFile. While an object is under
// construction, long names collect in the emitter state's string buffer, and buildStringTable
// turns that buffer into the table image. coffFileLayout then needs the header counts and symbols
// in place, since it derives the file offsets from them and patches the functions' aux entries.
// Writing comes last and trusts those offsets: it emits the parts strictly in sequence and never
// seeks. The output is either the one registered by setObjectOutput, which is finished but not
// committed here, or a private one that is committed at once.
static_assert(sizeof(CoffSymbolEntry) == SYMESZ, "symbol entries are written as they lie");

namespace {

// The time stamp of an object: SOURCE_DATE_EPOCH when it holds a decimal
// number of seconds that fits the field, else the current time.
uint32_t timeStamp()
{
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    // strtoull would also accept blanks and a sign, so every character has to be a digit. Ten
    // digits at most keep the value far inside 64 bits, which leaves the range test below
    // meaningful: 4294967295 is taken, 4294967296 falls through to the current time.
    if (epoch != nullptr && *epoch != '\0' && std::strlen(epoch) <= 10 &&
        std::strspn(epoch, "0123456789") == std::strlen(epoch)) {
        const unsigned long long value = std::strtoull(epoch, nullptr, 10);
        if (value <= 0xFFFFFFFFull)
            return static_cast<uint32_t>(value);
    }
    return static_cast<uint32_t>(std::time(nullptr));
}

// The name field need not end in a zero byte, hence the limit of 8. Shorter names still compare
// exactly, because strncmp also compares the terminator: ".bfx" is not ".bf". A long name begins
// with zero bytes and so matches none of the dotted names tested here.
bool hasName(const syment &entry, const char *name)
{
    return std::strncmp(entry._n_name, name, 8) == 0;
}

EmitterState &state()
{
    EmitterState *s = emitterState();
    TQ_ASSERT(s != NULL);
    return *s;
}

// One part of the file: a message when it cannot be written.
bool writeBlock(std::FILE *out, const void *bytes, size_t size)
{
    // An empty part counts as written without touching the stream; a short write counts as a
    // failure.
    return size == 0 || std::fwrite(bytes, 1, size, out) == size;
}

// The output the driver made for the object (setObjectOutput).
OutputFile *sObjectOutput = nullptr;

// The note of an OutputFile failure as a sentence of its own (without the
// blank before it).
std::string sentence(const std::string &note)
{
    return !note.empty() && note[0] == ' ' ? note.substr(1) : note;
}

// Appends a text of the given length to the string table under construction.
uint32_t addString(const char *text, size_t length)
{
    EmitterState &s = state();
    // The offset handed out is the table size before the append. It counts the four-byte length
    // word, which the buffer itself does not hold, so sStringTableSize has to stay sStringsUsed +
    // 4 for buildStringTable to fit. With the size at 4, a 9-character text gets offset 4 and the
    // next one gets 14.
    const uint32_t offset = s.sStringTableSize;
    if (s.sStringsCapacity - s.sStringsUsed < length + 1) {
        // Doubling keeps repeated appends cheap, the second value covers a text longer than the
        // doubled buffer, and 4096 serves the first call, when doubling zero gives nothing. With
        // 4090 of 4096 bytes used, a 10-character text needs 11 and the buffer grows to 8192.
        const std::size_t capacity = std::max({s.sStringsCapacity * 2, s.sStringsUsed + length + 1, std::size_t(4096)});
        char *grown = new (std::nothrow) char[capacity];
        if (grown == nullptr)
            raiseOutOfMemory();
        if (s.sStringsUsed != 0)
            std::memcpy(grown, s.sStrings.get(), s.sStringsUsed);
        s.sStrings.reset(grown);
        s.sStringsCapacity = capacity;
    }
    // The terminator is copied along with the text, because readers of the table find the end of a
    // name by its zero byte.
    std::memcpy(s.sStrings.get() + s.sStringsUsed, text, length + 1);
    s.sStringsUsed += length + 1;
    // The sum is formed in 64 bits so that passing the 32-bit limit shows up instead of wrapping
    // to a small offset.
    const uint64_t size = uint64_t(offset) + length + 1;
    if (size > 0xFFFFFFFFull)
        cerror(100, "string table larger than 4 GB");
    s.sStringTableSize = static_cast<uint32_t>(size);
    return offset;
}

} // namespace

// ---- names and the string table ----

void coffSetSymbolName(syment *entry, const char *text)
{
    if (entry == nullptr || text == nullptr)
        return;
    const size_t length = std::strlen(text);
    // Clearing the whole field first removes what is left of an earlier name and supplies the zero
    // padding of a short one. The limit of 7 thus leaves at least one zero byte behind an inline
    // name.
    std::memset(entry->_n_name, 0, 8);
    if (length == 0)
        entry->_n_name[1] = 1;
    else if (length <= 7)
        std::memcpy(entry->_n_name, text, length);
    else
        entry->setLongName(addString(text, length));
}

void coffSetSectionName(scnhdr *header, const char *text)
{
    if (header == nullptr || text == nullptr)
        return;
    // The same scheme as for symbols, but a name of 7 characters already goes to the string table,
    // so an inline section name is followed by at least two zero bytes.
    const size_t length = std::strlen(text);
    std::memset(header->_s_name, 0, 8);
    if (length <= 6)
        std::memcpy(header->_s_name, text, length);
    else
        header->setLongName(addString(text, length));
}

uint32_t coffAddString(const char *text)
{
    return addString(text, std::strlen(text));
}

// Copies the buffer and leaves it as it is. A text added afterwards is missing from the image
// until this runs again, although its offset has already been handed out.
void buildStringTable()
{
    EmitterState &s = state();
    std::vector<uint8_t> &block = s.sCoff->strings;
    try {
        block.assign(s.sStringTableSize, 0);
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    // The length word counts its own four bytes, so it equals the size of the whole block, and the
    // texts start right behind it at offset 4, the first offset a name can refer to.
    putU32(block.data(), s.sStringTableSize);
    if (s.sStringsUsed != 0)
        std::memcpy(block.data() + 4, s.sStrings.get(), s.sStringsUsed);
}

std::string coffNameOf(const CoffFile *file, const char name[8])
{
    // Inline names need no file, so a null file only makes long names come back empty.
    if (!isLongName(name))
        return inlineName(name);
    const uint32_t offset = getU32(reinterpret_cast<const unsigned char *>(name) + 4);
    // Offsets below 4 would point into the length word. The strnlen bound covers a last text
    // without a terminator: in a 20-byte table, offset 14 yields at most 6 characters.
    if (file == nullptr || offset < 4 || offset >= file->strings.size())
        return std::string();
    const char *text = reinterpret_cast<const char *>(file->strings.data()) + offset;
    return std::string(text, strnlen(text, file->strings.size() - offset));
}

// ---- the object's names ----

const char *emitterBaseName(const char *path)
{
    // The result points into the given path and lives only as long as it does. "out/a.o" gives
    // "a.o"; a path ending in '/' gives an empty text.
    const char *base = path;
    for (const char *p = path; *p != '\0'; ++p) {
        if (*p == '/')
            base = p + 1;
    }
    return base;
}

const char *defaultSectionName(uint8_t type)
{
    static std::string sName;
    // The null at index 0 lets types 1 to 4 index the table directly; type 0 must not get past the
    // assertion, since assigning a null pointer to the string is undefined. Without an emitter
    // state the name is the bare prefix.
    static const char *const prefixes[] = {nullptr, ".code_", ".idata_", ".udata_", ".romdata_"};
    TQ_ASSERT(type >= 1 && type <= 4);
    const EmitterState *s = emitterState();
    try {
        sName = prefixes[type];
        if (s != nullptr)
            sName += emitterBaseName(s->sObjectFileName.c_str());
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    return sName.c_str();
}

// ---- the object ----

CoffFile *coffFileNew()
{
    // The parentheses value-initialise the object, so header fields that nobody sets later are
    // zero. The caller owns the result and releases it with coffFileFree.
    CoffFile *file = new (std::nothrow) CoffFile();
    if (file == nullptr)
        consoleLine("Out of memory. \n");
    return file;
}

void coffFileFree(CoffFile *file)
{
    delete file;
}

void coffFileLayout(CoffFile *file)
{
    filehdr &fh = file->fileHeader;
    // The section sizes, flags and entry counts and f_nsyms are inputs here and must be final;
    // changing one afterwards makes the offsets wrong.
    const uint64_t count = file->sections.size();
    std::vector<ImageSection> parts(file->sections.size());
    for (size_t n = 0; n < parts.size(); ++n) {
        const scnhdr &h = file->sections[n].header;
        parts[n].size = h.s_size;
        // A bss section has a size but no bytes in the file, so it must not push the following
        // parts back.
        parts[n].stored = (h.s_flags & STYP_BSS) == 0;
        parts[n].nreloc = h.s_nreloc;
        parts[n].nlnno = h.s_nlnno;
    }
    const ImageTables tables = layoutImage(parts, fh.f_nsyms);
    // Every part of the file is addressed by a 32-bit offset.
    TQ_ASSERT(tables.strings <= 0xFFFFFFFFull);

    // The stamp is taken at layout, not at writing, so writing the same laid-out object twice
    // gives the same bytes.
    fh.f_timdat = timeStamp();
    fh.f_symptr = static_cast<uint32_t>(tables.symptr);
    fh.f_opthdr = OPTHSZ;
    for (size_t n = 0; n < parts.size(); ++n) {
        scnhdr &h = file->sections[n].header;
        h.s_scnptr = static_cast<uint32_t>(parts[n].scnptr);
        h.s_relptr = static_cast<uint32_t>(parts[n].relptr);
        h.s_lnnoptr = static_cast<uint32_t>(parts[n].lnnoptr);
    }

    // Each function's aux entry points at the first line-number entry that
    // carries the function's index: per section, the place of the first entry
    // of every function index, from one pass over its entries.
    std::vector<std::unordered_map<uint32_t, size_t>> firstLines(file->sections.size());
    for (size_t n = 0; n < file->sections.size(); ++n) {
        size_t at = 0;
        uint32_t previous = 0;
        file->sections[n].lines.forEach([&](const coff_lineno &line) {
            // The map is only consulted where a run of equal indices begins, and try_emplace keeps
            // the earlier place if an index comes back later: 5, 5, 9, 5 records 5 at 0 and 9 at
            // 2. The test for the first entry is needed because 0, the starting value of previous,
            // can be a real function index.
            if (at == 0 || line.l_fcnndx != previous)
                firstLines[n].try_emplace(line.l_fcnndx, at);
            previous = line.l_fcnndx;
            ++at;
        });
    }
    const uint32_t nsyms = static_cast<uint32_t>(file->symbols.size());
    for (uint32_t index = 0; index < nsyms; ++index) {
        // An entry without aux entries (most: labels, externals) is no
        // function's.
        const syment entry = file->symbols[index].sym();
        if (entry.n_numaux == 0)
            continue;
        // The aux entry must exist behind the symbol, and the section number must name a section
        // of this object. Numbers start at 1; zero and negative ones stand for no section and
        // would index outside the vector.
        if (coffAuxKind(entry) == AUX_FCN && index + 1 < nsyms && entry.n_scnum >= 1 &&
            static_cast<uint64_t>(entry.n_scnum) <= count) {
            const CoffFileSection &section = file->sections[entry.n_scnum - 1];
            const std::unordered_map<uint32_t, size_t> &first = firstLines[entry.n_scnum - 1];
            const auto found = first.find(index);
            if (found != first.end()) {
                aux_fcn aux = file->symbols[index + 1].get<aux_fcn>();
                // An entry found at place 2 lies two records behind the start of the section's
                // line numbers. This needs s_lnnoptr, so it has to follow the copying of the
                // offsets above.
                aux.x_lnnoptr = static_cast<uint32_t>(section.header.s_lnnoptr + LINESZ * found->second);
                file->symbols[index + 1].set(aux);
            }
        }
        // Steps over the aux entries, which would otherwise be read as symbols: a function at 10
        // with one aux entry is followed by index 12.
        index += entry.n_numaux;
    }
    fh.f_magic = COFF_MAGIC;
}

void setObjectOutput(OutputFile *output)
{
    // The pointer is borrowed: the output must outlive every write made while it is set, and
    // setting null brings back writing under the object's own name.
    sObjectOutput = output;
}

OutputFile *objectOutput()
{
    return sObjectOutput;
}

namespace {

// Writes the object through the output and finishes it, still aside.
CoffWriteResult writeThrough(const CoffFile *file, OutputFile &out, const char **failure, std::string &reason)
{
    reason.clear();
    std::FILE *stream = out.openStdio();
    if (stream == nullptr) {
        reason = sentence(out.failureNote());
        return COFF_NOT_OPENED;
    }
    // Unbuffered: each part is one write, so a failure names its part.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    const char *failed = nullptr;
    const char *last = nullptr;
    int failedError = 0;  // the host's reason for the failed part
    // After the first failure the remaining calls do nothing, so the message names the part that
    // really failed. errno is cleared first so that an old value is not reported, and saved at
    // once before later calls can change it.
    auto write = [&](const void *bytes, size_t size, const char *message) {
        if (failed != nullptr)
            return;
        last = message;
        errno = 0;
        if (!writeBlock(stream, bytes, size)) {
            failed = message;
            failedError = errno;
        }
    };

    // One buffer serves all three header kinds, so it must be as large as the largest of them.
    unsigned char header[SCNHSZ];
    encodeRecord(file->fileHeader, header);
    write(header, FILHSZ, "File '%s' could not write COFF file header. ");
    encodeRecord(file->optHeader, header);
    write(header, OPTHSZ, "File '%s' could not write COFF optional file header. ");
    // All headers come before all raw data, then all relocations, all line numbers, the symbols
    // and the strings. Nothing seeks, so this order has to match the one layoutImage used for the
    // offsets.
    for (const CoffFileSection &section : file->sections) {
        encodeRecord(section.header, header);
        write(header, SCNHSZ, "File '%s' could not write COFF section header. ");
    }
    for (const CoffFileSection &section : file->sections) {
        if (section.header.s_scnptr != 0 && section.header.s_size != 0) {
            TQ_ASSERT(section.rawData.size() == section.header.s_size);
            write(section.rawData.data(), section.rawData.size(), "File '%s' could not write COFF raw data. ");
        }
    }
    // Entries are encoded and written a slice at a time: the object's
    // entries are not held twice while it is written.
    constexpr size_t kSlice = 4096;
    std::vector<unsigned char> block;
    // 10000 entries go out as 4096, 4096 and 1808; the buffer is no larger than a short table
    // needs.
    auto writeEntries = [&](const auto &entries, size_t size, const char *message) {
        // Every record's image fills its bytes: the buffer is zeroed once.
        block.assign(size * std::min(kSlice, entries.size()), 0);
        size_t filled = 0;
        entries.forEach([&](const auto &entry) {
            encodeRecord(entry, block.data() + size * filled);
            if (++filled == kSlice) {
                write(block.data(), size * filled, message);
                filled = 0;
            }
        });
        if (filled != 0)
            write(block.data(), size * filled, message);
    };
    try {
        for (const CoffFileSection &section : file->sections) {
            if (section.header.s_nreloc == 0)
                continue;
            TQ_ASSERT(section.relocs.size() == section.header.s_nreloc);
            writeEntries(section.relocs, RELSZ, "File '%s' could not write COFF relocation entries. ");
        }
        for (const CoffFileSection &section : file->sections) {
            if (section.header.s_nlnno == 0)
                continue;
            TQ_ASSERT(section.lines.size() == section.header.s_nlnno);
            writeEntries(section.lines, LINESZ, "File '%s' could not write COFF line numbers. ");
        }
    } catch (const std::bad_alloc &) {
        // The partial output is dropped before the error is raised, so running out of memory
        // leaves no piece of an object behind.
        out.discard();
        raiseOutOfMemory();
    }
    // The entries are already held as file bytes, and the size assertion at the top rules out
    // padding between them, so the whole vector goes out in one write.
    if (file->fileHeader.f_nsyms != 0) {
        TQ_ASSERT(file->symbols.size() == file->fileHeader.f_nsyms);
        write(file->symbols.data(), SYMESZ * file->symbols.size(), "File '%s' could not write COFF symbol table. ");
    }
    // The length word decides how much is written; an object without a table has nothing written
    // for it.
    const uint32_t strings = file->strings.size() >= 4 ? getU32(file->strings.data()) : 0;
    if (strings != 0) {
        TQ_ASSERT(strings <= file->strings.size());
        write(file->strings.data(), strings, "File '%s' could not write COFF string table. ");
    }
    if (failed != nullptr) {
        out.discard();
        reason = failedError != 0 ? std::string(std::strerror(failedError)) + "." : std::string();
    } else if (!out.finish()) {
        // A failure that only shows when the file is closed counts as one
        // of the last part written.
        failed = last;
        reason = sentence(out.failureNote());
    }
    // The caller's failure pointer is set only for COFF_NOT_WRITTEN. It is then never null, since
    // the file header is always attempted and gives last a value.
    if (failed == nullptr)
        return COFF_WRITTEN;
    *failure = failed;
    return COFF_NOT_WRITTEN;
}

} // namespace

CoffWriteResult coffFileWriteChecked(const CoffFile *file, const char **failure, std::string &reason)
{
    // With a registered output the result stays uncommitted, so COFF_WRITTEN does not yet mean
    // that the file is in place.
    if (sObjectOutput != nullptr)
        return writeThrough(file, *sObjectOutput, failure, reason);
    OutputFile out(file->name, "object file");
    reason = out.unwritableReason();
    if (!reason.empty())
        return COFF_NOT_OPENED;
    const CoffWriteResult result = writeThrough(file, out, failure, reason);
    // A failed commit is reported as COFF_NOT_OPENED, with a reason but no part message.
    if (result == COFF_WRITTEN && !out.commit()) {
        reason = sentence(out.failureNote());
        return COFF_NOT_OPENED;
    }
    return result;
}

int coffFileWrite(const CoffFile *file)
{
    const char *failure = nullptr;
    std::string reason;
    const CoffWriteResult result = coffFileWriteChecked(file, &failure, reason);
    switch (result) {
    case COFF_WRITTEN:
        return 1;
    case COFF_NOT_WRITTEN: {
        // The first call only measures; the second fills a buffer one byte longer for the
        // terminator, which is then cut off. The messages end in a blank, so the reason follows
        // directly: "... raw data. No space left on device."
        const int length = std::snprintf(nullptr, 0, failure, file->name.c_str());
        std::string text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
        std::snprintf(&text[0], text.size(), failure, file->name.c_str());
        text.resize(text.size() - 1);
        consoleLine("%s%s\n", text.c_str(), reason.c_str());
        return 0;
    }
    default:
        return 0;
    }
}

// ---- kinds, flags and predicates ----

int coffAuxKind(const syment &entry)
{
    // The first match wins, so the order matters: storage class, then derived type, then the
    // reserved names, then tag, structured type and section. A symbol that passes the array test
    // gets AUX_ARR whatever the later tests would say. Block and function markers share their
    // kinds: .bb with .bf, .eb with .ef.
    if (entry.n_numaux == 0)
        return AUX_NONE;
    if (entry.n_sclass == C_FILE)
        return AUX_FILE;
    if (entry.n_sclass == C_EOS)
        return AUX_EOS;
    if (coffSymIsArray(entry))
        return AUX_ARR;
    if (coffSymIsFunction(entry))
        return AUX_FCN;
    if (hasName(entry, ".bf"))
        return AUX_BOBF;
    if (hasName(entry, ".ef"))
        return AUX_EOBF;
    if (hasName(entry, ".bb"))
        return AUX_BOBF;
    if (hasName(entry, ".eb"))
        return AUX_EOBF;
    if (coffSymIsTag(entry))
        return AUX_TAG;
    if (coffSymIsSue(entry))
        return AUX_VAR;
    if (coffSymIsSection(entry))
        return AUX_SCN;
    return AUX_NONE;
}

// The section and symbol tests are the format's record-level operations
// (coffrecords.h); the compiler's own differ where its writer needs them
// to: flags with the overlay bit, and a section symbol by class alone.
void coffScnSetFlags(scnhdr *header, int type, int absolute, int shared, int overlay, int access)
{
    // Any nonzero argument counts as set.
    setScnFlags(*header, type, absolute != 0, shared != 0, access != 0);
    if (overlay)
        header->s_flags |= STYP_OVERLAY;
}

int coffScnType(const scnhdr &header) { return scnKind(header); }
int coffScnIsShared(const scnhdr &header) { return isSharedScn(header); }
int coffScnIsOverlay(const scnhdr &header) { return isOverlayScn(header); }
int coffScnIsAbsolute(const scnhdr &header) { return isAbsScn(header); }

int coffSymIsArray(const syment &entry) { return isArraySym(entry); }
int coffSymIsFunction(const syment &entry) { return isFunctionSym(entry); }
int coffSymIsTag(const syment &entry) { return isTagSym(entry); }
int coffSymIsSue(const syment &entry) { return isSueSym(entry); }
int coffSymIsSection(const syment &entry) { return entry.n_sclass == C_SECTION; }
int coffSymIsRelocatable(const syment &entry) { return isRelocatableSym(entry); }

int coffHasRelocs(const filehdr &header) { return hasRelocInfo(header); }
int coffIsExecutable(const filehdr &header) { return isExecutable(header); }
int coffHasLineNumbers(const filehdr &header) { return hasLineNumbers(header); }
int coffHasSymbols(const filehdr &header) { return hasSymbols(header); }
