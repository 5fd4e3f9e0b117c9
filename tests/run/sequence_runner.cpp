// The sequence runner (see sequence_runner.h).
#include "sequence_runner.h"

#include <cstring>
#include <sstream>

#include "dalvocpu.h"
#include "dalvoload.h"
#include "dalvomath.h"
#include "emitter.h"
#include "gendalvo16.h"
#include "instdalvo.h"
#include "ltinstop.h"
#include "ltproc.h"
#include "optdalvo.h"
#include "runtimefixture.h"
#include "stdout_capture.h"
#include "symtbl.h"
#include "tqassert.h"
#include "type.h"

namespace {

// The data addresses from here up are the special function registers.
constexpr uint16_t kRegisterArea = 0xF60;

// The code starts at 0 and keeps that value if the lookup sets nothing; SetUp() turns a 0 into a
// failed assertion.
uint8_t testDevice()
{
    uint8_t code = 0;
    ltprocLookup("1D0332", &code);
    return code;
}

// The record after the count-th real instruction from the branch (before it
// going backward), or null when the walk meets the end of the function.
const OCode *literalLanding(const OCode *branch)
{
    const int32_t count = branch->data.branch.target.offset;
    // An offset of 0 means the branch itself, so there is nothing to walk.
    if (count == 0)
        return branch;
    int32_t seen = 0;
    const int32_t wanted = count > 0 ? count : -count;
    // The walk starts on the branch record itself, not on its neighbour. If isRealInstruction()
    // accepts the branch, it is number one: an offset of 2 then stops on the next real instruction
    // and lands on the record after it, while -1 stops at once and lands on the record before the
    // branch.
    const OCode *r = branch;
    while (r != nullptr && r->type != OC_BFUNCT && r->type != OC_EFUNCT) {
        if (isRealInstruction(r) && ++seen == wanted)
            break;
        r = count > 0 ? r->next : r->prev;
    }
    if (r == nullptr || r->type == OC_BFUNCT || r->type == OC_EFUNCT)
        return nullptr;
    r = count > 0 ? r->next : r->prev;
    // Landing on the function's end record is accepted, since that place still has an address
    // after the last instruction. Landing on its begin record is not.
    return r != nullptr && r->type != OC_BFUNCT ? r : nullptr;
}

} // namespace

SequenceRunTest::SequenceRunTest() = default;
SequenceRunTest::~SequenceRunTest() = default;

// The scratch directory must exist before objectFile can name a path in it. A zero device ends
// SetUp() at the assertion, so the base class is then not set up and probe is not created.
void SequenceRunTest::SetUp()
{
    cScratch = std::make_unique<runtime::Scratch>();
    objectFile = cScratch->path("unit.o");
    device = testDevice();
    ASSERT_NE(device, 0);
    SequenceTest::SetUp();
    probe = var("probe");
}

// cCpu holds a plain pointer to cMath, handed over in link(), so the processor goes first. The
// scratch directory holds the object file and goes last, after the base class has finished.
void SequenceRunTest::TearDown()
{
    cCpu.reset();
    cMath.reset();
    cProgram.reset();
    SequenceTest::TearDown();
    cScratch.reset();
}

// Makes a function symbol in program memory with a one-byte integer result. It serves the routines
// as well as main and the drivers; link() later finds each driver's entry address by the name
// given here.
SymtblEntry *SequenceRunTest::function(const std::string &name)
{
    Type *type = newType();
    type->type = FUNCTION_TYPE;
    type->location = ROM_LOC;
    type->next = intOfSize(1, false);
    return insertVariable(name.c_str(), type, EXTERNAL, STORAGE_NONE, 1);
}

void SequenceRunTest::appendFunction(SymtblEntry *f, const std::function<void()> &body)
{
    ocAddBFunct(f, pos());
    body();
    ocAddEFunct(f, pos());
}

