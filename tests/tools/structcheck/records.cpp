// Structure and union types (records.h).
#include "records.h"

#include <cstdio>

namespace structcheck {
namespace {

// Members of a structure before the rest is filled by one array of bytes.
constexpr unsigned kMostMembers = 7;
// The elements of an array member: of scalars, of structures or unions.
constexpr unsigned kMostElements = 16;
constexpr unsigned kMostRecordElements = 4;

// The digits are upper case without leading zeros, so 0 comes out as 0x0 followed by the suffix.
std::string hex(std::uint32_t v, const char *suffix)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%X%s", v, suffix);
    return text;
}

} // namespace

std::string targetType(Scalar s)
{
    // Indexed by width minus one, so a width outside 1 to 4 would read past the table. Only the
    // one-byte type spells out "signed", because C leaves the signedness of plain char to the
    // compiler while the wider types are signed by default.
    static const char *const names[] = {"char", "int", "short long", "long"};
    return std::string(s.isSigned ? (s.width == 1 ? "signed " : "") : "unsigned ") + names[s.width - 1];
}

std::string hostType(Scalar s)
{
    // A 3-byte scalar is held in a 32-bit type; definition() then narrows it with a bit-field of
    // 24 bits.
    const int bits = s.width == 3 ? 32 : 8 * s.width;
    return std::string(s.isSigned ? "int" : "uint") + std::to_string(bits) + "_t";
}

// Members are drawn by the lambda below until the size is used up. The size must be at least 1,
// because leaf() picks from the members and needs one to pick.
int Records::make(Choices &choose, unsigned size, bool isUnion)
{
    Record rec;
    rec.tag = "t" + std::to_string(cRecords.size());
    rec.isUnion = isUnion;
    rec.size = size;
    // A member of at most `room` bytes.
    const auto member = [&](unsigned room, unsigned index) {
        // The room must be at least 1; the member returned never takes more than that.
        Member m;
        m.name = "m" + std::to_string(index);
        std::vector<int> fitting;
        // Only finished types are candidates, since the one being built is not yet in cRecords.
        for (int r = 0; r < count(); ++r) {
            if (cRecords[static_cast<std::size_t>(r)].size <= room)
                fitting.push_back(r);
        }
        const unsigned kind = choose.below(100);
        // When no earlier type fits, a draw below 25 falls through to the array test, which takes
        // every draw below 55.
        if (!fitting.empty() && kind < 25) {
            m.kind = Member::Kind::Record;
            m.record = fitting[choose.below(static_cast<unsigned>(fitting.size()))];
            m.size = cRecords[static_cast<std::size_t>(m.record)].size;
            // An array of them, at times of one element.
            const unsigned most = room / m.size;
            if (choose.percent(40)) {
                m.kind = Member::Kind::Records;
                m.count = choose.range(1, most < kMostRecordElements ? most : kMostRecordElements);
                // The size covers the whole array; initializer() divides it by the count to get
                // back the size of one element.
                m.size *= m.count;
            }
            return m;
        }
        // No width of 3: on the host such a scalar is a bit-field, and C has no arrays of
        // bit-fields.
        static const int arrayWidths[] = {1, 2, 4};
        const int width = arrayWidths[choose.below(3)];
        // An array of one element now and then.
        const unsigned fewest = choose.percent(15) ? 1 : 2;
        // If the array does not fit, a scalar is made instead: with room 5, width 4 and at least
        // two elements, 8 bytes are needed, so the member becomes a scalar of 1 to 4 bytes.
        if (kind < 55 && room >= fewest * static_cast<unsigned>(width)) {
            m.kind = Member::Kind::Array;
            m.scalar.width = width;
            m.scalar.isSigned = choose.percent(40);
            const unsigned most = room / static_cast<unsigned>(width);
            m.count = choose.range(fewest, most < kMostElements ? most : kMostElements);
            m.size = m.count * static_cast<unsigned>(width);
            return m;
        }
        m.scalar.width = static_cast<int>(choose.range(1, room < 4 ? room : 4));
        m.scalar.isSigned = choose.percent(40);
        m.size = static_cast<unsigned>(m.scalar.width);
        return m;
    };
    if (isUnion) {
        Member bytes;
        bytes.kind = Member::Kind::Array;
        bytes.name = "b";
        bytes.count = size;
        bytes.size = size;
        rec.members.push_back(bytes);
        // Each further member starts at offset 0 and so may use the full size; it may also be
        // shorter.
        const unsigned others = choose.range(1, 3);
        for (unsigned i = 0; i < others; ++i)
            rec.members.push_back(member(size, i));
    } else {
        unsigned used = 0;
        // Each member takes at least one byte and at most the room left, so the loop ends with
        // exactly `size` bytes used.
        while (used < size) {
            const unsigned room = size - used;
            Member m;
            // The eighth member takes all that is left as unsigned bytes. If seven members used 30
            // of 120 bytes, it is an array of 90; a single byte left becomes a scalar.
            if (rec.members.size() == kMostMembers) {
                m.name = "m" + std::to_string(rec.members.size());
                m.kind = room == 1 ? Member::Kind::Scalar : Member::Kind::Array;
                m.count = room == 1 ? 0 : room;
                m.size = room;
            } else {
                m = member(room, static_cast<unsigned>(rec.members.size()));
            }
            used += m.size;
            rec.members.push_back(m);
        }
    }
    // Added only once complete, so a type refers to lower indices only. The definitions can
    // therefore be printed in index order, and the walks through nested types come to an end.
    cRecords.push_back(rec);
    return count() - 1;
}

