// Reading and checking the compile record at the end of an object's symbol
// table (compilerecord.h, compilerecordread.h).
#include "compilerecordread.h"

#include "compilerecord.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

using namespace compilerecord;

// An index past the end of cAuxType counts as a symbol entry, as it does in Coff::verify, so a
// table with fewer types than symbols is still read to its end.
bool isAux(const Coff &input, std::size_t at)
{
    return at < input.cAuxType.size() && input.cAuxType[at] != AUX_NONE;
}

// The record kind of the entry, or null for any other entry: a symbol entry
// (not an aux entry) of the record's shape.
const KindInfo *kindOf(const Coff &input, std::size_t at)
{
    // The aux test comes first because the bytes of an aux entry, read as a symbol, could match a
    // record kind by chance. The index must lie inside cSymbolTbl; each caller bounds it.
    return isAux(input, at) ? nullptr : kindOfEntry(input.cSymbolTbl[at].sym());
}

// The kind of section that holds a defined symbol (SCN_*), SCN_UNKNOWN for
// any other.
int sectionKindOf(const Coff &input, const syment &sym)
{
    // Zero and negative section numbers mark undefined, absolute and debug symbols, which lie in
    // no section.
    if (sym.n_scnum <= 0)
        return SCN_UNKNOWN;
    // The lookup takes two steps, number to name and name to header. A miss in either gives
    // SCN_UNKNOWN instead of failing, since the record may be read from an input whose section
    // numbers are wrong.
    const auto number = input.cScnNum.find(sym.n_scnum);
    if (number == input.cScnNum.end())
        return SCN_UNKNOWN;
    const auto header = input.cScnHdr.find(number->second);
    return header == input.cScnHdr.end() ? SCN_UNKNOWN : scnKind(header->second);
}

// The name of a symbol for a message, without the fatal lookup of getName.
std::string shownName(const Coff &input, const syment &sym)
{
    if (!isLongName(sym))
        return inlineName(sym._n_name);
    const auto found = input.cStringTbl.find(sym._n_offset());
    return found == input.cStringTbl.end() ? std::string() : found->second;
}

// Symbol index -> (the entry that recorded it, its n_type).
using Seen = std::unordered_map<std::uint32_t, std::pair<std::size_t, std::uint16_t>>;

// Holds the state of one pass over one input. The checks write the reason to cFault and return
// false, and read stops at the first of them, leaving cRecord partly filled; readCompileRecord
// clears it then. The object keeps references, so the input, record and fault must outlive it.
class RecordReader {
public:
    RecordReader(const Coff &input, CompileRecord &record, std::string &fault)
        : cInput(input), cRecord(record), cFault(fault)
    {
    }

    bool read();

private:
    std::string entry(std::size_t at, const KindInfo &kind) const
    {
        return "entry " + std::to_string(at) + " ('" + kind.tag + "')";
    }
    bool fail(const std::string &text)
    {
        cFault = text;
        return false;
    }
    // The symbol entry the record entry's n_value names, before the record,
    // of a class the kind may name.
    bool target(std::size_t at, const KindInfo &kind, syment &sym);
    // The entry's n_type is one its kind has.
    bool knownType(std::size_t at, const KindInfo &kind, std::uint16_t type);
    // One symbol recorded once per kind (and per group for its entries).
    bool once(std::size_t at, const KindInfo &kind, std::uint32_t index, std::uint16_t type, Seen &seen);
    // Keeps what the entry tells in the record.
    void store(const KindInfo &kind, std::size_t at, std::uint32_t index, std::uint16_t type);

    const Coff &cInput;
    CompileRecord &cRecord;
    std::string &cFault;
    // Index of the head entry, and the upper bound for what the record may name. read sets it
    // before the first call of target, which would otherwise refuse every index.
    std::size_t cStart = 0;
    // Per function's group, its first entry that only a routine's group may
    // hold (0 for none).
    std::vector<std::size_t> cRoutineOnly;
};

bool RecordReader::target(std::size_t at, const KindInfo &kind, syment &sym)
{
    const std::uint32_t index = cInput.cSymbolTbl[at].sym().n_value;
    const std::size_t size = cInput.cSymbolTbl.size();
    // This bound must come before the reads of cSymbolTbl[index] below. With 64 entries and the
    // head at 60, index 70 fails here, 62 fails the next test as part of the record, and 59 goes
    // on to the aux test.
    if (index >= size)
        return fail(entry(at, kind) + " names entry " + std::to_string(index) + ", past the symbol table's " +
                    std::to_string(size) + " entries");
    if (index >= cStart)
        return fail(entry(at, kind) + " names entry " + std::to_string(index) +
                    (index == at ? ", itself" : ", an entry of the record"));
    if (isAux(cInput, index))
        return fail(entry(at, kind) + " names entry " + std::to_string(index) + ", an aux entry");
    sym = cInput.cSymbolTbl[index].sym();
    const std::string name = shownName(cInput, sym);
    // The name only helps to classify the symbol and to word the message. A long name with a bad
    // string offset arrives here empty, and the message then gives the index alone.
    if (mayName(kind, symbolClass(sym, sectionKindOf(cInput, sym), name)))
        return true;
    return fail(entry(at, kind) + " names entry " + std::to_string(index) +
                (name.empty() ? "" : " ('" + name + "')") + ", which is no " + kind.target);
}

