// The sequences' semantic tables (see seqtable.h).
#include "seqtable.h"

#include <cstdio>
#include <deque>
#include <set>
#include <memory>
#include <sstream>

#include "gensettings.h"
#include "trnswitch.h"

// Values around which byte-wise code tends to go wrong: carries out of each byte, the sign bit,
// and all ones. Some differ in a single byte, such as 0x12345678, 0x12345679 and 0x12355678, so a
// comparison that misses a byte is noticed. Any size other than 1, 2 or 3 gets the 4-byte list.
std::vector<uint32_t> edgeValues(unsigned size)
{
    switch (size) {
    case 1:
        return {0x00, 0x01, 0x02, 0x55, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
    case 2:
        return {0x0000, 0x0001, 0x0002, 0x007F, 0x0080, 0x00FF, 0x0100, 0x1234, 0x7FFE,
                0x7FFF, 0x8000, 0x8001, 0xFF00, 0xFFFE, 0xFFFF};
    case 3:
        return {0x000000, 0x000001, 0x0000FF, 0x000100, 0x00FFFF, 0x010000, 0x123456, 0x123457, 0x133456,
                0x7FFFFF, 0x800000, 0x800001, 0xFF0000, 0xFFFF00, 0xFFFFFE, 0xFFFFFF};
    default:
        return {0x00000000, 0x00000001, 0x000000FF, 0x00000100, 0x0000FFFF, 0x00010000, 0x00FFFFFF,
                0x01000000, 0x12345678, 0x12345679, 0x12355678, 0x7FFFFFFF, 0x80000000, 0x80000001,
                0xFFFF0000, 0xFFFFFFFE, 0xFFFFFFFF};
    }
}

// Each entry is an offset, whether the stack is large, and a value for FSR2, where 0 keeps the one
// the runner sets. The last three make the address arithmetic cross a page: 0x5FE + 5 = 0x603
// carries into the high byte, 0x603 - 6 = 0x5FD borrows from it, and a 4-byte slot at 0x5FE runs
// on to 0x601.
const std::vector<FramePlace> kFramePlaces = {
    {0, false, 0}, {1, false, 0}, {5, false, 0}, {-6, false, 0},
    {0, true, 0},  {1, true, 0},  {5, true, 0},  {-6, true, 0},
    {0, true, 0x5FE}, {5, true, 0x5FE}, {-6, true, 0x603},
};

// Works on its own copy of the row, so one row can be placed several times. The base is passed on
// only for a large stack, so a small-stack place with a nonzero base would not get that base.
SeqRow placed(SeqRow row, const FramePlace &p)
{
    row.inFrame(p.offset);
    if (p.large)
        row.withLargeStack(p.base);
    char note[64];
    std::snprintf(note, sizeof note, "slot %d, %s stack%s", static_cast<int>(p.offset), p.large ? "large" : "small",
                  p.base != 0 ? ", FSR2 at a page boundary" : "");
    return row.named(note);
}

namespace {

// Pads to two digits per byte, so 5 with size 3 becomes 0x000005. A value wider than size is not
// cut, so callers mask it first where that matters.
std::string hexOf(uint32_t value, unsigned size)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", static_cast<int>(2 * size), static_cast<unsigned>(value));
    return text;
}

// Four bytes are handled apart because shifting a 32-bit 1 by 32 is undefined. For size 3 the
// result is (1 << 24) - 1 = 0xFFFFFF.
uint32_t maskOf(unsigned size) { return size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

// Calls f with every combination of the operands' values.
void forEachTuple(const std::vector<SeqOperand> &operands,
                  const std::function<void(const std::vector<uint32_t> &)> &f)
{
    // Holds one index per operand and counts like an odometer, with the last operand turning
    // fastest.
    std::vector<std::size_t> at(operands.size(), 0);
    std::vector<uint32_t> tuple(operands.size());
    // An operand without values leaves no combination, so f is not called. Without this check the
    // first read of values[0] would be out of range.
    for (const SeqOperand &o : operands) {
        if (o.values.empty())
            return;
    }
    for (;;) {
        for (std::size_t i = 0; i < operands.size(); ++i)
            tuple[i] = operands[i].values[at[i]] & maskOf(operands[i].size);
        f(tuple);
        // Moves to the next combination: an index that reaches its end returns to 0 and carries
        // into the operand before it, and a carry out of operand 0 ends the walk. With two values
        // of a and three of b, f sees a0b0, a0b1, a0b2, a1b0, a1b1, a1b2.
        std::size_t i = operands.size();
        while (i > 0) {
            --i;
            if (++at[i] < operands[i].values.size())
                break;
            at[i] = 0;
            if (i == 0)
                return;
        }
        // With no operands the loop above does nothing, so this is the exit after the single call
        // with an empty tuple.
        if (operands.empty())
            return;
    }
}

} // namespace

// All variables are four bytes wide so that rows of any operand size can share them. They are made
// after the base class has set up, and runTable picks the near or the far set for each row.
void SeqTableTest::SetUp()
{
    SequenceRunTest::SetUp();
    const char *names[3] = {"a", "b", "r"};
    const char *farNames[3] = {"fa", "fb", "fr"};
    for (int i = 0; i < 3; ++i) {
        cNear[i] = var(names[i], 4);
        cFar[i] = var(farNames[i], 4, V_FAR);
    }
}

// Works in two passes: it generates a routine for each row, builds them all together, then runs
// each routine over its operand combinations and compares it with the host function. A row needs
// at least one operand. The generator closures refer to elements of rows, so the vector must not
// be resized once generation has begun.
void SeqTableTest::runTable(std::vector<SeqRow> rows)
{
    std::vector<int> routines;
    std::vector<Operands> operands;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const SeqRow &row = rows[n];
        Operands o;
        const SymOffset *v = row.farOperands ? cFar : cNear;
        o.a = v[0];
        o.b = v[1];
        o.result = v[2];
        o.frame = row.frameOffset;
        o.pos = pos();
        operands.push_back(o);
        // Set for each row before its routine is generated and put back to 0 after the loop, so
        // one row's stack model does not leak into the next or into later code.
        setLargeStack(row.largeStack ? 1 : 0);
        // A tail supplied by the row takes precedence. Otherwise only a Skipped readout needs code
        // after the sequence, since the other readouts are taken from registers or memory once the
        // run has ended.
        const std::function<void()> tail = [&row, o, this] {
            if (row.tail)
                row.tail(o);
            else if (row.readout == Readout::Skipped)
                skipProbe();
        };
        // The index keeps routine names distinct, even for rows with the same C text.
        routines.push_back(routine("row" + std::to_string(n), [&row, o] { row.gen(o); }, tail));
    }
    setLargeStack(0);
    ASSERT_TRUE(build());

    for (std::size_t n = 0; n < rows.size(); ++n) {
        const SeqRow &row = rows[n];
        const Operands &o = operands[n];
        const int routine = routines[n];
        unsigned failures = 0;
        std::ostringstream report;
        forEachTuple(row.operands, [&](const std::vector<uint32_t> &tuple) {
            // Every run with the flags clear and with the flags set on entry.
            for (const uint8_t flags : {uint8_t{0x00}, uint8_t{0x1F}}) {
                // start() comes before the register and memory settings of a run, so what the row
                // asks for is applied on top of the starting state.
                start(routine);
                setStatus(flags);
                if (row.frameBase != 0)
                    setFsr(2, row.frameBase);
                // Read before the run and after any override of FSR2. These values locate the
                // frame slot and the scratch byte, and are compared with the registers afterwards.
                const uint16_t frameBase = fsr(2);
                const uint16_t stackTop = fsr(1);
                const unsigned aSize = row.operands[0].size;
                const uint32_t rom = romArea() + 4;
                uint16_t aAddress;
                if (row.aInRom) {
                    // The data variable a is not loaded in this case. Its address only fills
                    // aAddress, which the FSR0 check and the list of allowed writes use later,
                    // while the operand itself lies between two guard bytes in program memory.
                    aAddress = address(o.a);
                    setProgram(rom - 1, 0xA5, 1);
                    setProgram(rom, tuple[0], aSize);
                    setProgram(rom + aSize, 0x5A, 1);
                    setTblptr(rom);
                } else if (row.inFrameSlot) {
                    // The sum is cut to 16 bits, which makes negative offsets work: 0x603 with
                    // offset -6 gives 0x5FD.
                    aAddress = static_cast<uint16_t>(frameBase + o.frame);
                    setFrame(o.frame, tuple[0], aSize);
                } else {
                    aAddress = address(o.a);
                    setVar(o.a, tuple[0], aSize);
                    // Lets sequences that reach a indirectly run from the same setup as those that
                    // address it directly.
                    setFsr(0, aAddress);
                }
                // W may be set up to three times and the last setting wins: the low byte of b,
                // then a fixed value, then the low byte of a. Changing the order would change the
                // input of rows that combine these options.
                if (tuple.size() > 1) {
                    setVar(o.b, tuple[1], row.operands[1].size);
                    setW(static_cast<uint8_t>(tuple[1]));
                }
                if (row.wFixed)
                    setW(row.wValue);
                if (row.aInW)
                    setW(static_cast<uint8_t>(tuple[0]));
                // A run that fails is only counted. Its registers and memory are not compared,
                // since the sequence did not reach its end.
                if (!run()) {
                    ++failures;
                    continue;
                }
                uint32_t actual = 0;
                switch (row.readout) {
                case Readout::Result:
                    actual = static_cast<uint32_t>(varValue(o.result, row.resultSize));
                    break;
                case Readout::InPlace:
                    actual = static_cast<uint32_t>(row.aInRom ? program(rom, row.resultSize)
                                                              : data(aAddress, row.resultSize));
                    break;
                case Readout::CarryClear:
                    // Turned into 1 for a clear carry, so that it can be compared with a host
                    // condition that yields 0 or 1.
                    actual = carry() ? 0 : 1;
                    break;
                case Readout::Skipped:
                    // A probe still at 0 means that the sequence skipped the instruction after it,
                    // and this counts as true.
                    actual = varValue(probe, 1) == 0 ? 1 : 0;
                    break;
                case Readout::W:
                    actual = wreg();
                    break;
                }
                // Both sides are cut to the result size, so a host value of -1 widened to
                // 0xFFFFFFFF matches a one-byte result of 0xFF.
                const uint32_t expected = row.host(tuple) & maskOf(row.resultSize);
                actual &= maskOf(row.resultSize);

                // What the run may write: the result, a, the probe, the scratch
                // byte at FSR1 and what the row lists.
                std::set<uint16_t> allowed;
                const auto allow = [&allowed](uint16_t at, unsigned size) {
                    for (unsigned i = 0; i < size; ++i)
                        allowed.insert(static_cast<uint16_t>(at + i));
                };
                // Uses the larger of the two sizes, because an in-place result may be wider than
                // the operand it replaces.
                allow(aAddress, aSize > row.resultSize ? aSize : row.resultSize);
                allow(address(o.result), 4);
                allow(address(probe), 1);
                allow(stackTop, 1);
                for (const auto &extra : row.extraWrites)
                    allow(extra.first, extra.second);
                // Library routines work in their own registers, so writes there are accepted only
                // from rows declared to call them. In other rows they count as stray.
                if (row.mathRoutines)
                    allow(mathRegisters().first, mathRegisters().second);
                std::vector<uint16_t> stray;
                for (uint16_t at : written()) {
                    if (allowed.count(at) == 0)
                        stray.push_back(at);
                }
                // FSR1 and FSR2 hold the stack top and the frame base, which a sequence may move
                // while it works but has to restore.
                const bool kept = fsr(1) == stackTop && fsr(2) == frameBase;
                // fsr0End is the distance from a's first byte at which FSR0 should stop: with a at
                // 0x0100 and an end of 1, 0x0101 is expected. Rows that do not ask for the check
                // may leave FSR0 anywhere. TBLPTR is treated the same way, counted from rom.
                const uint16_t fsr0Expected = static_cast<uint16_t>(aAddress + row.fsr0End);
                const bool fsr0Right = !row.checkFsr0 || fsr(0) == fsr0Expected;
                const uint32_t tblptrExpected = rom + static_cast<uint32_t>(row.tblptrEnd);
                const bool tblptrRight = !row.checkTblptr || tblptr() == tblptrExpected;
                const bool romKept =
                    !row.aInRom || (program(rom - 1, 1) == 0xA5 && program(rom + aSize, 1) == 0x5A);
                if (actual == expected && stray.empty() && kept && fsr0Right && tblptrRight && romKept)
                    continue;
                // Failures after the sixth are counted without a line of their own, which keeps
                // the report of a badly broken sequence readable.
                if (++failures > 6)
                    continue;
                report << "  ";
                for (std::size_t i = 0; i < tuple.size(); ++i)
                    report << (i == 0 ? "a = " : ", b = ") << hexOf(tuple[i], row.operands[i].size);
                report << " (STATUS " << hexOf(flags, 1) << " on entry): host " << hexOf(expected, row.resultSize)
                       << ", target " << hexOf(actual, row.resultSize);
                if (!kept)
                    report << ", FSR1 " << hexOf(fsr(1), 2) << " FSR2 " << hexOf(fsr(2), 2) << " (were "
                           << hexOf(stackTop, 2) << ", " << hexOf(frameBase, 2) << ")";
                if (!fsr0Right)
                    report << ", FSR0 " << hexOf(fsr(0), 2) << " (not " << hexOf(fsr0Expected, 2) << ")";
                if (!tblptrRight)
                    report << ", TBLPTR " << hexOf(tblptr(), 3) << " (not " << hexOf(tblptrExpected, 3) << ")";
                if (!romKept)
                    report << ", program memory around a changed";
                for (uint16_t at : stray)
                    report << ", wrote " << hexOf(at, 2);
                report << "\n";
                // The trace is added for the first failure alone and has to be taken here, before
                // the next run replaces it.
                if (failures == 1)
                    report << trace();
            }
        });
        // One failure is raised per row, after all its combinations, and it is not fatal, so the
        // remaining rows still run.
        if (failures != 0)
            ADD_FAILURE() << "row '" << row.c << "': " << failures << " disagreement(s)\n"
                          << report.str() << code(routine);
    }
}

