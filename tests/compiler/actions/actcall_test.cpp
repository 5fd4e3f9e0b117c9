// Argument pushes, returns and call statements on built nodes.
#include "actions_fixture.h"

#include "gendalvotmp.h"
#include "targetsymbols.h"

namespace {

// Builds small expression trees by hand, runs one numbered rule's action on each and compares the
// PIC18 instructions it emits line by line. The helpers hang an operand under an argument or
// return node and fill in its size or exit label. The table cases run the post-action alone; for a
// computed return value the pre-action must run first, because it picks the destination that the
// post-action relies on.
class ActCallTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        v = var("v", 8, V_FAR);
        exit = label("exit");
        createTempDataSymbol();
    }
    PcodellNode *arg(int opcode, PcodellNode *value, int32_t size = 0)
    {
        // The value is the second child, after an I_NOP. The size counts for I_ARGX: 5 gives five
        // movff pairs, v to v + 4.
        PcodellNode *p = node(opcode, node(I_NOP), value);
        p->size = size;
        return p;
    }
    PcodellNode *ret(int opcode, PcodellNode *value, int32_t size = 0)
    {
        PcodellNode *p = node(opcode, value);
        // The branch target and the returned size live in the statement data, not in the node's
        // own size field.
        p->data.stmt.label = exit;
        p->data.stmt.retSize = size;
        return p;
    }
    PcodellNode *ident(int opcode, SymOffset x)
    {
        PcodellNode *p = node(opcode);
        // Keeps the symbol and drops x.offset, so the operand should have offset 0.
        p->data.expr.sym = x.sym;
        return p;
    }
    SymOffset v{};
    SymtblEntry *exit = nullptr;
};

} // namespace

TEST_F(ActCallTest, ArgumentsArePushedLowByteFirst)
{
    // POSTINC1 steps FSR1 up after each push, so the low byte gets the lowest address. 0x12FF00
    // splits into 0x00 (clrf), 0xFF (setf) and 0x12 (movlw 18); 0x30001 cut to 16 bits pushes 1,
    // then 0.
    expectSequences({
        {"a byte (2484)", [&] { runPost(2484, arg(I_ARG8, value(v + 1))); }, {"movff v + 1", "word2 POSTINC1"}},
        {"W (2485)", [&] { runPost(2485, arg(I_ARG8, node(I_CNST8))); }, {"movwf POSTINC1, 0"}},
        {"constant 0xFF (2486)", [&] { runPost(2486, arg(I_ARG8, constant(CHAR_TYPE, 0xFF, I_CNST8))); },
         {"setf POSTINC1, 0"}},
        {"24-bit constant: three bytes (2495)",
         [&] { runPost(2495, arg(I_ARG24, constant(SHORTLONG_TYPE, 0x12FF00, I_CNST24))); },
         {"clrf POSTINC1, 0", "setf POSTINC1, 0", "movlw 18", "movwf POSTINC1, 0"}},
        {"16-bit constant: the low 16 bits (2494)",
         [&] { runPost(2494, arg(I_ARG16, constant(INT_TYPE, 0x30001))); },
         {"movlw 1", "movwf POSTINC1, 0", "clrf POSTINC1, 0"}},
        {"the address of a RAM object (2487)", [&] { runPost(2487, arg(I_ARG16, ident(I_IDRAM16, v))); },
         {"movlw v", "movwf POSTINC1, 0", "movlw high( v )", "movwf POSTINC1, 0"}},
        {"the address of a far program-memory object (2489)",
         [&] { runPost(2489, arg(I_ARG24, ident(I_IDROM24, v))); },
         {"movlw v", "movwf POSTINC1, 0", "movlw high( v )", "movwf POSTINC1, 0", "movlw upper( v )",
          "movwf POSTINC1, 0"}},
        {"X bytes: the argument's size (2493)", [&] { runPost(2493, arg(I_ARGX, value(v), 5)); },
         {"movff v", "word2 POSTINC1", "movff v + 1", "word2 POSTINC1", "movff v + 2", "word2 POSTINC1",
          "movff v + 3", "word2 POSTINC1", "movff v + 4", "word2 POSTINC1"}},
    });
    for (int rule : {2482, 2483})
        EXPECT_EQ(action(rule, POST), nullptr) << rule;
}

