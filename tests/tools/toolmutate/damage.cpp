// The damage kinds: a table of named changes, each applied to one file.
#include "damage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include "archive.h"
#include "coffrecords.h"
#include "coffmap.h"
#include "device.h"
#include "ltproc.h"
#include "recorddamage.h"

namespace toolmutate {

// Makes one damaged copy of a project's files per call and notes in the Mutant what was changed,
// where, and for some kinds what result is expected. makeMutant chooses a row of the kinds()
// table, gives its function a fresh copy of the files and draws again while that function returns
// false, which means that nothing could be or was changed. All choices come from one Rng started
// from the seed and the index, so the order and number of draws decide the result: an added draw
// changes the mutants made after it. Descriptions are put together before the bytes are
// overwritten, since they quote the old value.
const char *const kObjects[kObjectCount] = {"main.o", "sfr.o", "helper.o"};
const char *const kLibrary = "libhelp.lib";
const char *const kCommandFile = "app.lkr";
const char *const kExecutable = "app.cof";
// These two stand in Mutant::target where the change is in the arguments or the output names; they
// are not keys of the files.
const char *const kCommandLine = "command line";
const char *const kLongName = "long names";

std::uint64_t Rng::next()
{
    // The splitmix64 generator: the state moves by a fixed odd step and the result is a mix of it.
    // Unsigned arithmetic wraps by definition, so a seed gives the same sequence on every host.
    std::uint64_t z = (cState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {

std::string hex(std::uint64_t value)
{
    // The longest text is "0x", 16 digits and the closing zero, 19 characters.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

template <class T, std::size_t N>
const T &pickFrom(Rng &rng, const T (&items)[N])
{
    return items[rng.below(N)];
}

// The vector must not be empty, which the callers test first. The result refers into it, so it
// must stay alive and unchanged while the item is in use.
template <class T>
const T &pickFrom(Rng &rng, const std::vector<T> &items)
{
    return items[rng.below(items.size())];
}

// A binary file to damage: an object on its own, or a member image inside
// the library. Sets image to the image's start in the file.
std::string pickImage(Rng &rng, const Files &files, bool member, std::size_t &image, std::string &label)
{
    // An object is an image from its first byte. The label names what was picked, for the mutant's
    // description.
    if (!member) {
        const std::string name = pickFrom(rng, kObjects);
        image = 0;
        label = name;
        return name;
    }
    const std::vector<Member> members = mapLibrary(files.at(kLibrary));
    // An empty name tells the caller that the library has no member that can be followed.
    if (members.empty())
        return std::string();
    const Member &m = pickFrom(rng, members);
    image = m.image;
    label = std::string(kLibrary) + " member at " + std::to_string(m.header);
    return kLibrary;
}

// An edge value for a field of the width, near or far from its value.
std::uint32_t edgeValue(Rng &rng, std::uint32_t value, int width)
{
    // All bits of the width set: 0xFF for one byte, 0xFFFF for two.
    const std::uint64_t max = width == 4 ? 0xFFFFFFFFull : (1ull << (8 * width)) - 1;
    // Worked out in 64 bits and cut to the width at the end, so 0 - 1 in a byte becomes 0xFF and
    // 200 * 2 becomes 144. The bit to flip is drawn even when another choice is then taken.
    const std::uint64_t choices[] = {0,
                                     1,
                                     2,
                                     std::uint64_t(value) + 1,
                                     std::uint64_t(value) - 1,
                                     value ^ (1ull << rng.below(8 * static_cast<std::size_t>(width))),
                                     max,
                                     max >> 1,
                                     (max >> 1) + 1,
                                     std::uint64_t(value) + 0x100,
                                     std::uint64_t(value) * 2,
                                     0x13FA};
    // The result can equal the old value, as value + 0x100 does in a one-byte field; setField then
    // returns false and a new draw follows.
    return static_cast<std::uint32_t>(pickFrom(rng, choices) & max);
}

// The last step of the kinds that change one field. False means that the field already held the
// value and that nothing was touched. The value must fit the field's width, or the description
// would show more than was written.
bool setField(Mutant &m, const std::string &file, const Field &field, std::uint32_t value, const std::string &label)
{
    std::string &bytes = m.files[file];
    const std::uint32_t old = getField(bytes, field);
    if (old == value)
        return false;
    putField(bytes, field, value);
    m.target = file;
    m.what = label + ": " + field.name + " " + hex(old) + " -> " + hex(value);
    return true;
}

// An image picked as pickImage picks it, with its fields.
struct Picked {
    std::string file;
    std::string label;
    // Its fields hold offsets of the whole file, also for a library member, and hold only until
    // that file changes its length.
    ImageMap map;
};

// Fails only when a library member was asked for and none was found. A damaged or short image
// still gives a map, perhaps with empty lists, so each caller tests the list it draws from.
bool pickMapped(Mutant &m, Rng &rng, bool member, Picked &picked)
{
    std::size_t image = 0;
    picked.file = pickImage(rng, m.files, member, image, picked.label);
    if (picked.file.empty())
        return false;
    picked.map = mapImage(m.files[picked.file], image);
    return true;
}

// Any mapped field may be hit: header, section, relocation, line or symbol entry. The table of
// kinds fixes whether it is an object's or a member's.
bool fieldOf(Mutant &m, Rng &rng, bool member)
{
    Picked p;
    if (!pickMapped(m, rng, member, p) || p.map.fields.empty())
        return false;
    const Field &field = pickFrom(rng, p.map.fields);
    return setField(m, p.file, field, edgeValue(rng, getField(m.files[p.file], field), field.width), p.label);
}

bool auxCount(Mutant &m, Rng &rng)
{
    Picked p;
    if (!pickMapped(m, rng, rng.below(2) == 1, p) || p.map.numauxFields.empty())
        return false;
    const std::size_t i = rng.below(p.map.numauxFields.size());
    // The smallest count that reaches past the table. With 40 entries and i = 30, nine aux entries
    // end at entry 39, the last, and pastEnd = 10 needs an entry 40. The mask keeps the low byte,
    // as the field is one byte wide.
    const std::uint32_t pastEnd = static_cast<std::uint32_t>((p.map.symbolCount - i) & 0xFF);
    const std::uint32_t choices[] = {0, 1, 2, 3, pastEnd, pastEnd + 1, 16, 255};
    return setField(m, p.file, p.map.numauxFields[i], pickFrom(rng, choices) & 0xFF, p.label);
}

// Moves the address of one line entry by distances taken from its section's size, so that it falls
// at, just before or beyond the section's end.
bool lineAddress(Mutant &m, Rng &rng)
{
    Picked p;
    if (!pickMapped(m, rng, rng.below(2) == 1, p) || p.map.lineAddresses.empty())
        return false;
    const std::size_t k = rng.below(p.map.lineAddresses.size());
    const std::uint32_t value = getField(m.files[p.file], p.map.lineAddresses[k]);
    const std::uint32_t size = p.map.lineSectionSizes[k];
    // For a line at its section's start 0x200 and a size of 0x40, the first three are 0x240, 0x23F
    // and 0x23E. Unsigned arithmetic lets 0 - 1 wrap to 0xFFFFFFFF. With size 0 the first choice
    // is the old value, which setField turns down.
    const std::uint32_t choices[] = {value + size, value + size - 1, value + size - 2, value + size / 2,
                                     value - 1,    0x13FA,           0xFFFFFFFF,       value + 1};
    return setField(m, p.file, p.map.lineAddresses[k], pickFrom(rng, choices), p.label);
}

// Draws from the whole file, so it also reaches bytes that no mapped field covers, such as section
// contents.
bool oneByte(Mutant &m, Rng &rng)
{
    const char *const binaries[] = {"main.o", "sfr.o", "helper.o", kLibrary};
    const std::string file = pickFrom(rng, binaries);
    std::string &bytes = m.files[file];
    if (bytes.empty())
        return false;
    const std::size_t at = rng.below(bytes.size());
    const char value = static_cast<char>(rng.below(256));
    if (bytes[at] == value)
        return false;
    m.what = file + ": byte " + std::to_string(at) + " " + hex(static_cast<unsigned char>(bytes[at])) + " -> " +
             hex(static_cast<unsigned char>(value));
    bytes[at] = value;
    m.target = file;
    return true;
}

bool stringTable(Mutant &m, Rng &rng)
{
    Picked p;
    // An image without string table text has an empty range, and there is nothing to draw from.
    if (!pickMapped(m, rng, rng.below(2) == 1, p) || p.map.stringsEnd <= p.map.strings)
        return false;
    std::string &bytes = m.files[p.file];
    // The range starts after the length word, so the length itself is never hit here.
    const std::size_t at = p.map.strings + rng.below(p.map.stringsEnd - p.map.strings);
    // A closing zero turned into 'x' runs two names together; any other byte turned into a zero
    // cuts a name in two. Either way the byte does change.
    const char value = bytes[at] == '\0' ? 'x' : '\0';
    m.what = p.label + ": string table byte " + std::to_string(at - p.map.strings) + " " +
             hex(static_cast<unsigned char>(bytes[at])) + " -> " + hex(static_cast<unsigned char>(value));
    bytes[at] = value;
    m.target = p.file;
    return true;
}

bool truncation(Mutant &m, Rng &rng)
{
    const char *const binaries[] = {"main.o", "sfr.o", "helper.o", kLibrary};
    const std::string file = pickFrom(rng, binaries);
    std::string &bytes = m.files[file];
    if (bytes.empty())
        return false;
    // From 0 to one less than the size, so at least one byte goes and the file may end up empty.
    const std::size_t length = rng.below(bytes.size());
    m.what = file + ": cut to " + std::to_string(length) + " of " + std::to_string(bytes.size()) + " bytes";
    bytes.resize(length);
    m.target = file;
    return true;
}

bool strayBytes(Mutant &m, Rng &rng)
{
    const char *const binaries[] = {"main.o", "sfr.o", kLibrary};
    const std::string file = pickFrom(rng, binaries);
    // The inner draw picks the range: half of the time 1 to 8 bytes, otherwise 1 to 400.
    const std::size_t count = 1 + rng.below(rng.below(2) == 0 ? 8 : 400);
    std::string &bytes = m.files[file];
    // Zeroes are made far more frequent than chance, about one byte in three, so that runs of
    // padding occur among the noise.
    for (std::size_t k = 0; k < count; ++k)
        bytes.push_back(rng.below(3) == 0 ? '\0' : static_cast<char>(rng.below(256)));
    m.what = file + ": " + std::to_string(count) + " bytes appended";
    m.target = file;
    return true;
}

bool memberHeader(Mutant &m, Rng &rng)
{
    std::string &bytes = m.files[kLibrary];
    const std::vector<Member> members = mapLibrary(bytes);
    if (members.empty())
        return false;
    const Member &member = pickFrom(rng, members);
    // The name and its '/', the date, the size, the terminator.
    const std::size_t places[] = {AR_NAME_OFFSET, AR_NAME_OFFSET + 1, AR_NAME_OFFSET + 6, AR_DATE_OFFSET + 1,
                                  AR_SIZE_OFFSET, AR_SIZE_OFFSET + 2, AR_SIZE_OFFSET + 4, AR_END_OFFSET};
    // mapLibrary lists a member only when its whole header lies in the bytes, so this index is in
    // range.
    const std::size_t at = member.header + pickFrom(rng, places);
    const char values[] = {'0', '9', '/', ' ', '\0', 'x', '.', '\n'};
    const char value = pickFrom(rng, values);
    if (bytes[at] == value)
        return false;
    m.what = std::string(kLibrary) + ": header byte " + std::to_string(at - member.header) + " of the member at " +
             std::to_string(member.header) + " -> " + hex(static_cast<unsigned char>(value));
    bytes[at] = value;
    m.target = kLibrary;
    return true;
}

bool memberOrder(Mutant &m, Rng &rng)
{
    std::string &bytes = m.files[kLibrary];
    const std::vector<Member> members = mapLibrary(bytes);
    if (members.empty())
        return false;
    const Member &member = pickFrom(rng, members);
    // Header and image together, copied out before the library changes, because the member's
    // offsets hold only for the old bytes.
    const std::string whole = bytes.substr(member.header, AR_HEADER_SIZE + member.size);
    switch (rng.below(3)) {
    case 0:
        // The copy goes in front of the member, so the two stand side by side and every later
        // member moves up by the length of one.
        bytes.insert(member.header, whole);
        m.what = std::string(kLibrary) + ": the member at " + std::to_string(member.header) + " stored twice";
        break;
    case 1:
        bytes.append(whole);
        m.what = std::string(kLibrary) + ": the member at " + std::to_string(member.header) + " copied to the end";
        break;
    default:
        // Header and image go together, so the next member's header takes this place and the chain
        // of headers stays whole.
        bytes.erase(member.header, whole.size());
        m.what = std::string(kLibrary) + ": the member at " + std::to_string(member.header) + " dropped";
        break;
    }
    m.target = kLibrary;
    return true;
}

// The numbers of the command file: where each starts and how long it is.
std::vector<std::pair<std::size_t, std::size_t>> numbersOf(const std::string &text)
{
    std::vector<std::pair<std::size_t, std::size_t>> numbers;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A number starts at a digit that no letter or digit precedes: "START=0x2A" gives 0x2A,
        // while the 0 of "gpr0" is part of a name.
        if (!std::isdigit(static_cast<unsigned char>(text[i])) ||
            (i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))))
            continue;
        std::size_t j = i;
        // Letters are taken in as well, so the "x" and the hexadecimal digits stay in one number.
        // A sign is not part of it: "-1" gives "1".
        while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j])))
            ++j;
        numbers.emplace_back(i, j - i);
        // The character at j is no letter or digit, so the loop's own step past it cannot miss a
        // number.
        i = j;
    }
    return numbers;
}

