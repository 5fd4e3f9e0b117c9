// Instruction constructors: every constructor's opcode, operand kinds,
// literals and relocation types, from one table.
#include "sequence_fixture.h"

#include <functional>
#include <map>
#include <string>

#include "instdalvo.h"
#include "instruction.h"
#include "ltcore.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "reloct.h"
#include "symtbl.h"

namespace {

// Fixture for the tests of the instruction constructors. One test turns each built instruction
// into a line of text with fields() and compares it with a table row; the others check the printed
// listing, the pairing of two-word instructions, and the fatal raised when a section form gets an
// ordinary variable. The class adds nothing to SequenceTest, so var(), pos(), expectSequences()
// and runSequence() are all inherited.
class InstDalvoTest : public SequenceTest {};

// Turns a relocation type into the short name used in the expected strings. A type not listed here
// comes back as "reloc" plus its number, so an unexpected one shows up readably in a failed
// comparison rather than stopping the test.
std::string relocName(int16_t type)
{
    // Built once, on the first call. The keys must differ: if two constants shared a value, the
    // map would keep only one of the names.
    static const std::map<int, std::string> names = {
        {RELOCT_CALL, "CALL"},
        {RELOCT_GOTO, "GOTO"},
        {RELOCT_HIGH, "HIGH"},
        {RELOCT_LOW, "LOW"},
        {RELOCT_F, "F"},
        {RELOCT_CALL2, "CALL2"},
        {RELOCT_FF1, "FF1"},
        {RELOCT_FF2, "FF2"},
        {RELOCT_LFSR1, "LFSR1"},
        {RELOCT_LFSR2, "LFSR2"},
        {RELOCT_UPPER, "UPPER"},
        {RELOCT_SCNSZ_LOW, "SCNSZ_LOW"},
        {RELOCT_SCNSZ_HIGH, "SCNSZ_HIGH"},
        {RELOCT_SCNSZ_UPPER, "SCNSZ_UPPER"},
        {RELOCT_SCNEND_LOW, "SCNEND_LOW"},
        {RELOCT_SCNEND_HIGH, "SCNEND_HIGH"},
        {RELOCT_SCNEND_UPPER, "SCNEND_UPPER"},
        {RELOCT_SCNEND_LFSR1, "SCNEND_LFSR1"},
        {RELOCT_SCNEND_LFSR2, "SCNEND_LFSR2"},
    };
    // find() is needed because the map is const and operator[] would not compile on it.
    auto it = names.find(type);
    return it == names.end() ? "reloc" + std::to_string(type) : it->second;
}

// "MNEMONIC op0 op1 op2": "-" empty, a literal in decimal, a symbol as
// name+offset/RELOC. Literal operands must carry relocation type 0.
std::string fields(const Instruction *ins)
{
    // The mnemonic comes first, then one token per operand slot with a space before it. Empty
    // slots print too, so a value placed in the wrong slot changes the text: "RETURN 1 - -"
    // differs from "RETURN - 1 -".
    std::string text = ltinstMnemonic(ins->opcode);
    for (const Operand &op : ins->operand) {
        text += ' ';
        switch (op.type) {
        case EMPTY_OP:
            text += "-";
            break;
        case LITERAL_OP:
            text += std::to_string(op.value);
            // The expected strings give plain numbers for literals, so a stray relocation type
            // adds a suffix here and makes the row fail.
            if (op.relocType != 0)
                text += "/reloc" + std::to_string(op.relocType);
            break;
        case SYMBOL_OP:
            // A null symbol prints as "#null#", since a std::string must not be built from a null
            // pointer. The plus sign is fixed text, so offset -2 reads "x+-2".
            text += std::string(op.symbol ? op.symbol->name : "#null#") + "+" + std::to_string(op.offset) +
                    "/" + relocName(op.relocType);
            break;
        // An operand kind outside the three above still yields a token, which matches no row.
        default:
            text += "?";
            break;
        }
    }
    return text;
}

// One table entry. The constructor call is wrapped in a function so that the instruction is built
// only when the loop reaches the row and can be freed straight after; the call text serves as the
// failure label.
struct Row {
    const char *call;
    std::function<Instruction *()> make;
    const char *expected;
};

} // namespace