TEST_F(ActCallTest, ReturnsStoreTheValueAndBranchToTheExit)
{
    // With 2 already in W, this points FSR0 at FSR2 - 2. Neither movwf nor movlw changes the carry
    // flag, so the borrow from the low byte still reaches subwfb.
    const std::vector<std::string> slot = {"subwf FSR2L, 0, 0", "movwf FSR0L, 0", "movlw 0", "subwfb FSR2H, 0, 0",
                                           "movwf FSR0H, 0"};
    auto withSlot = [&](std::vector<std::string> tail) {
        std::vector<std::string> lines = {"movlw 2"};
        lines.insert(lines.end(), slot.begin(), slot.end());
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    };
    // Values of 8 and 16 bits go to PRODL and PRODL + 1. Wider ones go to the slot, high byte
    // first through POSTDEC0 and the low byte through INDF0, which leaves FSR0 on the low byte:
    // 0x000000FF is stored as 0, 0, 0, 255.
    expectSequences({
        {"constant 0 (2498)", [&] { runPost(2498, ret(I_RET8, constant(CHAR_TYPE, 0, I_CNST8))); },
         {"clrf PRODL, 0", "OC_BRANCH exit"}},
        {"W (2499)", [&] { runPost(2499, ret(I_RET8, node(I_CNST8))); }, {"movwf PRODL, 0", "OC_BRANCH exit"}},
        {"W (2507)", [&] { runPost(2507, ret(I_RET8, node(I_CNST8))); }, {"movwf PRODL, 0", "OC_BRANCH exit"}},
        {"16-bit constant (2500)", [&] { runPost(2500, ret(I_RET16, constant(INT_TYPE, 0x12FF))); },
         {"setf PRODL, 0", "movlw 18", "movwf PRODL + 1, 0", "OC_BRANCH exit"}},
        {"16-bit value (2501)", [&] { runPost(2501, ret(I_RET16, value(v + 2))); },
         {"movff v + 2", "word2 PRODL", "movff v + 3", "word2 PRODL + 1", "OC_BRANCH exit"}},
        {"32-bit constant (2504)", [&] { runPost(2504, ret(I_RET32, constant(LONG_TYPE, 0x000000FF))); },
         withSlot({"movlw 0", "movwf POSTDEC0, 0", "movlw 0", "movwf POSTDEC0, 0", "movlw 0", "movwf POSTDEC0, 0",
                   "movlw 255", "movwf INDF0, 0", "OC_BRANCH exit"})},
        {"X bytes: the returned size (2506)", [&] { runPost(2506, ret(I_RETX, value(v), 5)); },
         withSlot({"movff v + 4", "word2 POSTDEC0", "movff v + 3", "word2 POSTDEC0", "movff v + 2",
                   "word2 POSTDEC0", "movff v + 1", "word2 POSTDEC0", "movff v", "word2 INDF0",
                   "OC_BRANCH exit"})},
    });
    // A computed byte or 16-bit value goes straight into PRODL: only the
    // branch is the return's own.
    for (int rule : {2508, 2509}) {
        PcodellNode *value = node(I_CALL16);
        PcodellNode *p = ret(I_RET16, value);
        // Emits nothing but sets the value's dest, so it has to come before the post-action.
        EXPECT_EQ(pre(rule, p), std::vector<std::string>{}) << rule;
        EXPECT_TRUE(value->dest.sym == tsPRODL && value->dest.offset == 0) << where(value->dest);
        EXPECT_EQ(post(rule, p), std::vector<std::string>{"OC_BRANCH exit"}) << rule;
    }
}

TEST_F(ActCallTest, AReturnWithoutValueIsNeverReduced)
{
    PcodellNode *p = ret(I_RET, node(I_NOP));
    // The action ends the process with status 1, so it runs in a child process, and the pattern is
    // matched against what that child writes to stderr.
    EXPECT_EXIT(runPost(2497, p), testing::ExitedWithCode(1), "I_RET\\(I_NOP\\)\\)");
}

TEST_F(ActCallTest, CallStatements)
{
    for (int rule : {2386, 2387}) {
        PcodellNode *p = node(I_CALL, object(v), node(I_NOP));
        // Two argument bytes need two pops; each movf reads a byte into W just to step FSR1 down.
        p->data.expr.call.argBytes = 2;
        EXPECT_EQ(post(rule, p), (std::vector<std::string>{"call v, 0", "word2 v", "movf POSTDEC1, 0, 0",
                                                           "movf POSTDEC1, 0, 0"}))
            << rule;
    }
}