bool commandNumber(Mutant &m, Rng &rng)
{
    std::string &text = m.files[kCommandFile];
    const auto numbers = numbersOf(text);
    if (numbers.empty())
        return false;
    const auto &number = pickFrom(rng, numbers);
    // Values at and just past the ends of 16 and 32 bits, and texts that are no plain number, such
    // as "-1" and "0x".
    const char *const values[] = {"0",          "1",     "0xFFFF",   "0x10000", "0xFFFFFFFF", "0x100000000",
                                  "4294967296", "0x7FF", "0x80000000", "-1",    "0x",         "99999999999"};
    const std::string value = pickFrom(rng, values);
    m.what = std::string(kCommandFile) + ": " + text.substr(number.first, number.second) + " -> " + value;
    // The new text may differ in length, so the offsets in numbers are of no use after this.
    text.replace(number.first, number.second, value);
    m.target = kCommandFile;
    return true;
}

bool commandLine(Mutant &m, Rng &rng)
{
    std::string &text = m.files[kCommandFile];
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Each line keeps its newline, so joining the lines again gives the old text exactly, also
        // when the last line has none.
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    if (lines.size() < 2)
        return false;
    // Both lines are drawn before the case is known, so each case takes the same number of draws.
    const std::size_t k = rng.below(lines.size());
    const std::size_t other = rng.below(lines.size());
    switch (rng.below(3)) {
    case 0:
        m.what = std::string(kCommandFile) + ": line " + std::to_string(k + 1) + " deleted";
        lines.erase(lines.begin() + static_cast<long>(k));
        break;
    case 1:
        m.what = std::string(kCommandFile) + ": line " + std::to_string(k + 1) + " doubled";
        lines.insert(lines.begin() + static_cast<long>(k), lines[k]);
        break;
    default:
        // A line swapped with itself changes nothing, so the caller must draw again.
        if (k == other)
            return false;
        m.what = std::string(kCommandFile) + ": lines " + std::to_string(k + 1) + " and " +
                 std::to_string(other + 1) + " swapped";
        std::swap(lines[k], lines[other]);
        break;
    }
    text.clear();
    for (const std::string &line : lines)
        text += line;
    m.target = kCommandFile;
    return true;
}

