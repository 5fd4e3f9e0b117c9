// The programs of assignments whose value is used (usedvalues.h).
#include "usedvalues.h"

#include <algorithm>
#include <string>
#include <vector>

#include "choices.h"
#include "records.h"

namespace structcheck {
namespace {

// Another sequence than structcheck's other programs', from the same seed.
constexpr std::uint64_t kOwnSequence = 0x5573656456616C75ull;
// C's limit of a frame's locals.
constexpr unsigned kFrameLimit = 120;
// What main's calls may take of the 256-byte software stack: alone, and
// beside an interrupt routine (which runs on top of them and saves the
// interrupted context there).
constexpr unsigned kStack = 200;
constexpr unsigned kStackWithRoutine = 140;
constexpr unsigned kRoutineStack = 50;
// The largest type a function whose frame is full copies beside a routine
// (the small type: its frame and a call's value on top of it stay within
// main's share of the stack).
constexpr unsigned kFullFrameWithRoutine = 8;
// A section of globals holds at most so much (one bank).
constexpr unsigned kSectionBytes = 240;

std::string num(unsigned v) { return std::to_string(v); }

// The text without its lines of pragmas (the host's).
std::string withoutPragmas(const std::string &text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, 8, "#pragma ") != 0)
            out += text.substr(at, end - at);
        at = end;
    }
    return out;
}

bool has(const std::vector<std::string> &frames, const char *name)
{
    return std::find(frames.begin(), frames.end(), name) != frames.end();
}

struct GlobalDecl {
    std::string type;       // "struct t0", "unsigned char"
    std::string name;
    unsigned count = 0;     // an array's elements
    unsigned bytes = 0;
    std::string init;
    bool compared = true;   // both sides' bytes compared after the run
};

// The frame objects of the function being written that a statement writes
// or reads.
struct Uses {
    std::vector<std::string> written;
    std::vector<std::string> read;
    bool touches(const std::string &base) const
    {
        return std::find(written.begin(), written.end(), base) != written.end() ||
               std::find(read.begin(), read.end(), base) != read.end();
    }
};

class UsedValues {
public:
    UsedValues(std::uint64_t seed, bool interrupts) : cChoose(seed ^ kOwnSequence), cInterrupts(interrupts)
    {
        cProgram.seed = seed;
        cProgram.interrupts = interrupts;
        cProgram.tmpdataBound = kUsedValuesTmpdata;
    }
    StructProgram run();

private:
    unsigned size(unsigned t) const { return cRecords[cTypes[t]].size; }
    std::string type(unsigned t) const { return cRecords.typeName(cTypes[t]); }
    std::string name(const char *base, unsigned t) const { return cPrefix + base + num(t); }
    std::string leaf(unsigned t)
    {
        return cRecords.leaf(cChoose, cTypes[t], [this](unsigned count) { return num(cChoose.below(count)); }).path;
    }
    std::string result() { return "    " + cPrefix + "res[" + num(cResults++) + "] = "; }
    std::string initBytes(int r, unsigned count);
    void global(const std::string &type, const std::string &name, unsigned count, unsigned bytes, int r,
                bool compared = true);

    void makeTypes();
    void makeGlobals(unsigned t);
    void makeHelpers(unsigned t);
    // A structure value of type t that nothing in the statement writes: a
    // global, an element at a computed index, one in program memory, a
    // call's, one behind a pointer, a comma's, a '?:' (with `conditional`),
    // or one of the frame objects `frames` names that the statement does
    // not write (noted as read in `uses`).
    std::string source(unsigned t, Uses &uses, const std::vector<std::string> &frames, bool conditional);
    std::string conditional(unsigned t, Uses &uses, const std::vector<std::string> &frames);
    // The statement that uses the value of `assignment` (through a pointer,
    // as an argument, by a member, by an outer assignment, behind a comma),
    // or throws it away; an outer target in the frame is one the statement
    // does not touch yet.
    std::string useAssignment(unsigned t, const std::string &assignment, Uses &uses,
                              const std::vector<std::string> &frames);
    void makeFrameTargets(unsigned t);
    void makeFullFrame(unsigned t);
    void makeRoutine();

