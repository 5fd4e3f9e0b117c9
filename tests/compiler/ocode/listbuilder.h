// Output-code lists from text, and back: the optimizer's tests write a
// function's records as lines and compare the optimized function's dump
// lines with the lines they expect.
//
// One line is one record, written as the listing dump prints it without its
// "(line): " prefix:
//
//   "OC_LABEL: L1"        OC_LABEL bound to the label symbol L1
//   "OC_LABEL"            OC_LABEL without a symbol
//   "OC_LABEL @a"         the same, known to the builder as @a
//   "OC_BZ L1"            a branch pseudo-instruction (OC_BRANCH, OC_BZ ..
//   "OC_BNZ @a"           OC_BNOV) to a label symbol, to a label record
//   "OC_BRANCH -3"        or with an instruction count
//   "movf x + 1, 0, 0"    an instruction: the mnemonic, then its operands
//   "movff x"             separated by ", ": a number (decimal or 0x..) is a
//   "word2 WREG"          literal, anything else a symbol with an optional
//                         " + n"; "high( x )" and "upper( x )" select bytes.
//                         A WORD2 continues the instruction before it.
//   "asm movlw 1"         any record appended while inline assembly is open
//                         (asmLevel 1)
//
// Symbols are looked up in the symbol table; a name not found becomes a
// file-scope unsigned char in near RAM (declare far ones with `variable`
// first). Labels live in the builder; an operand names a label when the
// builder has one of that name. The relocation type of a symbolic
// operand is the one the instruction-set table gives for that operand (for a
// WORD2, the second word's of the instruction before it). Each record's
// line number is its line's number in the text (from 1).
//
//   ListBuilder b;
//   OCode *f = b.function("f", {"movff x", "word2 WREG", "OC_BRANCH L1", "OC_LABEL: L1", "return 0"});
//   optimizeOCode(ocListHead());
//   EXPECT_EQ(ListBuilder::lines(f), (Lines{"movf x, 0, 0", "OC_LABEL: L1", "return 0"}));
//
// The dump lines are ocDump's with the prefix cut, so the lines of a list
// that nothing changed are the lines it was built from (but for "@" names:
// a label record prints "OC_LABEL", a branch to it "OC_BRANCH xxxx").
// ocDump prints to the standard output: the lines are not taken while a
// test captures it.
#ifndef LISTBUILDER_H
#define LISTBUILDER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "olayer.h"
#include "optdalvo.h"

struct SymtblEntry;
struct Type;

using Lines = std::vector<std::string>;

class ListBuilder {
public:
    // Appends OC_BFUNCT of the function (a new file-scope function symbol
    // returning int), the lines' records and OC_EFUNCT to the open list;
    // returns the OC_BFUNCT. A line it cannot read fails the test.
    OCode *function(const std::string &name, const Lines &text);
    // Appends the lines' records to the open list; returns the first.
    OCode *append(const Lines &text);

    // A file-scope unsigned char variable of that range (NEAR_RANGE or
    // FAR_RANGE), volatile when asked, or an array of `count` of them.
    static SymtblEntry *variable(const std::string &name, uint8_t range, bool isVolatile = false,
                                 uint32_t count = 0);
    // The label symbol of that name (made on first use).
    SymtblEntry *label(const std::string &name);
    // The label record the builder knows as "@name".
    OCode *anonymous(const std::string &name) const;
    // Makes WREG, POSTDEC1, PREINC1 and INDF1 (near variables unless they
    // exist) the optimizer's registers.
    static void useRegisters();

    // The dump lines of the records strictly between the OC_BFUNCT and its
    // OC_EFUNCT. With `showTargets` a branch to a label record names its
    // target by its place in these lines ("OC_BZ @3": the third line)
    // instead of ocDump's "xxxx" ("@0" when the target is not among them).
    static Lines lines(const OCode *bfunct, bool showTargets = false);
    // ocDump's lines of the records from `first` up to, not including,
    // `end` (null: the tail), without the "(line): " prefix.
    static Lines dumpLines(const OCode *first, const OCode *end = nullptr);
    // The lines one per row, indented, for failure messages.
    static std::string show(const Lines &lines);

private:
    OCode *record(const std::string &line, int32_t number, const OCode *previous);
    OCode *instruction(const std::string &text, int32_t number, const OCode *previous);

    std::map<std::string, SymtblEntry *> labels_;
    std::map<std::string, OCode *> anonymous_;
};

#endif