// Returns the routine's index (0 for the first), which start() and code() take. Only the lines of
// body are captured for reports; what after() appends comes later and is not among them. A fatal
// diagnostic fails the test, but the function is still closed so that the record list keeps its
// begin and end pairs.
int SequenceRunTest::routine(const std::string &name, const std::function<void()> &body,
                             const std::function<void()> &after)
{
    Routine r;
    r.name = name;
    r.function = function(name);
    r.first = ocAddBFunct(r.function, pos());
    const Capture c = runSequence(body);
    r.lines = c.lines;
    if (c.fatal != 0)
        ADD_FAILURE() << "routine '" << name << "': the sequence ended with a fatal diagnostic\n"
                      << showLines(c.lines);
    if (after)
        after();
    // A sequence that runs off its end returns to its driver here. Code placed by after() needs
    // returns of its own, as caseExit() has.
    ocAddInst(instReturn(0), pos());
    r.last = ocAddEFunct(r.function, pos());
    cRoutines.push_back(r);
    return static_cast<int>(cRoutines.size()) - 1;
}

// This must stay a single instruction: a sequence that skips passes over exactly one, so probe
// keeps its value after a skip and goes up by one otherwise.
void SequenceRunTest::skipProbe() { emitIncf(probe, ACCESS_BANK, pos()); }

// Each exit returns with its own value in W, so W after the run tells which label the code
// reached.
void SequenceRunTest::caseExit(SymtblEntry *label, uint8_t value)
{
    ocAddLabel(label, pos());
    emitMovlw(value, pos());
    ocAddInst(instReturn(0), pos());
}

// Goes on after a bad branch, so one call reports all of the routine's bad ones. It has to run
// before build() binds and resolves the branches, while they still carry their literal offsets or
// symbols.
bool SequenceRunTest::checkLiteralBranches(const Routine &r)
{
    bool ok = true;
    for (const OCode *record = r.first; record != r.last; record = record->next) {
        if (!isBranchPseudoInst(record))
            continue;
        const OCodeBranch &b = record->data.branch;
        if (b.type == LITERAL_BRANCH && literalLanding(record) == nullptr) {
            ADD_FAILURE() << "routine '" << r.name << "': the literal branch " << b.target.offset
                          << " leaves the routine\n" << showLines(r.lines);
            ok = false;
        } else if (b.type == SYMBOL_BRANCH && b.target.symbol->ocLabel == nullptr) {
            ADD_FAILURE() << "routine '" << r.name << "': the label '" << b.target.symbol->name
                          << "' is placed nowhere\n" << showLines(r.lines);
            ok = false;
        }
    }
    return ok;
}

void SequenceRunTest::defineVariables()
{
    // Far variables go round the banks 1 to 4, each in an absolute section
    // of its own, so that consecutive far variables lie in different banks.
    uint32_t next[4] = {0x100, 0x200, 0x300, 0x400};
    int farCount = 0;
    // Near variables that follow one another share one access section. A far variable opens its
    // own section, so the next near one must open the access section again.
    bool accessOpen = false;
    for (SymtblEntry *sym : variables) {
        sym->storage = STORAGE_NONE;
        if (sym->data.var.type->range == NEAR_RANGE) {
            if (!accessOpen)
                ocAddSection(OC_SECTION_UDATA, ".run_access", 0, 0, 1, 0, 0, pos());
            accessOpen = true;
        } else {
            const std::string section = std::string(".run_") + sym->name;
            // The reference moves the bank's next free address along. The fifth far variable comes
            // back to the first bank: if the first one took 4 bytes at 0x100, the fifth starts at
            // 0x104.
            uint32_t &at = next[farCount++ % 4];
            ocAddSection(OC_SECTION_UDATA, section.c_str(), 0, 0, 0, 1, static_cast<int32_t>(at), pos());
            at += sizeofType(sym->data.var.type);
            accessOpen = false;
        }
        ocAddDecl(sym, nullptr, pos());
    }
}

