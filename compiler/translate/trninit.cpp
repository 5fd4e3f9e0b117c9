// Initialisers: the initial values of a declared object from the items of its
// initializer.
//
// A static object gets one constant byte (or one byte of a symbol's address)
// per byte of the object, lowest address first, in its symbol's initial-value
// list. An automatic object gets run-time assignments, one tree per scalar
// value, and I_INITX trees that copy constant bytes (strings, the zeros of
// elements and members left out).
#include <cstring>

#include "cerror.h"
#include "idata.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "symtbl.h"
#include "targetfloat.h"
#include "tqassert.h"
#include "trncall.h"
#include "trncategory.h"
#include "trnentry.h"
#include "trnexpr.h"
#include "trnexprtypes.h"
#include "trninit.h"
#include "trnsizelimits.h"
#include "type.h"

namespace {

// No object of the target is larger than its 24-bit address space.
const uint64_t kMaxObjectBytes = 0x1000000;

// The list being built, with its last item and its length.
struct Bytes {
    IData *head = nullptr;
    IData *tail = nullptr;
    uint64_t count = 0;

    void add(IData *item)
    {
        if (tail == nullptr)
            head = item;
        else
            tail->next = item;
        tail = item;
        ++count;
    }
    void addValue(uint8_t value)
    {
        IData *item = newIData();
        item->type = VALUE_INITIALIZER;
        item->value = value;
        add(item);
    }
    void addZeros(uint64_t n)
    {
        for (uint64_t i = 0; i < n; ++i)
            addValue(0);
    }
    // Zeros up to `n` items (after an error left an object short).
    void fillTo(uint64_t n)
    {
        if (count < n)
            addZeros(n - count);
    }
    void addList(const Bytes &list)
    {
        if (list.head == nullptr)
            return;
        if (tail == nullptr)
            head = list.head;
        else
            tail->next = list.head;
        tail = list.tail;
        count += list.count;
    }
    void addTree(PcodellNode *tree)
    {
        IData *item = newIData();
        item->type = EXPRESSION_INITIALIZER;
        item->tree = tree;
        add(item);
    }
};

// One level of the walk over the items.
struct Walk {
    InitItem *cursor;
    bool automatic;
    const char *object;  // the name of the object being initialised
};

bool at(const Walk &walk, uint8_t kind)
{
    return walk.cursor != nullptr && walk.cursor->type == kind;
}

bool atEnd(const Walk &walk)
{
    return walk.cursor == nullptr;
}

void next(Walk &walk)
{
    walk.cursor = walk.cursor->next;
}

// Moves past the next closing brace (or to the end).
void skipPastClose(Walk &walk)
{
    while (walk.cursor != nullptr && walk.cursor->type != INIT_CLOSE_BRACE)
        next(walk);
    if (walk.cursor != nullptr)
        next(walk);
}

// The end of a braced list: its closing brace, or 1218 when items are left
// over before it.
void closeBracedList(Walk &walk)
{
    if (at(walk, INIT_CLOSE_BRACE)) {
        next(walk);
    } else if (!atEnd(walk)) {
        cerror(1218);
        skipPastClose(walk);
    }
}

// Moves past one value, or past one braced list with what it nests.
void skipOne(Walk &walk)
{
    if (at(walk, INIT_EXPRESSION)) {
        next(walk);
        return;
    }
    if (!at(walk, INIT_OPEN_BRACE))
        return;
    int depth = 0;
    do {
        if (walk.cursor->type == INIT_OPEN_BRACE)
            ++depth;
        else if (walk.cursor->type == INIT_CLOSE_BRACE)
            --depth;
        next(walk);
    } while (walk.cursor != nullptr && depth > 0);
}

// Moves past the items left in the list, up to its closing brace.
void skipRest(Walk &walk)
{
    while (!atEnd(walk) && !at(walk, INIT_CLOSE_BRACE)) {
        const InitItem *before = walk.cursor;
        skipOne(walk);
        if (walk.cursor == before)
            next(walk);
    }
}

// A value item holding a string literal's identifier.
bool isStringItem(const InitItem *item)
{
    return item != nullptr && item->type == INIT_EXPRESSION && item->tree != nullptr &&
           isPcodellIdentifier(item->tree) && item->tree->data.expr.sym != nullptr &&
           item->tree->data.expr.sym->literal != nullptr;
}

// The size of a character of a string literal's symbol: 1, or 2 for a wide
// literal.
uint64_t literalCharSize(const SymtblEntry *sym)
{
    return sizeofType(sym->data.var.type->next);
}

// Takes the tree of the value item at the cursor.
PcodellNode *takeValue(Walk &walk)
{
    PcodellNode *tree = walk.cursor->tree;
    walk.cursor->tree = nullptr;
    next(walk);
    return tree;
}

SourcePos positionOf(const Walk &walk, const PcodellNode *target)
{
    if (target != nullptr)
        return target->pos;
    return walk.cursor != nullptr ? walk.cursor->pos : SourcePos{};
}

uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// An I_INITX tree that copies the constant bytes to the object at `address`.
PcodellNode *copyBytes(PcodellNode *address, IData *bytes, SourcePos pos)
{
    PcodellNode *node = newPcodellNode(I_INITX, address, nullptr, pos);
    node->data.expr.init = bytes;
    return node;
}

// An I_INITX tree that zeroes `count` bytes from the object `at` (taken).
PcodellNode *zeroBytes(PcodellNode *at, uint64_t count, SourcePos pos)
{
    Bytes zeros;
    zeros.addZeros(count);
    return copyBytes(translateAddressOf(at, pos), zeros.head, pos);
}

void initObject(Type *type, Walk &walk, PcodellNode *target, Bytes &out, bool outermost);

// ---------------------------------------------------------------------------
// Scalars.

void scalarValue(Type *type, PcodellNode *value, Walk &walk, PcodellNode *target, Bytes &out)
{
    const SourcePos pos = value->pos;
    // The value is checked as the value of an assignment to the object,
    // unless an error refused it already.
    plainEnumValue(value);
    if (isAfterError(value) || !checkAssignedValue(type, value)) {
        freePcodellTree(value);
        return;
    }
    value = trnConvert(value, type, pos);
    if (walk.automatic) {
        // Initialising a const object is no assignment to it.
        out.addTree(translateAssign(copyPcodellTree(target), value, 0, pos));
        return;
    }
    const uint32_t size = sizeofType(type);
    if (isPcodellConstant(value)) {
        const ConstValue constant = value->data.expr.cnst.value;
        const uint32_t bits = isFloatType(type) ? ieeeToTargetFloat(floatBits(const_float_value(constant)))
                                                : const_uint_value(constant);
        for (uint32_t i = 0; i < size; ++i)
            out.addValue(i < 4 ? static_cast<uint8_t>(bits >> (8 * i)) : 0);
    } else {
        const PcodellNode *address = value;
        while (address != nullptr && isPcodellConversion(address->opcode))
            address = address->left;
        if (isAddressConstant(address)) {
            SymtblEntry *sym = nullptr;
            int32_t offset = 0;
            evalAddressConstant(address, &sym, &offset);
            for (uint32_t i = 0; i < size; ++i) {
                IData *item = newIData();
                item->type = ADDRESS_INITIALIZER;
                item->sym = sym;
                item->offset = offset;
                item->selector = static_cast<int32_t>(i);
                out.add(item);
            }
        } else {
            cerror(1214);
        }
    }
    freePcodellTree(value);
}

void initScalar(Type *type, Walk &walk, PcodellNode *target, Bytes &out)
{
    bool braced = false;
    if (at(walk, INIT_OPEN_BRACE)) {
        braced = true;
        next(walk);
    }
    if (at(walk, INIT_OPEN_BRACE)) {
        // A second brace around a scalar: braces with no object to open.
        cerror(1218);
        skipOne(walk);
    } else if (at(walk, INIT_EXPRESSION)) {
        PcodellNode *value = takeValue(walk);
        scalarValue(type, value, walk, target, out);
    }
    if (braced) {
        if (at(walk, INIT_CLOSE_BRACE)) {
            next(walk);
        } else {
            cerror(1218);
            skipPastClose(walk);
        }
    }
}

// ---------------------------------------------------------------------------
// Structures and unions.

bool isUnnamedBitfield(const TagMember *member)
{
    return member->isBitfield && (member->name == nullptr || member->name[0] == '\0');
}

// The zero bytes that stand for a member left out: a bit-field counts with the
// byte it starts, and adds nothing when it shares a byte with the one before.
uint64_t paddingOf(const TagMember *member)
{
    if (member->isBitfield)
        return member->bitOffset == 0 ? 1 : 0;
    return sizeofType(member->type);
}

// The byte of an object's member as an unsigned char lvalue: a bit-field's
// byte has an address where the bit-field has none.
PcodellNode *memberByte(PcodellNode *aggregate, const TagMember *member, SourcePos pos)
{
    if (!member->isBitfield)
        return memberAccess(aggregate, member, pos);
    TagMember *byte = newTagMember(member->name);
    byte->type = copyType(getPredefinedType(PREDEF_UNSIGNED_CHAR));
    byte->offset = member->offset;
    return memberAccess(aggregate, byte, pos);
}

// Zeroes the members from `first` on of an automatic structure: each bit-field
// that shares its byte with a member already given is assigned 0 on its own,
// then one I_INITX zeroes the rest.
void padAutomaticMembers(const TagMember *first, PcodellNode *target, Bytes &out, SourcePos pos)
{
    const TagMember *member = first;
    for (; member != nullptr && member->isBitfield && member->bitOffset != 0; member = member->next) {
        PcodellNode *field = memberAccess(copyPcodellTree(target), member, pos);
        out.addTree(translateAssign(field, trnUnsignedConstant(0, pos), 0, pos));
    }
    if (member == nullptr)
        return;
    uint64_t count = 0;
    for (const TagMember *rest = member; rest != nullptr; rest = rest->next)
        count += paddingOf(rest);
    if (count > 0)
        out.addTree(zeroBytes(memberByte(copyPcodellTree(target), member, pos), count, pos));
}

void padMembers(const TagMember *first, Walk &walk, PcodellNode *target, Bytes &out, SourcePos pos)
{
    if (first == nullptr)
        return;
    if (walk.automatic) {
        padAutomaticMembers(first, target, out, pos);
        return;
    }
    for (const TagMember *member = first; member != nullptr; member = member->next)
        out.addZeros(paddingOf(member));
}

// The layout of a struct or union to initialise; null after reporting an
// incomplete type, with its initializer skipped.
const TagLayout *completeLayout(const Type *type, Walk &walk)
{
    const TagLayout *layout = layoutOf(type);
    if (layout == nullptr) {
        cerror(1165, tagNameOf(type));
        skipOne(walk);
    }
    return layout;
}

// One member of a structure. Static bit-fields pack into the byte that the
// one at bit 0 started (`bitByte`).
void initMember(const TagMember *member, Walk &walk, PcodellNode *target, Bytes &out,
                IData *&bitByte, SourcePos pos)
{
    if (isUnnamedBitfield(member)) {
        // Unnamed bit-fields take no value; they are zero.
        if (!walk.automatic && member->bitOffset == 0) {
            out.addValue(0);
            bitByte = out.tail;
        }
        return;
    }
    if (walk.automatic) {
        PcodellNode *field = memberAccess(copyPcodellTree(target), member, pos);
        initObject(member->type, walk, field, out, false);
        freePcodellTree(field);
        return;
    }
    if (!member->isBitfield) {
        const uint64_t start = out.count;
        initObject(member->type, walk, nullptr, out, false);
        out.fillTo(start + sizeofType(member->type));
        return;
    }
    Bytes value;
    initObject(member->type, walk, nullptr, value, false);
    uint32_t bits = 0;
    if (value.head != nullptr) {
        if (value.head->type == VALUE_INITIALIZER)
            bits = value.head->value;
        else
            cerror(1214);  // an address does not fit a bit-field
    }
    const uint32_t mask = member->bitWidth >= 8 ? 0xFFu : (1u << member->bitWidth) - 1u;
    bits &= mask;
    if (member->bitOffset == 0 || bitByte == nullptr) {
        out.addValue(static_cast<uint8_t>(bits));
        bitByte = out.tail;
    } else {
        bitByte->value = static_cast<uint8_t>(bitByte->value | (bits << member->bitOffset));
    }
}

void initStruct(Type *type, Walk &walk, PcodellNode *target, Bytes &out)
{
    const TagLayout *layout = completeLayout(type, walk);
    if (layout == nullptr)
        return;
    TQ_ASSERT(layout->type == STRUCT_TAG && layout->data.su.parent == NULL);
    const SourcePos pos = positionOf(walk, target);
    const uint64_t start = out.count;
    const TagMember *member = layout->data.su.members;
    IData *bitByte = nullptr;
    // With braces left out the members take what they can; a closing brace
    // then belongs to the enclosing level.
    const bool braced = at(walk, INIT_OPEN_BRACE);
    if (braced)
        next(walk);
    while (member != nullptr && !atEnd(walk) && !at(walk, INIT_CLOSE_BRACE)) {
        initMember(member, walk, target, out, bitByte, pos);
        member = member->next;
    }
    if (braced)
        closeBracedList(walk);
    padMembers(member, walk, target, out, pos);
    if (!walk.automatic)
        out.fillTo(start + layout->size);
}

void initUnion(Type *type, Walk &walk, PcodellNode *target, Bytes &out)
{
    const TagLayout *layout = completeLayout(type, walk);
    if (layout == nullptr)
        return;
    TQ_ASSERT(layout->type == UNION_TAG);
    const SourcePos pos = positionOf(walk, target);
    const uint64_t start = out.count;
    // The value is the first named member's: unnamed bit-fields take none.
    const TagMember *member = layout->data.su.members;
    while (member != nullptr && isUnnamedBitfield(member))
        member = member->next;
    const bool braced = at(walk, INIT_OPEN_BRACE);
    if (braced)
        next(walk);
    if (member != nullptr && !atEnd(walk) && !at(walk, INIT_CLOSE_BRACE)) {
        IData *bitByte = nullptr;
        initMember(member, walk, target, out, bitByte, pos);
    }
    if (braced)
        closeBracedList(walk);
    if (!walk.automatic)
        out.fillTo(start + layout->size);
}

void initEnum(Type *type, Walk &walk, PcodellNode *target, Bytes &out)
{
    const TagLayout *layout = layoutOf(type);
    TQ_ASSERT(layout != NULL && layout->type == ENUM_TAG);
    Type *integer = copyType(layout->data.en.intType != nullptr ? layout->data.en.intType
                                                                 : getPredefinedType(PREDEF_INT));
    integer->location = type->location;
    integer->range = type->range;
    initScalar(integer, walk, target, out);
}

// ---------------------------------------------------------------------------
// Arrays.

// A character array from a string literal.
void initFromString(Type *type, uint64_t length, bool unsized, Walk &walk, PcodellNode *target,
                    Bytes &out)
{
    const SourcePos pos = positionOf(walk, target);
    PcodellNode *literal = takeValue(walk);
    SymtblEntry *sym = literal->data.expr.sym;
    freePcodellTree(literal);
    // A string initialises an array of characters, a wide string one of
    // integers of wchar_t's size.
    const uint64_t charSize = literalCharSize(sym);
    const Type *element = type->next;
    if (sizeofType(element) != charSize || !isIntegerType(element)) {
        cerror(1216);
        return;
    }
    // The characters are copied: the literal itself is not referred to.
    if (sym->refCount > 0)
        --sym->refCount;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(sym->literal);
    const uint64_t textLength = sym->literalLength / charSize;
    if (unsized)
        length = textLength + 1;
    else if (length < textLength) {
        cerror(1217);
        return;
    }
    // A static object that the string makes too large for any memory is
    // refused before its bytes are built.
    if (unsized && !walk.automatic && !checkObjectSize(walk.object, type->location, length * charSize))
        return;
    Bytes bytes;
    for (uint64_t i = 0; i < length * charSize; ++i)
        bytes.addValue(i < sym->literalLength ? text[i] : 0);
    if (unsized)
        type->data.array.count = static_cast<uint32_t>(length);
    if (walk.automatic)
        out.addTree(copyBytes(translateAddressOf(copyPcodellTree(target), pos), bytes.head, pos));
    else
        out.addList(bytes);
}

void initElement(Type *element, uint64_t index, Walk &walk, PcodellNode *target, Bytes &out,
                 SourcePos pos)
{
    if (!walk.automatic) {
        const uint64_t start = out.count;
        initObject(element, walk, nullptr, out, false);
        out.fillTo(start + sizeofType(element));
        return;
    }
    PcodellNode *slot = translateSubscript(copyPcodellTree(target),
                                           trnUnsignedConstant(static_cast<uint32_t>(index), pos), pos);
    initObject(element, walk, slot, out, false);
    freePcodellTree(slot);
}

// The elements from `first` up to `length` that the initializer left out.
void padElements(Type *element, uint64_t first, uint64_t length, Walk &walk, PcodellNode *target,
                 Bytes &out, SourcePos pos)
{
    if (first >= length)
        return;
    const uint64_t bytes = (length - first) * sizeofType(element);
    if (!walk.automatic) {
        out.addZeros(bytes);
        return;
    }
    if (bytes == 0)
        return;
    PcodellNode *slot = translateSubscript(copyPcodellTree(target),
                                           trnUnsignedConstant(static_cast<uint32_t>(first), pos), pos);
    out.addTree(zeroBytes(slot, bytes, pos));
}

void initArray(Type *type, Walk &walk, PcodellNode *target, Bytes &out, bool outermost)
{
    Type *element = type->next;
    const uint64_t elementSize = sizeofType(element);
    uint64_t length = type->data.array.count;
    // Only the declared object itself may leave its length to the initializer.
    const bool unsized = length == 0 && outermost;
    if (length == 0 && !unsized)
        length = 1;
    if (length * elementSize > kMaxObjectBytes) {
        cerror(1305);
        skipOne(walk);
        return;
    }
    const SourcePos pos = positionOf(walk, target);

    // A string in braces initialises a character array as a string alone.
    if (at(walk, INIT_OPEN_BRACE) && isStringItem(walk.cursor->next) &&
        elementSize == literalCharSize(walk.cursor->next->tree->data.expr.sym) &&
        walk.cursor->next->next != nullptr && walk.cursor->next->next->type == INIT_CLOSE_BRACE) {
        next(walk);
        initFromString(type, length, unsized, walk, target, out);
        next(walk);
        return;
    }
    if (isStringItem(walk.cursor)) {
        initFromString(type, length, unsized, walk, target, out);
        return;
    }

    if (unsized) {
        const bool braced = at(walk, INIT_OPEN_BRACE);
        if (braced)
            next(walk);
        uint64_t taken = 0;
        while (!atEnd(walk) && !at(walk, INIT_CLOSE_BRACE)) {
            const InitItem *before = walk.cursor;
            // A static object stops at the largest memory (1307, with the
            // size counted so far), an automatic one at the largest size of
            // any object; the elements left are not built.
            if (!walk.automatic &&
                !checkObjectSize(walk.object, type->location, (taken + 1) * elementSize, true)) {
                skipRest(walk);
                break;
            }
            if (taken * elementSize >= kMaxObjectBytes) {
                cerror(1305);
                break;
            }
            initElement(element, taken, walk, target, out, pos);
            ++taken;
            if (walk.cursor == before)
                break;  // nothing taken: the rest is extraneous
        }
        type->data.array.count = static_cast<uint32_t>(taken);
        if (braced)
            closeBracedList(walk);
        return;
    }

    uint64_t taken = 0;
    const bool braced = at(walk, INIT_OPEN_BRACE);
    if (braced)
        next(walk);
    while (taken < length && !atEnd(walk) && !at(walk, INIT_CLOSE_BRACE)) {
        initElement(element, taken, walk, target, out, pos);
        ++taken;
    }
    if (braced)
        closeBracedList(walk);
    padElements(element, taken, length, walk, target, out, pos);
}

void initObject(Type *type, Walk &walk, PcodellNode *target, Bytes &out, bool outermost)
{
    switch (sueKind(type)) {
    case STRUCT_TAG:
        initStruct(type, walk, target, out);
        return;
    case UNION_TAG:
        initUnion(type, walk, target, out);
        return;
    case ENUM_TAG:
        initEnum(type, walk, target, out);
        return;
    default:
        break;
    }
    if (type != nullptr && type->type == SUE_TYPE) {
        // A struct or union whose tag was never completed.
        completeLayout(type, walk);
        return;
    }
    if (isArrayType(type)) {
        initArray(type, walk, target, out, outermost);
        return;
    }
    if (isTypeScalar(type)) {
        initScalar(type, walk, target, out);
        return;
    }
    // Functions and void hold no value.
    cerror(1131);
    skipOne(walk);
}

} // namespace