bool commandCharacter(Mutant &m, Rng &rng)
{
    std::string &text = m.files[kCommandFile];
    if (text.empty())
        return false;
    // Any character can be hit, also a newline, which joins two lines, or one in a comment or a
    // name.
    const std::size_t at = rng.below(text.size());
    const char values[] = {' ', '"', '=', '/', 'x', '0', '\t', '\n', 'Z', '\0', '#', '-'};
    const char value = pickFrom(rng, values);
    if (text[at] == value)
        return false;
    m.what = std::string(kCommandFile) + ": character " + std::to_string(at) + " '" + text.substr(at, 1) +
             "' -> " + hex(static_cast<unsigned char>(value));
    text[at] = value;
    m.target = kCommandFile;
    return true;
}

// The memory definitions of the command file: each line's start and length,
// its keyword and its name.
struct MemoryLine {
    // The line's place in the text, without its newline.
    std::size_t at = 0, length = 0;
    std::string keyword, name;
    bool isProtected = false;
};

std::vector<MemoryLine> memoryLines(const std::string &text)
{
    std::vector<MemoryLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may end without a newline; it then reaches to the end of the text.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        for (const char *keyword : {"CODEPAGE", "DATABANK", "SHAREBANK", "ACCESSBANK"}) {
            // The keyword must stand at the very start of the line, so an indented definition is
            // not found. None of the four begins another, so a line gives at most one entry.
            if (line.rfind(keyword, 0) != 0)
                continue;
            MemoryLine m;
            m.at = start;
            m.length = end - start;
            m.keyword = keyword;
            const std::size_t name = line.find("NAME=");
            // From behind "NAME=" to the next blank: with "NAME=" at 11 and the blank at 20, the
            // name has 20 - 11 - 5 = 4 characters. Without a blank the count becomes huge and
            // substr stops at the line's end.
            if (name != std::string::npos)
                m.name = line.substr(name + 5, line.find_first_of(" \t", name) - name - 5);
            m.isProtected = line.find("PROTECTED") != std::string::npos;
            lines.push_back(m);
        }
        start = end + 1;
    }
    return lines;
}