TEST_F(InstDalvoTest, EveryConstructorFillsItsRow)
{
    SymtblEntry *x = var("x").sym;
    SymtblEntry *d = var("d").sym;
    SymtblEntry *f = var("f").sym;
    // The section forms accept this symbol, while the last test shows them refusing 'x'.
    SymtblEntry *sec = var(".sec").sym;
    // Literals are expected exactly as passed, not cut to a byte: 0x1FF prints as 511 and -1 stays
    // -1. Argument order is not always operand order: instLfsr(x, 4, 2) puts the literal 2 first
    // and x+4 second. Both MOVFF constructors take source and destination, but the first word
    // keeps only x+0/FF1 and the second only d+1/FF2. The second word of GOTO carries CALL2, the
    // same relocation as that of CALL. The lambdas capture the symbols by reference, so they must
    // run within this test body.
    const Row rows[] = {
        {"instFileOp(MOVF, x, 0, 0, 1)", [&] { return instFileOp(MOVF, x, 0, 0, 1); }, "MOVF x+0/F 0 1"},
        {"instFileOp(ADDWFC, x, 3, 1, 0)", [&] { return instFileOp(ADDWFC, x, 3, 1, 0); }, "ADDWFC x+3/F 1 0"},
        {"instFileOp(RRNCF, x, -2, 1, 1)", [&] { return instFileOp(RRNCF, x, -2, 1, 1); }, "RRNCF x+-2/F 1 1"},
        {"instLiteralOp(ANDLW, 0x1FF)", [&] { return instLiteralOp(ANDLW, 0x1FF); }, "ANDLW 511 - -"},
        {"instRcall(-5)", [&] { return instRcall(-5); }, "RCALL -5 - -"},
        {"instTblrd", [&] { return instTblrd(); }, "TBLRD - - -"},
        {"instTblrdPostinc", [&] { return instTblrdPostinc(); }, "TBLRDPOSTINC - - -"},
        {"instTblrdPostdec", [&] { return instTblrdPostdec(); }, "TBLRDPOSTDEC - - -"},
        {"instTblwt", [&] { return instTblwt(); }, "TBLWT - - -"},
        {"instTblwtPostinc", [&] { return instTblwtPostinc(); }, "TBLWTPOSTINC - - -"},
        {"instTblwtPostdec", [&] { return instTblwtPostdec(); }, "TBLWTPOSTDEC - - -"},
        {"instSetf(x, 1, 0)", [&] { return instSetf(x, 1, 0); }, "SETF x+1/LOW 0 -"},
        {"instClrf(x, 0, 1)", [&] { return instClrf(x, 0, 1); }, "CLRF x+0/LOW 1 -"},
        {"instNegf(x, 0, 0)", [&] { return instNegf(x, 0, 0); }, "NEGF x+0/LOW 0 -"},
        {"instBcf(x, 2, 7, 0)", [&] { return instBcf(x, 2, 7, 0); }, "BCF x+2/LOW 7 0"},
        {"instBsf(x, 0, 0, 1)", [&] { return instBsf(x, 0, 0, 1); }, "BSF x+0/LOW 0 1"},
        {"instBtg(x, 1, 3, 0)", [&] { return instBtg(x, 1, 3, 0); }, "BTG x+1/LOW 3 0"},
        {"instBtfsc(x, 0, 7, 1)", [&] { return instBtfsc(x, 0, 7, 1); }, "BTFSC x+0/F 7 1"},
        {"instBtfss(x, 3, 0, 0)", [&] { return instBtfss(x, 3, 0, 0); }, "BTFSS x+3/F 0 0"},
        {"instMovwf(x, 0, 1)", [&] { return instMovwf(x, 0, 1); }, "MOVWF x+0/F 1 -"},
        {"instMulwf(x, 1, 0)", [&] { return instMulwf(x, 1, 0); }, "MULWF x+1/F 0 -"},
        {"instTstfsz(x, 0, 0)", [&] { return instTstfsz(x, 0, 0); }, "TSTFSZ x+0/F 0 -"},
        {"instCpfseq(x, 0, 1)", [&] { return instCpfseq(x, 0, 1); }, "CPFSEQ x+0/F 1 -"},
        {"instCpfsgt(x, 2, 0)", [&] { return instCpfsgt(x, 2, 0); }, "CPFSGT x+2/F 0 -"},
        {"instCpfslt(x, 0, 0)", [&] { return instCpfslt(x, 0, 0); }, "CPFSLT x+0/F 0 -"},
        {"instLfsr(x, 4, 2)", [&] { return instLfsr(x, 4, 2); }, "LFSR 2 x+4/LFSR1 -"},
        {"instLfsrWord2(x, 4)", [&] { return instLfsrWord2(x, 4); }, "WORD2 x+4/LFSR2 - -"},
        {"instLfsrScnend(.sec, 0, 1)", [&] { return instLfsrScnend(sec, 0, 1); }, "LFSR 1 .sec+0/SCNEND_LFSR1 -"},
        {"instLfsrScnendWord2(.sec, 0)", [&] { return instLfsrScnendWord2(sec, 0); }, "WORD2 .sec+0/SCNEND_LFSR2 - -"},
        {"instMovff(x, 0, d, 1)", [&] { return instMovff(x, 0, d, 1); }, "MOVFF x+0/FF1 - -"},
        {"instMovffWord2(x, 0, d, 1)", [&] { return instMovffWord2(x, 0, d, 1); }, "WORD2 d+1/FF2 - -"},
        {"instGoto(f, 0)", [&] { return instGoto(f, 0); }, "GOTO f+0/GOTO - -"},
        {"instGotoWord2(f, 0)", [&] { return instGotoWord2(f, 0); }, "WORD2 f+0/CALL2 - -"},
        {"instCall(f, 0, 1)", [&] { return instCall(f, 0, 1); }, "CALL f+0/CALL 1 -"},
        {"instCallWord2(f, 0, 1)", [&] { return instCallWord2(f, 0, 1); }, "WORD2 f+0/CALL2 - -"},
        {"instReturn(1)", [&] { return instReturn(1); }, "RETURN 1 - -"},
        {"instRetfie(0)", [&] { return instRetfie(0); }, "RETFIE 0 - -"},
        {"instBra(-3)", [&] { return instBra(-3); }, "BRA -3 - -"},
        {"instBz(5)", [&] { return instBz(5); }, "BZ 5 - -"},
        {"instBnz(-101)", [&] { return instBnz(-101); }, "BNZ -101 - -"},
        {"instBc(1)", [&] { return instBc(1); }, "BC 1 - -"},
        {"instBnc(2)", [&] { return instBnc(2); }, "BNC 2 - -"},
        {"instBov(0)", [&] { return instBov(0); }, "BOV 0 - -"},
        {"instBnov(127)", [&] { return instBnov(127); }, "BNOV 127 - -"},
        {"instMovlw(300)", [&] { return instMovlw(300); }, "MOVLW 300 - -"},
        {"instMovlwLow(x, 1)", [&] { return instMovlwLow(x, 1); }, "MOVLW x+1/LOW - -"},
        {"instMovlwHigh(x, 0)", [&] { return instMovlwHigh(x, 0); }, "MOVLW x+0/HIGH - -"},
        {"instMovlwUpper(x, 0)", [&] { return instMovlwUpper(x, 0); }, "MOVLW x+0/UPPER - -"},
        {"instMovlwScnendLow(.sec, 0)", [&] { return instMovlwScnendLow(sec, 0); }, "MOVLW .sec+0/SCNEND_LOW - -"},
        {"instMovlwScnendHigh(.sec, 0)", [&] { return instMovlwScnendHigh(sec, 0); }, "MOVLW .sec+0/SCNEND_HIGH - -"},
        {"instMovlwScnendUpper(.sec, 0)", [&] { return instMovlwScnendUpper(sec, 0); }, "MOVLW .sec+0/SCNEND_UPPER - -"},
        {"instMovlwScnszLow(.sec, 0)", [&] { return instMovlwScnszLow(sec, 0); }, "MOVLW .sec+0/SCNSZ_LOW - -"},
        {"instMovlwScnszHigh(.sec, 0)", [&] { return instMovlwScnszHigh(sec, 0); }, "MOVLW .sec+0/SCNSZ_HIGH - -"},
        {"instMovlwScnszUpper(.sec, 0)", [&] { return instMovlwScnszUpper(sec, 0); }, "MOVLW .sec+0/SCNSZ_UPPER - -"},
        {"instAddlw(-1)", [&] { return instAddlw(-1); }, "ADDLW -1 - -"},
        {"instAddlwLow(x, 2)", [&] { return instAddlwLow(x, 2); }, "ADDLW x+2/LOW - -"},
        {"instAddlwHigh(x, 0)", [&] { return instAddlwHigh(x, 0); }, "ADDLW x+0/HIGH - -"},
        {"instAddlwUpper(x, 0)", [&] { return instAddlwUpper(x, 0); }, "ADDLW x+0/UPPER - -"},
        {"instSublw(256)", [&] { return instSublw(256); }, "SUBLW 256 - -"},
        {"instSublwLow(x, 0)", [&] { return instSublwLow(x, 0); }, "SUBLW x+0/LOW - -"},
        {"instSublwHigh(x, 0)", [&] { return instSublwHigh(x, 0); }, "SUBLW x+0/HIGH - -"},
        {"instSublwUpper(x, 0)", [&] { return instSublwUpper(x, 0); }, "SUBLW x+0/UPPER - -"},
        {"instAndlw(0x1F0)", [&] { return instAndlw(0x1F0); }, "ANDLW 496 - -"},
        {"instIorlw(128)", [&] { return instIorlw(128); }, "IORLW 128 - -"},
        {"instXorlw(0)", [&] { return instXorlw(0); }, "XORLW 0 - -"},
        {"instMullw(0x1FF)", [&] { return instMullw(0x1FF); }, "MULLW 511 - -"},
        {"instRetlw(7)", [&] { return instRetlw(7); }, "RETLW 7 - -"},
        {"instMovlb(15)", [&] { return instMovlb(15); }, "MOVLB 15 - -"},
        {"instMovlbHigh(x, 3)", [&] { return instMovlbHigh(x, 3); }, "MOVLB x+3/HIGH - -"},
        {"instNop", [&] { return instNop(); }, "NOP - - -"},
    };
    // EXPECT rather than ASSERT lets one run report every wrong row and still reach the free
    // below.
    for (const Row &row : rows) {
        Instruction *ins = row.make();
        EXPECT_EQ(fields(ins), row.expected) << row.call;
        // The constructors hand over an instruction that the caller must release, and fields() has
        // to read it before that.
        freeInstruction(ins);
    }
}