bool SequenceRunTest::build()
{
    if (cBuilt) {
        ADD_FAILURE() << "build() runs once per test";
        return false;
    }
    // Set before any check, so a build that fails cannot be tried again in the same test either.
    cBuilt = true;
    bool ok = true;
    for (const Routine &r : cRoutines)
        ok = checkLiteralBranches(r) && ok;
    if (!ok)
        return false;

    // main for the start-up code, and a driver per routine: CALL it; SLEEP.
    appendFunction(function("main"), [&] { ocAddInst(instReturn(0), pos()); });
    for (Routine &r : cRoutines) {
        r.driver = function(r.name + "_run");
        appendFunction(r.driver, [&] {
            ocAddInst(instCall(r.function, 0, 0), pos());
            ocAddInst(instCallWord2(r.function, 0, 0), pos());
            Instruction *sleep = newInstruction();
            sleep->opcode = SLEEP;
            ocAddInst(sleep, pos());
        });
    }
    defineVariables();
    // Success is judged by whether the error count grew during emission; the captured output is
    // only used as the failure's text.
    const uint32_t before = errors();
    std::string printed = [&] {
        captureStdout();
        bindLiteralBranches(ocListHead());
        resolveBranches(ocListHead());
        ocClose();
        emitOCodeList(ocListHead());
        // Text still in stdio's buffer would be missing from the capture without this flush.
        std::fflush(stdout);
        return capturedStdout();
    }();
    if (errors() != before) {
        ADD_FAILURE() << "the routines' object was not written:\n" << printed;
        return false;
    }
    return link();
}

bool SequenceRunTest::link()
{
    const std::string executable = cScratch->path("unit.cof");
    std::string message;
    if (!runtime::linkWithFixtures({objectFile}, executable, message)) {
        ADD_FAILURE() << "the routines do not link:\n" << message;
        return false;
    }
    cProgram = std::make_unique<dalvo::Executable>();
    cMathRegisters.reset();
    if (!cProgram->read(executable, message)) {
        ADD_FAILURE() << message;
        return false;
    }
    cCpu = std::make_unique<dalvo::Cpu>(cProgram->programSize());
    cProgram->load(*cCpu);
    cMath = std::make_unique<dalvo::MathStandIns>();
    const dalvo::Executable &program = *cProgram;
    const auto lookup = [&program](const std::string &name, uint32_t &value) {
        dalvo::Symbol symbol;
        if (!program.find(name, symbol))
            return false;
        value = symbol.value;
        return true;
    };
    if (!cMath->attach(*cCpu, lookup, message)) {
        ADD_FAILURE() << message;
        return false;
    }
    cCpu->setStandIns(cMath.get());
    // Program-memory sequences write through TBLWT: their values must land.
    cCpu->setDirectTableWrites(true);
    // The start-up code runs once; every run begins from its data memory.
    if (cCpu->run(kStepLimit) != dalvo::Outcome::Stopped) {
        ADD_FAILURE() << "the start-up code did not stop: " << cCpu->message();
        return false;
    }
    // The snapshot is taken after the start-up code has stopped. start() copies it back before
    // each run, so no run sees data left by the one before.
    cStartImage.resize(dalvo::kDataSize);
    cCpu->copyData(cStartImage.data());
    for (Routine &r : cRoutines)
        r.entry = symbolAddress(r.driver->name);
    return true;
}

// A missing symbol fails the test but does not stop it; the caller goes on with address 0.
uint32_t SequenceRunTest::symbolAddress(const std::string &name) const
{
    dalvo::Symbol symbol;
    const bool found = cProgram != nullptr && cProgram->find(name, symbol);
    EXPECT_TRUE(found) << "no symbol '" << name << "' in the program";
    return found ? symbol.value : 0;
}

// Needs a successful build() and a valid index. Operands, W and pointers are set after this call
// and before run(), because restoring the image overwrites data memory. For the same reason BSR,
// FSR1 and FSR2 are set here only after the restore.
void SequenceRunTest::start(int routine)
{
    TQ_ASSERT(cCpu != nullptr && routine >= 0 && routine < static_cast<int>(cRoutines.size()));
    cStarted = routine;
    cCpu->restoreData(cStartImage.data());
    // A bank that holds nothing: code that uses a far variable without
    // selecting its bank reads and writes there.
    cCpu->setData(sfr::BSR, kNoBank);
    cCpu->setFsr(2, kFrame);
    cCpu->setFsr(1, kStackTop);
    cCpu->restartAt(cRoutines[static_cast<std::size_t>(routine)].entry);
}

