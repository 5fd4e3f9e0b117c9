// The translation table: the target's builders of p-code nodes.
//
// The translation layer never builds a node for an operation itself: each of
// its entry functions (trnentry.h) calls one slot of the TranslationTable,
// which holds the target's builder for that operation. The Dalvo builders
// choose every operation code by operand size, signedness and where the
// object lives, and fold operations on two constants into one constant node.
#ifndef TRNDALVO_H
#define TRNDALVO_H

#include <cstdint>

#include "const.h"
#include "cpp.h"
#include "sourcepos.h"

// Dispatches the building of p-code nodes through a table of function pointers, so that callers
// name an operation and not a target. The table must be filled by initTranslationTable or
// selectTranslationTable before a slot is called, and a selection that reports an error leaves
// nothing to call. Signatures shared by several slots have a typedef; the others are written out
// in the struct. The arithmetic builders take over their operands: these become children of the
// new node, or are freed when two constants fold, so a caller goes on with the returned node
// alone. Node, symbol and type structs appear only behind pointers, hence the bare declarations.
struct HInst;
struct InitItem;
struct PcodellList;
struct PcodellNode;
struct SwitchRecord;
struct SymtblEntry;
struct TagMember;
struct Type;

// The operands are not symmetric: the left one's type and size pick the operation code, so
// operands must be brought to a common type first. The compound assignments share this shape, with
// the lvalue on the left.
typedef PcodellNode *(*TrnBinaryBuilder)(PcodellNode *left, PcodellNode *right, SourcePos pos);
// The result may be the operand itself: the complement of a constant rewrites the value in place
// and returns the same node.
typedef PcodellNode *(*TrnUnaryBuilder)(PcodellNode *operand, SourcePos pos);
// The step is a plain number kept in the node, not a child node. It is unsigned, so the direction
// comes from the slot chosen and not from a sign.
typedef PcodellNode *(*TrnStepBuilder)(PcodellNode *lvalue, uint32_t step, SourcePos pos);
typedef PcodellNode *(*TrnSymbolBuilder)(SymtblEntry *sym, SourcePos pos);
typedef PcodellNode *(*TrnFunctionBuilder)(SymtblEntry *function, int32_t paramBytes,
                                           int32_t localBytes, SourcePos pos);
typedef PcodellNode *(*TrnLogicBuilder)(PcodellNode *left, PcodellNode *right, SymtblEntry *label,
                                        SourcePos pos);
typedef PcodellNode *(*TrnPlainBuilder)(SourcePos pos);

