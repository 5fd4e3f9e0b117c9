// The order of a call's arguments when some pass through static parameters.
//
// The code evaluates a call's arguments from the last to the first, and an
// argument for a static parameter (-Ol+, or declared 'static') is an
// assignment to the parameter's object: a call in an argument evaluated
// after such a store may reach the same function, here or in another file,
// and overwrite it. So when a store would come before a call,
// callsBeforeStaticParameters rearranges them: stores trade places (they
// push nothing) so that one whose value calls comes first, and every later
// value that calls is computed first into a frame temporary of its type
// (frameTemporary) and passed from there.
#include <utility>
#include <vector>

#include "pcodell.h"
#include "pcodellvtbl.h"
#include "pcodellwalk.h"
#include "symtbl.h"
#include "trncall.h"
#include "trndecl.h"
#include "trnexpr.h"
#include "type.h"

namespace {

bool isArgumentNode(const PcodellNode *node)
{
    return node != nullptr && node->opcode >= I_ARGNOP && node->opcode <= I_ARGX;
}

bool isStaticStore(const PcodellNode *argument) { return argument->opcode == I_ARGNOP; }

bool containsCall(const PcodellNode *tree)
{
    return anyPcodellNode(tree, [](const PcodellNode *node) { return node->opcode >= I_CALL && node->opcode <= I_CALLX; });
}

bool mentionsVariable(const PcodellNode *tree, const SymtblEntry *sym)
{
    return anyPcodellNode(tree, [sym](const PcodellNode *node) {
        return isPcodellIdentifier(node) && node->data.expr.sym == sym;
    });
}

// The value an argument passes: the pushed value, or the value its static
// parameter is assigned.
PcodellNode *&passedValue(PcodellNode *argument)
{
    return isStaticStore(argument) ? argument->right->right : argument->right;
}

} // namespace

void callsBeforeStaticParameters(PcodellNode *firstArgument, SourcePos pos)
{
    // The arguments in the order the code evaluates them: each argument
    // node's left kid, the arguments after it, comes first.
    std::vector<PcodellNode *> order;
    for (PcodellNode *argument = firstArgument; isArgumentNode(argument); argument = argument->left)
        order.insert(order.begin(), argument);
    int lastCall = -1;
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        if (containsCall(order[i]->right))
            lastCall = i;
    bool storeBeforeCall = false;
    for (int i = 0; i < lastCall; ++i)
        storeBeforeCall = storeBeforeCall || isStaticStore(order[i]);
    if (!storeBeforeCall)
        return;
    // An assignment that error recovery replaced is left as it stands.
    for (const PcodellNode *argument : order)
        if (isStaticStore(argument) && !isPcodellMove(argument->right))
            return;

    // Stores into static parameters push nothing, so they may trade places:
    // a store whose value calls goes first when the first is a store that
    // does not.
    PcodellNode *first = order.front();
    if (isStaticStore(first) && !containsCall(first->right)) {
        for (int i = 1; i <= lastCall; ++i) {
            if (isStaticStore(order[i]) && containsCall(order[i]->right)) {
                std::swap(first->right, order[i]->right);
                std::swap(first->size, order[i]->size);
                break;
            }
        }
    }
    // Every later argument whose value calls has it computed into a frame
    // temporary at the start of the first argument, and passes the
    // temporary: all calls are made before any store.
    std::vector<PcodellNode *> early;
    PcodellNode *computed = nullptr;
    const auto inUse = [&](const SymtblEntry *sym) {
        for (const PcodellNode *argument : order)
            if (mentionsVariable(argument->right, sym))
                return true;
        for (const PcodellNode *assignment : early)
            if (mentionsVariable(assignment, sym))
                return true;
        // A temporary of another type (one of the same size) would convert
        // the value.
        return !typesCompatible(sym->data.var.type, computed->type, 0) || mentionsVariable(computed, sym);
    };
    for (int i = 1; i <= lastCall; ++i) {
        if (!containsCall(order[i]->right))
            continue;
        PcodellNode *&value = passedValue(order[i]);
        computed = value;
        value = nullptr;
        SymtblEntry *temporary = frameTemporary(computed->type, inUse);
        early.push_back(translateAssign(translateVariable(temporary, pos), computed, 0, pos));
        computed = nullptr;
        // The temporary's own value, of the parameter's type: no promotion.
        value = translateVariable(temporary, pos);
    }
    for (auto it = early.rbegin(); it != early.rend(); ++it)
        first->right = makeRightPair(*it, first->right, pos);
}
