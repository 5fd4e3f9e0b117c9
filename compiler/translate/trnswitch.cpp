// Switch statements with their case and default labels and case tables.
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "cerror.h"
#include "trnlist.h"
#include "lifepool.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trninternal.h"
#include "trnlabels.h"
#include "trnstmt.h"
#include "trnswitch.h"
#include "type.h"

namespace {

// Case tables belong to the switch nodes and live until the next compilation.
LifePool<SwitchRecord> sSwitchPool;
// One entry for each distinct case value, chained from the record of its switch.
LifePool<CaseEntry> sCasePool;

// The open switch statements, innermost last, with whether the control
// expression was refused (error 1112) and the case values seen so far.
struct OpenSwitch {
    // Points into sSwitchPool, so removing the stack entry leaves the record in place for the
    // switch node.
    SwitchRecord *record;
    bool refused;
    // Holds values after conversion to the control type, so duplicates are found as the switch
    // compares them.
    std::unordered_set<uint32_t> values;
};
std::vector<OpenSwitch> sSwitchStack;

using trn::join;
using trn::single;

bool isCharOrInt(const Type *type)
{
    // The null and kind checks come first, because data.basic is read only for a basic type.
    return type != nullptr && type->type == BASIC_TYPE &&
           (type->data.basic.base == BT_CHAR || type->data.basic.base == BT_INT);
}

} // namespace

// Must run before the body is translated: the case, default and break statements in the body work
// on the record and label opened here. The returned expression may be a new node, and it is the
// one to pass to translateSwitch.
PcodellNode *translateSwitchBegin(PcodellNode *expression)
{
    DiagnosticPosition at(expression->pos);
    SwitchRecord *record = sSwitchPool.make();
    // Links to the record of the enclosing switch, or null for an outermost one.
    record->next = sSwitchStack.empty() ? nullptr : sSwitchStack.back().record;
    bool refused = false;
    if (isAfterError(expression) || !isCharOrInt(underlyingType(expression->type))) {
        if (!isAfterError(expression))
            cerror(1112);
        refused = true;
        // The cases are still read, against an int.
        record->controlType = copyType(getPredefinedType(PREDEF_INT));
    } else {
        expression = promoteChar(expression, expression->pos);
        record->controlType = copyType(underlyingType(expression->type));
    }
    record->exitLabel = makeLabel("switchexit");
    // Only a break target is pushed, so a continue in the body still finds that of the enclosing
    // loop.
    pushBreakLabel(record->exitLabel);
    sSwitchStack.push_back(OpenSwitch{record, refused, {}});
    return expression;
}

// Adds the value to the innermost open switch and puts a label before the statement. On an error
// with the value or its place, the statement is returned without a label.
PcodellList *translateCase(PcodellNode *value, PcodellList *stmt, SourcePos pos)
{
    DiagnosticPosition at(pos);
    if (isAfterError(value) || !isPcodellConstant(value) || !isCharOrInt(value->type)) {
        if (!isAfterError(value))
            cerror(1113);
        freePcodellTree(value);
        return stmt;
    }
    if (sSwitchStack.empty()) {
        cerror(1114);
        freePcodellTree(value);
        return stmt;
    }
    OpenSwitch &open = sSwitchStack.back();
    SwitchRecord *record = open.record;
    value = promoteChar(value, pos);
    // Converts to the type of the control expression, so two case values that become equal by the
    // cast count as duplicates.
    value = translateCast(value, copyType(record->controlType), pos);
    const uint32_t n = const_uint_value(value->data.expr.cnst.value);
    const bool isSigned = (record->controlType->data.basic.flags & BF_SIGNED) != 0;
    const long shown = isSigned ? static_cast<long>(const_int_value(value->data.expr.cnst.value))
                                : static_cast<long>(n);
    freePcodellTree(value);

    // The label's name shows the value as a signed 32-bit number.
    char base[32];
    // A value of 4294967295 gives the name "case_-1".
    std::snprintf(base, sizeof base, "case_%ld", static_cast<long>(static_cast<int32_t>(n)));
    SymtblEntry *label = makeLabel(base);

    // The insert reports false when the value is already there. A duplicate still gets its label
    // in the code but no table entry, so the first case keeps the value.
    if (!open.values.insert(n).second) {
        char text[64];
        std::snprintf(text, sizeof text, "duplicate case value %ld in switch statement", shown);
        cerror(1000, text);
    } else {
        CaseEntry *entry = sCasePool.make();
        entry->value = n;
        entry->label = label;
        // Entries are put in front: cases 1, 2, 3 are chained as 3, 2, 1.
        entry->next = record->cases;
        record->cases = entry;
    }
    return join(single(trnLabel(label, pos)), stmt);
}

PcodellList *translateDefault(PcodellList *stmt, SourcePos pos)
{
    DiagnosticPosition at(pos);
    if (sSwitchStack.empty()) {
        cerror(1114);
        return stmt;
    }
    SwitchRecord *record = sSwitchStack.back().record;
    // A second default is reported and its statement kept without a label; the first one stays the
    // default.
    if (record->defaultLabel != nullptr) {
        cerror(1115);
        return stmt;
    }
    record->defaultLabel = makeLabel("default");
    return join(single(trnLabel(record->defaultLabel, pos)), stmt);
}

// Closes what translateSwitchBegin opened. By now the body has been translated, so the record
// already holds its cases and default label when the switch node is made.
PcodellList *translateSwitch(PcodellNode *expression, PcodellList *body, SourcePos pos)
{
    TQ_ASSERT(!sSwitchStack.empty());
    const OpenSwitch &open = sSwitchStack.back();
    PcodellList *list;
    if (open.refused) {
        // No code follows an error: the refused control value goes.
        freePcodellTree(expression);
        list = single(trnNop(pos));
    } else {
        list = single(trnSwitch(expression, open.record, pos));
    }
    list = join(list, body);
    // The exit label follows the body, where each break of this switch jumps. It must be read
    // before the pop below, which ends the life of "open".
    list = join(list, single(trnLabel(open.record->exitLabel, pos)));
    sSwitchStack.pop_back();
    // Matches the push in translateSwitchBegin, for a refused switch too, so that later breaks
    // find the enclosing target.
    popBreakLabel();
    return list;
}

void resetSwitchRecords()
{
    // The stack goes first, as its entries point to records in the pools. Switch nodes made
    // earlier must not be used after this.
    sSwitchStack.clear();
    sCasePool.clear();
    sSwitchPool.clear();
}
