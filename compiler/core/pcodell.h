// P-code nodes: the low-level trees that the tree translation builds and the
// instruction selector covers.
//
// One PcodellNode record serves every operation: the operation code, two kids,
// the C type, the operation's own data (all `data` members coexist, so a node
// can be copied byte for byte) and the code-generation attributes that the
// selector and its rule actions store while they reduce the tree. A tree owns
// its kids and its matcher state; a PcodellList item owns its tree. Types,
// symbols, initial-value lists, switch tables, pragma texts and inline-assembly
// items are referred to, never owned.
#ifndef PCODELL_H
#define PCODELL_H

#include <cstddef>
#include <cstdint>

#include "const.h"
#include "cpp.h"
#include "sourcepos.h"

struct AsmOperand;
struct HInst;
struct IData;
struct MatcherState;
struct SavedTemp;
struct SwitchRecord;
struct SymtblEntry;
struct Type;

// Operation codes: the terminals of the instruction-selection grammar.
// Sizes 8, 16, 24, 32 bits, F the 32-bit float, X any other size; S and U
// signed and unsigned; a trailing A the compound-assignment form; RAM or ROM
// the memory of the object; the last number of an indirection or identifier
// code the width of the address.
enum PcodellOpcode : int16_t {
    I_NOP = 100,
    I_PREINC8RAM = 101,
    I_PREINC16RAM = 102,
    I_PREINC24RAM = 103,
    I_PREINC32RAM = 104,
    I_PREINCFRAM = 105,
    I_PSTINC8RAM = 106,
    I_PSTINC16RAM = 107,
    I_PSTINC24RAM = 108,
    I_PSTINC32RAM = 109,
    I_PSTINCFRAM = 110,
    I_PREDEC8RAM = 111,
    I_PREDEC16RAM = 112,
    I_PREDEC24RAM = 113,
    I_PREDEC32RAM = 114,
    I_PREDECFRAM = 115,
    I_PSTDEC8RAM = 116,
    I_PSTDEC16RAM = 117,
    I_PSTDEC24RAM = 118,
    I_PSTDEC32RAM = 119,
    I_PSTDECFRAM = 120,
    I_PREINC8ROM = 121,
    I_PREINC16ROM = 122,
    I_PREINC24ROM = 123,
    I_PREINC32ROM = 124,
    I_PREINCFROM = 125,
    I_PSTINC8ROM = 126,
    I_PSTINC16ROM = 127,
    I_PSTINC24ROM = 128,
    I_PSTINC32ROM = 129,
    I_PSTINCFROM = 130,
    I_PREDEC8ROM = 131,
    I_PREDEC16ROM = 132,
    I_PREDEC24ROM = 133,
    I_PREDEC32ROM = 134,
    I_PREDECFROM = 135,
    I_PSTDEC8ROM = 136,
    I_PSTDEC16ROM = 137,
    I_PSTDEC24ROM = 138,
    I_PSTDEC32ROM = 139,
    I_PSTDECFROM = 140,
    I_ADD8 = 141,
    I_SUB8 = 142,
    I_MUL8S = 143,
    I_MUL8U = 144,
    I_DIV8S = 145,
    I_DIV8U = 146,
    I_MOD8S = 147,
    I_MOD8U = 148,
    I_ADD16 = 149,
    I_SUB16 = 150,
    I_MUL16S = 151,
    I_MUL16U = 152,
    I_DIV16S = 153,
    I_DIV16U = 154,
    I_MOD16S = 155,
    I_MOD16U = 156,
    I_ADD24 = 157,
    I_SUB24 = 158,
    I_MUL24S = 159,
    I_MUL24U = 160,
    I_DIV24S = 161,
    I_DIV24U = 162,
    I_MOD24S = 163,
    I_MOD24U = 164,
    I_ADD32 = 165,
    I_SUB32 = 166,
    I_MUL32S = 167,
    I_MUL32U = 168,
    I_DIV32S = 169,
    I_DIV32U = 170,
    I_MOD32S = 171,
    I_MOD32U = 172,
    I_ADDF = 173,
    I_SUBF = 174,
    I_MULF = 175,
    I_DIVF = 176,
    I_ADD8A = 177,
    I_SUB8A = 178,
    I_MUL8AS = 179,
    I_MUL8AU = 180,
    I_DIV8AS = 181,
    I_DIV8AU = 182,
    I_MOD8AS = 183,
    I_MOD8AU = 184,
    I_ADD16A = 185,
    I_SUB16A = 186,
    I_MUL16AS = 187,
    I_MUL16AU = 188,
    I_DIV16AS = 189,
    I_DIV16AU = 190,
    I_MOD16AS = 191,
    I_MOD16AU = 192,
    I_ADD24A = 193,
    I_SUB24A = 194,
    I_MUL24AS = 195,
    I_MUL24AU = 196,
    I_DIV24AS = 197,
    I_DIV24AU = 198,
    I_MOD24AS = 199,
    I_MOD24AU = 200,
    I_ADD32A = 201,
    I_SUB32A = 202,
    I_MUL32AS = 203,
    I_MUL32AU = 204,
    I_DIV32AS = 205,
    I_DIV32AU = 206,
    I_MOD32AS = 207,
    I_MOD32AU = 208,
    I_ADDFA = 209,
    I_SUBFA = 210,
    I_MULFA = 211,
    I_DIVFA = 212,
    I_MOV8 = 213,
    I_MOV16 = 214,
    I_MOV24 = 215,
    I_MOV32 = 216,
    I_MOVX = 217,
    I_COND = 218,
    I_COND8 = 219,
    I_COND16 = 220,
    I_COND24 = 221,
    I_COND32 = 222,
    I_CONDX = 223,
    I_CONDSEP = 224,
    I_IDROM16 = 225,
    I_IDROM24 = 226,
    I_IDRAM8 = 227,
    I_IDRAM16 = 228,
    I_IDSTK = 229,
    I_IND8RAM8 = 230,
    I_IND16RAM8 = 231,
    I_IND24RAM8 = 232,
    I_IND32RAM8 = 233,
    I_INDXRAM8 = 234,
    I_IND8RAM16 = 235,
    I_IND16RAM16 = 236,
    I_IND24RAM16 = 237,
    I_IND32RAM16 = 238,
    I_INDXRAM16 = 239,
    I_IND8ROM16 = 240,
    I_IND16ROM16 = 241,
    I_IND24ROM16 = 242,
    I_IND32ROM16 = 243,
    I_INDXROM16 = 244,
    I_IND8ROM24 = 245,
    I_IND16ROM24 = 246,
    I_IND24ROM24 = 247,
    I_IND32ROM24 = 248,
    I_INDXROM24 = 249,
    I_BITFROM16 = 250,
    I_BITFROM24 = 251,
    I_BITFRAM8 = 252,
    I_BITFRAM16 = 253,
    I_MEMBERRAM8 = 254,
    I_MEMBERRAM16 = 255,
    I_MEMBERROM16 = 256,
    I_MEMBERROM24 = 257,
    I_BAND8 = 258,
    I_BAND16 = 259,
    I_BAND24 = 260,
    I_BAND32 = 261,
    I_BAND8A = 262,
    I_BAND16A = 263,
    I_BAND24A = 264,
    I_BAND32A = 265,
    I_BOR8 = 266,
    I_BOR16 = 267,
    I_BOR24 = 268,
    I_BOR32 = 269,
    I_BOR8A = 270,
    I_BOR16A = 271,
    I_BOR24A = 272,
    I_BOR32A = 273,
    I_BXOR8 = 274,
    I_BXOR16 = 275,
    I_BXOR24 = 276,
    I_BXOR32 = 277,
    I_BXOR8A = 278,
    I_BXOR16A = 279,
    I_BXOR24A = 280,
    I_BXOR32A = 281,
    I_SHR8 = 282,
    I_SHR16 = 283,
    I_SHR24 = 284,
    I_SHR32 = 285,
    I_SHR8A = 286,
    I_SHR16A = 287,
    I_SHR24A = 288,
    I_SHR32A = 289,
    I_SHL8 = 290,
    I_SHL16 = 291,
    I_SHL24 = 292,
    I_SHL32 = 293,
    I_SHL8A = 294,
    I_SHL16A = 295,
    I_SHL24A = 296,
    I_SHL32A = 297,
    I_COM8 = 298,
    I_COM16 = 299,
    I_COM24 = 300,
    I_COM32 = 301,
    I_EQ8 = 302,
    I_EQ16 = 303,
    I_EQ24 = 304,
    I_EQ32 = 305,
    I_EQF = 306,
    I_NE8 = 307,
    I_NE16 = 308,
    I_NE24 = 309,
    I_NE32 = 310,
    I_NEF = 311,
    I_GT8S = 312,
    I_GT16S = 313,
    I_GT24S = 314,
    I_GT32S = 315,
    I_GT8U = 316,
    I_GT16U = 317,
    I_GT24U = 318,
    I_GT32U = 319,
    I_GTF = 320,
    I_LT8S = 321,
    I_LT16S = 322,
    I_LT24S = 323,
    I_LT32S = 324,
    I_LT8U = 325,
    I_LT16U = 326,
    I_LT24U = 327,
    I_LT32U = 328,
    I_LTF = 329,
    I_LTE8S = 330,
    I_LTE16S = 331,
    I_LTE24S = 332,
    I_LTE32S = 333,
    I_LTE8U = 334,
    I_LTE16U = 335,
    I_LTE24U = 336,
    I_LTE32U = 337,
    I_LTEF = 338,
    I_GTE8S = 339,
    I_GTE16S = 340,
    I_GTE24S = 341,
    I_GTE32S = 342,
    I_GTE8U = 343,
    I_GTE16U = 344,
    I_GTE24U = 345,
    I_GTE32U = 346,
    I_GTEF = 347,
    I_TST8 = 348,
    I_TST16 = 349,
    I_TST24 = 350,
    I_TST32 = 351,
    I_TSTF = 352,
    I_LOR = 353,
    I_LAND = 354,
    I_LNOT = 355,
    I_JMP = 356,
    I_CALL = 357,
    I_CALL8 = 358,
    I_CALL16 = 359,
    I_CALL24 = 360,
    I_CALL32 = 361,
    I_CALLX = 362,
    I_SWITCH8 = 363,
    I_SWITCH16 = 364,
    I_SWITCH24 = 365,
    I_SWITCH32 = 366,
    I_ARGNOP = 367,
    I_ARG8 = 368,
    I_ARG16 = 369,
    I_ARG24 = 370,
    I_ARG32 = 371,
    I_ARGX = 372,
    I_C8TO16S = 373,
    I_C8TO16U = 374,
    I_C8TO24S = 375,
    I_C8TO24U = 376,
    I_C8TO32S = 377,
    I_C8TO32U = 378,
    I_C16TO24S = 379,
    I_C16TO24U = 380,
    I_C16TO32S = 381,
    I_C16TO32U = 382,
    I_C24TO32S = 383,
    I_C24TO32U = 384,
    I_C8UTOF = 385,
    I_C8STOF = 386,
    I_C16UTOF = 387,
    I_C16STOF = 388,
    I_C24UTOF = 389,
    I_C24STOF = 390,
    I_C32UTOF = 391,
    I_C32STOF = 392,
    I_CFTO8 = 393,
    I_CFTO16 = 394,
    I_CFTO24 = 395,
    I_CFTO32 = 396,
    I_C16TO8 = 397,
    I_C24TO8 = 398,
    I_C32TO8 = 399,
    I_C24TO16 = 400,
    I_C32TO16 = 401,
    I_C32TO24 = 402,
    I_CNST8 = 403,
    I_CNST16 = 404,
    I_CNST24 = 405,
    I_CNST32 = 406,
    I_CNSTF = 407,
    I_INITX = 408,
    I_RIGHT = 409,
    I_LEFT = 410,
    I_BFILE = 411,
    I_EFILE = 412,
    I_BBLOCK = 413,
    I_EBLOCK = 414,
    I_PRAGMA = 415,
    I_IF = 416,
    I_LABEL = 417,
    I_GOTO = 418,
    I_RET = 419,
    I_RET8 = 420,
    I_RET16 = 421,
    I_RET24 = 422,
    I_RET32 = 423,
    I_RETX = 424,
    I_ASM = 425,
    I_DECL = 426,
    I_BFUNCT = 427,
    I_EFUNCT = 428,};

