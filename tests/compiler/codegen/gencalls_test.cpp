// Call sequences: saves, result room, direct and indirect calls, the result's
// copy and the stack bytes popped; branches.
#include "sequence_fixture.h"

#include "gencalls.h"
#include "gendalvo16.h"
#include "gendalvotmp.h"
#include "gensettings.h"
#include "olayer.h"
#include "pcodell.h"

namespace {

// Fixture for call sequences. call() builds I_CALL nodes and keeps them in nodes; a test passes
// them to the call-begin functions, which may attach a list of saved temporaries, and TearDown
// releases what is left. tmp is the shared block of temporaries, against which results and saved
// runs are compared.
class CallTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        createTempDataSymbol();
        tmp = getTempDataSymbol();
        f = var("f").sym;
        d = var("d", 4);
        x = var("x", 3);
    }
    void TearDown() override
    {
        // The saved list is released and cleared before its node is freed. Tests that have already
        // restored a list set it to null, so that it is not released here a second time.
        for (PcodellNode *n : nodes) {
            tempFreeSaved(n->savedTemps);
            n->savedTemps = nullptr;
            freePcodellTree(n);
        }
        SequenceTest::TearDown();
    }
    // The fixture owns the returned node, so a test must not free it.
    PcodellNode *call(int32_t argBytes, SymOffset dest)
    {
        PcodellNode *n = newPcodellNode(I_CALL, nullptr, nullptr, pos());
        n->data.expr.call.argBytes = argBytes;
        n->dest = dest;
        nodes.push_back(n);
        return n;
    }
    // Spells a byte of the temporary block as the listing does, where offset 0 has no suffix.
    std::string byte(int i) const
    {
        std::string name = tmp->name;
        return i == 0 ? name : name + " + " + std::to_string(i);
    }
    static std::vector<std::string> repeat(const std::vector<std::string> &lines, int times)
    {
        std::vector<std::string> all;
        for (int i = 0; i < times; ++i)
            all.insert(all.end(), lines.begin(), lines.end());
        return all;
    }

    SymtblEntry *tmp = nullptr;
    SymtblEntry *f = nullptr;
    SymOffset d{}, x{};
    std::vector<PcodellNode *> nodes;
};

TEST_F(CallTest, AFourByteResultWithOneArgumentByte)
{
    PcodellNode *n = call(1, d);
    // A result of more than 2 bytes is returned on the stack and shares its room with the
    // arguments. One argument byte covers one of the four, so 4 - 1 = 3 more are reserved before
    // it is pushed.
    std::vector<std::string> expected = repeat({"movf POSTINC1, 0, 0"}, 3);
    expected.insert(expected.end(), {"movff x", "word2 POSTINC1", "call f, 0", "word2 f"});
    for (int i = 0; i < 4; ++i) {
        expected.push_back("movff POSTINC0");
        expected.push_back(i == 0 ? "word2 d" : "word2 d + " + std::to_string(i));
    }
    // The pop covers the larger of arguments and result, here 4, and comes after the copy through
    // POSTINC0.
    expected.insert(expected.end(), {"movlw 4", "subwf FSR1L, 1, 0"});
    EXPECT_EQ(capture([&] {
                  genCallBegin(n, 4);
                  // The test pushes the argument itself: it must lie between the reserved room and
                  // the call.
                  emitMovff(x, symAt(tsPOSTINC1), pos());
                  genCallDirect(symAt(f), 1, d, 4, pos());
                  tempRestoreSaved(n->savedTemps, pos());
                  n->savedTemps = nullptr;
              }),
              expected);
}