// Sets one attribute (START or END) of a memory line to a value.
void setAttribute(std::string &text, MemoryLine &line, const std::string &attribute, std::uint64_t value)
{
    std::string body = text.substr(line.at, line.length);
    const std::size_t at = body.find(attribute + "=");
    if (at == std::string::npos)
        return;
    const std::size_t from = at + attribute.size() + 1;
    // A carriage return ends the value too, so a line ending of two characters survives the
    // change.
    const std::size_t to = body.find_first_of(" \t\r", from);
    body.replace(from, (to == std::string::npos ? body.size() : to) - from, hex(value));
    text.replace(line.at, line.length, body);
    // The new value may be longer or shorter. With the length kept up to date, a second call on
    // the same line still cuts at its end; the places of later lines in the text are out of date
    // from here on.
    line.length = body.size();
}

// A memory moved or stretched past the addresses of the link's core: the
// link must refuse it.
bool memoryOutsideCore(Mutant &m, Rng &rng)
{
    DeviceLimits d;
    // The limits come from the first object. Without a device that can be told from it, there is
    // nothing to go past.
    if (!deviceOf(m.files.at(kObjects[0]), d))
        return false;
    std::string &text = m.files[kCommandFile];
    std::vector<MemoryLine> lines = memoryLines(text);
    if (lines.empty())
        return false;
    MemoryLine &line = lines[rng.below(lines.size())];
    // The last address of the core, program memory for a CODEPAGE and data memory for the other
    // keywords.
    const std::uint64_t last = line.keyword == "CODEPAGE" ? d.imageEnd : d.dataEnd;
    std::string change;
    switch (rng.below(4)) {
    case 0:
        // Sixteen addresses, all outside: with last = 0xFFF the memory becomes 0x1000 to 0x100F.
        setAttribute(text, line, "START", last + 1);
        setAttribute(text, line, "END", last + 0x10);
        change = "moved just past";
        break;
    case 1:
        setAttribute(text, line, "START", 0xFFFFFFF0u);
        setAttribute(text, line, "END", 0xFFFFFFFFu);
        change = "moved to the top of 32 bits, past";
        break;
    case 2:
        // The start stays; a memory before others would overlap them, which
        // is refused as well.
        setAttribute(text, line, "END", last + 1);
        change = "stretched past";
        break;
    default:
        setAttribute(text, line, "START", 0x1000000);
        setAttribute(text, line, "END", 0x1000010);
        change = "moved to 0x1000000, past";
        break;
    }
    m.what = std::string(kCommandFile) + ": " + line.keyword + " " + line.name + " " + change + " the core's " +
             hex(last);
    m.target = kCommandFile;
    m.expect = Expect::refusal;
    return true;
}