    Choices cChoose;
    bool cInterrupts;
    std::string cPrefix = "uv";
    StructProgram cProgram;
    Records cRecords;
    std::vector<int> cTypes;
    unsigned cResults = 0;
    std::vector<GlobalDecl> cGlobals;
    std::string cRomText;       // tqcc's structures in program memory
    std::string cRomHost;
    std::string cPointers;      // tqcc's pointers
    std::string cPointersHost;
    std::string cFunctions;     // both sides
    std::string cMain;
    std::string cRoutineFunctions;
    std::string cRoutineBody;
};

std::string UsedValues::initBytes(int r, unsigned count)
{
    std::string init;
    for (unsigned e = 0; e < std::max(count, 1u); ++e) {
        std::vector<std::uint8_t> bytes(cRecords[r].size);
        for (std::uint8_t &b : bytes)
            b = static_cast<std::uint8_t>(cChoose.next());
        init += (e == 0 ? "" : ", ") + cRecords.initializer(r, bytes, 0);
    }
    return count > 0 ? "{" + init + "}" : init;
}

void UsedValues::global(const std::string &type, const std::string &name, unsigned count, unsigned bytes, int r,
                        bool compared)
{
    GlobalDecl g;
    g.type = type;
    g.name = name;
    g.count = count;
    g.bytes = bytes * std::max(count, 1u);
    g.init = r >= 0 ? initBytes(r, count) : count > 0 ? "{0}" : "0";
    g.compared = compared;
    cGlobals.push_back(g);
}

void UsedValues::makeTypes()
{
    // A small type (a quarter of them one byte, moved as scalars up to 4
    // bytes) and a larger one, past the bound of .tmpdata, so that holding
    // its value shows; it is smaller beside an interrupt routine, whose
    // stack comes on top of main's.
    cTypes.push_back(cRecords.make(cChoose, cChoose.percent(25) ? 1 : cChoose.range(2, 8), cChoose.percent(25)));
    const unsigned most = cInterrupts ? 18 : 36;
    cTypes.push_back(cRecords.make(cChoose, cChoose.range(kUsedValuesTmpdata + 1, most), cChoose.percent(25)));
}

void UsedValues::makeGlobals(unsigned t)
{
    const int r = cTypes[t];
    const std::string ty = type(t);
    global(ty, name("s", t), 2, size(t), r, false);     // sources nothing writes
    global(ty, name("c", t), 2, size(t), r);            // targets at an index a call computes
    global(ty, name("g", t), 0, size(t), r);
    global(ty, name("q", t), 0, size(t), r);            // behind the parameter q
    global(ty, name("keep", t), 4, size(t), r);         // the frames' objects at the end
    global("volatile " + ty, name("v", t), 0, size(t), r);     // volatile targets, named
    global("volatile " + ty, name("vc", t), 2, size(t), r);    // and at an index a call computes
    static const char *const memories[] = {"rom ", "near rom ", "far rom "};
    const std::string one = initBytes(r, 0);
    const std::string two = initBytes(r, 2);
    cRomText += memories[cChoose.below(3)] + ty + " " + name("r", t) + " = " + one + ";\n";
    cRomText += memories[cChoose.below(3)] + ty + " " + name("ra", t) + "[2] = " + two + ";\n";
    cRomHost += "const " + ty + " " + name("r", t) + " = " + one + ";\n";
    cRomHost += "const " + ty + " " + name("ra", t) + "[2] = " + two + ";\n";
    cPointers += ty + " *far " + name("p", t) + " = &" + name("s", t) + "[1];\n";
    cPointersHost += ty + " *" + name("p", t) + " = &" + name("s", t) + "[1];\n";
}

void UsedValues::makeHelpers(unsigned t)
{
    // The call's value, and a digest of a value passed: the same whatever
    // order the calls of a statement come in.
    const std::string ty = type(t);
    std::string digest;
    const unsigned leaves = cChoose.range(1, 3);
    for (unsigned i = 0; i < leaves; ++i)
        digest += (i == 0 ? "(unsigned char)v" : " + (unsigned char)(" + num(2 * i + 1) + " * (unsigned char)v") +
                  leaf(t) + (i == 0 ? "" : ")");
    cFunctions += ty + " " + name("mk", t) + "(void)\n{\n    " + cPrefix + "n++;\n    return " + name("s", t) +
                  "[1];\n}\n";
    cFunctions += "unsigned char " + name("take", t) + "(" + ty + " v)\n{\n    return (unsigned char)(" + digest +
                  ");\n}\n";
}

