// coffgen <description> <output>: builds a COFF object or executable from a
// line-oriented text description and writes it with the COFF library. The
// format is documented in tests/tools/README.md.
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "coff.h"
#include "coffgen_device.h"

namespace {

// Turns a text description into the bytes of a COFF file in three stages. parse() reads the lines
// into a Description of plain structures, and Builder fills a Coff from it. main() then lets the
// library write the file, and applyPatches() edits the written bytes. References to symbols stay
// as text until Builder knows each symbol's table index, so a line may refer to a symbol described
// further down. Faults in the description leave any stage through fail(), which throws the Failure
// that main() catches and reports, and they are all raised before the output is written.
struct Failure {
    std::string text;
};

[[noreturn]] void fail(int line, const std::string &text)
{
    throw Failure{"line " + std::to_string(line) + ": " + text};
}

// ---- tokens ----

// Splits a line into blank-separated tokens; double quotes group blanks and
// are dropped; '#' outside quotes starts a comment.
std::vector<std::string> tokenize(const std::string &line, int lineNo)
{
    // Quotes may open in the middle of a token: a"b c"d gives the single token 'ab cd'. Since the
    // quotes are dropped, later code cannot tell a quoted token from a bare one.
    std::vector<std::string> tokens;
    std::string token;
    // Kept apart from token being empty so that "" yields an empty token rather than none. The
    // checks for empty names and strings in parse() depend on this.
    bool inToken = false;
    bool quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                token += c;
            continue;
        }
        // A '#' ends the line even inside a word: 'ab#c' leaves 'ab', which is still pending here
        // and is pushed after the loop.
        if (c == '#')
            break;
        if (c == '"') {
            quoted = true;
            inToken = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inToken)
                tokens.push_back(token);
            token.clear();
            inToken = false;
        } else {
            token += c;
            inToken = true;
        }
    }
    if (quoted)
        fail(lineNo, "unterminated quote");
    if (inToken)
        tokens.push_back(token);
    return tokens;
}

// A decimal, 0x-hexadecimal or negative decimal number within [lo, hi].
long long number(const std::string &text, long long lo, long long hi, int lineNo)
{
    if (text.empty())
        fail(lineNo, "missing number");
    // strtoll and strtoull report overflow through errno alone and do not clear it on success, so
    // it must be zero before the call.
    errno = 0;
    char *end = nullptr;
    long long value;
    // Base 10 is given for the rest, so a leading zero does not mean octal: '010' is 10. A bare
    // '0x' is too short for this branch; the decimal conversion then stops at the 'x' and the text
    // is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        value = static_cast<long long>(std::strtoull(text.c_str() + 2, &end, 16));
    else
        value = std::strtoll(text.c_str(), &end, 10);
    // end must reach the terminator and must have moved: '12ab' stops at 'a', and a text without
    // digits leaves end at the start.
    if (errno != 0 || end == nullptr || *end != '\0' || end == text.c_str())
        fail(lineNo, "not a number: '" + text + "'");
    if (value < lo || value > hi)
        fail(lineNo, "number out of range: '" + text + "'");
    return value;
}

// Decides from the first character after an optional '-', not from the whole text. '12ab'
// therefore counts as a number and is refused later by number(), and a symbol or section whose
// name starts with a digit cannot be referred to by that name.
bool isNumberText(const std::string &text)
{
    if (text.empty())
        return false;
    std::size_t i = (text[0] == '-') ? 1 : 0;
    if (i >= text.size())
        return false;
    return text[i] >= '0' && text[i] <= '9';
}

// Bytes keep the order in which they are written, with no swapping: '0x1234', '1234' and '12 34'
// all give 12 then 34. No tokens from the given position on give an empty result, not a fault.
std::vector<unsigned char> hexBytes(const std::vector<std::string> &tokens, std::size_t from, int lineNo)
{
    std::vector<unsigned char> bytes;
    for (std::size_t t = from; t < tokens.size(); ++t) {
        std::string hex = tokens[t];
        if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X'))
            hex = hex.substr(2);
        // An odd count of digits is refused because it would leave half a byte: '123' has no
        // single reading.
        if (hex.empty() || hex.size() % 2 != 0)
            fail(lineNo, "hex bytes must come in pairs of digits: '" + tokens[t] + "'");
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const std::string pair = hex.substr(i, 2);
            char *end = nullptr;
            const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
            if (*end != '\0')
                fail(lineNo, "not a hex byte: '" + pair + "'");
            bytes.push_back(static_cast<unsigned char>(v));
        }
    }
    return bytes;
}