// An unprotected memory moved or stretched past the device's own memory,
// inside the core's addresses: a link may succeed only with every section
// inside the device.
bool memoryPastDevice(Mutant &m, Rng &rng)
{
    DeviceLimits d;
    if (!deviceOf(m.files.at(kObjects[0]), d))
        return false;
    std::string &text = m.files[kCommandFile];
    std::vector<MemoryLine> lines;
    for (const MemoryLine &line : memoryLines(text)) {
        // Protected memories are passed over, so the one that is changed is open to sections the
        // linker places itself.
        if (!line.isProtected)
            lines.push_back(line);
    }
    if (lines.empty())
        return false;
    MemoryLine &line = lines[rng.below(lines.size())];
    const bool program = line.keyword == "CODEPAGE";
    // The size is also the first address past the device, as its addresses count from 0.
    const std::uint64_t size = program ? d.programSize : d.dataSize;
    // Data past the device but below the register bank that every device of
    // the family has; program memory up to the program counter's reach.
    const std::uint64_t top = program ? d.pcReach : (d.sfrBank ? 0xEFF : d.dataEnd);
    // No size is known, or the device already fills everything up to top, so there is no room past
    // it.
    if (size == 0 || size > top)
        return false;
    std::string change;
    if (rng.below(2) == 0) {
        // The start stays, so the memory covers addresses inside the device as well as past it,
        // and a link can still succeed.
        setAttribute(text, line, "END", top);
        change = "stretched to " + hex(top);
    } else {
        // At most 0x8000 program or 0x100 data addresses, cut at top: a data size of 0x600 gives
        // 0x600 to 0x6FF. The whole memory lies past the device, so a section put there cannot
        // pass as inside.
        const std::uint64_t end = std::min<std::uint64_t>(top, size + (program ? 0x7FFF : 0xFF));
        setAttribute(text, line, "START", size);
        setAttribute(text, line, "END", end);
        change = "moved to " + hex(size) + "-" + hex(end);
    }
    m.what = std::string(kCommandFile) + ": " + line.keyword + " " + line.name + " " + change +
             ", past the device's " + hex(size - 1);
    m.target = kCommandFile;
    m.expect = Expect::insideDevice;
    return true;
}

// --- The executable the converters read ---

// A field of the linked executable set to an edge value: a converter must
// refuse what the reader of the linker and the librarian refuses.
bool executableField(Mutant &m, Rng &rng)
{
    // The project may come without a linked executable; this kind then has nothing to work on.
    if (m.files.count(kExecutable) == 0)
        return false;
    const ImageMap map = mapImage(m.files[kExecutable], 0);
    if (map.fields.empty())
        return false;
    const Field &field = pickFrom(rng, map.fields);
    return setField(m, kExecutable, field, edgeValue(rng, getField(m.files[kExecutable], field), field.width),
                    kExecutable);
}