std::string UsedValues::source(unsigned t, Uses &uses, const std::vector<std::string> &frames, bool conditional)
{
    for (;;) {
        const unsigned kind = cChoose.below(conditional ? 10 : 9);
        switch (kind) {
        case 0:
            return name("s", t) + "[0]";
        case 1:
            return name("s", t) + "[" + cPrefix + "z + 1]";
        case 2:
            return name("r", t);
        case 3:
            return name("ra", t) + "[" + cPrefix + "z + " + num(cChoose.below(2)) + "]";
        case 4:
            return name("mk", t) + "()";
        case 5:
            return "(*" + name("p", t) + ")";
        case 6:
            return "(" + cPrefix + "n++, " + source(t, uses, frames, false) + ")";
        case 7:
        case 8: {
            if (frames.empty())
                continue;
            const std::string &base = frames[cChoose.below(static_cast<unsigned>(frames.size()))];
            if (std::find(uses.written.begin(), uses.written.end(), base) != uses.written.end())
                continue;
            uses.read.push_back(base);
            return base == "la" ? "la[" + num(cChoose.below(2)) + "]" : base;
        }
        default:
            return this->conditional(t, uses, frames);
        }
    }
}

std::string UsedValues::conditional(unsigned t, Uses &uses, const std::vector<std::string> &frames)
{
    const std::string c = cChoose.percent(50) ? cPrefix + "k" : cPrefix + "k2";
    const std::string a = source(t, uses, frames, false);
    return "(" + c + " ? " + a + " : " + source(t, uses, frames, false) + ")";
}

std::string UsedValues::useAssignment(unsigned t, const std::string &assignment, Uses &uses,
                                      const std::vector<std::string> &frames)
{
    // A frame object the statement does not touch yet, or "".
    const auto other = [&]() -> std::string {
        std::vector<std::string> free;
        for (const std::string &f : frames) {
            if (!uses.touches(f))
                free.push_back(f);
        }
        if (free.empty())
            return "";
        const std::string base = free[cChoose.below(static_cast<unsigned>(free.size()))];
        uses.written.push_back(base);
        return base == "la" ? "la[" + num(cChoose.below(2)) + "]" : base;
    };
    const bool cTarget = std::find(uses.written.begin(), uses.written.end(), "c") != uses.written.end();
    const std::string element = name("c", t) + "[" + cPrefix + "ix(" + num(cTarget ? 1 : cChoose.below(2)) + ")]";
    const std::string comma = "(" + cPrefix + "n++, " + assignment + ")";
    // One choice an expression: the same program whatever order a host's
    // compiler evaluates the operands of + in.
    const auto read = [this, t](const std::string &value) {
        const std::string into = result();
        return into + "(unsigned char)" + value + leaf(t) + ";\n";
    };
    for (;;) {
        switch (cChoose.below(12)) {
        case 0:
            return "    *q = " + assignment + ";\n";
        case 1:
            return result() + name("take", t) + "(" + assignment + ");\n";
        case 2:
            return read("(" + assignment + ")");
        case 3:
            return "    " + name("g", t) + " = " + assignment + ";\n";
        case 4:
            return "    " + element + " = " + assignment + ";\n";
        case 5:
            if (const std::string f = other(); !f.empty())
                return "    " + f + " = " + assignment + ";\n";
            continue;
        case 6:
            return read(comma);
        case 7:
            return "    " + name("g", t) + " = " + comma + ";\n";
        case 8:
            return result() + name("take", t) + "(" + comma + ");\n";
        case 9:
            return "    " + element + " = " + comma + ";\n";
        case 10:
            if (const std::string f = other(); !f.empty())
                return "    " + f + " = " + comma + ";\n";
            continue;
        default:
            // The assignment alone, its value thrown away.
            return "    " + assignment + ";\n";
        }
    }
}