// key=value arguments of a directive.
class Args {
public:
    // Splits at the first '=', so a value may itself contain '='. A key given twice keeps its last
    // value; tokens without '=' are collected as words in their order.
    Args(const std::vector<std::string> &tokens, std::size_t from, int lineNo) : cLine(lineNo)
    {
        for (std::size_t t = from; t < tokens.size(); ++t) {
            const std::size_t eq = tokens[t].find('=');
            if (eq == std::string::npos)
                cWords.push_back(tokens[t]);
            else
                cPairs[tokens[t].substr(0, eq)] = tokens[t].substr(eq + 1);
        }
    }
    bool has(const std::string &key) const { return cPairs.count(key) != 0; }
    std::string text(const std::string &key) const
    {
        const auto found = cPairs.find(key);
        return found == cPairs.end() ? std::string() : found->second;
    }
    // The default stands in for an absent key and is not checked against the range. A key present
    // with nothing after '=' goes to number() and fails as a missing number.
    long long num(const std::string &key, long long lo, long long hi, long long dflt) const
    {
        return has(key) ? number(text(key), lo, hi, cLine) : dflt;
    }
    const std::vector<std::string> &words() const { return cWords; }
    // Checks the keys but not the words; a caller that takes no words, or just some, has to look
    // at words() itself.
    void allow(std::initializer_list<const char *> keys) const
    {
        for (const auto &pair : cPairs) {
            bool known = false;
            for (const char *key : keys)
                known = known || pair.first == key;
            if (!known)
                fail(cLine, "unknown field '" + pair.first + "'");
        }
    }

private:
    int cLine;
    std::map<std::string, std::string> cPairs;
    std::vector<std::string> cWords;
};

// ---- the description ----

constexpr long long U32 = 0xFFFFFFFFll;
constexpr long long U16 = 0xFFFFll;

// A symbol index written as a number, an id, or a symbol name; resolved once
// every symbol is known.
struct SymRef {
    std::string text;
    // Kept because the reference is resolved long after its line was read, and a fault must still
    // name that line.
    int line = 0;
};

// One aux entry, complete except for what depends on the whole description: the symbol indexes in
// refs and the string offset of fileName. Builder writes both into a copy of entry.
struct AuxDesc {
    int line = 0;
    int kind = AUX_NONE;  // AUX_NONE for a raw entry
    SymEntry entry;
    std::vector<std::pair<int, SymRef>> refs;  // byte offset of a u32 index field -> reference
    std::string fileName;                      // aux file: name to enter in the string table
};

struct SymbolDesc {
    int line = 0;
    std::string name;
    bool forceLong = false;
    std::string id;
    syment sym;
    std::string section;  // section name to number, when given by name
    // Tells a numaux= that was given from its default of 0. When given, the count goes into the
    // symbol as it stands, even if it differs from the aux lines that follow.
    bool numauxGiven = false;
    std::vector<AuxDesc> aux;
};

// r is complete except for r_symndx, which Builder sets from sym.
struct RelocDesc {
    reloc r;
    SymRef sym;
};

struct LineDesc {
    coff_lineno l;
    SymRef file;
    SymRef fcn;
    bool hasFcn = false;
};

struct SectionDesc {
    std::string name;
    // Set by the word 'long': puts the name into the string table even when it would fit the eight
    // bytes of the header's name field.
    bool forceLong = false;
    scnhdr hdr;
    Data data;
    std::vector<RelocDesc> relocs;
    std::vector<LineDesc> lines;
};

// An edit of the finished file, with offset counted from the file's first byte. It can thus give
// fields values that the COFF library would not write by itself.
struct Patch {
    int line = 0;
    std::uint64_t offset = 0;
    std::vector<unsigned char> bytes;
};

struct Description {
    filehdr fh;
    opthdr oh;
    bool timeGiven = false;
    std::uint32_t time = 0;
    std::vector<SectionDesc> sections;
    std::vector<SymbolDesc> symbols;
    // The index comes first in the pair and the kind second. For an aux the index counts within
    // its own symbol, so the list has meaning only when walked from the start, remembering the
    // last symbol passed.
    std::vector<std::pair<int, std::string>> order;  // ("string"/"section"/"symbol"/"aux", index) in file order
    std::vector<std::string> strings;                // explicit strings
    std::vector<Patch> patches;
    bool truncate = false;
    std::uint64_t truncateTo = 0;
};

// A number is accepted as well as a name, so bits without a name in this table can be set too.
std::uint16_t fileFlag(const std::string &word, int lineNo)
{
    static const std::map<std::string, std::uint16_t> names = {
        {"F_RELFLG", F_RELFLG}, {"F_EXEC", F_EXEC}, {"F_LNNO", F_LNNO},
        {"F_NOSYMS", F_NOSYMS}, {"F_GENERIC", F_GENERIC}};
    const auto found = names.find(word);
    if (found != names.end())
        return found->second;
    return static_cast<std::uint16_t>(number(word, 0, U16, lineNo));
}

// Takes names only; numeric bits come through the section's flags= field.
std::uint32_t sectionFlag(const std::string &word, int lineNo)
{
    static const std::map<std::string, std::uint32_t> names = {
        {"code", STYP_TEXT},      {"idata", STYP_DATA},       {"udata", STYP_BSS},
        {"romdata", STYP_DATA_ROM}, {"abs", STYP_ABS},        {"shared", STYP_SHARED},
        {"overlay", STYP_OVERLAY}, {"access", STYP_ACCESS}};
    const auto found = names.find(word);
    if (found == names.end())
        fail(lineNo, "unknown section flag '" + word + "'");
    return found->second;
}

