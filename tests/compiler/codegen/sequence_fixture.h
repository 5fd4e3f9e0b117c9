// The sequence harness: what the code generator's tests share.
//
// SequenceTest sets up what a sequence generator needs: on top of the
// translation's fixture (fresh diagnostics, a Dalvo device, the symbol table
// with the translation table and the predefined types) the file names, the
// target symbols (declareTargetSymbols) and an open output-code list.
// TearDown frees all of it and puts back every setting a test may change
// (plain char, default ranges, large stack).
// Settings that the target symbols or the list read when they are made
// (plain char with -k, the memory model's default ranges) are set by the
// test and then made effective with restart().
//
//   SymOffset x = var("x");                           // unsigned char, near RAM
//   SymOffset y = var("y", 4, V_FAR | V_VOLATILE);    // 4 bytes, far, volatile
//   capture([&] { gen8StoreLiteral(x, 0, 0x42, pos()); })
//       == std::vector<std::string>{"movlw 66", "movwf x, 0"}
//
// capture(call) notes the list's tail, runs the call and returns one line per
// record it appended: an OC_INST as instructionText (MOVFF x,POSTINC1 is the
// two lines "movff x" and "word2 POSTINC1"; literals print in decimal); any
// other record as its ocDump line without the "(line): " prefix ("OC_BZ 5",
// "OC_BRANCH case_3", "OC_LABEL: name"; the lines of an OC_DECL joined by
// " / "). A fatal diagnostic ends the call: the records appended before it
// keep their lines and one more line "FATAL [number] text" follows.
// runSequence(call) returns the same as a Capture that also holds the records,
// the fatal number and everything printed on the standard output.
//
// Golden tables are rows {name, call, expected lines} run by expectSequences,
// which prints both sequences when they differ.
//
// landsOn(capture, i) tells where the literal branch on line i lands by the
// count rule of branch binding: "#k: <line k>" for a captured record, "#n:
// end" for the place right after the sequence, "before start" or "beyond end"
// when the count leaves it. A wrong count reads as the line it hits, e.g. an
// instruction inside a loop.
//
// Diagnostics other than fatal ones are read from the counters: errors(),
// warnings().
#ifndef SEQUENCE_FIXTURE_H
#define SEQUENCE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "olayer.h"
#include "sourcepos.h"
#include "symoffset.h"
#include "targetsymbols.h"
#include "translation_fixture.h"

struct Capture {
    std::vector<std::string> lines;     // one per record, then the FATAL line if any
    std::vector<OCode *> records;       // the records appended, owned by the list
    uint32_t fatal = 0;                 // the fatal diagnostic that ended the call, or 0
    std::string printed;                // what the call printed on the standard output
};

struct SequenceCase {
    std::string name;
    std::function<void()> call;
    std::vector<std::string> expected;
};

Capture runSequence(const std::function<void()> &call);
std::vector<std::string> capture(const std::function<void()> &call);
// Runs every row and reports each mismatch with both sequences.
void expectSequences(const std::vector<SequenceCase> &table);
std::string landsOn(const Capture &c, std::size_t branch);
// The lines one per row, indented, for failure messages.
std::string showLines(const std::vector<std::string> &lines);

// Properties of a test variable.
enum VarFlag : unsigned {
    V_NEAR = 0,         // access bank (the default)
    V_FAR = 1,          // banked RAM
    V_VOLATILE = 2,
    V_SIGNED = 4,       // a signed integer of 1 to 4 bytes
};

class SequenceTest : public TranslationTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Frees the list, the symbols and the types and makes them again, with
    // the settings as they are now.
    void restart();

    // The position every call passes; records carry it.
    static SourcePos pos() { return makeSourcePos(12, "unit.c"); }
    // A file-scope variable in RAM: 1 byte char, 2 int, 3 short long, 4 long
    // (unsigned unless V_SIGNED), any other size an array of unsigned char.
    SymOffset var(const char *name, uint32_t size = 1, unsigned flags = V_NEAR);
    SymtblEntry *label(const char *name);
    // The code of a Dalvo device whose program memory passes 64 KB (0 if
    // the device table has none).
    static uint8_t largeProgramDevice();

    static uint32_t errors();
    static uint32_t warnings();

    // Set before SetUp (or restart) to compile into that object file for
    // that device (default: unit.o in the working directory, the first Dalvo
    // device); the sequence runner writes real objects.
    std::string objectFile;
    uint8_t device = 0;
    // The variables var() made, in order.
    std::vector<SymtblEntry *> variables;

private:
    void openList();
    void closeList();
};

#endif