TEST_F(CallTest, ResultsComeBackByTheirSize)
{
    const SourcePos p = pos();
    const SymOffset none{};
    // Results of 1 and 2 bytes come back in PRODL and the byte after it, so the pops, which
    // overwrite W, cannot harm them. With 2 argument bytes and a 3-byte result, three bytes are
    // popped. Up to three are popped one by one, more with a subtraction. Room for 6 over 1
    // argument byte is 5 extra bytes.
    expectSequences({
        // Nothing before the arguments: no live temporaries, result <= 2.
        {"no saves, 2-byte result", [&] { genCallBegin(call(0, d), 2); }, {}},
        {"1 byte", [&] { sGenCallEnd(0, d, 1, p); }, {"movff PRODL", "word2 d"}},
        {"2 bytes, high first", [&] { sGenCallEnd(2, d, 2, p); },
         {"movff PRODL + 1", "word2 d + 1", "movff PRODL", "word2 d", "movf POSTDEC1, 0, 0",
          "movf POSTDEC1, 0, 0"}},
        {"3 bytes, none kept", [&] { sGenCallEnd(2, none, 3, p); }, repeat({"movf POSTDEC1, 0, 0"}, 3)},
        {"5 argument bytes", [&] { sGenCallEnd(5, none, 0, p); }, {"movlw 5", "subwf FSR1L, 1, 0"}},
        {"room for 6 over 1 argument byte", [&] { sReserveResultSpace(1, 6, p); },
         {"movlw 5", "addwf FSR1L, 1, 0"}},
        {"arguments cover the result", [&] { sReserveResultSpace(4, 4, p); }, {}},
    });
}

TEST_F(CallTest, TheLargeStackCarriesIntoFsr1H)
{
    setLargeStack(1);
    const SourcePos p = pos();
    // The sum is formed in W so that FSR1 changes only once the carry is known. Adding 8 to 0x1FC
    // gives 0x04 with a carry: setf makes FSR1 0x1FF, the post-increment carries it to 0x200, and
    // movwf makes it 0x204. The pop mirrors this, going from 0x200 to 0x1FF on a borrow. The movf
    // writes back to its own register, which keeps W.
    expectSequences({
        {"room", [&] { sReserveResultSpace(0, 8, p); },
         {"movlw 8", "addwf FSR1L, 0, 0", "OC_BNC 3", "setf FSR1L, 0", "movf POSTINC1, 1, 0", "movwf FSR1L, 0"}},
        {"pop", [&] { sGenCallEnd(8, SymOffset{}, 0, p); },
         {"movlw 8", "subwf FSR1L, 0, 0", "OC_BC 3", "clrf FSR1L, 0", "movf POSTDEC1, 1, 0", "movwf FSR1L, 0"}},
    });
    const Capture c = runSequence([&] { genStackAdvance(8, p); });
    // Without a carry the branch skips the three correcting instructions, but the low byte is
    // still written.
    EXPECT_EQ(landsOn(c, 2), "#5: movwf FSR1L, 0");
    // A step wider than a byte would be cut: arguments past 255 bytes are
    // error 1301 ("parameter frame too large"), printed at the call.
    const Capture wide = runSequence([&] { sGenCallEnd(300, SymOffset{}, 0, p); });
    // The error is reported without ending the run.
    EXPECT_EQ(wide.fatal, 0u);
    EXPECT_NE(wide.printed.find("[1301] parameter frame too large"), std::string::npos) << wide.printed;
}

TEST_F(CallTest, TheResultTemporaryIsKnownByItsBlockNotByItsName)
{
    // Values in the temporaries 0-1 and 2-3, both read after the call.
    tempAlloc(2);
    tempAlloc(2);
    // The list's tail is taken before the two stores, so the records after it are just the
    // references to be noted.
    const OCode *mark = ocListTail();
    emitMovwf(symAt(tmp, 0), ACCESS_BANK, pos());
    emitMovwf(symAt(tmp, 2), ACCESS_BANK, pos());
    tempNoteReferences(mark);
    const std::vector<SymOffset> wanted = {symAt(tmp, 0), symAt(tmp, 2)};
    // Both runs are pushed whole, lowest byte first. When the result goes to the run at offset 2,
    // that run is left out, since the call overwrites it anyway.
    const std::vector<std::string> all = {"movff " + byte(0), "word2 POSTINC1", "movff " + byte(1),
                                          "word2 POSTINC1", "movff " + byte(2), "word2 POSTINC1",
                                          "movff " + byte(3), "word2 POSTINC1"};
    // A user variable named like a temporary receives the result: every
    // wanted run is saved.
    const SymOffset user = var("tmp_x", 2);
    PcodellNode *toUser = call(0, user);
    EXPECT_EQ(capture([&] { sGenCallBegin(toUser, 2, wanted); }), all);
    tempRestoreSaved(toUser->savedTemps, pos());
    toUser->savedTemps = nullptr;
    // The same offset in the temporary block is the result temporary.
    EXPECT_EQ(capture([&] { sGenCallBegin(call(0, symAt(tmp, 2)), 2, wanted); }),
              (std::vector<std::string>{"movff " + byte(0), "word2 POSTINC1", "movff " + byte(1), "word2 POSTINC1"}));
    // Outside the selector's reduction no rule application is under way:
    // genCallBegin keeps nothing.
    EXPECT_EQ(capture([&] { genCallBegin(call(0, d), 2); }), std::vector<std::string>{});
}