std::uint8_t storageClass(const std::string &word, int lineNo)
{
    static const std::map<std::string, std::uint8_t> names = {
        {"C_EXT", C_EXT},     {"C_STAT", C_STAT},   {"C_LABEL", C_LABEL}, {"C_STRTAG", C_STRTAG},
        {"C_UNTAG", C_UNTAG}, {"C_ENTAG", C_ENTAG}, {"C_BLOCK", C_BLOCK}, {"C_FCN", C_FCN},
        {"C_EOS", C_EOS},     {"C_FILE", C_FILE},   {"C_SECTION", C_SECTION}};
    const auto found = names.find(word);
    if (found != names.end())
        return found->second;
    return static_cast<std::uint8_t>(number(word, 0, 255, lineNo));
}

// A name's place in the table is its code less one: 'HIGH' is the third name and has code 3. A new
// type must be added at the place its code demands, not at the end for convenience.
std::uint16_t relocType(const std::string &word, int lineNo)
{
    static const char *const names[] = {
        "CALL", "GOTO", "HIGH", "LOW", "P", "BANKSEL", "PAGESEL", "ALL", "IBANKSEL", "F", "TRIS",
        "MOVLR", "MOVLB", "CALL2", "FF1", "FF2", "LFSR1", "LFSR2", "BRA", "CONDBRA", "UPPER",
        "ACCESS", "PAGESEL_WREG", "PAGESEL_BITS", "SCNSZ_LOW", "SCNSZ_HIGH", "SCNSZ_UPPER",
        "SCNEND_LOW", "SCNEND_HIGH", "SCNEND_UPPER", "SCNEND_LFSR1", "SCNEND_LFSR2"};
    // Ties the table's length to the last code, so that names[code - 1] in the loop below stays
    // inside the array.
    static_assert(sizeof names / sizeof names[0] == RELOCT_SCNEND_LFSR2, "one name per type");
    std::string name = word;
    if (name.compare(0, 7, "RELOCT_") == 0)
        name = name.substr(7);
    for (int code = RELOCT_CALL; code <= RELOCT_SCNEND_LFSR2; ++code) {
        if (name == names[code - 1])
            return static_cast<std::uint16_t>(code);
    }
    // Tests the word as written, not the name with its prefix removed, so 'RELOCT_5' is refused
    // while '5' is taken. A plain number may lie outside the known types, up to 0xFFFF.
    if (!isNumberText(word))
        fail(lineNo, "unknown relocation type '" + word + "'");
    return static_cast<std::uint16_t>(number(word, 0, U16, lineNo));
}

int auxKindByName(const std::string &word, int lineNo)
{
    static const std::map<std::string, int> names = {
        {"file", AUX_FILE}, {"scn", AUX_SCN},   {"tag", AUX_TAG},   {"eos", AUX_EOS},
        {"fcn", AUX_FCN},   {"arr", AUX_ARR},   {"eobf", AUX_EOBF}, {"bobf", AUX_BOBF},
        {"var", AUX_VAR},   {"raw", AUX_NONE}};
    const auto found = names.find(word);
    if (found == names.end())
        fail(lineNo, "unknown aux kind '" + word + "'");
    return found->second;
}

// The fixed words are tried first, then numbers, so a section named 'abs' or '3' has to be given
// by its number. Any other word is stored in s.section, and the 0 returned is a placeholder that
// Builder replaces once the sections are numbered.
std::int16_t sectionNumberWord(const std::string &word, SymbolDesc &s, int lineNo)
{
    if (word == "undef" || word == "N_UNDEF")
        return N_UNDEF;
    if (word == "abs" || word == "N_ABS")
        return N_ABS;
    if (word == "debug" || word == "N_DEBUG")
        return N_DEBUG;
    if (isNumberText(word))
        return static_cast<std::int16_t>(number(word, -32768, 32767, lineNo));
    s.section = word;
    return 0;
}

