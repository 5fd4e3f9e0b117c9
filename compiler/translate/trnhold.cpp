// Structure values held in the frame (trnhold.h).
//
// The forms each place gives (the choice is heldPlace's; see also README.md):
// - Frame: f().m as (#t = f(), #t).m; c ? a : b as (c ? (#t = a) :
//   (#t = b), #t). x = c ? a : b whose value is thrown away, x named without
//   a pointer or designated through an address that makes a call
//   (c[ix(0)] = k ? a : b, addressCalls), as c ? (x = a) : (x = b): such a
//   value is never held in the frame and copied on through the stack.
// - A returned '?:' is never held: return c ? a : b becomes
//   c ? (return a) : (return b) (the arms walked again, so a nested '?:' and
//   a comma among them return likewise), and return (a, v), v a call's
//   structure or a '?:', becomes (a, return v), whatever room the frame has:
//   a held value would take its size in the frame beside the copy through the
//   stack into it and out of it, three times what an if with two returns
//   takes. Under -Oa+ the members, indexes and reads above a held value take
//   the far forms, as every frame object's do.
// - A used assignment's value: (t = v, t) when t designates the same bytes
//   again (isStableDesignator: its address computes nothing, reads no
//   volatile object and reads a pointer only from a variable or an element)
//   and is not volatile; (t = v, v) when v does (in program memory too) and
//   is not volatile (designatedValue); else ((#t = v, t = #t), #t). A frame
//   object (a local, a parameter, an element of a frame array) is such a t
//   too, never its own value (*p = l = a as *p = (l = a, l); vg = l as
//   (vg = l, l)); read again it takes the far forms, which under -Oa+ a
//   local's own reads do not (designatedAgain). The rebuilt assignment is
//   walked again from the outermost comma whose value it is, so that a
//   member of (n++, (c[ix(1)] = rom_s)) is read in rom_s's form. A named
//   target outside the frame is its own value, and a plain named source
//   outside it is a volatile named target's.
// - Unheld, straight: t = c ? a : b becomes c ? (t = a) : (t = b), each arm
//   designating t and giving its value (any t: an index's call is made once
//   on either path); t = (a, v) becomes (a, t = v); t1 = (a, (t2 = v))
//   becomes (t1 = (a, v), t2 = t1) when t1 designates the same bytes again,
//   else (a, t1 = (t2 = v)) (isUnplacedAssignment); t1 = (t2 = v) becomes
//   (t2 = v, t1 = x) when t2 = v has a place x of its own
//   (assignInnerFirst); a member of '?:' is read in each arm; return and a
//   member of a comma ending in such a value, or in a structure at a
//   constant or variable index of one (isPartOfUnheldValue), go inside the
//   comma.
// - Unheld, on the stack (liesOnStack): a call's structure stays where the
//   call left it; any other source of an assignment is pushed whole: the
//   assignment is marked (data.expr.move.pushed) and the code generator
//   pushes the source, copies it into the target and keeps it there for what
//   takes the value ((c[ix(0)] = c[ix(2)]).m, g(c[ix(0)] = *pp)).
// - Each rebuilt value is walked again from what takes it (an outer
//   assignment, an argument, a return: takerOf). (a, (b, v)) becomes
//   ((a, b), v) (flattenComma), the value one comma deep, where the code
//   generator takes it straight. A member of a comma whose value is an
//   object of another form ((t = rom_s, rom_s).m) is read inside the comma
//   in that object's form.
// - A member read from a value on the stack becomes a window
//   (readThroughWindow): the chain of members, bit-fields and constant
//   indexes one member at their sum over the value, read as a part of the
//   value's size (I_INDXRAMn of it; behind a variable index, the array that
//   index steps through, arrayMemberSize), or, for a scalar, a bit-field's
//   byte or a structure of more than 4 bytes behind variable indexes, read
//   from the stack at the member plus the sum of the indexes; the code
//   generator copies only that part. A window over an assignment kept on the
//   stack ((v = f()).m, (c[ix(0)] = *pp).m) reads there once the target has
//   its copy; so does an element at a variable index of a call's structure
//   assigned to a volatile object, (v = f().a[i]).m (isElementOfUnheldCall),
//   which the code generator first moves down onto the call's area.
#include "trnhold.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "cerror.h"
#include "driver.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "pcodellwalk.h"
#include "symtbl.h"
#include "trncall.h"
#include "trncategory.h"
#include "trndecl.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trntypes.h"
#include "type.h"