IData *makeInitData(Type *type, InitItem **cursor, int automatic, PcodellNode *target, const char *name)
{
    Walk walk{*cursor, automatic != 0, name};
    Bytes out;
    initObject(type, walk, target, out, true);
    *cursor = walk.cursor;
    return out.head;
}

PcodellList *dalvoInitializer(PcodellNode *decl, InitItem *items)
{
    TQ_ASSERT(decl != NULL && decl->opcode == I_DECL);
    SymtblEntry *sym = decl->data.decl.sym;
    PcodellList *result = newPcodellListItem(decl);
    if (items == nullptr)
        return result;
    Type *type = sym->data.var.type;
    const bool automatic = sym->storage == STORAGE_AUTO;
    // An automatic structure or union may take the value of one expression
    // of a structure or union type: a copy, checked as an assignment.
    if (automatic && isStructOrUnion(type) && items->type == INIT_EXPRESSION && items->next == nullptr &&
        items->tree != nullptr && isStructOrUnion(items->tree->type)) {
        PcodellNode *target = translateIdentifier(sym->name, 0, decl->pos);
        PcodellNode *copy = translateAssign(target, items->tree, 0, items->pos);
        items->tree = nullptr;
        dropInitItems(items);
        appendPcodellList(result, newPcodellListItem(copy));
        return result;
    }
    if (sueKind(type) == STRUCT_TAG || isArrayType(type)) {
        if (items->type != INIT_OPEN_BRACE && !(isArrayType(type) && isStringItem(items))) {
            cerror(1213);
            dropInitItems(items);
            return result;
        }
    }
    if (sizeofType(type) > kMaxObjectBytes) {
        cerror(1305);
        dropInitItems(items);
        return result;
    }
    PcodellNode *target = automatic ? translateIdentifier(sym->name, 0, decl->pos) : nullptr;
    InitItem *cursor = items;
    IData *list = makeInitData(type, &cursor, automatic, target, sym->name);
    if (cursor != nullptr)
        cerror(1218);
    freePcodellTree(target);
    dropInitItems(items);
    if (!automatic) {
        sym->idata = list;
        return result;
    }
    PcodellList *last = result;
    for (IData *item = list; item != nullptr; item = item->next) {
        TQ_ASSERT(item->type == EXPRESSION_INITIALIZER);
        last = appendPcodellList(last, newPcodellListItem(item->tree));
        last = last->next;
        item->tree = nullptr;
    }
    return result;
}