void UsedValues::makeFrameTargets(unsigned t)
{
    // The locals the stack allows: the function's frame (its parameter,
    // the locals), a call's value and an argument on top of it.
    const unsigned s = size(t);
    const unsigned stack = cPrefix == "isr_" ? kRoutineStack : cInterrupts ? kStackWithRoutine : kStack;
    std::vector<std::string> frames = {"l", "p"};
    std::string locals = "    " + type(t) + " l;\n";
    if (7 * s + 12 <= stack && 4 * s <= kFrameLimit) {
        frames.push_back("l2");
        frames.push_back("la");
        locals += "    " + type(t) + " l2, la[2];\n";
    } else if (5 * s + 12 <= stack) {
        frames.push_back("l2");
        locals += "    " + type(t) + " l2;\n";
    }
    std::string body = locals + "    l = " + name("s", t) + "[0];\n";
    if (has(frames, "l2"))
        body += "    l2 = " + name("s", t) + "[1];\n";
    if (has(frames, "la"))
        body += "    la[0] = " + name("s", t) + "[1];\n    la[1] = " + name("s", t) + "[0];\n";
    const unsigned statements = cChoose.range(6, 12);
    for (unsigned i = 0; i < statements; ++i) {
        Uses uses;
        // The target: a frame object (an element of the frame's array at
        // a constant, a computed or a call's index), or an element of a
        // global at a call's index.
        std::string target;
        const unsigned kind = cChoose.below(10);
        if (kind < 7) {
            const std::string base = frames[cChoose.below(static_cast<unsigned>(frames.size()))];
            uses.written.push_back(base);
            const std::string indexes[] = {"1", cPrefix + "z + 1", cPrefix + "ix(0)", cPrefix + "z"};
            target = base == "la" ? "la[" + indexes[cChoose.below(4)] + "]" : base;
        } else {
            uses.written.push_back("c");
            target = name("c", t) + "[" + cPrefix + "ix(0)]";
        }
        const std::string value = source(t, uses, frames, true);
        body += useAssignment(t, target + " = " + value, uses, frames);
    }
    // The frame objects' values, compared.
    body += "    " + name("keep", t) + "[1] = l;\n" + result() + name("take", t) + "(p);\n";
    if (has(frames, "l2"))
        body += "    " + name("keep", t) + "[2] = l2;\n";
    if (has(frames, "la")) {
        body += result() + name("take", t) + "(la[0]);\n";
        body += result() + name("take", t) + "(la[1]);\n";
    }
    // Returned: an assignment's value (to the local, or to an element at a
    // call's index), after a comma at times.
    const bool returns = cChoose.percent(50);
    if (returns) {
        Uses uses;
        const bool local = cChoose.percent(60);
        uses.written.push_back(local ? "l" : "c");
        const std::string target = local ? std::string("l") : name("c", t) + "[" + cPrefix + "ix(1)]";
        const std::string assignment = target + " = " + source(t, uses, frames, true);
        body += "    return " + (cChoose.percent(50) ? assignment : "(" + cPrefix + "n++, " + assignment + ")") + ";\n";
    }
    const std::string f = name("f", t);
    cFunctions += "#pragma udata " + f + "_l\n" + (returns ? type(t) : std::string("void")) + " " + f + "(" + type(t) + " p, " + type(t) +
                  " *q)\n{\n" + body + "}\n";
    cMain += "    " + (returns ? name("keep", t) + "[0] = " : std::string()) + f + "(" + name("s", t) + "[1], &" +
             name("q", t) + ");\n";
}