// Seventy-two slots in their fixed order; slots 0, 14 and 58 stay empty.
// Slots 70 and 71 build <= and >= on floats, which are not the negations of
// > and < (with a NaN operand no relation holds).
struct TranslationTable {
    // Holds position 0, so that the numbering of the members after it stays as listed.
    void *unused0;                                                              // 0
    TrnBinaryBuilder right;                                                     // 1 trnRight
    TrnBinaryBuilder left;                                                      // 2 trnLeft
    TrnSymbolBuilder decl;                                                      // 3 trnDecl
    TrnFunctionBuilder beginFunction;                                           // 4
    TrnFunctionBuilder endFunction;                                             // 5
    PcodellNode *(*ret)(PcodellNode *value, SymtblEntry *exitLabel, SourcePos pos); // 6
    PcodellNode *(*inlineAsm)(HInst *list);                                     // 7 trnAsm
    TrnSymbolBuilder jump;                                                      // 8
    TrnSymbolBuilder label;                                                     // 9
    TrnPlainBuilder beginBlock;                                                 // 10
    TrnPlainBuilder endBlock;                                                   // 11
    TrnPlainBuilder nop;                                                        // 12
    PcodellNode *(*ifBranch)(PcodellNode *condition, SymtblEntry *label, SourcePos pos); // 13
    void *unused14;                                                             // 14
    PcodellNode *(*switchNode)(PcodellNode *value, SwitchRecord *table, SourcePos pos); // 15
    PcodellNode *(*member)(PcodellNode *operand, const TagMember *member, SourcePos pos); // 16
    PcodellNode *(*cond)(PcodellNode *condition, PcodellNode *whenTrue, PcodellNode *whenFalse,
                         SymtblEntry *falseLabel, SymtblEntry *endLabel, SourcePos pos); // 17
    TrnSymbolBuilder identifier;                                                // 18
    // Folding ends here too: the folded value usually carries the left operand's type code, while
    // a folded comparison is an unsigned char 1 or 0.
    PcodellNode *(*constant)(ConstValue value, SourcePos pos);                  // 19
    TrnLogicBuilder logicalOr;                                                  // 20
    TrnLogicBuilder logicalAnd;                                                 // 21
    // For integers and pointers the left operand's signedness decides between the signed and
    // unsigned forms. As unsigned chars 200 < 100 is false, but the same bits read as signed give
    // -56 < 100, which is true.
    TrnBinaryBuilder less;                                                      // 22
    TrnBinaryBuilder greater;                                                   // 23
    // For the four step slots the code is a base plus the size form, plus 20 when the lvalue is
    // not in RAM. A 16-bit object outside RAM is form 1, so its code is base + 21; floats use form
    // 4.
    TrnStepBuilder preIncrement;                                                // 24
    TrnStepBuilder postIncrement;                                               // 25
    TrnStepBuilder preDecrement;                                                // 26
    TrnStepBuilder postDecrement;                                               // 27
    TrnBinaryBuilder shiftLeft;                                                 // 28
    // Fills with zeros even for signed operands when folding: a signed char -128 is 0x80, and
    // shifted right by 1 it gives 0x40, which is 64.
    TrnBinaryBuilder shiftRight;                                                // 29
    TrnBinaryBuilder bitAnd;                                                    // 30
    TrnBinaryBuilder bitOr;                                                     // 31
    TrnBinaryBuilder bitXor;                                                    // 32
    // One code serves operands of every size, and a constant operand is not folded here.
    TrnUnaryBuilder logicalNot;                                                 // 33
    TrnUnaryBuilder complement;                                                 // 34
    // Pointers are tested by their size as integers are; an operand that is neither integral nor a
    // pointer gets the float test.
    TrnUnaryBuilder test;                                                       // 35
    // Floats need their own code here, because comparing bit patterns would make -0.0 differ from
    // 0.0 and a NaN equal to itself.
    TrnBinaryBuilder equal;                                                     // 36
    PcodellNode *(*addressOf)(PcodellNode *lvalue, uint8_t location, uint8_t range,
                              SourcePos pos);                                   // 37
    PcodellNode *(*move)(PcodellNode *destination, PcodellNode *source, int32_t size,
                         SourcePos pos);                                        // 38
    // In the ten compound assignments the lvalue's type alone selects the code, and nothing is
    // folded, since the left side is an object and not a value.
    TrnBinaryBuilder addAssign;                                                 // 39
    TrnBinaryBuilder subAssign;                                                 // 40
    TrnBinaryBuilder mulAssign;                                                 // 41
    TrnBinaryBuilder divAssign;                                                 // 42
    TrnBinaryBuilder modAssign;                                                 // 43
    TrnBinaryBuilder shiftLeftAssign;                                           // 44
    TrnBinaryBuilder shiftRightAssign;                                          // 45
    TrnBinaryBuilder bitAndAssign;                                              // 46
    TrnBinaryBuilder bitOrAssign;                                               // 47
    TrnBinaryBuilder bitXorAssign;                                              // 48
    // Folding wraps at the left operand's size: 200 + 100 in 8 bits is 300, of which the low byte
    // 44 is kept. If the left constant is a float, the right one's bytes are read as a float too,
    // so an unconverted integer there would give a wrong sum.
    TrnBinaryBuilder add;                                                       // 49
    TrnBinaryBuilder sub;                                                       // 50
    TrnBinaryBuilder mul;                                                       // 51
    // An integer constant divided by a constant zero is not folded: the left node is returned and
    // the divisor freed.
    TrnBinaryBuilder div;                                                       // 52
    // There is no float form, so the operands must be integral. A constant zero divisor reports
    // error 2071; a constant left operand is then returned unchanged, while any other still gets a
    // remainder node.
    TrnBinaryBuilder mod;                                                       // 53
    TrnBinaryBuilder call;                                                      // 54
    PcodellNode *(*argument)(PcodellNode *value, int noArgument, SourcePos pos); // 55
    PcodellNode *(*convert)(PcodellNode *expression, const Type *target, SourcePos pos); // 56
    PcodellNode *(*indirect)(PcodellNode *pointer, int32_t size, uint8_t location,
                             uint8_t range, SourcePos pos);                     // 57
    void *unused58;                                                             // 58
    PcodellNode *(*unsignedConstant)(uint32_t value, SourcePos pos);            // 59
    PcodellNode *(*signedConstant)(int32_t value, SourcePos pos);               // 60
    PcodellNode *(*floatConstant)(float value, SourcePos pos);                  // 61
    ConstValue *(*getConstValue)(const PcodellNode *node, ConstValue *buffer);  // 62
    Type *(*typeFromConstCode)(ConstValue value);                               // 63
    // Takes a type and not a node; the step and compound assignment builders size their lvalue
    // this way.
    uint32_t (*sizeofType)(const Type *type);                                   // 64
    int32_t (*frameLinkSize)();                                                 // 65
    PcodellList *(*initializer)(PcodellNode *decl, InitItem *items);            // 66
    SymtblEntry *(*calleeSymbol)(const PcodellNode *node);                      // 67
    SymtblEntry *(*declSymbol)(const PcodellNode *node);                        // 68
    PcodellNode *(*pragma)(Pragma pragma, SourcePos pos);                       // 69
    // Both this slot and the next assert that the two operands are floats. Integer and pointer
    // callers must negate the opposite comparison instead.
    TrnBinaryBuilder lessEqual;                                                 // 70
    TrnBinaryBuilder greaterEqual;                                              // 71
};

// Stores the Dalvo builders into the table that getTranslationTable
// (trnentry.h) returns, and returns it.
TranslationTable *initTranslationTable();
// Fills the table for the selected device's core family: Dalvo only. Bexa,
// Corra and Avrel report error 1900 and leave it empty; any other family code
// is internal error 100.
TranslationTable *selectTranslationTable();

// The Dalvo builders that other target modules share (sizes and constants).
uint32_t dalvoSizeofType(const Type *type);
Type *dalvoTypeFromConstCode(ConstValue value);

#endif
