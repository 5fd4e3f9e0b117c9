// The generator of spancheck's programs (spanprogram.h).
#include "spanprogram.h"

#include <cstdio>
#include <string>
#include <vector>

namespace spancheck {
namespace {

// A sequence of choices that is the same on every host (splitmix64).
class Choices {
public:
    // Unsigned arithmetic wraps modulo 2^64, so every seed is usable, and seed 0 still starts from
    // a non-zero state.
    explicit Choices(std::uint64_t seed) : cState(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next()
    {
        // Only this addition changes the stored state; the lines below mix a copy of it. One call
        // is one step, so an added, dropped or reordered draw anywhere in the generator changes
        // the rest of that seed's program.
        std::uint64_t z = (cState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
    // lo .. hi.
    std::uint32_t range(std::uint32_t lo, std::uint32_t hi) { return lo + below(hi - lo + 1); }
    // Takes one draw whatever p is; 0 is never true and 100 always is.
    bool percent(std::uint32_t p) { return below(100) < p; }
    // Random bits for a place of `width` bytes, 1 to 4. Width 4 skips the mask because shifting a
    // 32-bit 1 by 32 is undefined; width 2 masks with 0xFFFF.
    std::uint32_t bits(int width)
    {
        const std::uint32_t v = static_cast<std::uint32_t>(next());
        return width == 4 ? v : v & ((1u << (8 * width)) - 1);
    }

private:
    std::uint64_t cState;
};

// Serves twice: as the size every section must exceed, and as the span of addresses from which the
// bank's start is drawn.
constexpr std::uint32_t kBankSize = 256;
// The command file's data memory ends at 0x4FF; the stack takes 0x500 to 0x5FF.
constexpr std::uint32_t kDataEnd = 0x500;

struct Scalar {
    int width = 1;      // 1, 2, 3 or 4 bytes
    bool isSigned = false;
};

bool operator==(Scalar a, Scalar b) { return a.width == b.width && a.isSigned == b.isSigned; }

std::string typeName(Scalar t)
{
    // Indexed by width - 1, so width 3 is `short long`. Only char needs a written `signed`, since
    // the sign of plain char is up to the compiler: a signed width 1 gives "signed char", a signed
    // width 2 just "int".
    static const char *const names[] = {"char", "int", "short long", "long"};
    return std::string(t.isSigned ? (t.width == 1 ? "signed " : "") : "unsigned ") + names[t.width - 1];
}

std::string hex(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// A constant of the type's bits as C writes it for that type: unsigned ones
// in hexadecimal with U (UL for long), signed ones in decimal (but the
// smallest value, in hexadecimal too).
std::string constant(Scalar t, std::uint32_t bits)
{
    const std::string unsignedText = hex(bits) + (t.width == 4 ? "UL" : "U");
    if (!t.isSigned)
        return unsignedText;
    // Moves the type's sign bit to bit 31 and shifts back arithmetically to extend it. For width 1
    // and bits 0xFE the shift is 24, 0xFE000000 comes back as -2, and the text is "-2".
    const int shift = 32 - 8 * t.width;
    const std::int64_t value = static_cast<std::int32_t>(bits << shift) >> shift;
    // C has no negative literals: the smallest long would be a minus applied to 2147483648, which
    // does not fit a 32-bit long. For width 1 the test matches -128 and gives "0x80U". The 64-bit
    // 1 keeps the shift by 31 in range for width 4.
    if (value == -(std::int64_t{1} << (8 * t.width - 1)))
        return unsignedText;
    return std::to_string(value) + (t.width == 4 ? "L" : "");
}

struct Member {
    std::string name;
    Scalar type;
    std::uint32_t count = 0;    // 0: not an array
    // Sum of the sizes of the members before it, with no padding; the host addresses the member by
    // this number, so it must match the compiler's layout.
    std::uint32_t offset = 0;
};

struct StructType {
    std::string tag;
    std::vector<Member> members;
    std::uint32_t size = 0;
};

struct Object {
    std::string name;
    int structType = -1;        // an index into the structure types, or -1
    Scalar scalar;              // the element type when not a structure
    std::uint32_t count = 0;    // 0: not an array
    // Bytes of the whole object, all elements together; size / count gives the element size
    // elsewhere.
    std::uint32_t size = 0;
    std::vector<std::uint8_t> init;     // the initial bytes of an idata object
};

// A scalar place of an object: its C text and its bytes.
struct Slot {
    // An index into cObjects rather than a pointer, because that vector grows while slots are
    // already being recorded.
    int object = 0;
    // Counted from the start of the object, with array element and member already added in.
    std::uint32_t offset = 0;
    Scalar type;
    std::string text;
};

// What one statement is on the two sides.
struct Statement {
    // Both texts must leave the same bytes behind. The pair also carries whole function bodies and
    // helper definitions.
    std::string target;
    std::string host;
};

class Generator {
public:
    // Good for one run() only: sections, slots, helpers and results pile up in the members and are
    // not reset.
    explicit Generator(std::uint64_t seed) : cChoose(seed) { cProgram.seed = seed; }
    SpanProgram run();

private:
    Scalar anyScalar()
    {
        Scalar t;
        t.width = static_cast<int>(cChoose.range(1, 4));
        t.isSigned = cChoose.percent(40);
        return t;
    }
    // Returns an index into cStructs. The type may be larger than `room`, which makeObject has to
    // handle.
    int makeStruct(std::uint32_t room);
    int makeObject(std::uint32_t room);
    void makeSection(bool idata, std::uint32_t size);
    std::string declaration(const Object &o) const;
    std::string initializer(const Object &o) const;
    std::string scalarInit(Scalar t, const std::vector<std::uint8_t> &bytes, std::uint32_t offset) const;
    void addSlots(int object);
    const Slot &anySlot() { return cSlots[cChoose.below(static_cast<std::uint32_t>(cSlots.size()))]; }
    // A slot of the type, another one than `not` where there is one.
    const Slot &slotOf(Scalar t, const Slot *not_ = nullptr);
    Statement simple();
    Statement statement(int depth);
    // Objects are plain byte arrays on the host, so a place is the array plus a byte offset, such
    // as "(o3 + 50)".
    std::string hostPlace(const Slot &s) const { return "(" + cObjects[s.object].name + " + " + std::to_string(s.offset) + ")"; }
    // Signed places go through lds, which extends the sign to 32 bits, so a widening copy or a
    // comparison sees the value the target's type has.
    std::string load(const Slot &s) const
    {
        return std::string(s.type.isSigned ? "lds(" : "ld(") + hostPlace(s) + ", " + std::to_string(s.type.width) + ")";
    }
    // `value` is any 32-bit host expression. st writes only its low `width` bytes, and that cut is
    // what makes host arithmetic wrap at the width of the place.
    std::string store(const Slot &s, const std::string &value) const
    {
        return "st(" + hostPlace(s) + ", " + std::to_string(s.type.width) + ", " + value + ");";
    }

    Choices cChoose;
    SpanProgram cProgram;
    std::vector<StructType> cStructs;
    std::vector<Object> cObjects;
    std::vector<Slot> cSlots;
    std::string cSectionsText;
    std::vector<std::string> cResults;
    // Runs parallel to cHelperTargets: entry h there is the place that helper h stores to, so both
    // must be pushed together.
    std::vector<Statement> cHelpers;    // helper functions: definition on each side
    std::vector<Slot> cHelperTargets;
};

// Adds members until the drawn number is reached or the next one would not fit. The type stays in
// cStructs, and is declared in the target program, even if makeObject then decides not to use it.
int Generator::makeStruct(std::uint32_t room)
{
    StructType s;
    s.tag = "t" + std::to_string(cStructs.size());
    const std::uint32_t members = cChoose.range(2, 6);
    for (std::uint32_t m = 0; m < members && s.size < room; ++m) {
        Member member;
        member.name = "m" + std::to_string(m);
        member.type = anyScalar();
        if (cChoose.percent(40))
            member.count = cChoose.range(2, 24);
        member.offset = s.size;
        const std::uint32_t size = static_cast<std::uint32_t>(member.type.width) * (member.count == 0 ? 1 : member.count);
        // The first member is kept whatever its size, so a structure is never empty and its size
        // can be divided by. With room 8, a first member of five ints takes 10 bytes and ends the
        // loop.
        if (s.size + size > room && m > 0)
            break;
        s.size += size;
        s.members.push_back(member);
    }
    cStructs.push_back(s);
    return static_cast<int>(cStructs.size()) - 1;
}

// A new object of at most `room` bytes (at least 1); its index.
int Generator::makeObject(std::uint32_t room)
{
    Object o;
    o.name = "o" + std::to_string(cObjects.size());
    // Out of ten: two runs of bytes, three scalar arrays, two single structures, two arrays of
    // structures, one single scalar.
    const std::uint32_t kind = cChoose.below(10);
    if (kind < 2 || room < 8) {
        // A run of bytes that moves what follows to another offset.
        o.scalar = Scalar();
        o.count = cChoose.range(1, room < 40 ? room : 40);
    } else if (kind < 5) {
        o.scalar = anyScalar();
        const std::uint32_t most = room / static_cast<std::uint32_t>(o.scalar.width);
        // Bounded by both the room and 160 elements. With room 300 and width 2 the count is 2 to
        // 150; with room 1000 and width 4 the cap gives up to 640 bytes, more than two banks.
        o.count = cChoose.range(2, most < 2 ? 2 : (most < 160 ? most : 160));
        if (o.count * static_cast<std::uint32_t>(o.scalar.width) > room)
            o.scalar = Scalar(), o.count = room;
    } else if (kind < 7) {
        o.structType = makeStruct(room);
    } else if (kind < 9) {
        // Half the room is asked for so that two elements usually fit. An oversized first member
        // can still break that; the count is then 2 and the size check below turns the object into
        // bytes.
        o.structType = makeStruct(room / 2);
        const std::uint32_t most = room / cStructs[static_cast<std::size_t>(o.structType)].size;
        o.count = cChoose.range(2, most < 2 ? 2 : (most < 12 ? most : 12));
    } else {
        o.scalar = anyScalar();
    }
    const std::uint32_t element =
        o.structType >= 0 ? cStructs[static_cast<std::size_t>(o.structType)].size : static_cast<std::uint32_t>(o.scalar.width);
    o.size = element * (o.count == 0 ? 1 : o.count);
    // Keeps the promise that no object exceeds `room`, on which makeSection's limit depends. With
    // room 10 and two elements of 96 bytes, 192 is over, and the object becomes 10 chars.
    if (o.size > room) {
        // A structure larger than the room left: bytes instead.
        o.structType = -1;
        o.scalar = Scalar();
        o.count = room;
        o.size = room;
    }
    cObjects.push_back(o);
    return static_cast<int>(cObjects.size()) - 1;
}

// Builds the value from the highest byte down, as the data is little-endian: bytes 34 12 at width
// 2 give 0x1234.
std::string Generator::scalarInit(Scalar t, const std::vector<std::uint8_t> &bytes, std::uint32_t offset) const
{
    std::uint32_t bits = 0;
    for (int i = t.width; i-- > 0;)
        bits = bits << 8 | bytes[offset + static_cast<std::uint32_t>(i)];
    return constant(t, bits);
}

// Needs o.init to hold all o.size bytes. It turns the same bytes that the host array is
// initialised with into typed constants, so both sides start equal.
std::string Generator::initializer(const Object &o) const
{
    // `base` is the byte offset of the structure within the object: 0 for a single one, element
    // index times element size in an array.
    auto structInit = [&](std::uint32_t base) {
        const StructType &s = cStructs[static_cast<std::size_t>(o.structType)];
        std::string text = "{";
        for (std::size_t m = 0; m < s.members.size(); ++m) {
            const Member &member = s.members[m];
            text += m == 0 ? "" : ", ";
            if (member.count == 0) {
                text += scalarInit(member.type, o.init, base + member.offset);
                continue;
            }
            text += "{";
            for (std::uint32_t i = 0; i < member.count; ++i)
                text += (i == 0 ? "" : ", ") +
                        scalarInit(member.type, o.init, base + member.offset + i * static_cast<std::uint32_t>(member.type.width));
            text += "}";
        }
        return text + "}";
    };
    if (o.structType >= 0 && o.count == 0)
        return structInit(0);
    if (o.count == 0)
        return scalarInit(o.scalar, o.init, 0);
    std::string text = "{";
    const std::uint32_t element = o.size / o.count;
    for (std::uint32_t i = 0; i < o.count; ++i)
        text += (i == 0 ? "" : ", ") + (o.structType >= 0 ? structInit(i * element) : scalarInit(o.scalar, o.init, i * element));
    return text + "}";
}

std::string Generator::declaration(const Object &o) const
{
    std::string type = o.structType >= 0 ? "struct " + cStructs[static_cast<std::size_t>(o.structType)].tag : typeName(o.scalar);
    std::string text = type + " " + o.name + (o.count != 0 ? "[" + std::to_string(o.count) + "]" : "");
    // Only idata objects have initial bytes; a udata object gets no initializer.
    if (!o.init.empty())
        text += " = " + initializer(o);
    return text + ";\n";
}

// Records every scalar of the object as a slot. Statements pick among slots, so an object with
// many scalars is used more often than a small one.
void Generator::addSlots(int object)
{
    const Object &o = cObjects[static_cast<std::size_t>(object)];
    const std::uint32_t elements = o.count == 0 ? 1 : o.count;
    const std::uint32_t elementSize = o.size / elements;
    for (std::uint32_t e = 0; e < elements; ++e) {
        const std::string base = o.name + (o.count != 0 ? "[" + std::to_string(e) + "]" : "");
        const std::uint32_t at = e * elementSize;
        if (o.structType < 0) {
            cSlots.push_back(Slot{object, at, o.scalar, base});
            continue;
        }
        for (const Member &m : cStructs[static_cast<std::size_t>(o.structType)].members) {
            if (m.count == 0) {
                cSlots.push_back(Slot{object, at + m.offset, m.type, base + "." + m.name});
                continue;
            }
            // Offsets add up from element, member and index. For o3[2].m1[4] with elements of 20
            // bytes, m1 at offset 2 and width 2, the slot lies at 40 + 2 + 8 = 50.
            for (std::uint32_t i = 0; i < m.count; ++i)
                cSlots.push_back(Slot{object, at + m.offset + i * static_cast<std::uint32_t>(m.type.width), m.type,
                                      base + "." + m.name + "[" + std::to_string(i) + "]"});
        }
    }
}

// A data section of `size` bytes or a few more, larger than a bank.
void Generator::makeSection(bool idata, std::uint32_t size)
{
    const std::string name = "span" + std::to_string(cProgram.sections.size());
    cProgram.sections.push_back(name);
    const char *kind = idata ? "idata" : "udata";
    cSectionsText += std::string("#pragma ") + kind + " " + name + "\n";
    std::uint32_t filled = 0;
    while (filled < size) {
        // The extra 8 bytes let the last object run over `size`, so a section ends at most 8 bytes
        // beyond it. They also keep the room at 9 or more, even with one byte left to fill.
        const int index = makeObject(size - filled + 8);
        // This reference holds only for the current round: the next makeObject may move the
        // vector's elements.
        Object &o = cObjects[static_cast<std::size_t>(index)];
        if (idata)
            for (std::uint32_t b = 0; b < o.size; ++b)
                o.init.push_back(static_cast<std::uint8_t>(cChoose.bits(1)));
        filled += o.size;
        cSectionsText += declaration(o);
        cProgram.globals.push_back(Global{o.name, o.size});
        addSlots(index);
    }
    cSectionsText += std::string("#pragma ") + kind + "\n";
    cProgram.spanningBytes += filled;
}

// Picks at random up to 200 times instead of searching. On failure it returns `not_` itself, or
// any slot of any type when none was given, so callers must cope with both. Host code does, since
// load and store use each slot's own width.
const Slot &Generator::slotOf(Scalar t, const Slot *not_)
{
    for (int tries = 0; tries < 200; ++tries) {
        const Slot &s = anySlot();
        if (s.type == t && (not_ == nullptr || s.object != not_->object || s.offset != not_->offset))
            return s;
    }
    return not_ != nullptr ? *not_ : anySlot();
}

// Makes one statement without blocks. The references to slots stay valid because all sections, and
// with them all slots, exist before the first statement is made.
Statement Generator::simple()
{
    const Slot &x = anySlot();
    const int w = x.type.width;
    // A kind that does not suit the place starts over through simple(), with a new place and a new
    // kind. Values 11 and 12 both reach the default case.
    const std::uint32_t kind = cChoose.below(13);
    Statement s;
    switch (kind) {
    case 0: {
        const std::uint32_t bits = cChoose.bits(w);
        s.target = x.text + " = " + constant(x.type, bits) + ";";
        s.host = store(x, hex(bits) + "u");
        break;
    }
    case 1: {
        static const char *const ops[] = {"+", "-", "|", "&", "^"};
        const char *op = ops[cChoose.below(5)];
        // At most 16 bits, so that the constant fits the 2-byte unsigned int its U suffix gives; a
        // 1-byte place gets a 1-byte constant.
        const std::uint32_t bits = cChoose.bits(w < 2 ? w : 2);
        s.target = x.text + " " + op + "= " + hex(bits) + "U;";
        s.host = store(x, load(x) + " " + op + " " + hex(bits) + "u");
        break;
    }
    case 2: {
        static const char *const forms[] = {"++", "--"};
        const int which = static_cast<int>(cChoose.below(2));
        s.target = cChoose.percent(50) ? x.text + forms[which] + ";" : std::string(forms[which]) + x.text + ";";
        // Wrapping is left to st: a byte 0xFF plus 1 is 0x100 on the host, and 00 is stored.
        s.host = store(x, load(x) + (which == 0 ? " + 1u" : " - 1u"));
        break;
    }
    case 3: {
        // Signed places are left out because C leaves the right shift of a negative value to the
        // compiler. Counts stop at 7, below the width of even a char.
        if (x.type.isSigned)
            return simple();
        const std::uint32_t count = cChoose.range(1, 7);
        const bool left = cChoose.percent(50);
        s.target = x.text + (left ? " <<= " : " >>= ") + std::to_string(count) + ";";
        s.host = store(x, load(x) + (left ? " << " : " >> ") + std::to_string(count));
        break;
    }
    case 4: {
        const std::uint32_t factor = cChoose.range(2, 9);
        s.target = x.text + " *= " + std::to_string(factor) + ";";
        // The low 32 bits are right for signed places too: -2 loads as 0xFFFFFFFE, times 3 is
        // 0x2FFFFFFFA, and the cast leaves 0xFFFFFFFA, which is -6.
        s.host = store(x, "(uint32_t)((uint64_t)" + load(x) + " * " + std::to_string(factor) + "u)");
        break;
    }
    case 5: {
        // A copy, between places of one width or of two.
        Scalar from = x.type;
        // Changes the width but keeps the sign of x, so signed sources are sign-extended and
        // unsigned ones zero-extended when the copy widens. The new width may turn out the same.
        if (cChoose.percent(40))
            from.width = static_cast<int>(cChoose.range(1, 4));
        const Slot &y = slotOf(from, &x);
        s.target = x.text + " = " + y.text + ";";
        s.host = store(x, load(y));
        break;
    }
    case 6: {
        static const char *const ops[] = {"+", "-", "|", "&", "^"};
        const char *op = ops[cChoose.below(5)];
        const Slot &y = slotOf(x.type);
        const Slot &z = slotOf(x.type, &y);
        s.target = x.text + " = " + y.text + " " + op + " " + z.text + ";";
        s.host = store(x, load(y) + " " + op + " " + load(z));
        break;
    }
    case 7: {
        // Each use gets its own 4-byte global, which no other statement writes. A signed char 0xFE
        // arrives there as FE FF FF FF.
        const std::string r = "r" + std::to_string(cResults.size());
        cResults.push_back(r);
        s.target = r + " = " + x.text + ";";
        s.host = "st(" + r + ", 4, " + load(x) + ");";
        break;
    }
    case 8: {
        const bool invert = cChoose.percent(50);
        s.target = x.text + " = " + (invert ? "~" : "-") + x.text + ";";
        s.host = store(x, std::string(invert ? "~" : "0u - ") + load(x));
        break;
    }
    case 9: {
        // A copy of one element of an array of structures onto another.
        const Object &o = cObjects[static_cast<std::size_t>(x.object)];
        if (o.structType < 0 || o.count < 2)
            return simple();
        const std::uint32_t element = o.size / o.count;
        const std::uint32_t to = cChoose.below(o.count);
        // Adding 1 to count - 1 and wrapping can never come back to `to`. With three elements and
        // to = 2, the source is element 0 or 1.
        const std::uint32_t from = (to + cChoose.range(1, o.count - 1)) % o.count;
        s.target = o.name + "[" + std::to_string(to) + "] = " + o.name + "[" + std::to_string(from) + "];";
        s.host = "memmove(" + o.name + " + " + std::to_string(to * element) + ", " + o.name + " + " +
                 std::to_string(from * element) + ", " + std::to_string(element) + ");";
        break;
    }
    case 10: {
        // A value passed to a helper that stores it: read here, written there.
        if (cHelpers.size() < 3 && cChoose.percent(30)) {
            const std::string name = "put" + std::to_string(cHelpers.size());
            const std::string type = typeName(x.type);
            cHelpers.push_back(Statement{"void " + name + "(" + type + " v)\n{\n    " + x.text + " = v;\n}\n",
                                         "static void " + name + "(uint32_t v)\n{\n    " + store(x, "v") + "\n}\n"});
            cHelperTargets.push_back(x);
        }
        if (cHelpers.empty())
            return simple();
        const std::size_t h = cChoose.below(static_cast<std::uint32_t>(cHelpers.size()));
        // Asks for a place of the type the helper stores, so the argument normally needs no
        // conversion.
        const Slot &y = slotOf(cHelperTargets[h].type);
        s.target = "put" + std::to_string(h) + "(" + y.text + ");";
        s.host = "put" + std::to_string(h) + "(" + load(y) + ");";
        break;
    }
    default: {
        // Read one place, write another of the same type, in one statement.
        const Slot &y = slotOf(x.type, &x);
        const std::uint32_t bits = cChoose.bits(w < 2 ? w : 2);
        s.target = x.text + " = " + y.text + " + " + hex(bits) + "U;";
        s.host = store(x, load(y) + " + " + hex(bits) + "u");
        break;
    }
    }
    return s;
}

// Two in twelve statements at depth 0 are an if or a loop. At any greater depth the result is
// simple, so blocks nest one level deep.
Statement Generator::statement(int depth)
{
    const std::uint32_t kind = cChoose.below(12);
    Statement s;
    if (kind < 10 || depth > 0)
        return simple();
    if (kind == 10) {
        const Slot &x = anySlot();
        // Passing &x makes the fallback x itself, so both operands always share one type and the
        // sign test on x below holds for y as well.
        const Slot &y = slotOf(x.type, &x);
        const bool less = cChoose.percent(40);
        const Statement yes = statement(depth + 1);
        const Statement no = statement(depth + 1);
        s.target = "if (" + x.text + (less ? " < " : " == ") + y.text + ") {\n        " + yes.target +
                   "\n    } else {\n        " + no.target + "\n    }";
        // load gives a uint32_t, in which -1 is 0xFFFFFFFF and would compare as larger than 1; the
        // cast brings back the signed order.
        const std::string lx = x.type.isSigned ? "(int32_t)" + load(x) : load(x);
        const std::string ly = x.type.isSigned ? "(int32_t)" + load(y) : load(y);
        s.host = "if (" + lx + (less ? " < " : " == ") + ly + ") {\n        " + yes.host + "\n    } else {\n        " +
                 no.host + "\n    }";
        return s;
    }
    const std::uint32_t rounds = cChoose.range(2, 4);
    // Taken from simple() and not statement(), because every loop in a function counts with the
    // same variable n and a nested one would disturb it.
    const Statement a = simple();
    const Statement b = simple();
    s.target = "for (n = 0; n < " + std::to_string(rounds) + "; n++) {\n        " + a.target + "\n        " + b.target +
               "\n    }";
    s.host = "for (n = 0; n < " + std::to_string(rounds) + "; n++) {\n        " + a.host + "\n        " + b.host + "\n    }";
    return s;
}

SpanProgram Generator::run()
{
    SpanProgram &p = cProgram;
    p.bankStart = 0x100 + cChoose.below(kBankSize);
    const std::uint32_t room = kDataEnd - p.bankStart - 16;
    // One to three sections larger than a bank, the idata one now and then.
    std::uint32_t used = 0;
    const std::uint32_t sections = cChoose.range(1, 3);
    for (std::uint32_t n = 0; n < sections; ++n) {
        const std::uint32_t left = room - used;
        // 306 is the least that still gives a section of 257 bytes with some margin. The first
        // section always passes, as the room is at least 753.
        if (left < kBankSize + 50)
            break;
        const std::uint32_t most = left - 50 < 600 ? left - 50 : 600;
        // The added 1 keeps the range from being empty: with 306 bytes left, `most` is 256 and the
        // upper bound is 257, equal to the lower one. Later sections get a smaller bound than the
        // first.
        const std::uint32_t size = cChoose.range(kBankSize + 1, n == 0 ? most : (most + kBankSize) / 2 + 1);
        makeSection(n > 0 && cChoose.percent(50), size);
        // Takes the real total, including what the last object ran over.
        used = p.spanningBytes;
    }

    // Bodies are made before any program text is put together, because making them adds the result
    // globals and helpers that must be declared ahead of the functions.
    std::vector<Statement> functions;
    const std::uint32_t count = cChoose.range(3, 5);
    for (std::uint32_t f = 0; f < count; ++f) {
        const std::uint32_t statements = cChoose.range(12, 30);
        Statement body;
        for (std::uint32_t i = 0; i < statements; ++i) {
            const Statement s = statement(0);
            body.target += "    " + s.target + "\n";
            body.host += "    " + s.host + "\n";
        }
        functions.push_back(body);
    }

    std::string target = "/* spancheck seed " + std::to_string(p.seed) + " */\n";
    for (const StructType &s : cStructs) {
        target += "struct " + s.tag + " {";
        for (const Member &m : s.members)
            target += " " + typeName(m.type) + " " + m.name + (m.count != 0 ? "[" + std::to_string(m.count) + "]" : "") + ";";
        target += " };\n";
    }
    target += cSectionsText;
    // ld, lds and st define the reference: little-endian bytes and 32-bit values. lds leaves width
    // 4 alone, since there is nothing to extend and a shift by 32 would be undefined.
    std::string host =
        "/* spancheck seed " + std::to_string(p.seed) + ", the host's side */\n"
        "#include <stdint.h>\n#include <stdio.h>\n#include <string.h>\n"
        "static uint32_t ld(const unsigned char *p, int w)\n{\n    uint32_t v = 0;\n    int i;\n"
        "    for (i = w; i-- > 0;)\n        v = v << 8 | p[i];\n    return v;\n}\n"
        "static uint32_t lds(const unsigned char *p, int w)\n{\n    uint32_t v = ld(p, w);\n"
        "    if (w < 4 && (v >> (8 * w - 1)) != 0)\n        v |= ~0u << (8 * w);\n    return v;\n}\n"
        "static void st(unsigned char *p, int w, uint32_t v)\n{\n    int i;\n"
        "    for (i = 0; i < w; ++i, v >>= 8)\n        p[i] = (unsigned char)v;\n}\n"
        "static void show(const char *name, const unsigned char *p, int n)\n{\n    int i;\n"
        "    printf(\"%s =\", name);\n    for (i = 0; i < n; ++i)\n        printf(\" %02X\", p[i]);\n"
        "    printf(\"\\n\");\n}\n";
    for (const Object &o : cObjects) {
        // Being static, arrays without initial bytes start as zero on the host, so a byte that no
        // statement writes agrees only if it is zero on the target as well.
        host += "static unsigned char " + o.name + "[" + std::to_string(o.size) + "]";
        if (!o.init.empty()) {
            host += " = {";
            for (std::size_t b = 0; b < o.init.size(); ++b)
                host += (b == 0 ? "" : ", ") + hex(o.init[b]);
            host += "}";
        }
        host += ";\n";
    }
    for (const std::string &r : cResults) {
        target += "unsigned long " + r + ";\n";
        host += "static unsigned char " + r + "[4];\n";
        // Results join the list after the section objects, and from here on the list is complete
        // for the printing code below.
        p.globals.push_back(Global{r, 4});
    }
    for (const Statement &h : cHelpers) {
        target += h.target;
        host += h.host;
    }
    // Each function declares n even if it has no loop; the host's "(void)n" keeps that from
    // drawing an unused-variable warning.
    for (std::size_t f = 0; f < functions.size(); ++f) {
        target += "void f" + std::to_string(f) + "(void)\n{\n    unsigned char n;\n" + functions[f].target + "}\n";
        host += "static void f" + std::to_string(f) + "(void)\n{\n    unsigned n;\n" + functions[f].host + "    (void)n;\n}\n";
    }
    target += "int main(void)\n{\n";
    host += "int main(void)\n{\n";
    for (std::size_t f = 0; f < functions.size(); ++f) {
        target += "    f" + std::to_string(f) + "();\n";
        host += "    f" + std::to_string(f) + "();\n";
    }
    target += "    return 0;\n}\n";
    // Prints in the order of p.globals, the same order in which runOnHost lists the names and
    // sizes it expects.
    for (const Global &g : p.globals)
        host += "    show(\"" + g.name + "\", " + g.name + ", " + std::to_string(g.size) + ");\n";
    host += "    return 0;\n}\n";
    p.target = target;
    p.host = host;

    std::string lkr = "// spancheck seed " + std::to_string(p.seed) + ": the spanning sections from " + hex(p.bankStart) +
                      "\nCODEPAGE   NAME=vectors   START=0x0    END=0x29   PROTECTED\n"
                      "CODEPAGE   NAME=page      START=0x2A   END=0x7FFF\n"
                      "ACCESSBANK NAME=accessram START=0x0    END=0x5F\n"
                      "DATABANK   NAME=gpr0      START=0x60   END=0xFF\n";
    // With the start at 0x100 there is nothing between gpr0 and the spanning bank, and the entry
    // would end at 0xFF, before its own start.
    if (p.bankStart > 0x100)
        lkr += "DATABANK   NAME=gpr1      START=0x100  END=" + hex(p.bankStart - 1) + "\n";
    lkr += "DATABANK   NAME=span      START=" + hex(p.bankStart) + " END=0x4FF  PROTECTED\n"
           "DATABANK   NAME=stack     START=0x500  END=0x5FF  PROTECTED\n"
           "ACCESSBANK NAME=accesssfr START=0xF60  END=0xFFF  PROTECTED\n"
           "STACK SIZE=0x100 RAM=stack\n";
    // Ties each section by name to the one large bank, where together they take at most what run()
    // budgeted.
    for (const std::string &s : p.sections)
        lkr += "SECTION    NAME=" + s + " RAM=span\n";
    p.lkr = lkr;
    return p;
}

} // namespace

// Uses a fresh generator for each call, so the result depends on the seed alone and not on
// programs made before.
SpanProgram generateProgram(std::uint64_t seed)
{
    return Generator(seed).run();
}

} // namespace spancheck