TEST_F(CallTest, IndirectCallsGoThroughAStubThatWritesPcl)
{
    const SourcePos p = pos();
    // The first branch skips the stub, and rcall then enters it, pushing the address after itself
    // as the callee's return address. Writing PCL performs the jump, so the upper latches must be
    // loaded first. The low byte goes through WREG because movff cannot write PCL. rcall counts
    // from the word after it: 6 + 1 - 6 = 1, the first movff.
    const Capture nearCall = runSequence([&] { genCallIndirect(x, 1, 0, SymOffset{}, 0, p); });
    EXPECT_EQ(nearCall.lines, (std::vector<std::string>{"OC_BRANCH 6", "movff x + 1", "word2 PCLATH", "movff x",
                                                         "word2 WREG", "movwf PCL, 0", "rcall -6"}));
    for (const OCode *r : nearCall.records)
        EXPECT_EQ(r->asmLevel, 1);
    EXPECT_EQ(landsOn(nearCall, 0), "#6: rcall -6");
    // A far pointer has a third byte for PCLATU, which lengthens the stub by two words, so both
    // distances grow from 6 to 8.
    const Capture farCall = runSequence([&] { genCallIndirect(x, 0, 2, d, 1, p); });
    EXPECT_EQ(farCall.lines,
              (std::vector<std::string>{"OC_BRANCH 8", "movff x + 2", "word2 PCLATU", "movff x + 1", "word2 PCLATH",
                                        "movff x", "word2 WREG", "movwf PCL, 0", "rcall -8", "movff PRODL",
                                        "word2 d", "movf POSTDEC1, 0, 0", "movf POSTDEC1, 0, 0"}));
    for (const OCode *r : farCall.records)
        EXPECT_EQ(r->asmLevel, 1);
    EXPECT_EQ(landsOn(farCall, 0), "#8: rcall -8");
    // The raised asmLevel must end with the call sequence: the next record emitted is back at 0.
    ocAddNop(p);
    EXPECT_EQ(ocListTail()->asmLevel, 0);
}

TEST_F(CallTest, ANearIndirectCallClearsPclatuAbove64K)
{
    ASSERT_NE(largeProgramDevice(), 0);
    // Selects a device with a large program memory; the result 0 means success.
    ASSERT_EQ(setupFileNames("unit.c", nullptr, nullptr, largeProgramDevice()), 0);
    const Capture c = runSequence([&] { genCallIndirect(x, 1, 0, SymOffset{}, 0, pos()); });
    // A near pointer has only two bytes, so PCLATU is cleared rather than left with an old value.
    // The extra word makes both distances 7.
    EXPECT_EQ(c.lines, (std::vector<std::string>{"OC_BRANCH 7", "clrf PCLATU, 0", "movff x + 1", "word2 PCLATH",
                                                  "movff x", "word2 WREG", "movwf PCL, 0", "rcall -7"}));
    EXPECT_EQ(landsOn(c, 0), "#7: rcall -7");
}

TEST_F(CallTest, BranchesByCountAndToALabel)
{
    SymtblEntry *exit = label("exit");
    // A numeric offset and a label yield the same kind of record and differ only in the operand.
    EXPECT_EQ(capture([&] {
                  genBranchOffset(-3, pos());
                  genJump(exit, pos());
              }),
              (std::vector<std::string>{"OC_BRANCH -3", "OC_BRANCH exit"}));
}

} // namespace