// Checks the same constructors through the printed sequence. Each entry holds a label, a function
// that appends instructions, and the lines expected from it.
TEST_F(InstDalvoTest, AsTextTheFlagsArePrintedAndMovffIsTwoLines)
{
    SymtblEntry *x = var("x").sym;
    // Flags print as plain numbers, so the arguments 0 and 1 of MOVF appear as "movf x, 0, 1". The
    // offset appears only when it is not zero: "movff x + 1" against "word2 POSTINC1".
    // Instructions passed to ocAddInst are not freed here, unlike those in the table test.
    expectSequences({
        {"MOVF x,W banked", [&] { ocAddInst(instFileOp(MOVF, x, 0, 0, 1), pos()); }, {"movf x, 0, 1"}},
        {"MOVFF x,POSTINC1",
         [&] {
             // The first word must be appended before its second word, and both calls take the
             // same arguments, as each picks out its own half.
             ocAddInst(instMovff(x, 1, tsPOSTINC1, 0), pos());
             ocAddInst(instMovffWord2(x, 1, tsPOSTINC1, 0), pos());
         },
         {"movff x + 1", "word2 POSTINC1"}},
        {"CALL f,1", [&] {
             ocAddInst(instCall(x, 0, 1), pos());
             ocAddInst(instCallWord2(x, 0, 1), pos());
         },
         {"call x, 1", "word2 x"}},
    });
}

