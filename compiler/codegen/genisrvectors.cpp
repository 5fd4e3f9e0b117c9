// The jumps to interrupt routines at the vectors, and the other ways the
// unit's code reaches a routine (see genisrvectors.h).
#include "genisrvectors.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "cerror.h"
#include "driver.h"
#include "idata.h"
#include "instruction.h"
#include "ltinstop.h"
#include "olayer.h"
#include "symtbl.h"
#include "trninterrupt.h"
#include "type.h"

namespace {

constexpr int64_t kHighVector = 0x08;
constexpr int64_t kLowVector = 0x18;

// The function an instruction's first operand names, or null.
const SymtblEntry *targetFunction(const OCode *record)
{
    const Operand &op = record->data.inst.ins->operand[0];
    if (op.type != SYMBOL_OP || op.symbol == nullptr || op.offset != 0 || op.symbol->type != VARIABLE)
        return nullptr;
    return isTypeFunction(op.symbol->data.var.type) ? op.symbol : nullptr;
}

bool isRoutine(const SymtblEntry *sym)
{
    return sym != nullptr && sym->type == VARIABLE && sym->interrupt != nullptr;
}

// The interrupt routine an operand of the instruction names, or null.
const SymtblEntry *routineOperand(const Instruction *ins)
{
    for (const Operand &op : ins->operand)
        if (op.type == SYMBOL_OP && isRoutine(op.symbol))
            return op.symbol;
    return nullptr;
}

bool hasRetfie(const OCode *head, const SymtblEntry *function)
{
    bool inside = false;
    for (const OCode *r = head; r != nullptr; r = r->next) {
        if (r->type == OC_BFUNCT && r->data.funct == function)
            inside = true;
        else if (r->type == OC_EFUNCT && r->data.funct == function)
            return false;
        else if (inside && r->type == OC_INST && r->data.inst.ins->opcode == RETFIE)
            return true;
    }
    return false;
}

// What the code from a vector meets: a jump or call that ends or leaves
// its way, the first instruction compiled from C before that, a RETURN.
enum class Meeting { Exit, Compiled, Return };

// One of those records: the vector, the instruction's address, what it is.
struct VectorWay {
    int64_t vector;
    int64_t address;
    Meeting meeting;
};
using VectorWays = std::unordered_map<const OCode *, VectorWay>;

// Follows the code from the vector to the jump that ends its way: past a
// conditional branch, and past a jump, call or return that a skip
// instruction stands before (a dispatch on a flag), but not past the
// section's end. Notes the first instruction on the way that the compiler
// made from C (a frame's set-up, a statement) and a RETURN.
void followVector(const OCode *at, int64_t vector, int64_t address, VectorWays &ways)
{
    bool skipped = false;   // the instruction before may skip this one
    bool compiled = false;  // an instruction made from C is noted
    for (const OCode *r = at; r != nullptr; r = r->next) {
        if (r->type == OC_SECTION && r->data.section.type == OC_SECTION_CODE)
            return;     // the section's code goes on elsewhere
        if (r->type != OC_INST)
            continue;
        if (vector == kHighVector && address >= kLowVector)
            return;
        const int64_t here = address;
        address += 2;
        const uint8_t opcode = r->data.inst.ins->opcode;
        if (opcode == WORD2)
            continue;
        const bool wasSkipped = skipped;
        skipped = ltopIsSkip(opcode);
        if (opcode == RETURN)
            ways.emplace(r, VectorWay{vector, here, Meeting::Return});
        if (opcode == RETURN || opcode == RETFIE || opcode == RESET) {
            if (!wasSkipped)
                return;
            continue;
        }
        if (ltopIsCall(opcode)) {
            // Judged as the vector's fault: what follows is not.
            ways.emplace(r, VectorWay{vector, here, Meeting::Exit});
            if (!wasSkipped)
                return;
            continue;
        }
        if (!ltopIsJump(opcode)) {
            if (r->asmLevel == 0 && !compiled) {
                compiled = true;
                ways.emplace(r, VectorWay{vector, here, Meeting::Compiled});
            }
            continue;
        }
        ways.emplace(r, VectorWay{vector, here, Meeting::Exit});
        if ((opcode == GOTO || opcode == BRA) && !wasSkipped)
            return;
    }
}

// The ways of the code from the vectors that absolute code sections of the
// file put there.
VectorWays vectorWays(const OCode *head)
{
    // Each code section by name (a section may be resumed, its address
    // given at its first part only): where it lies and its bytes so far.
    struct Place {
        bool absolute = false;
        int64_t address = 0;
        int64_t offset = 0;
    };
    std::unordered_map<std::string, Place> places;
    VectorWays ways;
    Place *code = nullptr;
    for (const OCode *r = head; r != nullptr; r = r->next) {
        if (r->type == OC_SECTION && r->data.section.type == OC_SECTION_CODE) {
            const OCodeSection &section = r->data.section;
            code = &places[section.name != nullptr ? section.name : ""];
            if (section.hasAddress == 1) {
                code->absolute = true;
                code->address = section.address;
            }
            continue;
        }
        if (r->type != OC_INST || code == nullptr)
            continue;
        const int64_t address = code->address + code->offset;
        code->offset += 2;
        if (code->absolute && (address == kHighVector || address == kLowVector))
            followVector(r, address, address, ways);
    }
    return ways;
}

// What a call names: the symbol, or the address a literal gives (CALL's
// in its two words, RCALL's relative to the instruction).
std::string callTarget(const OCode *r, int64_t address)
{
    const Instruction *ins = r->data.inst.ins;
    const Operand &op = ins->operand[0];
    if (op.type == SYMBOL_OP && op.symbol != nullptr && op.symbol->name != nullptr)
        return "'" + std::string(op.symbol->name) + "'" + (op.offset != 0 ? " + " + std::to_string(op.offset) : "");
    int64_t target = 0;
    if (ins->opcode == CALL) {
        const OCode *word2 = r->next;
        const int64_t high =
            word2 != nullptr && word2->type == OC_INST && word2->data.inst.ins->opcode == WORD2
                ? word2->data.inst.ins->operand[0].value
                : 0;
        target = (high & 0xFFF) << 9 | (op.value & 0xFF) << 1;
    } else {
        int64_t words = op.value & 0x7FF;
        if ((words & 0x400) != 0)
            words -= 0x800;
        target = address + 2 + 2 * words;
    }
    char text[32];
    std::snprintf(text, sizeof text, "address 0x%04llX", static_cast<unsigned long long>(target & 0x1FFFFF));
    return text;
}

// A jump or call on the way from the vector, and what it reaches.
void judgeVectorWay(const OCode *head, const OCode *r, VectorWay way)
{
    const int64_t vector = way.vector;
    if (way.meeting != Meeting::Exit) {
        DiagnosticPosition position(r->pos);
        cerror(1239, static_cast<unsigned long>(vector),
               way.meeting == Meeting::Compiled
                   ? "runs code compiled from C before it goes to a routine: it changes the interrupted "
                     "code's registers and stack before the routine saves them"
                   : "returns with RETURN, which leaves the interrupts off");
        return;
    }
    const SymtblEntry *function = targetFunction(r);
    const uint8_t opcode = r->data.inst.ins->opcode;
    DiagnosticPosition position(r->pos);
    if (ltopIsCall(opcode)) {
        if (isRoutine(function)) {
            // A call from C is the translation's.
            if (r->asmLevel > 0)
                cerror(1231, function->name);
        } else if (function != nullptr && (function->defFlags & SYM_DEFINED) != 0) {
            cerror(1238, static_cast<unsigned long>(vector), function->name);
        } else {
            cerror(2100, static_cast<unsigned long>(vector), callTarget(r, way.address).c_str());
        }
        return;
    }
    if (function == nullptr)
        return;
    if (const InterruptInfo *info = function->interrupt) {
        if (vector == kLowVector && info->highPriority != 0)
            cerror(1233, function->name);
        else if (vector == kHighVector && info->highPriority == 0)
            cerror(2097, function->name);
    } else if ((function->defFlags & SYM_DEFINED) != 0 && !hasRetfie(head, function)) {
        cerror(1234, static_cast<unsigned long>(vector), function->name);
    }
}

// Reports each diagnostic once for a line and a routine: the instructions
// of one statement that take an address are several.
class OncePerLine {
public:
    void report(SourcePos pos, uint32_t number, const SymtblEntry *routine)
    {
        if (!seen_.emplace(pos.file != nullptr ? pos.file : "", pos.line, number, routine).second)
            return;
        DiagnosticPosition position(pos);
        cerror(number, routine->name);
    }

private:
    std::set<std::tuple<std::string, int32_t, uint32_t, const SymtblEntry *>> seen_;
};

// An instruction outside the vectors' ways that names a routine.
void judgeReference(const OCode *r, OncePerLine &once)
{
    const Instruction *ins = r->data.inst.ins;
    const SymtblEntry *routine = routineOperand(ins);
    if (routine == nullptr || ins->opcode == WORD2)
        return;
    if (ltopIsCall(ins->opcode) || ltopIsJump(ins->opcode)) {
        // Code compiled from C calls a routine only where C does, which
        // the translation reports (1231); the optimizer may have made
        // that call a jump.
        if (r->asmLevel == 0)
            return;
        if (ltopIsCall(ins->opcode)) {
            DiagnosticPosition position(r->pos);
            cerror(1231, routine->name);
        } else {
            once.report(r->pos, 1236, routine);
        }
        return;
    }
    once.report(r->pos, 1237, routine);
}

// A static object whose initial value holds a routine's address.
void judgeInitialValue(const OCode *r, OncePerLine &once)
{
    for (const IData *item = r->data.decl.idata; item != nullptr; item = item->next)
        if (item->type == ADDRESS_INITIALIZER && isRoutine(item->sym))
            once.report(r->pos, 1237, item->sym);
}

} // namespace

void checkInterruptVectors(const OCode *head)
{
    const VectorWays ways = vectorWays(head);
    OncePerLine once;
    for (const OCode *r = head; r != nullptr; r = r->next) {
        if (r->type == OC_DECL) {
            judgeInitialValue(r, once);
            continue;
        }
        if (r->type != OC_INST)
            continue;
        const auto way = ways.find(r);
        if (way != ways.end())
            judgeVectorWay(head, r, way->second);
        else
            judgeReference(r, once);
    }
}