AuxDesc parseAux(const std::vector<std::string> &tokens, int lineNo)
{
    if (tokens.size() < 2)
        fail(lineNo, "aux needs a kind");
    AuxDesc a;
    a.line = lineNo;
    a.kind = auxKindByName(tokens[1], lineNo);
    // A raw entry is told by its word and leaves here, before the key=value parsing that would
    // misread its bytes.
    if (tokens[1] == "raw") {
        const std::vector<unsigned char> bytes = hexBytes(tokens, 2, lineNo);
        // The size check protects the copy into the fixed array of the entry. Fewer bytes are
        // allowed; the rest of the entry keeps what SymEntry starts with.
        if (bytes.size() > SYMESZ)
            fail(lineNo, "an aux entry has 18 bytes");
        std::memcpy(a.entry.bytes, bytes.data(), bytes.size());
        return a;
    }
    const Args args(tokens, 2, lineNo);
    if (!args.words().empty())
        fail(lineNo, "unexpected '" + args.words()[0] + "'");
    // Notes a reference when its key is present; otherwise the field keeps the value of the
    // record. The offset is the position of the index field in the entry's bytes, 0 for tagndx and
    // 12 for endndx in the cases below.
    auto ref = [&](const char *key, int offset) {
        if (args.has(key))
            a.refs.push_back({offset, SymRef{args.text(key), lineNo}});
    };
    switch (a.kind) {
    case AUX_FILE: {
        args.allow({"name", "offset", "incline"});
        aux_file r;
        r.x_offset = static_cast<std::uint32_t>(args.num("offset", 0, U32, 0));
        r.x_incline = static_cast<std::uint32_t>(args.num("incline", 0, U32, 0));
        // A name wins over offset=: Builder puts the string's offset over the first four bytes of
        // the entry.
        a.fileName = args.text("name");
        // An empty fileName means 'no name' to Builder, so a name= with nothing after it would be
        // dropped silently if it were not refused here.
        if (args.has("name") && a.fileName.empty())
            fail(lineNo, "an empty file name cannot be stored");
        a.entry.set(r);
        break;
    }
    case AUX_SCN: {
        args.allow({"scnlen", "nreloc", "nlinno"});
        aux_scn r;
        r.x_scnlen = static_cast<std::uint32_t>(args.num("scnlen", 0, U32, 0));
        r.x_nreloc = static_cast<std::uint16_t>(args.num("nreloc", 0, U16, 0));
        r.x_nlinno = static_cast<std::uint16_t>(args.num("nlinno", 0, U16, 0));
        a.entry.set(r);
        break;
    }
    case AUX_TAG: {
        args.allow({"size", "endndx"});
        aux_tag r;
        r.x_size = static_cast<std::uint16_t>(args.num("size", 0, U16, 0));
        a.entry.set(r);
        ref("endndx", 12);
        break;
    }
    case AUX_EOS: {
        args.allow({"tagndx", "size"});
        aux_eos r;
        r.x_size = static_cast<std::uint16_t>(args.num("size", 0, U16, 0));
        a.entry.set(r);
        ref("tagndx", 0);
        break;
    }
    case AUX_FCN: {
        args.allow({"tagndx", "size", "lnnoptr", "endndx"});
        aux_fcn r;
        r.x_size = static_cast<std::uint32_t>(args.num("size", 0, U32, 0));
        r.x_lnnoptr = static_cast<std::uint32_t>(args.num("lnnoptr", 0, U32, 0));
        a.entry.set(r);
        ref("tagndx", 0);
        ref("endndx", 12);
        break;
    }
    case AUX_ARR: {
        args.allow({"tagndx", "lnno", "size", "dimen"});
        aux_arr r;
        r.x_lnno = static_cast<std::uint16_t>(args.num("lnno", 0, U16, 0));
        r.x_size = static_cast<std::uint16_t>(args.num("size", 0, U16, 0));
        // Dimensions fill the array from the front: 'dimen=3,4' sets x_dimen[0] to 3 and
        // x_dimen[1] to 4, and the rest stay as they were. An empty item between two commas fails
        // as a missing number.
        if (args.has("dimen")) {
            std::stringstream dims(args.text("dimen"));
            std::string dim;
            int d = 0;
            while (std::getline(dims, dim, ',')) {
                // Tested before the store, so a fifth dimension is reported instead of being
                // written past the four places.
                if (d == 4)
                    fail(lineNo, "at most four dimensions");
                r.x_dimen[d++] = static_cast<std::uint16_t>(number(dim, 0, U16, lineNo));
            }
        }
        a.entry.set(r);
        ref("tagndx", 0);
        break;
    }
    case AUX_EOBF: {
        args.allow({"lnno"});
        aux_eobf r;
        r.x_lnno = static_cast<std::uint16_t>(args.num("lnno", 0, U16, 0));
        a.entry.set(r);
        break;
    }
    case AUX_BOBF: {
        args.allow({"lnno", "endndx"});
        aux_bobf r;
        r.x_lnno = static_cast<std::uint16_t>(args.num("lnno", 0, U16, 0));
        a.entry.set(r);
        ref("endndx", 12);
        break;
    }
    case AUX_VAR: {
        args.allow({"tagndx", "size"});
        aux_var r;
        r.x_size = static_cast<std::uint16_t>(args.num("size", 0, U16, 0));
        a.entry.set(r);
        ref("tagndx", 0);
        break;
    }
    default:
        break;
    }
    return a;
}

