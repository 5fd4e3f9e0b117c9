// Items of initial data.
//
// A static object's initial contents are a list of IData items, one per byte,
// lowest address first, kept on its symbol (`idata`) and carried by the
// output-code list to the object writer. An automatic object's initial values
// are items that hold p-code trees; the constant-byte list of an I_INITX node
// holds constant bytes only. Items live for the whole compilation and are
// released all together by releaseIData().
#ifndef IDATA_H
#define IDATA_H

#include <cstdint>

struct PcodellNode;
struct SymtblEntry;

// Item kinds (`type`).
enum : uint8_t {
    VALUE_INITIALIZER = 0,      // one constant byte
    ADDRESS_INITIALIZER = 1,    // one byte of a symbol's address plus an offset
    EXPRESSION_INITIALIZER = 2, // a p-code tree to run
};

// Byte selectors of an address item (`selector`). Selector 0 is the low byte
// of the address: in a one-byte slot the address itself, which the object
// writer relocates as the low byte and the code generator loads with low().
enum : int32_t {
    IDATA_LOW = 0,
    IDATA_HIGH = 1,
    IDATA_UPPER = 2,
};

struct IData {
    uint8_t type;           // VALUE_INITIALIZER, ADDRESS_INITIALIZER or EXPRESSION_INITIALIZER
    // The datum, read by `type` (the three coexist; the others stay zero).
    uint8_t value;          // VALUE_INITIALIZER: the byte
    SymtblEntry *sym;       // ADDRESS_INITIALIZER: the symbol whose address is meant
    PcodellNode *tree;      // EXPRESSION_INITIALIZER: the tree to run (not owned by the item)
    int32_t offset;         // ADDRESS_INITIALIZER: added to the symbol's address
    int32_t selector;       // ADDRESS_INITIALIZER: IDATA_LOW, IDATA_HIGH or IDATA_UPPER
    IData *next;
};

// A new zero-filled item. Out of memory is diagnostic 101.
IData *newIData();
// Releases every item made so far.
void releaseIData();

#endif