enum : int16_t {
    PCODELL_FIRST_OPCODE = I_NOP,
    PCODELL_LAST_OPCODE = I_EFUNCT,
};

// A data-memory location: a symbol and a signed byte offset from its address.
struct SymOffset {
    SymtblEntry *sym;
    int32_t offset;
};

// Bits of data.decl.flags.
enum : uint8_t {
    DECL_EXTERN = 0x1,  // the symbol's storage class is extern: no declaration is emitted
};

// The fields are grouped by width (pointers, then the 32-bit and smaller
// words, then the pointer-sized groups), so that the record carries as little
// padding as its nested groups allow: a unit holds hundreds of thousands.
struct PcodellNode {
    SourcePos pos;              // the construct's position; the file name is kept for the whole compilation
    PcodellNode *left;          // first kid (LEFT_CHILD)
    PcodellNode *right;         // second kid (RIGHT_CHILD)
    Type *type;                 // C type of the value; not released with the node
    Type *lvalueType;           // the lvalue's type before that conversion
    int32_t size;               // operand size: moves, indirections, calls (returned value), arguments
    int32_t tempSize;           // bytes of the node's temporary (a code-generation attribute)
    int16_t opcode;             // I_NOP .. I_EFUNCT
    uint8_t fromLvalue;         // 1 when an lvalue was turned into a value
    uint8_t afterError;         // 1 when the value stands for an expression that an error refused
    ConstValue operand;         // constant carried up through chain rules (a code-generation attribute)
    struct {
        int8_t start;           // first bit of a bit-field access (0 to 7)
        int8_t width;           // its width in bits (1 to 8)
        int8_t isSigned;        // 1 for a signed bit-field
    } bits;                     // a code-generation attribute
    uint8_t readOnce;           // 1: a read of a volatile object wider than a byte whose consumer might
                                // read a byte twice or not at all: it is copied into a temporary first