// One pass, one directive a line. Lines that depend on an earlier one (data, reloc, line, aux)
// attach to the latest section or symbol; symbol names and section names in fields are not checked
// here, as they may be defined later.
Description parse(std::istream &in)
{
    Description d;
    d.fh.f_opthdr = OPTHSZ;
    std::string text;
    int lineNo = 0;
    // Returns the section opened last, whatever other directives stand between. The reference
    // points into d.sections and would dangle once another section is pushed, so callers use it at
    // once.
    auto currentSection = [&](int line) -> SectionDesc & {
        if (d.sections.empty())
            fail(line, "no section yet");
        return d.sections.back();
    };
    while (std::getline(in, text)) {
        ++lineNo;
        const std::vector<std::string> t = tokenize(text, lineNo);
        if (t.empty())
            continue;
        const std::string &what = t[0];
        // n counts the directive's own word: need(2) asks for one argument.
        auto need = [&](std::size_t n) {
            if (t.size() < n)
                fail(lineNo, "'" + what + "' needs more arguments");
        };
        if (what == "processor") {
            need(2);
            // Device names begin with digits too: a name is looked up first.
            DeviceInfo device;
            if (lookupDevice(t[1], device)) {
                // A known name sets the widths along with the id, whereas a plain number sets the
                // id alone and leaves the widths as they are.
                d.oh.proc_type = device.id;
                d.oh.rom_width_bits = device.romWidth;
                d.oh.ram_width_bits = device.ramWidth;
            } else if (isNumberText(t[1]) && t[1][0] != '-') {
                d.oh.proc_type = static_cast<std::uint32_t>(number(t[1], 0, U32, lineNo));
            } else {
                fail(lineNo, "unknown processor '" + t[1] + "'");
            }
        } else if (what == "flags") {
            // Flags add up, over the words of a line and over several flags lines.
            for (std::size_t i = 1; i < t.size(); ++i)
                d.fh.f_flags = static_cast<std::uint16_t>(d.fh.f_flags | fileFlag(t[i], lineNo));
        } else if (what == "time") {
            need(2);
            d.timeGiven = true;
            d.time = static_cast<std::uint32_t>(number(t[1], 0, U32, lineNo));
        } else if (what == "opthdr") {
            const Args args(t, 1, lineNo);
            args.allow({"magic", "vstamp", "proc", "rom", "ram"});
            // The present values serve as defaults, so fields not named are left alone. Order
            // matters: an opthdr after processor refines it, while a processor after opthdr
            // replaces the proc value again.
            d.oh.magic = static_cast<std::uint16_t>(args.num("magic", 0, U16, d.oh.magic));
            d.oh.vstamp = static_cast<std::uint16_t>(args.num("vstamp", 0, U16, d.oh.vstamp));
            d.oh.proc_type = static_cast<std::uint32_t>(args.num("proc", 0, U32, d.oh.proc_type));
            d.oh.rom_width_bits = static_cast<std::uint32_t>(args.num("rom", 0, U32, d.oh.rom_width_bits));
            d.oh.ram_width_bits = static_cast<std::uint32_t>(args.num("ram", 0, U32, d.oh.ram_width_bits));
        } else if (what == "section") {
            need(2);
            SectionDesc s;
            s.name = t[1];
            if (s.name.empty())
                fail(lineNo, "a section needs a name");
            const Args args(t, 2, lineNo);
            args.allow({"paddr", "vaddr", "flags"});
            for (const std::string &word : args.words()) {
                if (word == "long")
                    s.forceLong = true;
                else
                    s.hdr.s_flags |= sectionFlag(word, lineNo);
            }
            // Joined with the bits of the words: neither form clears what the other set.
            s.hdr.s_flags |= static_cast<std::uint32_t>(args.num("flags", 0, U32, 0));
            s.hdr.s_paddr = static_cast<std::uint32_t>(args.num("paddr", 0, U32, 0));
            s.hdr.s_vaddr = static_cast<std::uint32_t>(args.num("vaddr", 0, U32, 0));
            // The index is the size before the push, which is the place the section is about to
            // take. The same pattern serves symbols, aux entries and strings.
            d.order.push_back({static_cast<int>(d.sections.size()), "section"});
            d.sections.push_back(std::move(s));
        } else if (what == "data") {
            const std::vector<unsigned char> bytes = hexBytes(t, 1, lineNo);
            currentSection(lineNo).data.append(Data(static_cast<std::uint32_t>(bytes.size()), bytes.data()));
        } else if (what == "fill") {
            need(2);
            // The upper bound is 16 MiB, which keeps a mistyped count from asking for a huge
            // block; the size directive has the same bound.
            const long long count = number(t[1], 0, 0x1000000, lineNo);
            const long long value = t.size() > 2 ? number(t[2], 0, 255, lineNo) : 0;
            Data bytes(static_cast<std::uint32_t>(count));
            for (long long i = 0; i < count; ++i)
                bytes.ptr()[i] = static_cast<unsigned char>(value);
            currentSection(lineNo).data.append(bytes);
        } else if (what == "size") {
            need(2);
            // Replaces the contents, where data and fill append: 'data 01 02' followed by 'size 4'
            // leaves 4 bytes, not 6, and data given afterwards goes behind them.
            currentSection(lineNo).data = Data(static_cast<std::uint32_t>(number(t[1], 0, 0x1000000, lineNo)));
        } else if (what == "reloc") {
            const Args args(t, 1, lineNo);
            args.allow({"addr", "sym", "offset", "type"});
            if (!args.has("sym") || !args.has("type"))
                fail(lineNo, "reloc needs sym= and type=");
            RelocDesc r;
            r.r.r_vaddr = static_cast<std::uint32_t>(args.num("addr", 0, U32, 0));
            r.r.r_offset = static_cast<std::int16_t>(args.num("offset", -32768, 32767, 0));
            r.r.r_type = relocType(args.text("type"), lineNo);
            r.sym = SymRef{args.text("sym"), lineNo};
            currentSection(lineNo).relocs.push_back(r);
        } else if (what == "line") {
            const Args args(t, 1, lineNo);
            args.allow({"file", "line", "addr", "fcn", "flags"});
            if (!args.has("file"))
                fail(lineNo, "line needs file=");
            LineDesc l;
            l.file = SymRef{args.text("file"), lineNo};
            l.hasFcn = args.has("fcn");
            if (l.hasFcn)
                l.fcn = SymRef{args.text("fcn"), lineNo};
            l.l.l_lnno = static_cast<std::uint16_t>(args.num("line", 0, U16, 0));
            l.l.l_paddr = static_cast<std::uint32_t>(args.num("addr", 0, U32, 0));
            // LINENO_HASFCN is the default when fcn= is present. An explicit flags= replaces it
            // whole, so a line can carry a function index without the flag, or the flag without an
            // index.
            l.l.l_flags = static_cast<std::uint16_t>(args.num("flags", 0, U16, l.hasFcn ? LINENO_HASFCN : 0));
            currentSection(lineNo).lines.push_back(l);
        } else if (what == "symbol") {
            need(2);
            SymbolDesc s;
            s.line = lineNo;
            s.name = t[1];
            const Args args(t, 2, lineNo);
            args.allow({"value", "section", "type", "class", "numaux", "id"});
            for (const std::string &word : args.words()) {
                if (word != "long")
                    fail(lineNo, "unexpected '" + word + "'");
                s.forceLong = true;
            }
            // Negative values wrap to 32 bits: value=-1 is stored as 0xFFFFFFFF.
            s.sym.n_value = static_cast<std::uint32_t>(args.num("value", -0x80000000ll, U32, 0));
            if (args.has("section"))
                s.sym.n_scnum = sectionNumberWord(args.text("section"), s, lineNo);
            s.sym.n_type = static_cast<std::uint16_t>(args.num("type", 0, U16, 0));
            if (args.has("class"))
                s.sym.n_sclass = storageClass(args.text("class"), lineNo);
            s.numauxGiven = args.has("numaux");
            s.sym.n_numaux = static_cast<std::uint8_t>(args.num("numaux", 0, 255, 0));
            s.id = args.text("id");
            d.order.push_back({static_cast<int>(d.symbols.size()), "symbol"});
            d.symbols.push_back(std::move(s));
        } else if (what == "aux") {
            if (d.symbols.empty())
                fail(lineNo, "aux before any symbol");
            // Must come before the push below, since the index is the count of aux entries the
            // symbol has so far.
            d.order.push_back({static_cast<int>(d.symbols.back().aux.size()), "aux"});
            d.symbols.back().aux.push_back(parseAux(t, lineNo));
        } else if (what == "string") {
            need(2);
            if (t[1].empty())
                fail(lineNo, "an empty string cannot be stored");
            d.order.push_back({static_cast<int>(d.strings.size()), "string"});
            d.strings.push_back(t[1]);
        } else if (what == "patch") {
            need(4);
            Patch p;
            p.line = lineNo;
            p.offset = static_cast<std::uint64_t>(number(t[1], 0, U32, lineNo));
            const std::string &kind = t[2];
            if (kind == "bytes") {
                p.bytes = hexBytes(t, 3, lineNo);
            } else {
                // Width 0 marks an unknown kind and is refused before the shift below uses the
                // width.
                const int width = kind == "u8" ? 1 : kind == "u16" ? 2 : kind == "u32" ? 4 : 0;
                if (width == 0)
                    fail(lineNo, "patch takes u8, u16, u32 or bytes");
                // Takes both the signed and the unsigned reading of the width. For u8 the limit is
                // 255 and the lower bound -(127) - 1 = -128; for u16 the range is -32768 to 65535.
                const long long limit = width == 4 ? U32 : (1ll << (8 * width)) - 1;
                const long long value = number(t[3], -(limit / 2) - 1, limit, lineNo);
                // Low byte first: u16 0x1234 becomes 34 12, and u16 -2 becomes FE FF. The cast to
                // unsigned gives a negative value its two's complement bytes.
                for (int b = 0; b < width; ++b)
                    p.bytes.push_back(static_cast<unsigned char>(static_cast<unsigned long long>(value) >> (8 * b)));
            }
            d.patches.push_back(p);
        } else if (what == "truncate") {
            need(2);
            d.truncate = true;
            d.truncateTo = static_cast<std::uint64_t>(number(t[1], 0, U32, lineNo));
        } else {
            fail(lineNo, "unknown directive '" + what + "'");
        }
    }
    return d;
}