std::string Records::typeName(int r) const
{
    const Record &rec = (*this)[r];
    return (rec.isUnion ? "union " : "struct ") + rec.tag;
}

std::string Records::definition(int r, bool host) const
{
    std::string text = typeName(r) + " {";
    for (const Member &m : (*this)[r].members) {
        text += " ";
        switch (m.kind) {
        case Member::Kind::Scalar:
            // The bit-field makes the host's value wrap at 24 bits, as a 3-byte integer does.
            if (host)
                text += hostType(m.scalar) + " " + m.name + (m.scalar.width == 3 ? " : 24;" : ";");
            else
                text += targetType(m.scalar) + " " + m.name + ";";
            break;
        case Member::Kind::Array:
            text += (host ? hostType(m.scalar) : targetType(m.scalar)) + " " + m.name + "[" +
                    std::to_string(m.count) + "];";
            break;
        case Member::Kind::Record:
            text += typeName(m.record) + " " + m.name + ";";
            break;
        case Member::Kind::Records:
            text += typeName(m.record) + " " + m.name + "[" + std::to_string(m.count) + "];";
            break;
        }
    }
    text += " };\n";
    // Stops the host's compilation if its layout gives the type another size than the one computed
    // here.
    if (host)
        text += "_Static_assert(sizeof(" + typeName(r) + ") == " + std::to_string((*this)[r].size) + ", \"" +
                (*this)[r].tag + "\");\n";
    return text;
}

std::string Records::targetDefinitions() const
{
    std::string text;
    for (int r = 0; r < count(); ++r)
        text += definition(r, false);
    return text;
}

std::string Records::hostDefinitions() const
{
    // Must come before the definitions, as packing applies to structures defined after it.
    std::string text = "#pragma pack(1)\n";
    for (int r = 0; r < count(); ++r)
        text += definition(r, true);
    return text;
}

// Walks down from the type, choosing among the members of each level with equal chance whatever
// their size, until it meets a scalar or an array of scalars. `index` is called once for each
// array on the way.
Leaf Records::leaf(Choices &choose, int r, const IndexText &index) const
{
    Leaf l;
    int at = r;
    for (;;) {
        const Record &rec = (*this)[at];
        const Member &m = rec.members[choose.below(static_cast<unsigned>(rec.members.size()))];
        l.path += "." + m.name;
        if (m.kind == Member::Kind::Record || m.kind == Member::Kind::Records) {
            if (m.kind == Member::Kind::Records)
                l.path += "[" + index(m.count) + "]";
            at = m.record;
            continue;
        }
        l.scalar = m.scalar;
        if (m.kind == Member::Kind::Array)
            l.path += "[" + index(m.count) + "]";
        return l;
    }
}