    // The operation's data, filled by the tree translation; only the members
    // of the node's operation family mean anything. The expression members
    // (expr) and each statement member (stmt .. pragma) share one place, and
    // inside expr the constant, the symbol and the size coexist while the
    // others (step .. call) share one place again: each belongs to
    // operation codes of its own, and every reader and writer goes by the
    // node's code, so none of them meets another's bytes (a unit's nodes are
    // made by the hundred thousand, and most members serve a few codes). A
    // node is still copied byte for byte.
    union {
        struct {
            SymtblEntry *sym;       // I_IDROM16 .. I_IDSTK: the variable or function
            struct {
                ConstValue value;   // I_CNST8 .. I_CNSTF
            } cnst;
            int32_t size;           // moves and indirections: bytes moved or read
            union {
                // I_PREINC8RAM .. I_PSTDECFROM: the amount added or subtracted, 1
                // or the pointed-to size; never negative, read unsigned by the
                // selector ("step is 1", "step of 2 or more").
                uint32_t step;
                struct {
                    int32_t offset;     // byte offset of a structure member
                    int32_t bitOffset;  // first bit of a bit-field member
                    int32_t bitWidth;   // width of a bit-field member
                    int32_t isSigned;   // 1 when the bit-field's basic type is signed
                } member;               // I_BITFROM16 .. I_MEMBERROM24
                struct {
                    SymtblEntry *falseLabel;    // I_CONDSEP: before the second value
                    SymtblEntry *endLabel;      // I_CONDSEP: after the whole ?:
                } cond;
                struct {
                    SymtblEntry *label;         // I_LOR, I_LAND: where a decided result jumps
                } logic;
                IData *init;            // I_INITX: the constant bytes to copy
                struct {
                    int32_t argBytes;   // I_CALL .. I_CALLX: total size of the arguments
                } call;
                struct {
                    // I_MOVX whose value the expression uses: 1 when that
                    // value goes on the software stack, the source pushed
                    // whole, copied into the target and kept there for the
                    // consumer (compiler/translate/trnhold.h).
                    uint8_t pushed;
                } move;
            };
        } expr;
        struct {
            SymtblEntry *label;     // I_IF, I_JMP: the target; returns: the function's return label
            int32_t retSize;        // I_RET .. I_RETX: size of the returned value
        } stmt;
        struct {
            SymtblEntry *sym;       // I_LABEL: the label placed
        } label;
        struct {
            SymtblEntry *sym;       // I_BFUNCT, I_EFUNCT: the function
            int32_t localBytes;     // size of the local frame
            int32_t paramBytes;     // size of the parameter frame
            int32_t retSize;        // size of the return type
        } funct;
        struct {
            SymtblEntry *sym;       // I_DECL: the variable or function declared
            uint8_t flags;          // DECL_EXTERN
        } decl;
        struct {
            HInst *list;            // I_ASM: the resolved block
        } inlineAsm;
        struct {
            SwitchRecord *table;    // I_SWITCH8 .. I_SWITCH32: the case table
        } sw;
        Pragma pragma;              // I_PRAGMA: the pragma, by value
    } data;