uint16_t SequenceRunTest::address(SymOffset x) const
{
    return static_cast<uint16_t>(symbolAddress(x.sym->name) + static_cast<uint32_t>(x.offset));
}

// Stores the low byte first: 0x1234 with size 2 puts 0x34 at the address and 0x12 after it. size
// may be at most 8, the bytes of value.
void SequenceRunTest::setData(uint16_t at, uint64_t value, unsigned size)
{
    for (unsigned i = 0; i < size; ++i)
        cCpu->setData(static_cast<uint16_t>(at + i), static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t SequenceRunTest::data(uint16_t at, unsigned size) const
{
    uint64_t value = 0;
    // Counts down from the highest byte, so each shift makes room for the next lower one and the
    // low byte ends up lowest.
    for (unsigned i = size; i-- > 0;)
        value = (value << 8) | cCpu->data(static_cast<uint16_t>(at + i));
    return value;
}

namespace {

unsigned restOf(SymOffset x, unsigned size)
{
    if (size != 0)
        return size;
    const int32_t total = static_cast<int32_t>(sizeofType(x.sym->data.var.type));
    const int32_t rest = total - x.offset;
    // Keeps the size between 1 and 8, what a uint64_t can hold. For a 4-byte variable, offset 1
    // gives 3 bytes, and offset 4 gives 0, raised to 1.
    return rest < 1 ? 1u : rest > 8 ? 8u : static_cast<unsigned>(rest);
}

} // namespace

void SequenceRunTest::setVar(SymOffset x, uint64_t value, unsigned size)
{
    setData(address(x), value, restOf(x, size));
}

uint64_t SequenceRunTest::varValue(SymOffset x, unsigned size) const { return data(address(x), restOf(x, size)); }

void SequenceRunTest::setW(uint8_t value) { cCpu->setW(value); }
uint8_t SequenceRunTest::wreg() const { return cCpu->w(); }
void SequenceRunTest::setFsr(int n, uint16_t value) { cCpu->setFsr(n, value); }
uint16_t SequenceRunTest::fsr(int n) const { return cCpu->fsr(n); }

// The slot is found from FSR2 as it is now, so a test that moves the frame must set FSR2 first. A
// negative offset reaches below it.
void SequenceRunTest::setFrame(int32_t offset, uint64_t value, unsigned size)
{
    setData(static_cast<uint16_t>(cCpu->fsr(2) + offset), value, size);
}

// After a run this goes by the FSR2 the routine left behind.
uint64_t SequenceRunTest::frame(int32_t offset, unsigned size) const
{
    return data(static_cast<uint16_t>(cCpu->fsr(2) + offset), size);
}

uint32_t SequenceRunTest::romArea() const
{
    // The top of program memory: the linker places code from the bottom.
    return cCpu->programSize() - kRomAreaSize;
}

void SequenceRunTest::setProgram(uint32_t at, uint64_t value, unsigned size)
{
    for (unsigned i = 0; i < size; ++i)
        cCpu->setProgramByte(at + i, static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t SequenceRunTest::program(uint32_t at, unsigned size) const
{
    uint64_t value = 0;
    for (unsigned i = size; i-- > 0;)
        value = (value << 8) | cCpu->programByte(at + i);
    return value;
}

void SequenceRunTest::setTblptr(uint32_t value) { cCpu->setTblptr(value); }
uint32_t SequenceRunTest::tblptr() const { return cCpu->tblptr(); }

std::pair<uint16_t, unsigned> SequenceRunTest::mathRegisters() const
{
    // Looked up once per program: the tables ask after every run.
    if (!cMathRegisters) {
        const uint32_t first = symbolAddress("AARGB7"), last = symbolAddress("REMB0");
        // The length counts both ends: 0x20 to 0x2B would give 12 bytes. If the symbols lie the
        // other way round it is 0, an empty range.
        cMathRegisters = std::make_pair(static_cast<uint16_t>(first), last >= first ? last - first + 1 : 0u);
    }
    return *cMathRegisters;
}

void SequenceRunTest::setStatus(uint8_t value) { cCpu->setStatus(value); }
uint8_t SequenceRunTest::status() const { return cCpu->status(); }
bool SequenceRunTest::carry() const { return (cCpu->status() & dalvo::kC) != 0; }

// Data memory and the program-memory test area are saved before the first step: written() compares
// against the data, and trace() replays from both. Setting operands after this point would not be
// part of that state.
bool SequenceRunTest::run()
{
    TQ_ASSERT(cStarted >= 0);
    cRunImage.resize(dalvo::kDataSize);
    cCpu->copyData(cRunImage.data());
    cRunRom.resize(kRomAreaSize);
    const uint32_t rom = romArea();
    for (uint32_t i = 0; i < kRomAreaSize; ++i)
        cRunRom[i] = cCpu->programByte(rom + i);
    const uint32_t entry = cRoutines[static_cast<std::size_t>(cStarted)].entry;
    // The driver's SLEEP follows its two-word CALL.
    if (cCpu->run(kStepLimit) == dalvo::Outcome::Stopped && cCpu->pc() == entry + 4)
        return true;
    ADD_FAILURE() << "routine '" << cRoutines[static_cast<std::size_t>(cStarted)].name
                  << "' did not return: " << cCpu->message() << "\n"
                  << code(cStarted) << trace();
    return false;
}

// Lists, in ascending order, the addresses below the register area whose value differs from the
// one before run(). A byte rewritten with the same value does not appear, and before the first run
// the list is empty.
std::vector<uint16_t> SequenceRunTest::written() const
{
    std::vector<uint16_t> changed;
    if (cRunImage.size() < dalvo::kDataSize)
        return changed;
    // Data memory as it is now, compared in stretches: a run changes a few
    // bytes, and the tables call this after every one of their runs.
    uint8_t now[dalvo::kDataSize];
    cCpu->copyData(now);
    const uint8_t *const was = cRunImage.data();
    constexpr uint16_t kStretch = 64;
    for (uint16_t from = 0; from < kRegisterArea; from = static_cast<uint16_t>(from + kStretch)) {
        // The last stretch is cut at the register area: from 0xF40 a full one would reach 0xF80,
        // so it ends at 0xF60 and compares 32 bytes.
        const uint16_t to = from + kStretch < kRegisterArea ? static_cast<uint16_t>(from + kStretch) : kRegisterArea;
        if (std::memcmp(now + from, was + from, to - from) == 0)
            continue;
        for (uint16_t a = from; a < to; ++a) {
            if (now[a] != was[a])
                changed.push_back(a);
        }
    }
    return changed;
}

std::string SequenceRunTest::trace()
{
    if (cStarted < 0 || cRunImage.empty())
        return "";
    // Run again from the same start on the side, with the same program.
    dalvo::Cpu again(cProgram->programSize());
    cProgram->load(again);
    dalvo::MathStandIns math;
    const dalvo::Executable &program = *cProgram;
    std::string message;
    math.attach(again, [&program](const std::string &name, uint32_t &value) {
        dalvo::Symbol symbol;
        if (!program.find(name, symbol))
            return false;
        value = symbol.value;
        return true;
    }, message);
    again.setStandIns(&math);
    again.setDirectTableWrites(true);
    again.restoreData(cRunImage.data());
    // Loading the program does not bring back bytes the test placed in this area, so they are put
    // in from the copy run() made.
    for (uint32_t i = 0; i < cRunRom.size(); ++i)
        again.setProgramByte(romArea() + i, cRunRom[i]);
    again.restartAt(cRoutines[static_cast<std::size_t>(cStarted)].entry);
    std::ostringstream out;
    // Enough for any sequence; an endless loop shows its first rounds.
    again.run(2000, &out);
    return "  trace:\n" + out.str();
}

// Shows the lines captured when the routine was generated, so it also works before build(). An
// index out of range throws.
std::string SequenceRunTest::code(int routine) const
{
    const Routine &r = cRoutines.at(static_cast<std::size_t>(routine));
    return "  routine '" + r.name + "':\n" + showLines(r.lines);
}