void UsedValues::makeFullFrame(unsigned t)
{
    // l and big[] leave no room for a frame temporary of the type.
    const unsigned s = size(t);
    const unsigned big = cChoose.range(kFrameLimit + 1 - 2 * s, kFrameLimit - s);
    std::string body = "    " + type(t) + " l;\n    unsigned char big[" + num(big) + "];\n    big[0] = " + cPrefix +
                       "k;\n    big[" + num(big - 1) + "] = " + cPrefix + "n;\n    l = " + name("s", t) + "[0];\n";
    const std::vector<std::string> frames = {"l"};
    const unsigned statements = cChoose.range(6, 12);
    for (unsigned i = 0; i < statements; ++i) {
        Uses uses;
        const unsigned kind = cChoose.below(10);
        if (kind < 2) {
            // A '?:' whose value a call or a member takes.
            const std::string c = conditional(t, uses, frames);
            const std::string into = result();
            body += into + (kind == 0 ? "(unsigned char)" + c + leaf(t) : name("take", t) + "(" + c + ")") + ";\n";
            continue;
        }
        if (kind == 2) {
            const std::string c = conditional(t, uses, frames);
            body += cChoose.percent(50) ? "    *q = " + c + ";\n" : "    *q = (" + cPrefix + "n++, " + c + ");\n";
            continue;
        }
        // An assignment of a '?:' (or, now and then, of another value) to
        // an element at a call's index or to the local, used or not.
        std::string target;
        if (kind < 8) {
            uses.written.push_back("c");
            target = name("c", t) + "[" + cPrefix + "ix(0)]";
        } else {
            uses.written.push_back("l");
            target = "l";
        }
        const std::string value = cChoose.percent(80) ? conditional(t, uses, frames) : source(t, uses, frames, false);
        body += useAssignment(t, target + " = " + value, uses, frames);
    }
    // Assignments whose target and source are both at an index a call
    // computes, or whose target is volatile (named, or at such an index):
    // neither side is read again for the value, which the frame has no room
    // to hold.
    const unsigned more = cChoose.range(4, 8);
    for (unsigned i = 0; i < more; ++i) {
        Uses uses;
        std::string target;
        switch (cChoose.below(3)) {
        case 0:
            uses.written.push_back("c");
            target = name("c", t) + "[" + cPrefix + "ix(0)]";
            break;
        case 1:
            target = name("v", t);
            break;
        default:
            target = name("vc", t) + "[" + cPrefix + "ix(" + num(cChoose.below(2)) + ")]";
            break;
        }
        const unsigned from = cChoose.below(4);
        const std::string value = from == 0   ? name("s", t) + "[" + cPrefix + "ix(1)]"
                                  : from == 1 ? name("ra", t) + "[" + cPrefix + "ix(0)]"
                                  : from == 2 ? "(" + cPrefix + "n++, " + name("s", t) + "[" + cPrefix + "ix(0)])"
                                              : source(t, uses, frames, true);
        body += useAssignment(t, target + " = " + value, uses, frames);
    }
    body += "    " + name("keep", t) + "[3] = l;\n" + result() + "big[" + num(big - 1) + "];\n";
    const std::string f = name("h", t);
    cFunctions += "#pragma udata " + f + "_l\n" + "void " + f + "(" + type(t) + " *q)\n{\n" + body + "}\n";
    cMain += "    " + f + "(&" + name("q", t) + ");\n";
}

// The routine: its own globals and functions of the small type, the same
// forms on its side, its values the same after every run (it counts its
// calls from 0 each time).
void UsedValues::makeRoutine()
{
    const std::string saved = cFunctions;
    const std::string savedMain = cMain;
    const unsigned savedResults = cResults;
    cFunctions.clear();
    cMain.clear();
    cResults = 0;
    cPrefix = "isr_";
    const unsigned t = 0;
    const int r = cTypes[t];
    const std::string ty = type(t);
    global(ty, name("s", t), 2, size(t), r, false);
    global(ty, name("c", t), 2, size(t), r);
    global(ty, name("g", t), 0, size(t), r);
    global(ty, name("q", t), 0, size(t), r);
    global(ty, name("keep", t), 4, size(t), r);
    const std::string one = initBytes(r, 0);
    const std::string two = initBytes(r, 2);
    cRomText += "rom " + ty + " isr_r0 = " + one + ";\nrom " + ty + " isr_ra0[2] = " + two + ";\n";
    cRomHost += "const " + ty + " isr_r0 = " + one + ";\nconst " + ty + " isr_ra0[2] = " + two + ";\n";
    cPointers += ty + " *far isr_p0 = &isr_s0[1];\n";
    cPointersHost += ty + " *isr_p0 = &isr_s0[1];\n";
    cFunctions += "unsigned char isr_ix(unsigned char i)\n{\n    isr_n++;\n    return i;\n}\n";
    makeHelpers(t);
    makeFrameTargets(t);
    global("unsigned char", "isr_res", cResults + 1, 1, -1);
    global("unsigned char", "isr_n", 0, 1, -1);
    global("unsigned char", "isr_k", 0, 1, -1, false);
    global("unsigned char", "isr_k2", 0, 1, -1, false);
    global("unsigned char", "isr_z", 0, 1, -1, false);
    cRoutineFunctions = cFunctions;
    cRoutineBody = "    isr_n = 0;\n" + cMain;
    cFunctions = saved;
    cMain = savedMain;
    cResults = savedResults;
    cPrefix = "uv";
}

