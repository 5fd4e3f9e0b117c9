// The "#pragma" and "#line" lines that the preprocessor passes through.
//
// The scanner hands the rest of such a line to cppPragma or cppLine (declared
// in scanner.h). A pragma becomes a Pragma record, which travels as the value
// of one token (1000) into an H_PRAGMA node of the high-level tree, a p-code
// node and on to the code generator. A varlocate pragma is recorded with the
// optimizer at once.
#ifndef CPP_H
#define CPP_H

#include <cstdint>

// Pragma kinds.
enum {
    PRAGMA_LIST = 0,
    PRAGMA_NOLIST = 1,
    PRAGMA_SECTION = 2,
    PRAGMA_INTERRUPT = 3
};

// Section types of a section pragma.
enum {
    SECTION_CODE = 1,
    SECTION_IDATA = 2,
    SECTION_UDATA = 3,
    SECTION_ROMDATA = 4
};

// Kinds of an item of an interrupt pragma's save list.
enum {
    SAVE_SYMBOL = 0,
    SAVE_SECTION = 1
};

// One item of a "save=" list. Items are put at the front of the list as they
// are read, so the list holds them in the reverse of their order on the line.
struct PragmaSaveItem {
    uint8_t kind;
    char *name;
    PragmaSaveItem *next;
};

// The record a pragma line becomes; zero-filled before it is parsed and
// carried by value. The kind selects which member of the union is meaningful;
// list and nolist have no further members.
struct Pragma {
    uint8_t kind;
    union {
        struct {
            uint8_t type;          // SECTION_CODE .. SECTION_ROMDATA
            char *name;            // null: back to the default section of the type
            int32_t overlay;
            int32_t shared;
            int32_t access;
            int32_t addressGiven;
            int32_t address;       // 0 when not given
        } section;
        struct {
            char *function;
            char *section;         // null when none was named
            int32_t highPriority;  // 1 "interrupt", 0 "interruptlow"
            PragmaSaveItem *saveList;
        } interrupt;
    };
};

#endif