// Builds a row whose outcome is a number in W: case i returns i + 1, the default returns the
// number of cases plus one, and leaving the switch returns 0xFF. The numbers have to fit a byte
// and stay below 0xFF to be told apart, which allows at most 253 cases together with a default.
SeqRow SeqTableTest::makeSwitchRow(unsigned size, bool isSigned, const std::vector<uint32_t> &cases,
                                     bool withDefault,
                                     std::function<void(const Operands &, const SwitchRecord *)> gen)
{
    // Counts across calls, so the labels of several switches in one table get different names.
    static int count = 0;
    const std::string prefix = "sw" + std::to_string(++count) + "_";
    struct Labels {
        std::vector<SymtblEntry *> cases;
        SymtblEntry *defaultLabel = nullptr;
        SymtblEntry *exit = nullptr;
    };
    // Shared between the gen and tail closures, which outlive this function. Copies of the row
    // point to the same labels, so the branches and the places they lead to stay matched.
    auto labels = std::make_shared<Labels>();
    for (std::size_t i = 0; i < cases.size(); ++i)
        labels->cases.push_back(label((prefix + "case" + std::to_string(i + 1)).c_str()));
    if (withDefault)
        labels->defaultLabel = label((prefix + "default").c_str());
    labels->exit = label((prefix + "exit").c_str());

    SeqRow row;
    std::ostringstream text;
    // Indexed by operand size from 1 to 4, with an unused entry at 0.
    static const char *const names[2][5] = {{"", "u8", "u16", "u24", "u32"}, {"", "i8", "i16", "i24", "i32"}};
    text << names[isSigned ? 1 : 0][size] << " a: switch (a) {";
    for (std::size_t i = 0; i < cases.size(); ++i)
        text << " case " << hexOf(cases[i] & maskOf(size), size) << ": " << i + 1 << ";";
    if (withDefault)
        text << " default: " << cases.size() + 1 << ";";
    text << " } else 0xFF";
    row.c = text.str();
    row.operands = {SeqOperand{size, isSigned, edgeValues(size)}};
    // Every case value is an operand value too, with its neighbours.
    for (uint32_t k : cases) {
        // The neighbours catch a comparison that is off by one. For k = 0 the subtraction wraps to
        // 0xFFFFFFFF, which the mask turns into 0xFF for a one-byte operand.
        for (uint32_t v : {k - 1, k, k + 1})
            row.operands[0].values.push_back(v & maskOf(size));
    }
    row.resultSize = 1;
    row.resultSigned = false;
    // A copy, because the closures run after the caller's vector may have gone.
    const std::vector<uint32_t> values = cases;
    // Compares under the size mask, so a case given as 0xFFFFFFFF matches the one-byte operand
    // 0xFF. If a value is listed twice, the first one decides.
    row.host = [values, withDefault, size](const std::vector<uint32_t> &v) -> uint32_t {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if ((values[i] & maskOf(size)) == v.at(0))
                return static_cast<uint32_t>(i + 1);
        }
        return withDefault ? static_cast<uint32_t>(values.size() + 1) : 0xFF;
    };
    row.readout = Readout::W;
    row.gen = [labels, values, gen](const Operands &o) {
        // The list is newest first: the last case written comes first.
        auto entries = std::make_shared<std::deque<CaseEntry>>();
        SwitchRecord table{};
        table.exitLabel = labels->exit;
        table.defaultLabel = labels->defaultLabel;
        CaseEntry *head = nullptr;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A deque keeps references to its elements valid when it grows at the end. A vector
            // could move them and leave the next pointers dangling.
            CaseEntry &e = entries->emplace_back();
            e.value = values[i];
            e.label = labels->cases[i];
            e.next = head;
            head = &e;
        }
        table.cases = head;
        // The entries and the table live only until this closure returns, so gen has to finish
        // with them during the call.
        gen(o, &table);
    };
    // Places each label where W receives its number, using the numbering of the host function
    // above. The two have to be changed together.
    row.tail = [labels, this](const Operands &) {
        for (std::size_t i = 0; i < labels->cases.size(); ++i)
            caseExit(labels->cases[i], static_cast<uint8_t>(i + 1));
        if (labels->defaultLabel != nullptr)
            caseExit(labels->defaultLabel, static_cast<uint8_t>(labels->cases.size() + 1));
        caseExit(labels->exit, 0xFF);
    };
    return row;
}