// ---- building ----

class Builder {
public:
    // Keeps a reference, not a copy, so the description must outlive the Builder.
    explicit Builder(const Description &d) : cDesc(d) {}

    // The pass over order has to come first: it fills cSymbolIndex, which resolve() reads for
    // relocations, line entries and aux entries, and the string offsets of long names. Meant for
    // one call on a Builder, as a second would append to cSymbolIndex again.
    void build(Coff &coff)
    {
        coff.cFileHdr = cDesc.fh;
        coff.cOptHdr = cDesc.oh;
        // Strings, in the order the description needs them.
        std::size_t symbolIndex = 0;
        std::size_t lastSymbol = 0;
        // Strings are entered in the order of the description's lines, so a test can place a
        // string before or after a given name in the table.
        for (const auto &item : cDesc.order) {
            if (item.second == "string") {
                Coff::addString(coff.cStringTbl, cDesc.strings[item.first]);
            } else if (item.second == "section") {
                const SectionDesc &s = cDesc.sections[item.first];
                // Eight characters is what the name field holds; a longer name is stored as an
                // offset into the string table.
                if (s.name.size() > 8 || s.forceLong)
                    cSectionOffset[item.first] = stringFor(coff, s.name);
            } else if (item.second == "symbol") {
                const SymbolDesc &s = cDesc.symbols[item.first];
                lastSymbol = item.first;
                cSymbolIndex.push_back(symbolIndex);
                // Aux entries take places in the same table, so they count. With two aux entries
                // on the first symbol and none on the second, the symbols get indexes 0, 3 and 4.
                // The lines present count here, not a numaux= given.
                symbolIndex += 1 + s.aux.size();
                if (s.name.size() > 8 || s.forceLong)
                    cSymbolOffset[item.first] = stringFor(coff, s.name);
            } else {
                const AuxDesc &a = cDesc.symbols[lastSymbol].aux[item.first];
                if (!a.fileName.empty())
                    cFileOffset[{lastSymbol, item.first}] = stringFor(coff, a.fileName);
            }
        }
        // Sections.
        for (std::size_t i = 0; i < cDesc.sections.size(); ++i) {
            const SectionDesc &s = cDesc.sections[i];
            // Coff keeps its sections in maps keyed by name, so a second one of the same name
            // would overwrite the first and leave two numbers for one section.
            if (coff.cScnHdr.count(s.name) != 0)
                fail(0, "section '" + s.name + "' appears twice");
            scnhdr h = s.hdr;
            if (cSectionOffset.count(i) != 0)
                h.setLongName(cSectionOffset[i]);
            else
                Coff::setName(h, coff.cStringTbl, s.name);
            // Section numbers start at 1, in the order of the description; sectionNumber() must
            // count the same way.
            coff.cScnNum[static_cast<int>(i + 1)] = s.name;
            coff.cScnHdr[s.name] = h;
            coff.cRawData[s.name] = s.data;
            for (const RelocDesc &r : s.relocs) {
                reloc entry = r.r;
                entry.r_symndx = resolve(r.sym);
                coff.cReloc[s.name].push_back(entry);
            }
            for (const LineDesc &l : s.lines) {
                coff_lineno entry = l.l;
                entry.l_srcndx = resolve(l.file);
                if (l.hasFcn)
                    entry.l_fcnndx = resolve(l.fcn);
                coff.cLineInfo[s.name].push_back(entry);
            }
        }
        // Symbols.
        for (std::size_t i = 0; i < cDesc.symbols.size(); ++i) {
            const SymbolDesc &s = cDesc.symbols[i];
            syment sym = s.sym;
            if (cSymbolOffset.count(i) != 0)
                sym.setLongName(cSymbolOffset[i]);
            else
                Coff::setName(sym, coff.cStringTbl, s.name);
            if (!s.section.empty()) {
                // 0 can stand for 'not found' because real numbers start at 1.
                const int number = sectionNumber(s.section);
                if (number == 0)
                    fail(s.line, "unknown section '" + s.section + "'");
                sym.n_scnum = static_cast<std::int16_t>(number);
            }
            if (!s.numauxGiven) {
                // n_numaux is a single byte: 256 entries would be stored as 0.
                if (s.aux.size() > 255)
                    fail(s.line, "too many aux entries");
                sym.n_numaux = static_cast<std::uint8_t>(s.aux.size());
            }
            coff.cSymbolTbl.push_back(SymEntry(sym));
            // cAuxType runs parallel to cSymbolTbl, so each entry pushed to one needs its partner
            // in the other, here and for the aux entries below.
            coff.cAuxType.push_back(0);
            const int kindBySymbol = auxKind(sym);
            for (std::size_t k = 0; k < s.aux.size(); ++k) {
                const AuxDesc &a = s.aux[k];
                // Works on a copy, as the description is const; the string offset and the resolved
                // indexes are written over the copy's bytes.
                SymEntry entry = a.entry;
                const auto file = cFileOffset.find({i, k});
                if (file != cFileOffset.end())
                    putU32(entry.bytes, file->second);
                for (const auto &ref : a.refs)
                    putU32(entry.bytes + ref.first, resolve(ref.second));
                coff.cSymbolTbl.push_back(entry);
                // The first aux entry takes the kind a reader would give it.
                coff.cAuxType.push_back(k == 0 ? (a.kind != AUX_NONE ? a.kind : kindBySymbol) : 0);
            }
        }
    }

private:
    // Reuses the offset of an equal string already in the table, including one entered by a string
    // directive, so a section and a symbol with the same long name share it. The string directive
    // itself skips this search.
    std::uint32_t stringFor(Coff &coff, const std::string &text)
    {
        for (const auto &entry : coff.cStringTbl) {
            if (entry.second == text)
                return entry.first;
        }
        return Coff::addString(coff.cStringTbl, text);
    }

