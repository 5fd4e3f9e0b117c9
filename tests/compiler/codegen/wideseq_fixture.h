// What the tests of the 24- and 32-bit sequences share: where the literal
// branches of a sequence land, a switch table, and the caller's instruction
// that a compare skips or not.
//
//   landings([&] { wideTest(3, x, 0, p); })
//       == {"1 OC_BNZ 4 -> #5: end", "3 OC_BNZ 2 -> #5: end"}
//
// Each literal branch gives "<line> <its line> -> <landsOn>". A compare is
// captured with the caller's next instruction behind it (callerNext: the
// line "OC_BRANCH notTaken"), so a branch that decides "holds" lands on
// "end", one that decides "does not hold" on that line.
#ifndef WIDESEQ_FIXTURE_H
#define WIDESEQ_FIXTURE_H

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "sequence_fixture.h"
#include "olayer.h"
#include "trnswitch.h"

class WideSeqTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        notTaken = label("notTaken");
    }

    // One label per name, however many tables use it.
    SymtblEntry *labelOnce(const std::string &name)
    {
        SymtblEntry *&sym = labels[name];
        if (sym == nullptr)
            sym = label(name.c_str());
        return sym;
    }

    static std::vector<std::string> landings(const std::function<void()> &call)
    {
        const Capture c = runSequence(call);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            if (isBranchPseudoInst(c.records[i]) && c.records[i]->data.branch.type == LITERAL_BRANCH)
                out.push_back(std::to_string(i) + " " + c.lines[i] + " -> " + landsOn(c, i));
        }
        return out;
    }

    // The instruction a bool or nbool sequence skips or not.
    void callerNext() { ocAddBranchTo(notTaken, pos()); }

    // A table with the values as its case list in the order given (labels
    // case_<value in hex>), the default label when asked for, and the exit
    // label "exit".
    SwitchRecord *switchTable(std::initializer_list<uint32_t> values, bool withDefault)
    {
        SwitchRecord &table = tables.emplace_back();
        table.exitLabel = labelOnce("exit");
        table.defaultLabel = withDefault ? labelOnce("default") : nullptr;
        CaseEntry **tail = &table.cases;
        for (uint32_t value : values) {
            CaseEntry &entry = entries.emplace_back();
            char name[32];
            std::snprintf(name, sizeof name, "case_%x", value);
            entry.value = value;
            entry.label = labelOnce(name);
            *tail = &entry;
            tail = &entry.next;
        }
        return &table;
    }

    SymtblEntry *notTaken = nullptr;

private:
    std::map<std::string, SymtblEntry *> labels;
    std::deque<SwitchRecord> tables;
    std::deque<CaseEntry> entries;
};

#endif
