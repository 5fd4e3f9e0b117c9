// The damage kinds of compile records.
#include "recorddamage.h"

#include <cstdio>
#include <cstring>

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

// The n_types a damaged entry takes: a few edge values, the edges of its
// kind's range and, mostly, one its kind has (sampleType).
const std::vector<std::uint16_t> kTypes = {0, 1, 2, 3, 7, 0x20, 0x4000, 0x7FFF, 0x8000, 0x8001, 0xFFFF};

// A type the kind has: its range's ends or a value between, with any bits
// outside the range's mask.
std::uint16_t sampleType(Rng &rng, const KindInfo &kind)
{
    const std::vector<std::uint16_t> inRange = {
        kind.typeLow, kind.typeHigh,
        static_cast<std::uint16_t>(kind.typeLow + rng.below(kind.typeHigh - kind.typeLow + 1u))};
    const std::uint16_t free = static_cast<std::uint16_t>(~kind.typeMask);
    const std::uint16_t bits = rng.below(2) == 0 ? static_cast<std::uint16_t>(rng.next() & free) : 0;
    return static_cast<std::uint16_t>(pickFrom(rng, inRange) | bits);
}

// A target for an entry of the kind: a symbol of a random class (or any
// symbol), an aux entry, an entry of the record, or an index past the
// table.
std::uint32_t pickTarget(Rng &rng, const ImageRecord &r, const KindInfo &kind, std::string &what)
{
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
    // Half of them a symbol the kind may name, so that what the tools take
    // is tried as often as what they refuse.
    std::vector<std::uint32_t> suiting;
    for (const RecordSymbol &s : r.named) {
        if (mayName(kind, s.symbolClass))
            suiting.push_back(s.index);
    }
    if (!suiting.empty() && rng.below(2) == 0) {
        const std::uint32_t index = pickFrom(rng, suiting);
        what = "symbol " + std::to_string(index);
        return index;
    }
    // A class first, so that the rare ones come up as often as the others.
    std::vector<SymbolClass> classes;
    for (const RecordSymbol &s : r.named)
        classes.push_back(s.symbolClass);
    const SymbolClass symbolClass = pickFrom(rng, classes);
    std::vector<std::uint32_t> of;
    for (const RecordSymbol &s : r.named) {
        if (s.symbolClass == symbolClass)
            of.push_back(s.index);
    }
    const std::uint32_t index = pickFrom(rng, of);
    what = "symbol " + std::to_string(index);
    return index;
}

// A type for an entry of the kind: mostly one it has.
std::uint16_t pickType(Rng &rng, const KindInfo &kind)
{
    std::vector<std::uint16_t> edges = kTypes;
    edges.push_back(static_cast<std::uint16_t>(kind.typeLow - 1u));
    edges.push_back(static_cast<std::uint16_t>(kind.typeHigh + 1u));
    const std::uint16_t type = pickFrom(rng, edges);
    return rng.below(3) != 0 ? sampleType(rng, kind) : type;
}

// The kinds an appended entry has: all but the head.
std::vector<const KindInfo *> entryKinds()
{
    std::vector<const KindInfo *> kinds;
    for (const KindInfo &kind : compilerecord::kKinds) {
        if (kind.place != compilerecord::Place::head)
            kinds.push_back(&kind);
    }
    return kinds;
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

// The verdict of the record's rules on the changed image at base of the
// target file.
void judge(Mutant &m, std::size_t base)
{
    ImageRecord changed;
    const bool refused = mapRecord(m.files.at(m.target), base, changed) && breaksRules(changed);
    m.expect = refused ? Expect::refusal : Expect::anything;
    m.refusal = refused ? kDamagedRecord : "";
}

// Entries appended to the record of the image at the start of file (a
// record begun when it has none, unless withoutHead): their kinds, targets
// and types drawn.
bool appendTo(Mutant &m, Rng &rng, const std::string &file, bool withoutHead)
{
    ImageRecord r;
    if (!mapRecord(m.files.at(file), 0, r))
        return false;
    const std::vector<const KindInfo *> kinds = entryKinds();
    std::string bytes, what;
    std::uint32_t next = static_cast<std::uint32_t>(r.count);
    if (r.start == r.count && !withoutHead) {
        const KindInfo &head = compilerecord::kindInfo(compilerecord::Kind::options);
        bytes += recordEntryBytes(head, 0, 0);
        what = std::string("'") + head.tag + "'";
        ++next;
    }
    const std::size_t count = 1 + rng.below(3);
    for (std::size_t k = 0; k < count; ++k) {
        const KindInfo &kind = *pickFrom(rng, kinds);
        std::string target;
        ImageRecord shown = r;
        shown.count = next;  // the entries appended so far belong to the record too
        const std::uint32_t value = pickTarget(rng, shown, kind, target);
        const std::uint16_t type = pickType(rng, kind);
        bytes += recordEntryBytes(kind, value, type);
        ++next;
        what += std::string(what.empty() ? "" : ", ") + "'" + kind.tag + "' of " + target + " (" + hex(value) +
                ") type " + hex(type);
    }
    appendEntries(m.files[file], r, bytes);
    m.target = file;
    m.what = file + ": appended " + what;
    judge(m, 0);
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
    const KindInfo &kind = *e.kind;
    const bool head = kind.place == compilerecord::Place::head;
    std::string &bytes = m.files[p.file];
    const std::size_t at = entryAt(r, e.index);
    const std::string where = p.label + ": entry " + std::to_string(e.index) + " ('" + kind.tag + "') ";
    switch (rng.below(head ? 3 : 4)) {
    case 0: {
        // Its n_type.
        const std::uint16_t type = pickType(rng, kind);
        if (type == e.type)
            return false;
        changeEntry(bytes, at, [&](syment &sym) { sym.n_type = type; });
        m.what = where + "n_type " + hex(e.type) + " -> " + hex(type);
        break;
    }
    case 1: {
        // Its tag: another kind's, or a name no entry has.
        std::vector<std::string> names;
        for (const KindInfo &other : compilerecord::kKinds)
            names.emplace_back(other.tag);
        names.insert(names.end(), {".cal", ".tqcd"});
        const std::string name = pickFrom(rng, names);
        if (name == kind.tag)
            return false;
        changeEntry(bytes, at, [&](syment &sym) {
            std::memset(sym._n_name, 0, sizeof sym._n_name);
            std::memcpy(sym._n_name, name.data(), name.size());
        });
        m.what = where + "renamed '" + name + "'";
        break;
    }
    default: {
        if (head) {
            // The options: the bits the tools know, or one they do not.
            std::vector<std::uint32_t> unknown;
            for (unsigned bit = 0; bit < 32; ++bit) {
                if ((compilerecord::kKnownOptions & (1u << bit)) == 0)
                    unknown.push_back(1u << bit);
            }
            const std::uint32_t bits = rng.below(2) == 0
                                           ? static_cast<std::uint32_t>(rng.below(compilerecord::kKnownOptions + 1u))
                                           : pickFrom(rng, unknown);
            if (bits == e.value)
                return false;
            changeEntry(bytes, at, [&](syment &sym) { sym.n_value = bits; });
            m.what = where + "options " + hex(e.value) + " -> " + hex(bits);
            break;
        }
        std::string target;
        const std::uint32_t value = pickTarget(rng, r, kind, target);
        if (value == e.value)
            return false;
        changeEntry(bytes, at, [&](syment &sym) { sym.n_value = value; });
        m.what = where + "names " + target + " (" + hex(value) + ", was " + hex(e.value) + ")";
        break;
    }
    }
    m.target = p.file;
    judge(m, p.base);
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
