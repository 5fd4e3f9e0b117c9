// The damage kinds of compile records.
#include "recorddamage.h"

#include <cstdio>
#include <set>
#include <tuple>

#include "coffmap.h"
#include "recordmap.h"

namespace toolmutate {

const char *const kDamagedRecord = "has a damaged compile record";

namespace {

std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

template <class T>
const T &pickFrom(Rng &rng, const std::vector<T> &items)
{
    return items[rng.below(items.size())];
}

// The n_types a damaged entry takes: those of every kind and a few none has.
const std::vector<std::uint16_t> kTypes = {0, 1, 2, 3, 7, 0x20, 0x4000, 0x7FFF, 0x8000, 0x8001, 0xFFFF};

// A target for an entry of the tag: a symbol of a random kind (or any
// symbol), an aux entry, an entry of the record, or an index past the
// table. Sets `allowed` when the tag may name it.
std::uint32_t pickTarget(Rng &rng, const ImageRecord &r, const std::string &tag, bool &allowed, std::string &what)
{
    allowed = false;
    switch (rng.below(8)) {
    case 0:
        if (!r.aux.empty()) {
            what = "an aux entry";
            return pickFrom(rng, r.aux);
        }
        break;
    case 1:
        what = "an entry of the record";
        return static_cast<std::uint32_t>(r.start + rng.below(r.count - r.start + (r.count == r.start ? 1 : 0)));
    case 2: {
        const std::vector<std::uint32_t> past = {static_cast<std::uint32_t>(r.count),
                                                 static_cast<std::uint32_t>(r.count + 1), 0x7FFFFFFF, 0xFFFFFFFF};
        what = "past the table";
        return pickFrom(rng, past);
    }
    default:
        break;
    }
    if (r.named.empty()) {
        what = "past the table";
        return static_cast<std::uint32_t>(r.count);
    }
    // Half of them a symbol the tag may name, so that what the tools take
    // is tried as often as what they refuse.
    std::vector<std::uint32_t> suiting;
    for (const RecordSymbol &s : r.named) {
        if (tagNames(tag, s.kind))
            suiting.push_back(s.index);
    }
    if (!suiting.empty() && rng.below(2) == 0) {
        const std::uint32_t index = pickFrom(rng, suiting);
        allowed = true;
        what = "symbol " + std::to_string(index);
        return index;
    }
    // A kind first, so that the rare ones come up as often as the others.
    std::vector<SymbolKind> kinds;
    for (const RecordSymbol &s : r.named)
        kinds.push_back(s.kind);
    const SymbolKind kind = pickFrom(rng, kinds);
    std::vector<std::uint32_t> of;
    for (const RecordSymbol &s : r.named) {
        if (s.kind == kind)
            of.push_back(s.index);
    }
    const std::uint32_t index = pickFrom(rng, of);
    allowed = tagNames(tag, kind);
    what = "symbol " + std::to_string(index);
    return index;
}

// A type for an entry of the tag: mostly one it has. Sets `allowed`.
std::uint16_t pickType(Rng &rng, const std::string &tag, bool &allowed)
{
    std::uint16_t type = pickFrom(rng, kTypes);
    if (rng.below(3) != 0) {
        const std::vector<std::uint16_t> own = tag == ".isr" ? std::vector<std::uint16_t>{1, 2}
                                               : tag == ".romptr" ? std::vector<std::uint16_t>{2, 3, 0x8001, 0x4123}
                                               : tag == ".bank"   ? std::vector<std::uint16_t>{0, 2, 0x8000, 0x8001}
                                                                  : std::vector<std::uint16_t>{0};
        type = pickFrom(rng, own);
    }
    allowed = tagHasType(tag, type);
    return type;
}

// An image of an object file, or of a library member (in place only).
struct Picked {
    std::string file;
    std::string label;
    std::size_t base = 0;
    ImageRecord record;
};

bool pickImage(Mutant &m, Rng &rng, bool members, Picked &p)
{
    if (members && rng.below(2) == 0) {
        const std::vector<Member> list = mapLibrary(m.files.at(kLibrary));
        if (list.empty())
            return false;
        const Member &member = pickFrom(rng, list);
        p.file = kLibrary;
        p.base = member.image;
        p.label = std::string(kLibrary) + " member at " + std::to_string(member.header);
    } else {
        p.file = kObjects[rng.below(kObjectCount)];
        p.label = p.file;
    }
    return mapRecord(m.files.at(p.file), p.base, p.record);
}

void judge(Mutant &m, bool refused)
{
    m.expect = refused ? Expect::refusal : Expect::anything;
    m.refusal = refused ? kDamagedRecord : "";
}

// Entries appended to the record of the image at the start of file (a
// record begun when it has none): their tags, targets and types drawn,
// and the verdict of the record's rules on them.
bool appendTo(Mutant &m, Rng &rng, const std::string &file, bool withoutOptions)
{
    ImageRecord r;
    if (!mapRecord(m.files.at(file), 0, r))
        return false;
    const std::vector<std::string> &tags = recordTags();
    std::string bytes, what;
    bool refused = false;
    // What the record holds so far: whether a group is open, its function,
    // the functions with a group, the routines.
    bool options = r.start < r.count;
    std::size_t groups = 0;
    std::uint32_t groupFunction = 0;
    std::set<std::uint32_t> routines;
    std::vector<std::uint32_t> saving;  // the functions whose group lists a section
    // Every symbol is recorded once per tag (per group for a group's
    // entries): (tag, group, index).
    std::set<std::tuple<std::string, std::size_t, std::uint32_t>> recorded;
    auto note = [&](const std::string &tag, std::uint32_t value) {
        if (tag == ".fn") {
            ++groups;
            groupFunction = value;
        } else if (tag == ".isr") {
            routines.insert(value);
        } else if (tag == ".save") {
            saving.push_back(groupFunction);
        }
        const bool inGroup = tag == ".call" || tag == ".keep" || tag == ".save";
        return recorded.emplace(tag, inGroup ? groups : 0, value).second;
    };
    for (const RecordEntry &e : r.entries)
        note(e.tag, e.value);
    std::uint32_t next = static_cast<std::uint32_t>(r.count);
    if (!options && !withoutOptions) {
        bytes += recordEntryBytes(".tqcc", 0, 0);
        what = "'.tqcc'";
        options = true;
        ++next;
    } else if (!options) {
        refused = true;  // entries without a ".tqcc"
    }
    const std::size_t count = 1 + rng.below(3);
    for (std::size_t k = 0; k < count; ++k) {
        const std::string tag = tags[1 + rng.below(tags.size() - 1)];
        bool targetAllowed = false, typeAllowed = false;
        std::string target;
        ImageRecord shown = r;
        shown.count = next;  // the entries appended so far belong to the record too
        const std::uint32_t value = pickTarget(rng, shown, tag, targetAllowed, target);
        const std::uint16_t type = pickType(rng, tag, typeAllowed);
        bytes += recordEntryBytes(tag, value, type);
        ++next;
        what += std::string(what.empty() ? "" : ", ") + "'" + tag + "' of " + target + " (" + hex(value) +
                ") type " + hex(type);
        if (!targetAllowed || !typeAllowed)
            refused = true;
        // An entry of a group outside one, a symbol recorded twice.
        if ((tag == ".call" || tag == ".keep" || tag == ".save") && groups == 0)
            refused = true;
        if (!note(tag, value))
            refused = true;
    }
    for (const std::uint32_t function : saving) {
        if (routines.count(function) == 0)
            refused = true;  // a section saved by a function that is no routine
    }
    appendEntries(m.files[file], r, bytes);
    m.target = file;
    m.what = file + ": appended " + what;
    judge(m, refused);
    return true;
}

} // namespace

bool recordEntry(Mutant &m, Rng &rng)
{
    Picked p;
    if (!pickImage(m, rng, true, p) || p.record.entries.empty())
        return false;
    const ImageRecord &r = p.record;
    const RecordEntry &e = pickFrom(rng, r.entries);
    std::string &bytes = m.files[p.file];
    const std::size_t at = entryAt(r, e.index);
    const std::string where = p.label + ": entry " + std::to_string(e.index) + " ('" + e.tag + "') ";
    bool refused = false;
    switch (rng.below(e.tag == ".tqcc" ? 3 : 4)) {
    case 0: {
        // Its n_type.
        bool allowed = false;
        const std::uint16_t type = pickType(rng, e.tag, allowed);
        if (type == e.type)
            return false;
        putField(bytes, Field{"", at + 14, 2}, type);
        m.what = where + "n_type " + hex(e.type) + " -> " + hex(type);
        refused = !allowed;
        break;
    }
    case 1: {
        // Its tag: another one, or a name no entry has.
        const std::vector<std::string> names = {".tqcc", ".romptr", ".isr", ".bank", ".fn",
                                                ".call", ".keep",   ".save", ".cal", ".tqcd"};
        const std::string name = pickFrom(rng, names);
        if (name == e.tag)
            return false;
        std::string field(8, '\0');
        field.replace(0, name.size(), name);
        bytes.replace(at, 8, field);
        m.what = where + "renamed '" + name + "'";
        const bool tag = name != ".cal" && name != ".tqcd";
        // No ".tqcc" left for the others, a second one, an entry after the
        // ".tqcc" that is none of the record's; else the symbol it names or
        // its type may not suit its new tag.
        refused = e.tag == ".tqcc" ? r.entries.size() > 1 || tag : name == ".tqcc" || !tag;
        if (!refused && e.tag != ".tqcc") {
            for (const RecordSymbol &symbol : r.named) {
                if (symbol.index == e.value && !tagNames(name, symbol.kind))
                    refused = true;
            }
            if (!tagHasType(name, e.type))
                refused = true;
        }
        break;
    }
    default: {
        if (e.tag == ".tqcc") {
            // The options: the bits the tools know, or one they do not.
            const std::uint32_t bits = rng.below(2) == 0 ? static_cast<std::uint32_t>(rng.below(16))
                                                         : 1u << (4 + rng.below(28));
            if (bits == e.value)
                return false;
            putField(bytes, Field{"", at + 8, 4}, bits);
            m.what = where + "options " + hex(e.value) + " -> " + hex(bits);
            refused = bits > 15;
            break;
        }
        bool allowed = false;
        std::string target;
        const std::uint32_t value = pickTarget(rng, r, e.tag, allowed, target);
        if (value == e.value)
            return false;
        putField(bytes, Field{"", at + 8, 4}, value);
        m.what = where + "names " + target + " (" + hex(value) + ", was " + hex(e.value) + ")";
        refused = !allowed;
        break;
    }
    }
    m.target = p.file;
    judge(m, refused);
    return true;
}

bool recordAppended(Mutant &m, Rng &rng)
{
    return appendTo(m, rng, kObjects[rng.below(kObjectCount)], false);
}

bool executableRecord(Mutant &m, Rng &rng)
{
    if (m.files.count(kExecutable) == 0)
        return false;
    return appendTo(m, rng, kExecutable, rng.below(4) == 0);
}

} // namespace toolmutate