// A section of the executable given another's name, moved past the device
// or the core (or into the locations above the program counter's reach,
// which an executable may hold), moved onto another, to an odd address (code
// where a location holds a byte), stripped of its type, or the executable
// made an object again, its processor or program-memory width changed: what
// the linker never writes, the converters refuse.
bool executableSection(Mutant &m, Rng &rng)
{
    if (m.files.count(kExecutable) == 0)
        return false;
    std::string &bytes = m.files[kExecutable];
    DeviceLimits d;
    const std::vector<SectionHeader> headers = sectionHeaders(bytes);
    // Some cases need two different sections, and the moves need the device's limits, so both are
    // settled before a case is drawn.
    if (headers.size() < 2 || !deviceOf(bytes, d))
        return false;
    std::vector<SectionHeader> program;
    for (const SectionHeader &h : headers) {
        // Only sections with bytes: an empty one could be moved anywhere without covering a
        // location.
        if ((h.kind == SCN_CODE || h.kind == SCN_ROMDATA) && h.size != 0)
            program.push_back(h);
    }
    // Set once for all cases, since each changes this file. It also makes makeMutant keep the
    // executable among the mutant's files.
    m.target = kExecutable;
    // Nine draws for eight cases: 2 and 3 both fall to the default, so a move to another address
    // comes up twice as often as any other change.
    switch (rng.below(9)) {
    case 4: {
        // Onto another program section with bytes: they overlap.
        if (program.size() < 2)
            return false;
        const SectionHeader &h = pickFrom(rng, program);
        const SectionHeader &onto = pickFrom(rng, program);
        if (h.at == onto.at)
            return false;
        // Bytes to locations, rounded up: 5 bytes at 2 a location take (5 + 2 - 1) / 2 = 3.
        const std::uint64_t locations = (onto.size + d.bytesPerLoc - 1) / d.bytesPerLoc;
        // The start falls on a location the other section holds, so they share at least one,
        // whatever the moved section's size.
        const std::uint64_t place = onto.paddr + rng.below(static_cast<std::size_t>(locations));
        putField(bytes, Field{"s_paddr", h.at + 8, 4}, static_cast<std::uint32_t>(place));
        m.what = std::string(kExecutable) + ": the section at " + std::to_string(h.at) + " moved to " + hex(place) +
                 ", onto the one at " + std::to_string(onto.at);
        m.expect = Expect::refusal;
        return true;
    }
    case 5: {
        // Code one byte further, where a location holds one byte.
        std::vector<SectionHeader> code;
        for (const SectionHeader &h : program) {
            if (h.kind == SCN_CODE)
                code.push_back(h);
        }
        // Where a location holds more than one byte, an odd address is an ordinary one and would
        // prove nothing.
        if (code.empty() || d.bytesPerLoc != 1)
            return false;
        const SectionHeader &h = pickFrom(rng, code);
        // Adding one to an odd address would make it even, so such a section is passed over.
        if (h.paddr % 2 != 0)
            return false;
        putField(bytes, Field{"s_paddr", h.at + 8, 4}, h.paddr + 1);
        m.what = std::string(kExecutable) + ": the code section at " + std::to_string(h.at) + " moved to the odd " +
                 hex(h.paddr + 1);
        m.expect = Expect::refusal;
        return true;
    }
    case 6: {
        // No type: the flags without code, idata, udata and romdata.
        const SectionHeader &h = pickFrom(rng, headers);
        const Field flags{"s_flags", h.at + 36, 4};
        const std::uint32_t old = getField(bytes, flags);
        const std::uint32_t none = old & ~(STYP_TEXT | STYP_DATA | STYP_BSS | STYP_DATA_ROM);
        // The section has none of these flags already, so clearing them would change nothing.
        if (none == old)
            return false;
        // Either every flag goes or only the type does, with the other flags left standing.
        putField(bytes, flags, rng.below(2) == 0 ? 0 : none);
        m.what = std::string(kExecutable) + ": the section at " + std::to_string(h.at) + " without its type";
        m.expect = Expect::refusal;
        return true;
    }
    case 7: {
        // A processor the table lacks.
        const std::uint32_t unknown[] = {0x1234, 0, 0xFFFF, 0x1};
        const std::uint32_t id = pickFrom(rng, unknown);
        // Asks the processor table itself, so an id that it holds is not taken for an unknown one.
        if (ltprocIdKnown(static_cast<std::uint16_t>(id)))
            return false;
        putField(bytes, Field{"proc_type", 24, 4}, id);
        m.what = std::string(kExecutable) + ": proc_type " + hex(id);
        m.expect = Expect::refusal;
        return true;
    }
    case 8: {
        // A program-memory width other than the processor's.
        const std::uint32_t widths[] = {0, 8, 12, 14, 16, 24};
        const Field width{"rom_width_bits", 28, 4};
        const std::uint32_t value = pickFrom(rng, widths);
        // The width must really change, or the executable would still be a good one and the
        // expected refusal wrong.
        if (getField(bytes, width) == value)
            return false;
        putField(bytes, width, value);
        m.what = std::string(kExecutable) + ": rom_width_bits " + hex(value);
        m.expect = Expect::refusal;
        return true;
    }
    case 0: {
        const SectionHeader &from = pickFrom(rng, headers);
        const SectionHeader &to = pickFrom(rng, headers);
        // Two sections may already share a name; copying it would then leave the bytes as they
        // were.
        if (from.at == to.at || from.nameField == to.nameField)
            return false;
        // Eight bytes for eight, so no offset moves. A name kept in the string table is copied as
        // its offset, and both sections then point to the same text.
        bytes.replace(to.at, 8, from.nameField);
        m.what = std::string(kExecutable) + ": the section at " + std::to_string(to.at) +
                 " named as the one at " + std::to_string(from.at);
        m.expect = Expect::refusal;
        return true;
    }
    case 1: {
        // f_flags without F_EXEC: an object that was never linked.
        const Field flags{"f_flags", 18, 2};
        const std::uint32_t old = getField(bytes, flags);
        // Without the flag set, clearing it would change nothing.
        if ((old & F_EXEC) == 0)
            return false;
        putField(bytes, flags, old & ~static_cast<std::uint32_t>(F_EXEC));
        m.what = std::string(kExecutable) + ": f_flags without F_EXEC";
        m.expect = Expect::refusal;
        return true;
    }
    default: {
        if (program.empty())
            return false;
        const SectionHeader &h = pickFrom(rng, program);
        const std::uint64_t locations = (h.size + d.bytesPerLoc - 1) / d.bytesPerLoc;
        // Just past the image's end, then half across it: 8 locations placed at imageEnd + 1 - 4
        // have four inside and four outside. The others are the top of 32 bits and the first
        // address the program counter cannot reach.
        std::vector<std::uint64_t> places = {d.imageEnd + 1ull, d.imageEnd + 1ull - locations / 2,
                                             0xFFFFFFF0ull, d.pcReach + 1ull};
        // With a known program size, also the first location past it, its last one, where a
        // section of two or more locations sticks out, and one well beyond.
        if (d.programSize > 0) {
            places.push_back(d.programSize);
            places.push_back(d.programSize - 1);
            places.push_back(d.programSize + 0x1000ull);
        }
        const std::uint64_t place = pickFrom(rng, places) & 0xFFFFFFFFull;
        const Field paddr{"s_paddr", h.at + 8, 4};
        if (getField(bytes, paddr) == place)
            return false;
        putField(bytes, paddr, static_cast<std::uint32_t>(place));
        m.what = std::string(kExecutable) + ": the section at " + std::to_string(h.at) + " moved to " + hex(place);
        // Not a plain refusal, as some of these places can be allowed: a section of one location
        // still fits at programSize - 1.
        m.expect = Expect::insideDevice;
        return true;
    }
    }
}