// The second words agree with the instruction-set table the emitter encodes by.
TEST_F(InstDalvoTest, SecondWordsCarryTheRelocationOfTheirInstruction)
{
    SymtblEntry *x = var("x").sym;
    // Each pair is built from matching arguments. Only opcodes and relocation types are compared,
    // so x can stand as both source and destination of MOVFF.
    const struct {
        Instruction *first;
        Instruction *second;
    } pairs[] = {
        {instMovff(x, 0, x, 1), instMovffWord2(x, 0, x, 1)},
        {instCall(x, 0, 0), instCallWord2(x, 0, 0)},
        {instGoto(x, 0), instGotoWord2(x, 0)},
        {instLfsr(x, 0, 0), instLfsrWord2(x, 0)},
    };
    for (const auto &pair : pairs) {
        EXPECT_TRUE(ltinstIsTwoWord(pair.first->opcode, CORE_DALVO)) << ltinstMnemonic(pair.first->opcode);
        EXPECT_EQ(pair.second->opcode, WORD2);
        // The expected relocation is looked up from the first word's opcode instead of being
        // written out, so a change to either the constructors or the instruction table alone fails
        // here. With the rows of the first test, MOVFF must give FF2, CALL and GOTO CALL2, and
        // LFSR LFSR2.
        EXPECT_EQ(pair.second->operand[0].relocType, ltinstWord2Reloc(pair.first->opcode, CORE_DALVO))
            << ltinstMnemonic(pair.first->opcode);
        // Freed last, because the checks and their messages above still read the opcodes.
        freeInstruction(pair.first);
        freeInstruction(pair.second);
    }
}

