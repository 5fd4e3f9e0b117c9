// The jumps to interrupt routines at the vectors and the calls of them in
// inline assembly (see genisrvectors.h).
#include "genisrvectors.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "cerror.h"
#include "driver.h"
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

// The first jump of the code from the vector, and what it reaches.
void judgeVector(const OCode *head, const OCode *at, int64_t vector, int64_t address)
{
    for (const OCode *r = at; r != nullptr; r = r->next) {
        if (r->type == OC_SECTION && r->data.section.type == OC_SECTION_CODE)
            return;     // the section's code goes on elsewhere
        if (r->type != OC_INST)
            continue;
        if (vector == kHighVector && address >= kLowVector)
            return;
        address += 2;
        const uint8_t opcode = r->data.inst.ins->opcode;
        if (opcode == RETURN || opcode == RETFIE || opcode == CALL || opcode == RCALL || opcode == RESET)
            return;
        if (opcode != GOTO && opcode != BRA)
            continue;
        const SymtblEntry *function = targetFunction(r);
        if (function == nullptr)
            return;
        DiagnosticPosition position(r->pos);
        if (const InterruptInfo *info = function->interrupt) {
            if (vector == kLowVector && info->highPriority != 0)
                cerror(1233, function->name);
            else if (vector == kHighVector && info->highPriority == 0)
                cerror(2097, function->name);
        } else if ((function->defFlags & SYM_DEFINED) != 0 && !hasRetfie(head, function)) {
            cerror(1234, static_cast<unsigned long>(vector), function->name);
        }
        return;
    }
}

} // namespace

void checkInterruptVectors(const OCode *head)
{
    // Each code section by name (a section may be resumed, its address
    // given at its first part only): where it lies and its bytes so far.
    struct Place {
        bool absolute = false;
        int64_t address = 0;
        int64_t offset = 0;
    };
    std::unordered_map<std::string, Place> places;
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
        if (r->type != OC_INST)
            continue;
        const uint8_t opcode = r->data.inst.ins->opcode;
        if (r->asmLevel > 0 && (opcode == CALL || opcode == RCALL)) {
            const SymtblEntry *function = targetFunction(r);
            if (function != nullptr && function->interrupt != nullptr) {
                DiagnosticPosition position(r->pos);
                cerror(1231, function->name);
            }
        }
        if (code == nullptr)
            continue;
        const int64_t address = code->address + code->offset;
        code->offset += 2;
        if (code->absolute && (address == kHighVector || address == kLowVector))
            judgeVector(head, r, address, address);
    }
}
