// What the selection grammar cannot cover, in the words of error 1190.
#include "describeuncovered.h"

#include <string>

#include "pcodell.h"

namespace {

bool derives(const MatcherTables &t, const PcodellNode *node, int nt)
{
    return node != nullptr && node->state != nullptr && t.rule(node->state, nt) != 0;
}

// The number of nonterminals the node derives (0 for an unlabelled node).
int derivations(const MatcherTables &t, const PcodellNode *node)
{
    int count = 0;
    for (int nt = 1; nt <= t.ntCount; ++nt)
        count += derives(t, node, nt);
    return count;
}

bool isIndirection(int opcode)
{
    return opcode >= I_IND8RAM8 && opcode <= I_INDXROM24;
}

// Where the object of an indirection lies: its address, or the kind of
// pointer it is read through.
std::string placeOfObject(const PcodellNode *object)
{
    const PcodellNode *address = object->left;
    // Constant offsets (members, elements) and member selections keep the
    // place: a member of an object read through a pointer lies where that
    // object lies.
    while (address != nullptr) {
        if (address->opcode == I_ADD16 || address->opcode == I_ADD24) {
            address = address->left;
        } else if (address->opcode >= I_MEMBERRAM8 && address->opcode <= I_MEMBERROM24 && address->left != nullptr &&
                   isIndirection(address->left->opcode)) {
            object = address->left;
            address = object->left;
        } else {
            break;
        }
    }
    if (address != nullptr) {
        switch (address->opcode) {
        case I_IDRAM8:
            return "in near RAM";
        case I_IDRAM16:
            return "in RAM";
        case I_IDSTK:
            return "on the stack";
        case I_IDROM16:
            return "in program memory";
        case I_IDROM24:
            return "in far program memory";
        default:
            break;
        }
    }
    int kind = (object->opcode - I_IND8RAM8) / 5;
    static const char *const kThrough[] = {"through a near pointer", "through a pointer",
                                           "through a program-memory pointer",
                                           "through a far program-memory pointer"};
    return kThrough[kind];
}

bool isBitField(int opcode)
{
    return opcode == I_BITFROM16 || opcode == I_BITFROM24 || opcode == I_BITFRAM8 || opcode == I_BITFRAM16;
}

// The place of what the node works on, and whether that is a bit-field: the
// (8-bit) indirection over a bit-field node reads or writes the field, which
// lies where the object holding it lies.
std::string placeOf(const PcodellNode *node, bool &bitField)
{
    // The object is the node itself for an indirection, else its left kid.
    const PcodellNode *object = isIndirection(node->opcode) ? node : node->left;
    bitField = false;
    if (object == nullptr || !isIndirection(object->opcode))
        return "";
    const PcodellNode *field = object->left;
    if (field == nullptr || !isBitField(field->opcode))
        return placeOfObject(object);
    bitField = true;
    const PcodellNode *holder = field->left;
    return holder != nullptr && isIndirection(holder->opcode) ? placeOfObject(holder) : "";
}

std::string describeNode(const MatcherTables &t, const PcodellNode *node)
{
    const char *words = nullptr;
    if (node->opcode >= PCODELL_FIRST_OPCODE && node->opcode <= PCODELL_LAST_OPCODE)
        words = t.opDescriptions[node->opcode - PCODELL_FIRST_OPCODE];
    std::string text;
    if (words != nullptr) {
        text = words;
    } else {
        const char *name = lookupOpcodeName(node->opcode);
        text = std::string("operation ") + (name != nullptr ? name : std::to_string(node->opcode));
    }
    static const std::string kWhere = "{where}";
    size_t at = text.find(kWhere);
    if (at != std::string::npos) {
        bool bitField = false;
        std::string place = placeOf(node, bitField);
        // The byte the words name is the field ("'*=' on a signed 8-bit
        // object" becomes "'*=' on a bit-field").
        for (const std::string byte : {"an 8-bit object", "a signed 8-bit object", "an unsigned 8-bit object"}) {
            size_t found = text.find(byte);
            if (bitField && found != std::string::npos && found < at) {
                text.replace(found, byte.size(), "a bit-field");
                at = text.find(kWhere);
                break;
            }
        }
        if (place.empty()) {
            size_t from = at > 0 && text[at - 1] == ' ' ? at - 1 : at;
            text.erase(from, at + kWhere.size() - from);
        } else {
            text.replace(at, kWhere.size(), place);
        }
    }
    return text;
}

// From the root down through nodes that derive nothing, as long as a kid
// derives nothing either: the lowest such node. A kid that derives something
// is not followed (a nested operator of a pattern may derive nothing and
// still be matched by its parent's rules).
const PcodellNode *lowestUnderived(const MatcherTables &t, const PcodellNode *tree)
{
    const PcodellNode *node = tree;
    while (true) {
        const PcodellNode *next = nullptr;
        for (const PcodellNode *kid : {node->left, node->right}) {
            if (next == nullptr && kid != nullptr && kid->state != nullptr && derivations(t, kid) == 0)
                next = kid;
        }
        if (next == nullptr)
            return node;
        node = next;
    }
}

}  // namespace

std::string describeUncoveredWith(const MatcherTables &t, const PcodellNode *tree)
{
    if (tree == nullptr || derives(t, tree, 1))
        return "";
    const PcodellNode *node = derivations(t, tree) == 0 ? lowestUnderived(t, tree) : tree;
    for (const PcodellNode *kid : {node->left, node->right}) {
        if (derives(t, kid, 1) && derivations(t, kid) == 1)
            return "value of " + describeNode(t, kid);
    }
    return describeNode(t, node);
}

std::string describeUncovered(const PcodellNode *tree)
{
    return describeUncoveredWith(kMatcherTables, tree);
}