    // Code-generation attributes, zero until the selector sets them (also
    // tempSize, operand and bits above).
    MatcherState *state;        // the matcher's per-node state; owned by the node
    SymOffset result;           // where the node's value was left
    SymOffset dest;             // where a pre-action asked the node to put its value
    SymOffset loc;              // the memory an lvalue node designates
    SymOffset temp;             // the node's temporary
    SavedTemp *savedTemps;      // temporaries saved around a call; freed by the code generator
};

#ifndef LEFT_CHILD
#define LEFT_CHILD(p) ((p)->left)
#endif
#ifndef RIGHT_CHILD
#define RIGHT_CHILD(p) ((p)->right)
#endif

inline Type *pcodellType(const PcodellNode *node) { return node->type; }
inline PcodellNode *pcodellLeft(const PcodellNode *node) { return node->left; }
inline PcodellNode *pcodellRight(const PcodellNode *node) { return node->right; }

// A zero-filled node with the four fields set. The position's file name is
// replaced by a copy that lasts for the whole compilation, so the node stays
// valid after the high-level tree (whose positions it was given) is freed.
// Out of memory is diagnostic 101.
PcodellNode *newPcodellNode(int opcode, PcodellNode *left, PcodellNode *right, SourcePos pos);
// A deep copy: every field of every node, kids copied. A copy takes no matcher
// state and no saved-temporary list (both belong to the source node). Null for null.
PcodellNode *copyPcodellTree(const PcodellNode *node);
// Releases a tree bottom-up (left subtree, right subtree, node) through the
// classification table's release slot. Null is allowed.
void freePcodellTree(PcodellNode *node);
// Frees the matcher state of every node of the tree and leaves the nodes
// without one: the selector is done with a statement's states once it has
// reduced the statement. Null is allowed.
void releaseMatcherStates(PcodellNode *tree);