// --- Numbers as a user mistypes them ---

// Whether a text is a number that its reader takes as written: decimal
// digits (or, unless decimalOnly, "0x" and hexadecimal digits) up to max.
bool wellFormed(const std::string &text, std::uint64_t max, bool decimalOnly, std::uint64_t &value)
{
    // More than two characters are needed, so a bare "0x" is read as decimal text and fails at its
    // 'x'.
    const bool hexText = !decimalOnly && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hexText ? text.substr(2) : text;
    // Twelve digits are at most 48 bits in hexadecimal, so the sum below cannot overflow 64 bits.
    // Leading zeroes count towards the twelve.
    if (digits.empty() || digits.size() > 12)
        return false;
    value = 0;
    for (char c : digits) {
        // A letter counts from 10, so 'b' and 'B' give 11. Letters are digits only after "0x";
        // anywhere else they give -1 and the text is refused.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : hexText && std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0)
            return false;
        // "0x1F" goes 1, then 1 * 16 + 15 = 31. The value is of use only when the result is true,
        // since a refused text may leave part of a number in it.
        value = value * (hexText ? 16 : 10) + static_cast<std::uint64_t>(digit);
    }
    return value <= max;
}

// A number of the command file (a value after '=') mistyped: it would read
// as another number than written, so the link must refuse it.
bool commandFileMalformedNumber(Mutant &m, Rng &rng)
{
    std::string &text = m.files[kCommandFile];
    std::vector<std::pair<std::size_t, std::size_t>> numbers;
    for (const auto &number : numbersOf(text)) {
        // Only a number directly behind '=' is the value of an attribute or a definition; digits
        // elsewhere may belong to a file name or a comment.
        if (number.first > 0 && text[number.first - 1] == '=')
            numbers.push_back(number);
    }
    if (numbers.empty())
        return false;
    const auto &number = pickFrom(rng, numbers);
    const std::string old = text.substr(number.first, number.second);
    const char *const suffixes[] = {"zz", "-1", ".5", ",", "q", "k", "x", "0x1", ";"};
    const char *const prefixes[] = {"+", "-", "x"};
    std::string value;
    switch (rng.below(3)) {
    case 0:
        value = old + pickFrom(rng, suffixes);
        break;
    case 1:
        value = pickFrom(rng, prefixes) + old;
        break;
    default:
        // A prefix without digits, or an 'x' after the first character: 123 becomes 1x23.
        value = rng.below(2) == 0 ? "0x" : old.substr(0, 1) + "x" + old.substr(1);
        break;
    }
    std::uint64_t read = 0;
    // The change can still give a good number, as 010 turned into 0x10 does. A refusal could not
    // be expected then, so it is drawn again. A value over 32 bits counts as malformed too.
    if (wellFormed(value, 0xFFFFFFFFu, false, read))
        return false;
    m.what = std::string(kCommandFile) + ": " + old + " -> " + value;
    text.replace(number.first, number.second, value);
    m.target = kCommandFile;
    m.expect = Expect::refusal;
    return true;
}