bool RecordReader::knownType(std::size_t at, const KindInfo &kind, std::uint16_t type)
{
    if (typeFits(kind, type))
        return true;
    // The type is already refused at this point; the switch only picks the wording that fits the
    // kind.
    switch (kind.type) {
    case TypeMeaning::interfaceCode:
        // Every code tells the sizes in its low 15 bits, a 1 bit above them
        // (compilerecord.h): 0 there is no code.
        return fail(entry(at, kind) + " gives interface code " + hexString(type, 2) +
                    ", which tells no pointer sizes");
    case TypeMeaning::priority:
        return fail(entry(at, kind) + " gives priority " + std::to_string(type) + ", neither " +
                    std::to_string(kIsrHigh) + " (high) nor " + std::to_string(kIsrLow) + " (low)");
    case TypeMeaning::none:
    case TypeMeaning::bank:
        break;
    }
    return fail(entry(at, kind) + " has type " + hexString(type, 2) + ", where a '" + kind.tag +
                "' entry has type 0");
}

bool RecordReader::once(std::size_t at, const KindInfo &kind, std::uint32_t index, std::uint16_t type, Seen &seen)
{
    // emplace leaves an existing element alone, so the map keeps the first entry that recorded the
    // symbol. If entry 61 gave symbol 5 type 1, entry 63 giving it type 0 contradicts entry 61,
    // while type 1 again is a plain repeat. Both are refused.
    const auto first = seen.emplace(index, std::make_pair(at, type));
    if (first.second)
        return true;
    const std::string name = shownName(cInput, cInput.cSymbolTbl[index].sym());
    const std::string what = name.empty() ? "entry " + std::to_string(index) : "'" + name + "'";
    const std::string earlier = "entry " + std::to_string(first.first->second.first);
    if (first.first->second.second != type)
        return fail(entry(at, kind) + " contradicts " + earlier + " on " + what + " (" +
                    hexString(first.first->second.second, 2) + " there, " + hexString(type, 2) + " here)");
    return fail(entry(at, kind) + " records " + what + " again, as " + earlier + " does");
}

void RecordReader::store(const KindInfo &kind, std::size_t at, std::uint32_t index, std::uint16_t type)
{
    // Only the first such entry of a group is kept, for the message. Zero can mean none because
    // the entries stored here follow the head, so their index is at least 1.
    if (kind.routineOnly != nullptr && cRoutineOnly.back() == 0)
        cRoutineOnly.back() = at;
    switch (kind.kind) {
    case Kind::options:
        break;  // the head, read before the others
    case Kind::interface:
        cRecord.interfaces[index] = type;
        break;
    case Kind::isr:
        cRecord.routines[index] = type;
        break;
    case Kind::bank:
        cRecord.banks.emplace_back(index, type);
        break;
    case Kind::function:
        // functions and cRoutineOnly grow together: element i of both belongs to the same
        // function, and the last loop of read depends on it.
        cRecord.functions.emplace_back();
        cRecord.functions.back().index = index;
        cRoutineOnly.push_back(0);
        break;
    case Kind::call:
        // Members go to the function added last, so the order of entries forms the groups:
        // function A, call B, call C, function D, call B gives A the calls B and C, and D the call
        // B.
        cRecord.functions.back().calls.push_back(index);
        break;
    case Kind::keep:
        cRecord.functions.back().keeps.push_back(index);
        break;
    case Kind::save:
        cRecord.functions.back().saves.push_back(index);
        break;
    }
}