namespace {

// A call whose structure or union the callee leaves on the stack (one of 1
// or 2 bytes comes back in PRODL and PRODH).
bool isStackResultCall(const PcodellNode *node)
{
    return node->opcode == I_CALLX && node->size > 2;
}

// An object named without reading a pointer: a second copy of its tree
// designates the same bytes and computes nothing.
bool isNamedObject(const PcodellNode *target)
{
    if (target->opcode != I_INDXRAM8 && target->opcode != I_INDXRAM16)
        return false;
    return !anyPcodellNode(target->left, [](const PcodellNode *node) {
        switch (node->opcode) {
        case I_IDRAM8:
        case I_IDRAM16:
        case I_IDSTK:
        case I_MEMBERRAM8:
        case I_MEMBERRAM16:
        case I_INDXRAM8:
        case I_INDXRAM16:
        case I_CNST8:
        case I_CNST16:
        case I_ADD16:
            return false;
        default:
            return true;
        }
    });
}

bool isVolatileObject(const PcodellNode *node)
{
    return node != nullptr && node->type != nullptr && (node->type->qualifiers & Q_VOLATILE) != 0;
}

bool inRange(int op, int first, int last) { return op >= first && op <= last; }

// A read of a scalar (not of a structure: I_INDXRAM8 .. designate one).
bool isScalarRead(int op)
{
    return inRange(op, I_IND8RAM8, I_IND32RAM8) || inRange(op, I_IND8RAM16, I_IND32RAM16) ||
           inRange(op, I_IND8ROM16, I_IND32ROM16) || inRange(op, I_IND8ROM24, I_IND32ROM24);
}

// An operation that computes a value from its operands and changes nothing:
// names, reads, members, constants, conversions and the operators without
// an assignment (no call, no step, no label of '?:', '&&' or '||').
bool isPureOperation(int op)
{
    return inRange(op, I_ADD8, I_MOD32U) || inRange(op, I_IDROM16, I_MEMBERROM24) || inRange(op, I_BAND8, I_BAND32) ||
           inRange(op, I_BOR8, I_BOR32) || inRange(op, I_BXOR8, I_BXOR32) || inRange(op, I_SHR8, I_SHR32) ||
           inRange(op, I_SHL8, I_SHL32) || inRange(op, I_COM8, I_COM32) || inRange(op, I_C8TO16S, I_C32TO24) ||
           inRange(op, I_CNST8, I_CNSTF);
}

// A structure in data memory (with `programMemory`, in program memory too)
// whose address computes nothing and reads no volatile object, and reads a
// pointer only from a variable or an element (not through another pointer):
// designated a second time right after a store into it, it names the same
// bytes (the store cannot have changed the variables its address reads,
// which lie outside it). Its own type may be volatile.
bool isStableDesignator(const PcodellNode *target, bool programMemory = false)
{
    const int op = target->opcode;
    if (op != I_INDXRAM8 && op != I_INDXRAM16 && (!programMemory || (op != I_INDXROM16 && op != I_INDXROM24)))
        return false;
    return !anyPcodellNode(target->left, [](const PcodellNode *node) {
        if (!isPureOperation(node->opcode) || isVolatileObject(node))
            return true;
        return isScalarRead(node->opcode) &&
               anyPcodellNode(node->left, [](const PcodellNode *inner) { return isScalarRead(inner->opcode); });
    });
}

// A designator whose address makes a call (`c[ix(0)]`).
bool addressCalls(const PcodellNode *designator)
{
    return anyPcodellNode(designator->left,
                          [](const PcodellNode *node) { return node->opcode >= I_CALL && node->opcode <= I_CALLX; });
}

// A structure of the frame (a local, a parameter, a temporary, or a member
// or element of one), not one a pointer read from the frame leads to.
bool isFrameObject(const PcodellNode *designator)
{
    const PcodellNode *node = designator;
    while (node != nullptr) {
        switch (node->opcode) {
        case I_IDSTK:
            return true;
        case I_INDXRAM8:
        case I_INDXRAM16:
        case I_MEMBERRAM8:
        case I_MEMBERRAM16:
        case I_ADD16:
            node = node->left;
            break;
        default:
            return false;
        }
    }
    return false;
}

// A named structure that is not volatile: the code generator copies it
// where an assignment's value goes, and takes it as the value itself.
bool isPlainNamedObject(const PcodellNode *value) { return isNamedObject(value) && !isVolatileObject(value); }

bool mentionsVariable(const PcodellNode *tree, const SymtblEntry *sym)
{
    return anyPcodellNode(tree, [sym](const PcodellNode *node) {
        return isPcodellIdentifier(node) && node->data.expr.sym == sym;
    });
}

// One node of the walk: its link, whether its value is thrown away, and
// where it hangs (the parent's code, 0 for the root; the right kid or not).
struct Place {
    PcodellNode **link;
    bool discarded;
    int parent;
    bool rightKid;
    size_t depth;
    // The parent's value is thrown away, and it assigns to a volatile object.
    bool parentDiscarded;
    bool parentVolatileTarget;
};

// The outermost of the commas whose value the node at `depth` is (its own
// depth when it is no comma's value).
size_t commaChainTop(const std::vector<Place> &path, size_t depth)
{
    while (depth > 0 && path[depth].rightKid && (*path[depth - 1].link)->opcode == I_RIGHT)
        --depth;
    return depth;
}

// The assignment or the return that takes the value at `depth` (through
// commas whose value it is), which a rebuilt value may let take it another
// way (inside the comma, in each arm); else `depth` itself.
size_t takerOf(const std::vector<Place> &path, size_t depth)
{
    const size_t top = commaChainTop(path, depth);
    if (top == 0)
        return depth;
    const int op = (*path[top - 1].link)->opcode;
    return (op == I_MOVX && path[top].rightKid) || op == I_RETX ? top - 1 : depth;
}

// A member of a value in access RAM (-Oa+) is reached by the near forms; the
// frame temporary that now holds the value is reached by the far ones, as
// every frame object is. `path` leads from the root to the held value: the
// members, indexes and the read above it (and above the commas it is the
// value of) take the far forms.
void reachThroughFrame(const std::vector<Place> &path, size_t depth)
{
    bool address = false;  // the node below is an address, not a structure
    for (size_t i = depth; i-- > 0;) {
        PcodellNode *node = *path[i].link;
        const int op = node->opcode;
        if (!address) {
            // A comma whose value is the held one passes it on.
            if (op == I_RIGHT && path[i + 1].rightKid)
                continue;
            if (op == I_MEMBERRAM8)
                node->opcode = I_MEMBERRAM16;
            else if (op == I_BITFRAM8)
                node->opcode = I_BITFRAM16;
            else
                return;
            address = true;
        } else if (op == I_INDXRAM8) {
            node->opcode = I_INDXRAM16;
            address = false;
        } else if (op >= I_IND8RAM8 && op < I_INDXRAM8) {
            node->opcode = op + (I_IND8RAM16 - I_IND8RAM8);
            return;
        } else if (op != I_ADD16) {
            return;
        }
    }
}

// Where a call's structure goes straight from the stack.
bool takenFromStack(const Place &at)
{
    // The value of an assignment to a volatile object is the value written,
    // which the object is not read back for: the code generator gives it a
    // place of its own unless it is thrown away.
    if (at.rightKid && at.parent == I_MOVX)
        return at.parentDiscarded || !at.parentVolatileTarget;
    return at.discarded || (at.rightKid && at.parent == I_ARGX) || at.parent == I_RETX;
}

// The address forms of a designator, by address width: the access bank's
// (-Oa+), data memory's, near and far program memory's. -1 for none.
int designatorForm(int op)
{
    switch (op) {
    case I_INDXRAM8:
        return 0;
    case I_INDXRAM16:
        return 1;
    case I_INDXROM16:
        return 2;
    case I_INDXROM24:
        return 3;
    default:
        return -1;
    }
}

const int kReadForms[] = {I_IND8RAM8, I_IND8RAM16, I_IND8ROM16, I_IND8ROM24};
const int kBitForms[] = {I_BITFRAM8, I_BITFRAM16, I_BITFROM16, I_BITFROM24};

// The form of a member or bit-field node (the address of a part), -1 for
// another node.
int partForm(int op)
{
    if (op >= I_MEMBERRAM8 && op <= I_MEMBERROM24)
        return op - I_MEMBERRAM8;
    for (int form = 0; form < 4; ++form) {
        if (op == kBitForms[form])
            return form;
    }
    return -1;
}

// The form of a read of 1 to 4 bytes (1 .. 4 in `size`) or of a designator
// (5), -1 for another node.
int readForm(int op, int &size)
{
    for (int form = 0; form < 4; ++form) {
        if (op >= kReadForms[form] && op < kReadForms[form] + 5) {
            size = op - kReadForms[form] + 1;
            return form;
        }
    }
    return -1;
}

// The type of a part placed in an object of `holder`'s type: the location
// and range of the holder's, its qualifiers too; a pointer's (a part's
// address) pointed-to type so placed, level by level through arrays.
Type *placedType(const Type *type, const Type *holder)
{
    Type *copy = copyType(type);
    Type *level = copy->type == POINTER_TYPE ? copy->next : copy;
    for (; level != nullptr; level = level->next) {
        level->location = holder->location;
        level->range = holder->range;
        level->qualifiers |= holder->qualifiers & (Q_CONST | Q_VOLATILE);
        if (level->type != ARRAY_TYPE)
            break;
    }
    return copy;
}

// The read at *root of a part of the object the steps lead to, in the forms
// of that object (`form`, its type `holder`): the members, bit-fields,
// indexes, designators and the read on the way. An index into far program
// memory is added in 24 bits.
void readInForm(PcodellNode **root, const std::vector<bool> &steps, int form, const Type *holder)
{
    PcodellNode **link = root;
    for (bool right : steps) {
        PcodellNode *node = *link;
        const int op = node->opcode;
        int size = 0;
        const int read = readForm(op, size);
        const int part = partForm(op);
        if (read >= 0) {
            node->opcode = kReadForms[form] + size - 1;
        } else if (part >= 0) {
            node->opcode = op >= I_MEMBERRAM8 ? I_MEMBERRAM8 + form : kBitForms[form];
        } else if (op == I_ADD16 && form == 3) {
            node->opcode = I_ADD24;
            node->right = trnConvert(node->right, signedTypeOfSize(3), node->right->pos);
        }
        node->type = placedType(node->type, holder);
        link = right ? &node->right : &node->left;
    }
}

// An arm's value once the left operands of its commas are done.
PcodellNode **commaValue(PcodellNode **arm)
{
    while ((*arm)->opcode == I_RIGHT && (*arm)->right != nullptr)
        arm = &(*arm)->right;
    return arm;
}

// The form a part of an arm's value is read in: an object's own (in data or
// program memory), an assignment's target's; -1 for a call and a '?:',
// read in the chain's own form (the walk then holds the call, or reads in
// the arms of the '?:'); -2 for what does not fit.
int armForm(const PcodellNode *value)
{
    const int form = designatorForm(value->opcode);
    if (form >= 0)
        return form;
    if (value->opcode == I_MOVX && value->left != nullptr && designatorForm(value->left->opcode) >= 0)
        return designatorForm(value->left->opcode);
    if (isStackResultCall(value) || value->opcode == I_CONDX)
        return -1;
    return -2;
}

// The read above a part of a structure value at `depth` (the part's member
// or bit-field at depth - 1): up through members, bit-fields, constant and
// variable indexes and the designators of inner structures, to the read of a
// scalar or of an inner structure of 1 to 4 bytes (`size` 1 to 4) or, with
// `whole`, to the designator of a larger one that no part is taken of
// (`size` 5). False when the way holds anything else.
bool readAbove(const std::vector<Place> &path, size_t depth, bool whole, size_t &at, int &size)
{
    if (depth == 0 || path[depth].rightKid)
        return false;
    const int form = partForm((*path[depth - 1].link)->opcode);
    if (form < 0)
        return false;
    for (at = depth - 1; at-- > 0;) {
        if (path[at + 1].rightKid)
            return false;
        const int op = (*path[at].link)->opcode;
        if (readForm(op, size) == form) {
            // The designator of an inner structure that a part is taken of
            // further up; else the read of a scalar, or the inner structure
            // as the value (one of 1 to 4 bytes read as a scalar).
            const int above = at > 0 && !path[at].rightKid ? partForm((*path[at - 1].link)->opcode) : -1;
            if (above != form)
                return size < 5 || whole;
        } else if (partForm(op) != form && op != I_ADD16) {
            return false;
        }
    }
    return false;
}

// The read above at `at` rebuilt over `value` in place of the node the steps
// lead to: (x, v).m as (x, v.m), the commas taking the read's type. The read
// itself when `value` is no comma. The node at the end of the steps is
// replaced, not freed.
PcodellNode *readInsideCommas(PcodellNode *read, const std::vector<bool> &steps)
{
    PcodellNode **spot = &read;
    for (bool right : steps)
        spot = right ? &(*spot)->right : &(*spot)->left;
    PcodellNode *comma = *spot;
    if (comma->opcode != I_RIGHT)
        return read;
    PcodellNode **value = commaValue(spot);
    *spot = *value;
    *value = read;
    for (PcodellNode *pair = comma; pair != read; pair = pair->right) {
        pair->type = copyType(read->type);
        pair->size = isStructOrUnion(read->type) ? read->size : 0;
    }
    return comma;
}

// (c ? a : b).m where the arms fit: c ? a.m : b.m, a conditional of the
// member's value (m a member of a member, an element, a bit of either), or of
// the inner structure the chain designates, with no structure of the size of
// a and b to hold. With anyArms (the frame has no room to hold the value)
// the arms are objects in data or program memory, assignments, calls and
// '?:' (the walk then reads those further), each behind commas or not:
// (x, a).m reads (x, a.m). Else both are objects of the chain's own form.
// `path` leads from the root to the conditional at `depth`; the read above
// it, at depth `read`, becomes the conditional. False when the form does
// not fit.
bool readInEachArm(const std::vector<Place> &path, size_t depth, size_t &read, bool anyArms)
{
    PcodellNode *cond = *path[depth].link;
    PcodellNode *separator = cond->right->left;
    PcodellNode *first = separator->left;
    PcodellNode *second = separator->right->right;
    size_t at = 0;
    int size = 0;
    if (!readAbove(path, depth, anyArms, at, size))
        return false;
    const int chainForm = partForm((*path[depth - 1].link)->opcode);
    const int firstForm = armForm(*commaValue(&first));
    const int secondForm = armForm(*commaValue(&second));
    if (anyArms ? firstForm == -2 || secondForm == -2
                : first->opcode != second->opcode || designatorForm(first->opcode) != chainForm)
        return false;
    // The way down from the read to the conditional, to find its place in a
    // copy of the read.
    std::vector<bool> rightSteps;
    for (size_t i = at; i < depth; ++i)
        rightSteps.push_back(path[i + 1].rightKid);
    PcodellNode *whenTrue = *path[at].link;
    Type *type = copyType(whenTrue->type);
    const int32_t valueSize = whenTrue->size;
    *path[depth].link = first;
    PcodellNode *whenFalse = copyPcodellTree(whenTrue);
    PcodellNode **spot = &whenFalse;
    for (bool right : rightSteps)
        spot = right ? &(*spot)->right : &(*spot)->left;
    freePcodellTree(*spot);
    *spot = second;
    if (firstForm >= 0 && firstForm != chainForm)
        readInForm(&whenTrue, rightSteps, firstForm, (*commaValue(&first))->type);
    if (secondForm >= 0 && secondForm != chainForm)
        readInForm(&whenFalse, rightSteps, secondForm, (*commaValue(&second))->type);
    separator->left = readInsideCommas(whenTrue, rightSteps);
    separator->right->right = readInsideCommas(whenFalse, rightSteps);
    if (size == 5) {
        // The inner structure's '?:', in data memory as every one is.
        cond->size = valueSize;
        if (type->location != RAM_LOC) {
            type->location = RAM_LOC;
            type->range = getDefaultRange(RAM_LOC);
        }
    } else {
        cond->opcode = I_COND8 + size - 1;
        cond->size = 0;
    }
    cond->type = type;
    *path[at].link = cond;
    read = at;
    return true;
}

// A comma at `depth` whose value is an object of another form than the
// member or bit-field taken of the comma.
bool endsInOtherForm(const std::vector<Place> &path, size_t depth)
{
    if (depth == 0 || path[depth].rightKid)
        return false;
    const int chainForm = partForm((*path[depth - 1].link)->opcode);
    const int valueForm = designatorForm((*commaValue(path[depth].link))->opcode);
    return chainForm >= 0 && valueForm >= 0 && valueForm != chainForm;
}

// (x, v).m where the frame has no room to hold v, a call's structure or a
// '?:': (x, v.m), so that only the part is read (from the stack, or in each
// arm). Also where v is an object of another form than the comma's (a
// structure in program memory giving the value of an assignment to one in
// data memory): the part is read in v's own form. `path` leads to the comma at `depth`; the read above it, at depth
// `read`, becomes the comma. False when the form does not fit.
bool readInsideComma(const std::vector<Place> &path, size_t depth, size_t &read)
{
    size_t at = 0;
    int size = 0;
    if (!readAbove(path, depth, true, at, size))
        return false;
    std::vector<bool> rightSteps;
    for (size_t i = at; i < depth; ++i)
        rightSteps.push_back(path[i + 1].rightKid);
    const PcodellNode *value = *commaValue(path[depth].link);
    const int valueForm = designatorForm(value->opcode);
    if (valueForm >= 0 && valueForm != partForm((*path[depth - 1].link)->opcode))
        readInForm(path[at].link, rightSteps, valueForm, value->type);
    *path[at].link = readInsideCommas(*path[at].link, rightSteps);
    read = at;
    return true;
}

// v = c ? a : b, its value used, v a volatile object the frame has no room
// to hold the value for: c ? (v = a) : (v = b), each arm's assignment giving
// the value as assignments do.
PcodellNode *assignInEachArmWithValue(PcodellNode *move)
{
    PcodellNode *cond = move->right;
    PcodellNode *target = move->left;
    PcodellNode *separator = cond->right->left;
    PcodellNode *falsePart = separator->right;
    const SourcePos pos = move->pos;
    separator->left = translateAssign(target, separator->left, 0, pos);
    falsePart->right = translateAssign(copyPcodellTree(target), falsePart->right, 0, pos);
    separator->type = copyType(separator->left->type);
    falsePart->type = copyType(falsePart->right->type);
    move->left = nullptr;
    move->right = nullptr;
    freePcodellTree(move);
    return cond;
}

// x = c ? a : b, its value thrown away: c ? (x = a) : (x = b), the
// conditional without a value. The arms' assignments are built by the
// translation's own rules; x's tree serves the first, a copy the second.
PcodellNode *assignInEachArm(PcodellNode *move)
{
    PcodellNode *cond = assignInEachArmWithValue(move);
    cond->opcode = I_COND;
    cond->size = 0;
    cond->type = copyType(getPredefinedType(PREDEF_VOID));
    return cond;
}

// Whether the temporary would be one the statement does not use yet.
std::function<bool(const SymtblEntry *)> usedBy(const Type *type, const PcodellNode *statement)
{
    return [type, statement](const SymtblEntry *sym) {
        return !typesCompatible(sym->data.var.type, type, 0) || mentionsVariable(statement, sym);
    };
}

// (#t = value, #t) with #t a frame temporary of the value's type that the
// statement does not use yet.
PcodellNode *heldInFrame(PcodellNode *value, const PcodellNode *statement)
{
    const SourcePos pos = value->pos;
    DiagnosticPosition at(pos);
    const Type *type = value->type;
    SymtblEntry *temporary = frameTemporary(type, usedBy(type, statement));
    PcodellNode *fill = translateAssign(translateVariable(temporary, pos), value, 0, pos);
    return makeRightPair(fill, translateVariable(temporary, pos), pos);
}


// An assignment of a structure whose value the expression uses, where the
// code generator would hold that value in a temporary of its size: a
// volatile target's value is the value written (the object is not read
// back), which a plain named structure outside the frame gives as it is
// when the target is named outside it too; any other target's is the target
// itself, which the code generator takes as the value only when it is named
// outside the frame (a frame object's value it would hold in a temporary of
// its size too).
bool valueNeedsPlace(const PcodellNode *move)
{
    if (isVolatileObject(move->left))
        return !isPlainNamedObject(move->right) || isFrameObject(move->right) || !isNamedObject(move->left) ||
               isFrameObject(move->left);
    return !isNamedObject(move->left) || isFrameObject(move->left);
}

// A copy of a designator that names the same bytes again: a frame object's
// in the far forms (under -Oa+ a local is read by the near ones, which the
// code generator takes as an address, not as a frame object it copies from).
PcodellNode *designatedAgain(const PcodellNode *designator)
{
    PcodellNode *copy = copyPcodellTree(designator);
    if (!isFrameObject(copy))
        return copy;
    for (PcodellNode *node = copy; node != nullptr && node->opcode != I_IDSTK; node = node->left) {
        if (node->opcode == I_INDXRAM8)
            node->opcode = I_INDXRAM16;
        else if (node->opcode == I_MEMBERRAM8)
            node->opcode = I_MEMBERRAM16;
    }
    return copy;
}

// The designator an assignment's value is read from again, or null: t of
// t = v when t designates the same bytes again and is not volatile (a
// volatile object is not read back), else v when it does and is not
// volatile.
const PcodellNode *designatedValue(const PcodellNode *move)
{
    if (!isVolatileObject(move->left) && isStableDesignator(move->left))
        return move->left;
    if (!isVolatileObject(move->right) && isStableDesignator(move->right, true))
        return move->right;
    return nullptr;
}

// Where a structure value that the expression must hold goes: the one
// decision for every form (a call's structure that is not taken straight, a
// '?:' of structures, a comma's structure, an assignment's value used
// further).
enum class Held {
    // No place: the value is its own (an assignment's value that its named
    // target gives, or that its target or source read again gives).
    Own,
    // A hidden local of the function's frame, shared by the statements of
    // the function, never by two values of one statement.
    Frame,
    // The frame has no room left for one: the value goes straight to where
    // it is used (each arm of a '?:' assigns or is read, an assignment goes
    // inside a comma, the outer of two assignments first), or on the
    // software stack (a call's structure stays where the call left it, any
    // other source is pushed whole), never into the code generator's
    // temporary block at its size.
    Unheld,
};

Held heldPlace(const PcodellNode *value, const PcodellNode *statement)
{
    if (value->opcode == I_MOVX && (!valueNeedsPlace(value) || designatedValue(value) != nullptr))
        return Held::Own;
    return frameTemporaryFits(value->type, usedBy(value->type, statement)) ? Held::Frame : Held::Unheld;
}

// The assignment t = v whose value is used, rebuilt so that the value has a
// place of its own (heldPlace: Own or Frame): (t = v, t) or (t = v, v) with
// the designator read again; else ((#t = v, t = #t), #t) with a frame
// temporary.
PcodellNode *assignedValueWithPlace(PcodellNode *move, const PcodellNode *statement)
{
    const SourcePos pos = move->pos;
    if (const PcodellNode *again = designatedValue(move))
        return makeRightPair(move, designatedAgain(again), pos);
    DiagnosticPosition at(pos);
    const Type *type = move->type;
    SymtblEntry *temporary = frameTemporary(type, usedBy(type, statement));
    PcodellNode *fill = translateAssign(translateVariable(temporary, pos), move->right, 0, pos);
    move->right = translateVariable(temporary, pos);
    return makeRightPair(makeRightPair(fill, move, pos), translateVariable(temporary, pos), pos);
}

// An assignment of a structure whose value is used and has no place
// (heldPlace: Unheld).
bool isUnplacedAssignment(const PcodellNode *move, const PcodellNode *statement)
{
    return move != nullptr && move->opcode == I_MOVX && move->type != nullptr && isStructOrUnion(move->type) &&
           heldPlace(move, statement) == Held::Unheld;
}

// A value the frame has no room left to hold (heldPlace: Unheld).
bool isUnheld(const PcodellNode *value, const PcodellNode *statement)
{
    return heldPlace(value, statement) == Held::Unheld;
}

// A call's structure or a '?:' of structures, which the expression holds
// where it is not taken straight.
bool isHeldKind(const PcodellNode *node)
{
    return node != nullptr && node->type != nullptr && isStructOrUnion(node->type) &&
           (isStackResultCall(node) || node->opcode == I_CONDX);
}

// A structure value that lies on the software stack where the frame has no
// room to hold it: a call's structure, or an assignment's value that the
// code generator keeps there (heldPlace: Unheld).
bool liesOnStack(const PcodellNode *value, const PcodellNode *statement)
{
    return (isStackResultCall(value) && isUnheld(value, statement)) || isUnplacedAssignment(value, statement);
}

// A structure of such a value, at a constant or a variable offset
// (I_INDXRAMn(I_MEMBERRAMn(value)), I_INDXRAMn(I_ADD16(I_MEMBERRAMn(value),
// index))): the code generator takes it from the stack where the value lies.
bool isPartOfUnheldValue(const PcodellNode *node, const PcodellNode *statement)
{
    if (node == nullptr || (node->opcode != I_INDXRAM8 && node->opcode != I_INDXRAM16))
        return false;
    const PcodellNode *address = node->left;
    if (address != nullptr && address->opcode == I_ADD16)
        address = address->left;
    if (address == nullptr || (address->opcode != I_MEMBERRAM8 && address->opcode != I_MEMBERRAM16))
        return false;
    return address->left != nullptr && liesOnStack(address->left, statement);
}

// An element at a variable index of a call's structure that the frame has
// no room to hold (I_INDXRAMn(I_ADD16(I_MEMBERRAMn(call), index))): the code
// generator moves it down onto the call's area, where it stays as a
// structure of its own while a volatile target it is assigned to gets its
// copy. Only where that area lies within the 128 bytes below the stack
// pointer that the move reaches.
bool isElementOfUnheldCall(const PcodellNode *node, const PcodellNode *statement)
{
    if (!isPartOfUnheldValue(node, statement) || node->left->opcode != I_ADD16 || node->left->right == nullptr ||
        node->left->right->opcode == I_CNST16)
        return false;
    const PcodellNode *call = node->left->left->left;
    return isStackResultCall(call) && call->data.expr.call.argBytes <= 128 && call->size <= 128;
}

// A structure value with no place where the frame has no room (heldPlace:
// Unheld) that goes on the stack, or a part of one that lies there: a call's
// structure or a '?:' of structures, a part of a call's structure, an
// assignment's value.
bool isUnheldValue(const PcodellNode *value, const PcodellNode *statement)
{
    return (isHeldKind(value) && isUnheld(value, statement)) || isPartOfUnheldValue(value, statement) ||
           isUnplacedAssignment(value, statement);
}

// Where the frame has no room for the value of t2 = v that t1 = (t2 = v)
// uses: (t1 = v, t2 = t1), t1 a structure that is no volatile one and that
// designates the same bytes again; also behind commas, t1 = (a, (t2 = v))
// as (t1 = (a, v), t2 = t1). `path` leads to the inner assignment at
// `depth`; the outer one is rebuilt in place, and `outerAt` gets its depth.
// False when t1 does not fit.
bool assignOuterFirst(const std::vector<Place> &path, size_t depth, size_t &outerAt)
{
    const size_t top = commaChainTop(path, depth);
    if (top == 0 || !path[top].rightKid)
        return false;
    PcodellNode *outer = *path[top - 1].link;
    PcodellNode *inner = *path[depth].link;
    if (outer->opcode != I_MOVX || isVolatileObject(outer->left) ||
        !(isNamedObject(outer->left) || isStableDesignator(outer->left)))
        return false;
    const SourcePos pos = outer->pos;
    *path[depth].link = inner->right;
    inner->right = copyPcodellTree(outer->left);
    // The commas now end in v: their value is a structure of v's type.
    for (size_t i = top; i < depth; ++i) {
        PcodellNode *comma = *path[i].link;
        comma->type = copyType(inner->type);
        comma->size = inner->size;
    }
    *path[top - 1].link = makeRightPair(outer, inner, pos);
    outerAt = top - 1;
    return true;
}

// The designator whose bytes are the value of an assignment that has a
// place of its own (heldPlace: Own): a named target outside the frame, a
// plain named source of a volatile named target, or the target or the source
// read again.
const PcodellNode *ownValue(const PcodellNode *move)
{
    if (!valueNeedsPlace(move))
        return isVolatileObject(move->left) ? move->right : move->left;
    return designatedValue(move);
}

// t1 = (t2 = v) where the frame has no room for its value and t2 = v has a
// place of its own: (t2 = v, t1 = x), x the designator of that place, so that
// t1's value has one too (t1's source is x, read again). C leaves the order
// of t1 and t2's stores open. False when the source is no such assignment.
bool assignInnerFirst(PcodellNode **link, const PcodellNode *statement)
{
    PcodellNode *outer = *link;
    PcodellNode *inner = outer->right;
    if (inner == nullptr || inner->opcode != I_MOVX || heldPlace(inner, statement) != Held::Own)
        return false;
    outer->right = designatedAgain(ownValue(inner));
    *link = makeRightPair(inner, outer, outer->pos);
    return true;
}

// t = (a, v) where the frame has no room to hold v: (a, t = v), t evaluated
// after a (C leaves the order of the two operands open).
PcodellNode *assignInsideComma(PcodellNode *move)
{
    PcodellNode *comma = move->right;
    move->right = comma->right;
    comma->right = move;
    comma->type = copyType(move->type);
    comma->size = move->size;
    return comma;
}

// The comma (a, (b, v)) rebuilt in place as ((a, b), v), the inner pair a
// statement.
void flattenComma(PcodellNode *comma)
{
    PcodellNode *inner = comma->right;
    comma->right = inner->right;
    inner->right = inner->left;
    inner->left = comma->left;
    comma->left = inner;
    inner->type = copyType(getPredefinedType(PREDEF_VOID));
    inner->size = 0;
}

// return (a, v), v a call's structure or a '?:' of structures (or, where the
// frame has no room to hold the call's value, a part of it): (a, return v),
// the comma without a value, so that v goes straight into the return slot.
PcodellNode *returnInsideComma(PcodellNode *ret)
{
    PcodellNode *comma = ret->left;
    ret->left = comma->right;
    comma->right = ret;
    comma->type = copyType(getPredefinedType(PREDEF_VOID));
    comma->size = 0;
    return comma;
}

// return c ? a : b of structures: c ? (return a) : (return b), the
// conditional without a value (its arms are walked again: a '?:' or a comma
// among them returns likewise).
PcodellNode *returnInEachArm(PcodellNode *ret)
{
    PcodellNode *cond = ret->left;
    PcodellNode *separator = cond->right->left;
    PcodellNode *falsePart = separator->right;
    ret->left = nullptr;
    PcodellNode *second = copyPcodellTree(ret);
    ret->left = separator->left;
    second->left = falsePart->right;
    separator->left = ret;
    falsePart->right = second;
    separator->type = copyType(getPredefinedType(PREDEF_VOID));
    falsePart->type = copyType(getPredefinedType(PREDEF_VOID));
    cond->opcode = I_COND;
    cond->size = 0;
    cond->type = copyType(getPredefinedType(PREDEF_VOID));
    return cond;
}

// The size of an array member at `offset` in a structure or union of type
// `holder` (its anonymous members' too) whose elements are of `element`'s
// size: the largest such, 0 when there is none.
int32_t arrayMemberSize(const Type *holder, int32_t offset, const Type *element)
{
    if (!isStructOrUnion(holder) || holder->data.sue.type == nullptr || element == nullptr)
        return 0;
    const uint32_t elementSize = sizeofType(element);
    int32_t largest = 0;
    for (const TagMember *m = holder->data.sue.type->data.su.members; m != nullptr; m = m->next) {
        if (m->type == nullptr || m->offset > offset)
            continue;
        if (m->offset == offset && m->type->type == ARRAY_TYPE && m->type->next != nullptr &&
            sizeofType(m->type->next) == elementSize)
            largest = std::max(largest, static_cast<int32_t>(sizeofType(m->type)));
        else if ((m->name == nullptr || m->name[0] == '\0') && isStructOrUnion(m->type))
            largest = std::max(largest, arrayMemberSize(m->type, offset - m->offset, element));
    }
    return largest;
}

// A part read from a call's structure where the frame has no room to hold
// it. The chain above the call (members, bit-fields, constant and variable
// indexes, and the designators of inner structures between them) ends in
// the read of a scalar, or in a structure or bit-field that the rest of the
// expression takes. A scalar behind variable indexes, and a structure of
// more than 4 bytes taken whole there, is read from the stack: the chain
// becomes one member at the sum of its constant offsets, indexed by the sum
// of its variable ones. Otherwise only the part that
// holds the bytes read is copied from the stack (the window: the scalar, the
// structure, the byte of the bit-field; behind a variable index, the array
// that index steps through), the chain up to it becomes one member at the
// sum of its offsets, and the rest of the expression reads the window at
// offset 0. The call may be the source of an assignment to a volatile
// object, the window then taken over the assignment (the code generator
// copies the call into the object and reads the part on the stack). `path`
// leads to the call (or the assignment) at `depth`; `windowAt` gets the depth
// of the chain's new top. False when no part is read, or the part read is
// already the window.
bool readThroughWindow(const std::vector<Place> &path, size_t depth, size_t &windowAt)
{
    if (depth == 0 || path[depth].rightKid)
        return false;
    PcodellNode *lowest = *path[depth - 1].link;
    const int form = partForm(lowest->opcode);
    if ((form != 0 && form != 1) || lowest->type == nullptr || lowest->type->next == nullptr)
        return false;
    const int member = I_MEMBERRAM8 + form;
    // Up the chain: `top` is its last node before a variable index, `end`
    // its last node; the constant offsets up to `top` add to `offset`.
    int32_t offset = lowest->data.expr.member.offset;
    size_t top = depth - 1;
    size_t end = top;
    bool variable = false;
    bool bits = lowest->opcode != member;
    for (size_t i = end; i-- > 0 && !bits && !path[i + 1].rightKid;) {
        const PcodellNode *node = *path[i].link;
        int size = 0;
        if (node->opcode == I_ADD16 && node->right != nullptr && node->type != nullptr && node->type->next != nullptr) {
            variable = variable || node->right->opcode != I_CNST16;
            if (!variable) {
                offset += node->right->data.expr.cnst.value.value.int16;
                top = i;
            }
            end = i;
        } else if (readForm(node->opcode, size) == form && i > 0 && !path[i].rightKid &&
                   partForm((*path[i - 1].link)->opcode) == form && (*path[i - 1].link)->type != nullptr &&
                   (*path[i - 1].link)->type->next != nullptr) {
            // An inner structure a member or a bit-field is taken of.
            --i;
            const PcodellNode *part = *path[i].link;
            bits = part->opcode != member;
            if (!variable) {
                offset += part->data.expr.member.offset;
                top = i;
            }
            end = i;
        } else {
            break;
        }
    }
    PcodellNode *call = lowest->left;
    const PcodellNode *user = end > 0 && !path[end].rightKid ? *path[end - 1].link : nullptr;
    int userSize = 0;
    const bool wholeUser = user != nullptr && readForm(user->opcode, userSize) == form && userSize == 5;
    if (variable && (bits || (user != nullptr && isScalarRead(user->opcode)) || wholeUser)) {
        // A scalar: READ(ADD16(MEMBER(call) at the constant offsets, the
        // variable offsets added)); a structure of more than 4 bytes that the
        // expression takes whole, its designator so. A bit-field: the byte
        // that holds it read so, the bit-field taken of that byte. Already so
        // when the chain is that member and one index (and the byte's
        // bit-field).
        if (lowest->opcode == member &&
            (bits ? end == depth - 4 && (*path[depth - 3].link)->opcode == kReadForms[form] : end == depth - 2))
            return false;
        PcodellNode *endNode = *path[end].link;
        const SourcePos pos = endNode->pos;
        int32_t constant = 0;
        PcodellNode *sum = nullptr;
        for (size_t i = depth - 1; i + 1 > end; --i) {
            PcodellNode *node = *path[i].link;
            if (node->opcode == I_ADD16 && node->right->opcode != I_CNST16) {
                sum = sum == nullptr ? node->right : translateAdd(sum, node->right, 0, pos);
                node->right = nullptr;
            } else if (node->opcode == I_ADD16) {
                constant += node->right->data.expr.cnst.value.value.int16;
            } else if (partForm(node->opcode) == form) {
                constant += node->data.expr.member.offset;
            }
        }
        if (constant < 0 || constant >= call->size)
            return false;
        const Type *addressType = bits ? (*path[end + 2].link)->type : endNode->type;
        lowest->left = nullptr;
        PcodellNode *at = newPcodellNode(member, call, nullptr, pos);
        at->data.expr.member.offset = constant;
        at->type = copyType(addressType);
        PcodellNode *address = newPcodellNode(I_ADD16, at, sum, pos);
        address->type = copyType(addressType);
        PcodellNode *replacement = address;
        if (bits) {
            PcodellNode *byte = newPcodellNode(kReadForms[form], address, nullptr, pos);
            byte->data.expr.size = 1;
            byte->size = 1;
            byte->type = copyType((*path[end + 1].link)->type);
            replacement = newPcodellNode(endNode->opcode, byte, nullptr, pos);
            replacement->data.expr.member = endNode->data.expr.member;
            replacement->data.expr.member.offset = 0;
            replacement->type = copyType(endNode->type);
        }
        *path[end].link = replacement;
        freePcodellTree(endNode);
        windowAt = end;
        return true;
    }
    // The part's size: a bit-field's byte, or what a read or a structure
    // right above takes; else (a variable index above) the array, found in
    // the structure that holds it (the address tells only its element), or
    // the rest of the value from the offset on.
    PcodellNode *topNode = *path[top].link;
    const PcodellNode *above = top > 0 && !path[top].rightKid ? *path[top - 1].link : nullptr;
    int size = 0;
    int32_t partSize = 0;
    if (bits && !variable) {
        partSize = 1;
    } else if (!variable && above != nullptr &&
               (isScalarRead(above->opcode) || readForm(above->opcode, size) == form)) {
        partSize = above->size;
    } else {
        // Else the array goes to the end of its holder: a window built
        // before (its type tells only the element), an inner structure.
        const PcodellNode *holder = top == depth - 1 ? call : *path[top + 1].link;
        if (topNode->opcode == member) {
            const int32_t at = topNode->data.expr.member.offset;
            partSize = arrayMemberSize(holder->type, at, topNode->type->next);
            if (partSize == 0 && holder != call && readForm(holder->opcode, size) == form && size == 5)
                partSize = holder->size - at;
        }
        if (partSize <= 0)
            partSize = call->size - offset;
    }
    if (partSize <= 0 || offset < 0 || offset + partSize > call->size)
        return false;
    // Already the window: the part a member's structure (the code generator
    // copies it by its size), or a window built before.
    const PcodellNode *next = depth >= 2 ? *path[depth - 2].link : nullptr;
    if (lowest->opcode == member && next != nullptr && readForm(next->opcode, size) == form && size == 5 &&
        next->size == partSize && lowest->data.expr.member.offset == offset)
        return false;
    const SourcePos pos = topNode->pos;
    lowest->left = nullptr;
    PcodellNode *at = newPcodellNode(member, call, nullptr, pos);
    at->data.expr.member.offset = offset;
    at->type = copyType(topNode->type);
    PcodellNode *window = newPcodellNode(form == 0 ? I_INDXRAM8 : I_INDXRAM16, at, nullptr, pos);
    window->data.expr.size = partSize;
    window->size = partSize;
    window->type = copyType(topNode->type->next);
    if (int whole = 0; !bits && !variable && above != nullptr && readForm(above->opcode, whole) == form && whole == 5 &&
                       above->size == partSize) {
        // A structure of more than 4 bytes taken whole (an element at a
        // constant index, a member): the window is that structure itself,
        // which the code generator takes straight from the stack.
        window->type = copyType(above->type);
        *path[top - 1].link = window;
        freePcodellTree(const_cast<PcodellNode *>(above));
        windowAt = top - 1;
        return true;
    }
    // The window's own member, or its bit-field, at offset 0.
    const bool bitField = partForm(topNode->opcode) == form && topNode->opcode != member;
    PcodellNode *start = newPcodellNode(bitField ? topNode->opcode : member, window, nullptr, pos);
    if (bitField)
        start->data.expr.member = topNode->data.expr.member;
    start->data.expr.member.offset = 0;
    start->type = copyType(topNode->type);
    *path[top].link = start;
    freePcodellTree(topNode);
    windowAt = top;
    return true;
}

// A subtree rebuilt while the walk was inside it is walked again from its
// root: the places still pending below that root (links into nodes the
// rebuild moved or freed) go, the root's place comes back.
void walkAgainFrom(std::vector<Place> &pending, const Place &root)
{
    while (!pending.empty() && pending.back().depth > root.depth)
        pending.pop_back();
    pending.push_back(root);
}

void holdInTree(PcodellNode **root)
{
    std::vector<Place> pending{{root, true, 0, false, 0, false, false}};
    std::vector<Place> path;
    while (!pending.empty()) {
        const Place at = pending.back();
        pending.pop_back();
        PcodellNode *node = *at.link;
        if (node == nullptr)
            continue;
        path.resize(at.depth);
        path.push_back(at);
        if (node->opcode == I_RIGHT && node->right != nullptr && node->right->opcode == I_RIGHT &&
            node->type != nullptr && isStructOrUnion(node->type) && node->size > 0 && isUnheld(node, *root)) {
            // (a, (b, v)) as ((a, b), v) where the frame has no room for v:
            // the value one comma deep, where the code generator takes a
            // call's structure, a '?:' or an assignment's value after a
            // comma straight; walked again, from what takes the value.
            flattenComma(node);
            walkAgainFrom(pending, path[takerOf(path, at.depth)]);
            continue;
        }
        if (at.discarded && node->opcode == I_MOVX && node->right != nullptr && node->right->opcode == I_CONDX &&
            (isNamedObject(node->left) || addressCalls(node->left) || isUnheld(node->right, *root))) {
            // Each arm assigns the target: a named one; one whose address
            // makes a call (in an index), which each arm designates, the
            // call made once either way (C leaves the order of the target
            // and the value open), rather than hold the value in the frame
            // and copy it on through the stack; any other where the frame
            // has no room for the value.
            node = *at.link = assignInEachArm(node);
        } else if (node->opcode == I_MOVX && node->right != nullptr && node->right->opcode == I_RIGHT &&
                   isUnheldValue(node->right->right, *root)) {
            *at.link = assignInsideComma(node);
            // An assignment whose value is used is walked again from what
            // takes the value, which may now take it inside the comma too.
            const size_t top = commaChainTop(path, at.depth);
            walkAgainFrom(pending, at.discarded || top == 0 ? at : path[top - 1]);
            continue;
        } else if (!at.discarded && node->opcode == I_MOVX && isStructOrUnion(node->type) && valueNeedsPlace(node)) {
            if (!isUnheld(node, *root)) {
                PcodellNode *rebuilt = assignedValueWithPlace(node, *root);
                // The assignment is now a comma's left operand, its value
                // thrown away; the value comes from the right operand.
                *at.link = rebuilt;
                if (isFrameObject(rebuilt->right))
                    reachThroughFrame(path, at.depth);
                // Walked again from the outermost comma whose value it is,
                // so that a part taken of that comma is read in the form
                // of the value's object ((x, (t = rom_s)).m).
                walkAgainFrom(pending, path[commaChainTop(path, at.depth)]);
                continue;
            }
            if (size_t outer = 0; assignOuterFirst(path, at.depth, outer)) {
                // Walked again from the outer assignment, now a comma.
                walkAgainFrom(pending, path[outer]);
                continue;
            }
            // The inner of two assignments first, where its value has a
            // place: walked again from the comma, whose value is the outer.
            if (assignInnerFirst(at.link, *root)) {
                walkAgainFrom(pending, at);
                continue;
            }
            // Here the frame has no room for the value. Each arm of a '?:'
            // assigns the target (designating it again) and gives the
            // value; the conditional is walked again.
            if (node->right->opcode == I_CONDX) {
                *at.link = assignInEachArmWithValue(node);
                // From what takes the value (through commas), which may
                // now take a '?:' (an outer assignment, in each arm too).
                const size_t top = commaChainTop(path, at.depth);
                walkAgainFrom(pending, path[top > 0 ? top - 1 : top]);
                continue;
            }
            // t = (a, v) becomes (a, t = v), walked again from what takes
            // the value (an outer assignment may now take it inside too).
            if (node->right->opcode == I_RIGHT && node->right->right != nullptr) {
                *at.link = assignInsideComma(node);
                const size_t top = commaChainTop(path, at.depth);
                walkAgainFrom(pending, path[top > 0 ? top - 1 : top]);
                continue;
            }
            // Else the value goes on the stack, where the code generator
            // copies it into the target and keeps it for what takes the
            // value: a call's structure stays where the call left it (an
            // element of one at a variable index, assigned to a volatile
            // object, is moved down over the call's area; an assignment's
            // value kept so stays too), any other source is pushed whole.
            if (!isStackResultCall(node->right) && node->right->opcode != I_MOVX &&
                !(isElementOfUnheldCall(node->right, *root) && isVolatileObject(node->left) &&
                  isNamedObject(node->left)))
                node->data.expr.move.pushed = 1;
            // Only the part of the value that is read is taken from the
            // stack: walked again from the window's start.
            if (size_t top = 0; readThroughWindow(path, at.depth, top)) {
                walkAgainFrom(pending, path[top]);
                continue;
            }
        } else if (node->opcode == I_RETX && isHeldKind(node->left) && node->left->opcode == I_CONDX) {
            // Each arm returns its own value, so that the return takes no
            // more stack than an if with two returns: holding the chosen
            // value in the frame would add its size twice (the temporary and
            // the copy into it).
            node = *at.link = returnInEachArm(node);
        } else if (node->opcode == I_RETX && node->left != nullptr && node->left->opcode == I_RIGHT &&
                   (isHeldKind(*commaValue(&node->left)) || isUnheldValue(*commaValue(&node->left), *root))) {
            // The return goes inside the comma, and is walked again there.
            *at.link = returnInsideComma(node);
            pending.push_back(at);
            continue;
        } else if (size_t read = 0; node->opcode == I_RIGHT &&
                                    (isUnheldValue(*commaValue(at.link), *root) || endsInOtherForm(path, at.depth)) &&
                                    readInsideComma(path, at.depth, read)) {
            // The comma now reads the part of its value: walked again from
            // there, or from what takes that value.
            walkAgainFrom(pending, path[takerOf(path, read)]);
            continue;
        } else if (size_t read = 0; node->opcode == I_CONDX &&
                                    readInEachArm(path, at.depth, read, isUnheld(node, *root))) {
            // The conditional now reads a value in each arm: walked again
            // from there, or from what takes that value.
            walkAgainFrom(pending, path[takerOf(path, read)]);
            continue;
        } else if (node->type != nullptr && isStructOrUnion(node->type) &&
                   ((isStackResultCall(node) && !takenFromStack(at)) || node->opcode == I_CONDX) &&
                   heldPlace(node, *root) == Held::Frame) {
            // Held in the frame where it has room (the statement's tree as
            // it stands: the temporaries given to its other values are in
            // it). A value it has none left for goes another way: a '?:'
            // was read, assigned or returned in each arm above or is pushed
            // as an argument, a call's structure is read through a window
            // below or taken from the stack where it is used.
            *at.link = heldInFrame(node, *root);
            reachThroughFrame(path, at.depth);
            // The pair is walked again: its call is now taken from the
            // stack, its '?:' assigns in each arm.
            pending.push_back(at);
            continue;
        } else if (size_t top = 0; isHeldKind(node) && isStackResultCall(node) && !takenFromStack(at) &&
                   readThroughWindow(path, at.depth, top)) {
            // Walked again from the window's start, the call under it.
            walkAgainFrom(pending, path[top]);
            continue;
        }
        // A value is thrown away: the root's, a comma's left operand's, the
        // store into a static parameter's object that an argument is
        // (I_ARGNOP), and the right operand's of a comma, of a conditional
        // without a value and of its arms when their own is.
        const int op = node->opcode;
        const bool passesOn = op == I_RIGHT || op == I_LEFT || op == I_CONDSEP || op == I_COND;
        const bool volatileTarget = op == I_MOVX && isVolatileObject(node->left);
        pending.push_back({&node->right, (passesOn && at.discarded) || op == I_ARGNOP, op, true, at.depth + 1,
                           at.discarded, volatileTarget});
        pending.push_back({&node->left, op == I_RIGHT || ((op == I_LEFT || op == I_CONDSEP) && at.discarded), op,
                           false, at.depth + 1, at.discarded, volatileTarget});
    }
}

} // namespace

void holdStructureValues(PcodellList *body)
{
    if (getErrorCount() != 0)
        return;
    for (PcodellList *item = body; item != nullptr; item = item->next)
        holdInTree(&item->tree);
}