    int sectionNumber(const std::string &name) const
    {
        for (std::size_t i = 0; i < cDesc.sections.size(); ++i) {
            if (cDesc.sections[i].name == name)
                return static_cast<int>(i + 1);
        }
        return 0;
    }

    // Tries a number, then the ids of all symbols, then the names. An id on a later symbol
    // therefore beats an equal name on an earlier one, and among equal names the first wins, so
    // id= is the way to reach the others. A number is not checked against the table, which allows
    // an index to a symbol that does not exist.
    std::uint32_t resolve(const SymRef &ref) const
    {
        if (isNumberText(ref.text))
            return static_cast<std::uint32_t>(number(ref.text, 0, U32, ref.line));
        for (std::size_t i = 0; i < cDesc.symbols.size(); ++i) {
            if (cDesc.symbols[i].id == ref.text)
                return static_cast<std::uint32_t>(cSymbolIndex[i]);
        }
        for (std::size_t i = 0; i < cDesc.symbols.size(); ++i) {
            if (cDesc.symbols[i].name == ref.text)
                return static_cast<std::uint32_t>(cSymbolIndex[i]);
        }
        fail(ref.line, "unknown symbol '" + ref.text + "'");
    }

    const Description &cDesc;
    // Table index of a symbol by its place in the description; the two differ as soon as a symbol
    // has aux entries.
    std::vector<std::size_t> cSymbolIndex;
    std::map<std::size_t, std::uint32_t> cSectionOffset;
    std::map<std::size_t, std::uint32_t> cSymbolOffset;
    // Keyed by the symbol's place and the aux entry's place within it.
    std::map<std::pair<std::size_t, std::size_t>, std::uint32_t> cFileOffset;
};