StructProgram UsedValues::run()
{
    makeTypes();
    for (unsigned t = 0; t < cTypes.size(); ++t)
        makeGlobals(t);
    cFunctions += "unsigned char uvix(unsigned char i)\n{\n    uvn++;\n    return i;\n}\n";
    for (unsigned t = 0; t < cTypes.size(); ++t)
        makeHelpers(t);
    for (unsigned t = 0; t < cTypes.size(); ++t)
        makeFrameTargets(t);
    // A full frame for one type: beside a routine only a small one.
    const unsigned full = cChoose.below(static_cast<unsigned>(cTypes.size()));
    if (!cInterrupts || size(full) <= kFullFrameWithRoutine)
        makeFullFrame(full);
    global("unsigned char", "uvres", cResults + 1, 1, -1);
    global("unsigned char", "uvn", 0, 1, -1);
    global("unsigned char", "uvk", 0, 1, -1, false);
    global("unsigned char", "uvk2", 0, 1, -1, false);
    global("unsigned char", "uvz", 0, 1, -1, false);
    if (cInterrupts) {
        makeRoutine();
        cProgram.highPriority = cChoose.percent(50);
    }
    for (unsigned t = 0; t < cTypes.size(); ++t) {
        if (size(t) > 4)
            continue;
        for (const char *prefix : {"uv", "isr_"}) {
            for (const char *base : {"f", "h", "mk", "take"})
                cProgram.tmpdataBounds[prefix + (base + num(t))] = kScalarSizedTmpdata;
        }
    }

    StructProgram &p = cProgram;
    p.target = "/* structcheck: used values, seed " + std::to_string(p.seed) + (cInterrupts ? ", --interrupts" : "") +
               " */\n" + cRecords.targetDefinitions() + "\n";
    p.host = "#include <stdint.h>\n#include <stdio.h>\n" + cRecords.hostDefinitions() + "\n";
    unsigned used = kSectionBytes;
    unsigned sections = 0;
    for (GlobalDecl &g : cGlobals) {
        // The conditions (k set, k2 clear) and the zero an index adds.
        if (g.name == "uvk" || g.name == "isr_k")
            g.init = "1";
        if (used + g.bytes > kSectionBytes) {
            p.target += "#pragma idata uvd" + num(sections++) + "\n";
            used = 0;
        }
        used += g.bytes;
        const std::string dims = g.count > 0 ? "[" + num(g.count) + "]" : "";
        p.target += "far " + g.type + " " + g.name + dims + " = " + g.init + ";\n";
        std::string hostType = g.type == "unsigned char" ? "uint8_t" : g.type;
        p.host += hostType + " " + g.name + dims + " = " + g.init + ";\n";
        if (g.compared)
            p.globals.push_back({g.name, g.bytes});
    }
    p.target += "#pragma idata uvd" + num(sections++) + "\n" + cPointers + "#pragma idata\n" + cRomText + "\n";
    p.host += cPointersHost + cRomHost + "\n";
    std::string routine;
    if (cInterrupts) {
        const std::string vector = p.highPriority ? "isr_vector=0x08" : "isr_vector=0x18";
        routine = std::string("#pragma udata isr_count\nfar unsigned int isr_runs;\n#pragma udata\n\n#pragma ") +
                  (p.highPriority ? "interrupt" : "interruptlow") + " isr\nvoid isr(void)\n{\n    isr_runs++;\n" +
                  cRoutineBody + "}\n\n#pragma code " + vector +
                  "\nvoid isr_vector(void)\n{\n    _asm goto isr _endasm\n}\n#pragma code\n\n";
    }
    // With static locals (-Ol+) the functions' locals take sections of
    // their own.
    p.target += cFunctions + cRoutineFunctions + "#pragma udata\n" + routine + "int main(void)\n{\n" + cMain +
                "    return 0;\n}\n";
    p.host += withoutPragmas(cFunctions + cRoutineFunctions) +
              (cInterrupts ? "static void isr(void)\n{\n" + cRoutineBody + "}\n\n" : "") +
              "static void dump(const char *name, const void *at, unsigned size)\n{\n"
              "    const unsigned char *b = (const unsigned char *)at;\n    unsigned n;\n"
              "    printf(\"%s =\", name);\n    for (n = 0; n < size; n++)\n        printf(\" %02X\", b[n]);\n"
              "    printf(\"\\n\");\n}\n\nint main(void)\n{\n" +
              cMain + (cInterrupts ? "    isr();\n" : "");
    for (const Global &g : p.globals)
        p.host += "    dump(\"" + g.name + "\", (const void *)&" + g.name + ", sizeof " + g.name + ");\n";
    p.host += "    return 0;\n}\n";
    return p;
}

} // namespace

StructProgram generateUsedValues(std::uint64_t seed, bool interrupts)
{
    return UsedValues(seed, interrupts).run();
}

} // namespace structcheck