bool RecordReader::read()
{
    const std::size_t size = cInput.cSymbolTbl.size();
    const KindInfo &head = kindInfo(Kind::options);
    // The head and the entries of the record's shape before it.
    std::size_t options = size;
    for (std::size_t at = 0; at < size; ++at) {
        const KindInfo *kind = kindOf(cInput, at);
        if (kind == nullptr)
            continue;
        if (kind->place != Place::head) {
            if (options == size)
                return fail(entry(at, *kind) + " stands before the record's '" + head.tag +
                            "' entry, or in an object without one");
            continue;
        }
        if (options != size)
            return fail(entry(at, *kind) + " is a second '" + head.tag + "' entry (the first is entry " +
                        std::to_string(options) + ")");
        options = at;
    }
    // No entry has the record's shape, which is no fault: the record stays as constructed, with
    // present false.
    if (options == size)
        return true;
    cStart = options;
    for (std::size_t at = options + 1; at < size; ++at) {
        // An aux entry ends the run too, since kindOf gives null for it. Once this loop has
        // passed, kindOf is non-null for every entry from the head on, so the loops below
        // dereference it without a test.
        if (kindOf(cInput, at) == nullptr)
            return fail("entry " + std::to_string(at) + " follows the record's '" + head.tag +
                        "' entry but is none of the record's: the record must close the symbol table");
    }
    cRecord.present = true;
    cRecord.options = cInput.cSymbolTbl[options].sym().n_value;
    // Any bit outside the known mask refuses the record, so an option is never silently ignored.
    // With a mask of 0x3, options 0x5 would be reported as 0x4.
    if ((cRecord.options & ~kKnownOptions) != 0)
        return fail(entry(options, head) + " sets option bits " + hexString(cRecord.options & ~kKnownOptions, 4) +
                    " that these tools do not know");
    if (!knownType(options, head, cInput.cSymbolTbl[options].sym().n_type))
        return false;

    // Per kind the symbols it recorded: in the record, or in the group.
    std::vector<Seen> seen(kKindCount);
    for (std::size_t at = options + 1; at < size; ++at) {
        const KindInfo &kind = *kindOf(cInput, at);
        const syment entrySym = cInput.cSymbolTbl[at].sym();
        syment sym;
        // target has to run first: once and the closing loop read cSymbolTbl at this index without
        // a bound of their own.
        if (!target(at, kind, sym))
            return false;
        const std::uint32_t index = entrySym.n_value;
        const std::uint16_t type = entrySym.n_type;
        if (!knownType(at, kind, type))
            return false;
        // store appends group members to functions.back(), which needs at least one function.
        if (kind.place == Place::group && cRecord.functions.empty())
            return fail(entry(at, kind) + " stands outside a function's group: no '" +
                        kindInfo(Kind::function).tag + "' entry comes before it");
        if (!once(at, kind, index, type, seen[static_cast<std::size_t>(kind.kind)]))
            return false;
        // A new function starts a new group, so the maps of the group kinds are emptied and two
        // functions may both call the same symbol. The other maps last for the whole record, so a
        // second entry for the same function is still a repeat.
        if (kind.place == Place::groupHead) {
            for (const KindInfo &member : kKinds) {
                if (member.place == Place::group)
                    seen[static_cast<std::size_t>(member.kind)].clear();
            }
        }
        store(kind, at, index, type);
    }
    // The entries that only a routine's group holds.
    for (std::size_t i = 0; i < cRecord.functions.size(); ++i) {
        // This waits until all entries are stored, because the entry that makes a function an
        // interrupt routine may come after that function's group.
        const std::size_t at = cRoutineOnly[i];
        const std::uint32_t function = cRecord.functions[i].index;
        if (at != 0 && cRecord.routines.count(function) == 0)
            return fail(entry(at, *kindOf(cInput, at)) + " " + kindOf(cInput, at)->routineOnly + " '" +
                        shownName(cInput, cInput.cSymbolTbl[function].sym()) + "', which no '" +
                        kindInfo(Kind::isr).tag + "' entry makes an interrupt routine");
    }
    return true;
}

} // namespace

std::uint16_t CompileRecord::interfaceOf(std::uint32_t index) const
{
    // A symbol without an entry has the plain interface, and so has every symbol when there is no
    // record.
    const auto found = interfaces.find(index);
    return found == interfaces.end() ? kInterfacePlain : found->second;
}

std::size_t compileRecordStart(const Coff &input)
{
    // Walks back from the end and checks shapes only, not values, so Coff::verify can use the
    // result as a limit on a record not yet checked. With 64 entries and the head at 60 it looks
    // at 63, 62, 61 and 60 and returns 60; an ordinary symbol at 62 makes it return 64.
    const std::size_t size = input.cSymbolTbl.size();
    std::size_t at = size;
    while (at > 0) {
        const KindInfo *kind = kindOf(input, at - 1);
        if (kind == nullptr)
            return size;
        --at;
        if (kind->place == Place::head)
            return at;
    }
    // Reached when the table is empty or when its entries all have the record's shape but none is
    // a head.
    return size;
}

bool readCompileRecord(const Coff &input, CompileRecord &record, std::string &fault)
{
    // Clears what an earlier call left, since the reader appends to the lists and sets only some
    // fields.
    record = CompileRecord();
    fault.clear();
    RecordReader reader(input, record, fault);
    if (reader.read())
        return true;
    // Drops the entries stored before the failure, so a caller sees either a whole record or an
    // empty one; fault keeps the reason.
    record = CompileRecord();
    return false;
}

CompileRecord readCompileRecord(const Coff &input)
{
    CompileRecord record;
    std::string fault;
    // The result is dropped: a damaged record comes back like a missing one, with present false,
    // and the reason is lost.
    readCompileRecord(input, record, fault);
    return record;
}

int checkCompileRecord(const Coff &input)
{
    CompileRecord record;
    std::string fault;
    // An object without a record passes as well. What was read is discarded here; a tool that
    // needs the record reads it again.
    if (readCompileRecord(input, record, fault))
        return 1;
    report(MSG_ERROR, "checkCompileRecord()",
           "Coff file '" + input.inputName() + "' has a damaged compile record: " + fault + ".", false);
    return 0;
}