// Passes a plain variable to the same eight constructors that the table test calls with ".sec",
// and expects each one to end in fatal 100.
TEST_F(InstDalvoTest, SectionFormsRefuseASymbolThatIsNoSection)
{
    SymtblEntry *x = var("x").sym;
    // Every lambda has a type of its own, so std::function is what lets them share one array.
    const std::function<Instruction *()> forms[] = {
        [&] { return instLfsrScnend(x, 0, 0); },     [&] { return instLfsrScnendWord2(x, 0); },
        [&] { return instMovlwScnendLow(x, 0); },    [&] { return instMovlwScnendHigh(x, 0); },
        [&] { return instMovlwScnendUpper(x, 0); },  [&] { return instMovlwScnszLow(x, 0); },
        [&] { return instMovlwScnszHigh(x, 0); },    [&] { return instMovlwScnszUpper(x, 0); },
    };
    for (const auto &form : forms) {
        // Each form gets its own capture, so the line count below covers that form alone. Should a
        // form return an instruction after all, it is freed and the checks below report the absent
        // fatal.
        Capture c = runSequence([&] { freeInstruction(form()); });
        EXPECT_EQ(c.fatal, 100u);
        // ASSERT is needed here, as lines[0] is read next and would be out of range if nothing had
        // been printed.
        ASSERT_EQ(c.lines.size(), 1u);
        // The match stops after "inst", the prefix the constructors share, so one check serves all
        // the forms.
        EXPECT_NE(c.lines[0].find("FATAL [100] -internal- inst"), std::string::npos) << c.lines[0];
        // The message must also name the rejected symbol.
        EXPECT_NE(c.lines[0].find("symbol 'x' does not name a section"), std::string::npos) << c.lines[0];
    }
}