// Lists an outer record before those nested in it. An array adds one element, not all of them, and
// the index text chosen for it is reused in the paths of everything below that element.
void Records::collect(int r, const std::string &prefix, const IndexText &index, std::vector<SubRecord> &out) const
{
    for (const Member &m : (*this)[r].members) {
        if (m.kind != Member::Kind::Record && m.kind != Member::Kind::Records)
            continue;
        const std::string path =
            prefix + "." + m.name + (m.kind == Member::Kind::Records ? "[" + index(m.count) + "]" : "");
        out.push_back({path, m.record});
        collect(m.record, path, index, out);
    }
}

// Arrays of either kind are skipped with all they contain. The scalars of a union are all listed
// although they share bytes, so storing to one leaf may change another.
void Records::collectPlain(int r, const std::string &prefix, std::vector<Leaf> &out) const
{
    for (const Member &m : (*this)[r].members) {
        if (m.kind == Member::Kind::Scalar)
            out.push_back({prefix + "." + m.name, m.scalar});
        else if (m.kind == Member::Kind::Record)
            collectPlain(m.record, prefix + "." + m.name, out);
    }
}

std::vector<Leaf> Records::plainLeaves(int r) const
{
    std::vector<Leaf> out;
    collectPlain(r, "", out);
    return out;
}

std::vector<SubRecord> Records::subRecords(int r, const IndexText &index) const
{
    std::vector<SubRecord> out;
    collect(r, "", index, out);
    return out;
}

std::string Records::scalarInit(Scalar s, const std::vector<std::uint8_t> &bytes, unsigned at) const
{
    std::uint32_t bits = 0;
    // The lowest byte comes first in memory, so the loop starts at the highest: bytes 0x34, 0x12
    // give 0x1234.
    for (int b = s.width; b-- > 0;)
        bits = bits << 8 | bytes[at + static_cast<unsigned>(b)];
    if (!s.isSigned)
        return hex(bits, s.width == 4 ? "UL" : "U");
    // Moves the value's sign bit to bit 31, so that shifting back extends the sign: 0xFFFE of
    // width 2 becomes 0xFFFE0000, then -2.
    const int shift = 32 - 8 * s.width;
    const std::int64_t value = static_cast<std::int32_t>(bits << shift) >> shift;
    // C has no negative constants, and the most negative value without its sign does not fit the
    // type. For width 2 the text is therefore "-32767 - 1" instead of "-32768".
    if (value == -(std::int64_t{1} << (8 * s.width - 1)))
        return "-" + std::to_string(-(value + 1)) + (s.width == 4 ? "L" : "") + " - 1";
    return std::to_string(value) + (s.width == 4 ? "L" : "");
}

// Offsets are running sums of member sizes, which holds only because there is no padding; `bytes`
// must reach from `at` over the whole size of the type. For a one-byte scalar and an array of two
// 2-byte elements, all unsigned, bytes 5, 1, 0, 2, 0 give "{0x5U, {0x1U, 0x2U}}".
std::string Records::initializer(int r, const std::vector<std::uint8_t> &bytes, unsigned at) const
{
    const Record &rec = (*this)[r];
    std::string text = "{";
    for (const Member &m : rec.members) {
        // A length of 1 means that only the opening brace is there, so no comma is due yet.
        text += text.size() == 1 ? "" : ", ";
        switch (m.kind) {
        case Member::Kind::Scalar:
            text += scalarInit(m.scalar, bytes, at);
            break;
        case Member::Kind::Array:
            text += "{";
            for (unsigned e = 0; e < m.count; ++e)
                text += (e == 0 ? "" : ", ") +
                        scalarInit(m.scalar, bytes, at + e * static_cast<unsigned>(m.scalar.width));
            text += "}";
            break;
        case Member::Kind::Record:
            text += initializer(m.record, bytes, at);
            break;
        case Member::Kind::Records: {
            const unsigned each = m.size / m.count;
            text += "{";
            for (unsigned e = 0; e < m.count; ++e)
                text += (e == 0 ? "" : ", ") + initializer(m.record, bytes, at + e * each);
            text += "}";
            break;
        }
        }
        if (rec.isUnion)
            break;      // a union's initialiser gives its first member, its bytes
        at += m.size;
    }
    return text + "}";
}

} // namespace structcheck