// A number of one program's command line, well formed or not: _tqlink's
// and tq2cod's /n (a count of lines), tq2hex's /r (a range of addresses).
bool commandLineNumber(Mutant &m, Rng &rng)
{
    // Good counts among ones that are too large, signed, empty, padded or followed by letters.
    // wellFormed below decides which is which, so a text can be added without marking it.
    const char *const counts[] = {"0",   "60",  "2147483647", "2147483648", "99999999999", "60abc", "-1",
                                  "+5",  "",    "0x10",       "1e3",        " 60",         "007",   "-d"};
    const char *const fields[] = {"0",  "0x10", "0x7FFF", "0xFFFFFFFF", "0x100000000", "0x1g", "0x5zz", "",
                                  "0x", "1x10", "16",     "0X20",       "4294967296",  "+4",   "0x40."};
    m.target = kCommandLine;
    std::uint64_t value = 0;
    bool good = false;
    const std::size_t program = rng.below(3);
    if (program < 2) {
        m.number = pickFrom(rng, counts);
        // Decimal only, up to the largest 32-bit signed number: "007" and 2147483647 are good,
        // "0x10" and 2147483648 are not.
        good = wellFormed(m.number, 2147483647u, true, value);
        (program == 0 ? m.linkArgs : m.codArgs) = {"/n", m.number};
        m.what = std::string(program == 0 ? "_tqlink" : "tq2cod") + " /n '" + m.number + "'";
    } else {
        // One, two or three fields joined by '-' (a last empty field drops).
        const std::size_t counts3[] = {1, 2, 2, 2, 2, 3};
        std::vector<std::string> parts;
        for (std::size_t k = pickFrom(rng, counts3); k > 0; --k)
            parts.push_back(pickFrom(rng, fields));
        // Joined before an empty last field is dropped, so the program gets the text with its
        // trailing '-'.
        std::string range;
        for (std::size_t k = 0; k < parts.size(); ++k)
            range += (k > 0 ? "-" : "") + parts[k];
        // The fields as tq2hex splits them: an empty last one is dropped.
        if (!parts.empty() && parts.back().empty())
            parts.pop_back();
        std::uint64_t first = 0, last = 0;
        // Exactly two good fields in rising order. "0x10-0x7FFF-" is good, as its empty third
        // field was dropped; "0-" leaves one field and is refused, and so is "0x7FFF-0x10".
        good = parts.size() == 2 && wellFormed(parts[0], 0xFFFFFFFFu, false, first) &&
               wellFormed(parts[1], 0xFFFFFFFFu, false, last) && last >= first;
        m.number = range;
        m.hexArgs = {"/r", range};
        m.what = "tq2hex /r '" + range + "'";
    }
    m.expect = good ? Expect::success : Expect::refusal;
    return true;
}

// --- Names of a length ---

// Outputs named at a length about the host's limit of a file name (255
// bytes on most file systems): written up to it, refused past it with the
// host's reason.
bool longName(Mutant &m, Rng &rng)
{
    const std::size_t lengths[] = {240, 245, 246, 250, 251, 252, 253, 254, 255, 256, 257, 260};
    // Only the length is passed on; the files stay as they are, and whoever runs the mutant makes
    // up the names.
    m.nameLength = pickFrom(rng, lengths);
    m.target = kLongName;
    m.what = "the executable and the object named in " + std::to_string(m.nameLength) + " characters";
    // 255 itself is still within the limit, 256 is the first length past it.
    m.expect = m.nameLength <= 255 ? Expect::success : Expect::refusal;
    return true;
}

struct Kind {
    const char *name;
    // Changes the mutant and returns true, or returns false to ask for another draw.
    std::function<bool(Mutant &, Rng &)> apply;
};

// Built once, at the first call. The order has a meaning: a row's place is the number makeMutant
// takes as kind and the turn it gets by index, so a row put in the middle shifts those after it.
const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> table = {
        {"object field", [](Mutant &m, Rng &r) { return fieldOf(m, r, false); }},
        {"member field", [](Mutant &m, Rng &r) { return fieldOf(m, r, true); }},
        {"aux count", auxCount},
        {"line address", lineAddress},
        {"string table", stringTable},
        {"byte", oneByte},
        {"truncation", truncation},
        {"stray bytes", strayBytes},
        {"member header", memberHeader},
        {"member order", memberOrder},
        {"command file number", commandNumber},
        {"command file line", commandLine},
        {"command file character", commandCharacter},
        {"memory outside the core", memoryOutsideCore},
        {"memory past the device", memoryPastDevice},
        {"executable field", executableField},
        {"executable section", executableSection},
        {"record entry", recordEntry},
        {"record appended", recordAppended},
        {"executable record", executableRecord},
        {"malformed number", commandFileMalformedNumber},
        {"command line number", commandLineNumber},
        {"long name", longName},
    };
    return table;
}

} // namespace

// In the table's order, so a name's place in the result is the number to pass to makeMutant as
// kind.
std::vector<std::string> damageKinds()
{
    std::vector<std::string> names;
    for (const Kind &kind : kinds())
        names.emplace_back(kind.name);
    return names;
}

// A kind of 0 or more picks that row and must be below the number of kinds; a negative one lets
// the index choose. With 23 rows, index 25 gives 25 % 23 = 2, "aux count".
Mutant makeMutant(const Files &project, std::uint64_t seed, std::uint64_t index, int kind)
{
    Rng rng(seed * 0x100000001B3ull + index);
    // The kinds take turns, so that every run of a dozen mutants or more has
    // each of them.
    const std::size_t chosen = kind >= 0 ? static_cast<std::size_t>(kind) : index % kinds().size();
    // A choice that changes nothing (a value equal to the old one) is drawn
    // again; the generator goes on, so the mutant still follows from the
    // seed and the index alone.
    Mutant m;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // A fresh copy for each attempt, so that nothing of a failed one stays in the files.
        m.files = project;
        m.kind = kinds()[chosen].name;
        if (kinds()[chosen].apply(m, rng)) {
            // The linked executable goes only with the mutants made of it.
            if (m.target != kExecutable)
                m.files.erase(kExecutable);
            return m;
        }
    }
    // Reached when a thousand draws changed nothing, as when the kind needs an executable and the
    // project has none. The caller can tell it only by this text.
    m.what = "nothing to change";
    return m;
}

} // namespace toolmutate
