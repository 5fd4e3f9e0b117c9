// The rule actions' test harness: built p-code nodes handed to one rule's
// action through the generated action tables, with the records it appends
// (the sequence harness's lines).
//
//   PcodellNode *p = node(I_MOV8, object(x), value(y));
//   post(63, p) == {"movff y", "word2 x"}
//   expectSequences({{"a byte", [&] { runPost(63, p); }, {"movff y", "word2 x"}}});
//
// object(x) and value(y) are kids as the rules below them left them: an
// object with its loc, a value with its result, a constant with its operand,
// a frame slot with loc.offset. A rule's action runs as the reducer runs it:
// pre before the kids, in after the first kid, post at the end. Asking for a
// slot the rule does not have fails the test.
#ifndef ACTIONS_FIXTURE_H
#define ACTIONS_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actsupport.h"
#include "const.h"
#include "matcher.h"
#include "matchertables.h"
#include "pcodell.h"
#include "sequence_fixture.h"

class ActionTest : public SequenceTest {
protected:
    enum Slot { PRE, IN, POST };

    static PcodellNode *node(int opcode, PcodellNode *left = nullptr, PcodellNode *right = nullptr)
    {
        return newPcodellNode(opcode, left, right, pos());
    }
    // An object node at loc (the opcode does not matter to the parent).
    static PcodellNode *object(SymOffset loc, int opcode = I_IND8RAM8)
    {
        PcodellNode *p = node(opcode);
        p->loc = loc;
        return p;
    }
    static PcodellNode *frameSlot(int32_t offset, int opcode = I_IND8RAM16)
    {
        return object(symAt(nullptr, offset), opcode);
    }
    static PcodellNode *value(SymOffset result, int opcode = I_IND8RAM8)
    {
        PcodellNode *p = node(opcode);
        p->result = result;
        return p;
    }
    // A constant as a cnst kid carries it (operand) and as a bare I_CNST it
    // holds it (data.expr.cnst); this node does both.
    static PcodellNode *constant(uint8_t type, uint32_t word, int opcode = I_CNST16)
    {
        PcodellNode *p = node(opcode);
        p->data.expr.cnst.value = makeConstValue(type, word);
        p->operand = p->data.expr.cnst.value;
        return p;
    }

    static RuleAction action(int rule, Slot slot)
    {
        const RuleAction *table = slot == PRE ? kMatcherTables.preActions
                                  : slot == IN ? kMatcherTables.inActions
                                               : kMatcherTables.postActions;
        return table[rule];
    }
    // Runs the rule's action on p (runPost inside a golden table's call).
    static void runAction(int rule, Slot slot, PcodellNode *p)
    {
        RuleAction a = action(rule, slot);
        EXPECT_NE(a, nullptr) << "rule " << rule << " " << kMatcherTables.ruleTexts[rule] << " has no "
                              << (slot == PRE ? "pre" : slot == IN ? "in" : "post") << "-action";
        if (a != nullptr)
            a(p);
    }
    static void runPre(int rule, PcodellNode *p) { runAction(rule, PRE, p); }
    static void runIn(int rule, PcodellNode *p) { runAction(rule, IN, p); }
    static void runPost(int rule, PcodellNode *p) { runAction(rule, POST, p); }
    // The same, returning the lines of the records it appended.
    static std::vector<std::string> pre(int rule, PcodellNode *p)
    {
        return capture([&] { runPre(rule, p); });
    }
    static std::vector<std::string> in(int rule, PcodellNode *p)
    {
        return capture([&] { runIn(rule, p); });
    }
    static std::vector<std::string> post(int rule, PcodellNode *p)
    {
        return capture([&] { runPost(rule, p); });
    }

    // "sym+offset" of a location, "-" for no symbol: for messages.
    static std::string where(SymOffset x)
    {
        return std::string(x.sym != nullptr ? x.sym->name : "-") + "+" + std::to_string(x.offset);
    }
};

#endif