// Loads the whole written file, edits it in memory and writes it back. With neither patches nor
// truncate it returns at once and leaves the file untouched.
bool applyPatches(const Description &d, const std::string &path, std::string &error)
{
    if (d.patches.empty() && !d.truncate)
        return true;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (const Patch &p : d.patches) {
        // A patch past the end grows the file, with zeros in the gap: 2 bytes at offset 12 of a
        // 10-byte file make it 14 bytes long. Patches run in the order given, so a later one wins
        // where they overlap.
        if (p.offset + p.bytes.size() > bytes.size())
            bytes.resize(p.offset + p.bytes.size(), '\0');
        for (std::size_t i = 0; i < p.bytes.size(); ++i)
            bytes[p.offset + i] = static_cast<char>(p.bytes[i]);
    }
    // Comes after all the patches, wherever the truncate line stood, and just shortens: a length
    // beyond the end changes nothing.
    if (d.truncate && d.truncateTo < bytes.size())
        bytes.resize(d.truncateTo);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test below because buffered bytes may reach the disk only now, and a
    // failure then shows in the stream's state.
    out.close();
    if (!out) {
        error = "could not patch '" + path + "'";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: coffgen <description> <output>" << std::endl;
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in.is_open()) {
        std::cerr << "coffgen: cannot open '" << argv[1] << "'" << std::endl;
        return 1;
    }
    try {
        const Description d = parse(in);
        Coff coff;
        coff.cFileName = argv[2];
        Builder(d).build(coff);
        coff.preWrite();
        // Set after preWrite(), so nothing that step does to the header can replace the time asked
        // for, and before write(), which puts the header into the file.
        if (d.timeGiven)
            coff.cFileHdr.f_timdat = d.time;
        if (!coff.write())
            return 1;
        std::string error;
        if (!applyPatches(d, argv[2], error)) {
            std::cerr << "coffgen: " << error << std::endl;
            return 1;
        }
    } catch (const Failure &f) {
        std::cerr << "coffgen: " << argv[1] << ": " << f.text << std::endl;
        return 1;
    }
    return 0;
}