// The name of an operation code from the module's name table, or null for an
// unknown code (what the classification table's name slot returns).
const char *lookupOpcodeName(int code);
// 1 when the code is a conversion, I_C8TO16S .. I_C32TO24.
int isPcodellConversion(int code);

// A copy of a source file name that lasts for the whole compilation; equal
// names share one copy. Null for null.
const char *keepSourceName(const char *name);

// The list of trees of a translation unit, in source order.
struct PcodellList {
    PcodellNode *tree;          // owned by the item
    PcodellList *next;
    PcodellList *prev;
    // The last item of the list when this item was made or last appended to,
    // or null: a hint, so that appending to a long list takes no walk over
    // it. Items linked behind the hint since are walked from it.
    PcodellList *last;
};

// A zero-filled item holding the tree.
PcodellList *newPcodellListItem(PcodellNode *tree);
// Links `item` (and whatever follows it) after the last item of `list`;
// returns `list`. Both must be non-null. The last item is found from the
// list's hint, so appending again and again to one list, or a long list to
// a short one, takes time independent of the lists' lengths.
PcodellList *appendPcodellList(PcodellList *list, PcodellList *item);
// Frees every item's tree and then the item, front to back. Null is allowed.
// (The unit's whole list goes faster with releaseLivePcodell.)
void freePcodellList(PcodellList *list);

// Nodes and list items come from the unit's pools. releaseLivePcodell
// releases both pools as a whole, with the matcher state of every node not
// freed yet: the unit's trees once code generation has consumed them, or
// what a phase ended by a fatal diagnostic or a syntax error leaves behind.
// Nothing may use a node or item afterwards.
void releaseLivePcodell();
// The number of nodes made and not freed yet.
size_t countLivePcodellNodes();
// Returns one node's record to the pool; the classification table's release
// slot calls it once the node's matcher state is freed. A pool chunk whose
// nodes are all returned goes back to the allocator at once.
void giveBackPcodellNode(PcodellNode *node);

// Inline-assembly items.
enum : uint8_t {
    LABEL_HINST = 0,    // a label line
    INST_HINST = 1,     // an instruction line
};

// One item of an inline-assembly block. Items live for the whole
// compilation (the code generator reads them after the high-level tree is
// gone) and are released by releasePcodellRecords().
struct HInst {
    uint8_t type;               // LABEL_HINST or INST_HINST
    char *name;                 // the label's name or the mnemonic; the item's own copy
    SymtblEntry *label;         // the label's symbol, filled by the translation
    AsmOperand *operands;       // instruction lines: the operands
    SourcePos pos;              // instruction lines: the mnemonic's position; labels: line 0, no file
    HInst *next;
};

// A new instruction item: a copy of the mnemonic, the operand list and the
// position (its file name kept like a node's).
HInst *newAsmInst(const char *mnemonic, AsmOperand *operands, SourcePos pos);
// A new label item with a copy of the name; the position is not kept.
HInst *newAsmLabel(const char *name, SourcePos pos);

// Releases every inline-assembly item and every kept file name. Called at the
// end of a compilation; nothing may use them afterwards.
void releasePcodellRecords();

#endif
