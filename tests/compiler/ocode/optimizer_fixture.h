// A fixture for the optimizer's tests: an open output-code list, the list
// builder, the optimizer's registers as near variables, and every optimizer
// setting put back afterwards.
#ifndef OPTIMIZER_FIXTURE_H
#define OPTIMIZER_FIXTURE_H

#include <string>
#include <vector>

#include "gensettings.h"
#include "listbuilder.h"
#include "ocode_fixture.h"
#include "optdalvo.h"
#include "optsettings.h"
#include "optvarlocate.h"

// The randomised tests' choices: a linear congruential sequence, the same
// on every host, so a seed that fails fails again. next(n) is in 0 .. n-1.
class SeededChoices {
public:
    explicit SeededChoices(unsigned seed) : state_(seed) {}
    unsigned operator()(unsigned n)
    {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) % n;
    }

private:
    unsigned state_;
};

// A function of 2 to maxBlocks + 1 blocks at random: each may open with one
// of the labels A to D (each placed once), holds 1 to 5 of the runs and may
// end with a conditional or plain branch to one of them; the labels not
// placed follow, then a return. The same lines for the same seed.
inline std::vector<std::string> randomLabelledFunction(unsigned seed, unsigned maxBlocks,
                                                       const std::vector<std::vector<std::string>> &runs)
{
    SeededChoices next(seed);
    const char *labels[] = {"A", "B", "C", "D"};
    std::vector<std::string> input;
    bool placed[4] = {false, false, false, false};
    for (unsigned b = 2 + next(maxBlocks); b > 0; --b) {
        const unsigned label = next(4);
        if (!placed[label] && next(2) == 0) {
            input.push_back(std::string("OC_LABEL: ") + labels[label]);
            placed[label] = true;
        }
        for (unsigned k = 1 + next(5); k > 0; --k) {
            const std::vector<std::string> &run = runs[next(static_cast<unsigned>(runs.size()))];
            input.insert(input.end(), run.begin(), run.end());
        }
        if (next(3) == 0)
            input.push_back(std::string(next(2) == 0 ? "OC_BZ " : "OC_BRANCH ") + labels[next(4)]);
    }
    for (unsigned label = 0; label < 4; ++label) {
        if (!placed[label])
            input.push_back(std::string("OC_LABEL: ") + labels[label]);
    }
    input.push_back("return 0");
    return input;
}

class OptimizerTest : public OcodeTest {
protected:
    void SetUp() override
    {
        OcodeTest::SetUp();
        ocOpen();
        ListBuilder::useRegisters();
    }

    void TearDown() override
    {
        setOptRegisters(OptRegisters());
        setBranchOptimization(1);
        setUnreachableCodeRemoval(1);
        setCodeStraightening(1);
        setTailMerging(1);
        setWregTracking(1);
        setBankingOptLevel(2);
        freeVarlocateList();
        OcodeTest::TearDown();
    }

    // A new empty list (and builder) for the next case of a table.
    void restart()
    {
        ocFreeList();
        objFinish();
        ocOpen();
        builder = ListBuilder();
    }

    struct Case {
        std::string name;
        Lines input;
        Lines expected;
    };
    // Each case in a list of its own: run(input) must give the expected lines.
    template <class Run>
    void expectCases(const std::vector<Case> &cases, Run run)
    {
        for (const Case &c : cases) {
            restart();
            const Lines got = run(c.input);
            EXPECT_EQ(got, c.expected) << c.name << ": got\n"
                                       << ListBuilder::show(got) << "expected\n"
                                       << ListBuilder::show(c.expected);
        }
    }

    // The function "f" of the lines, in a closed list.
    OCode *function(const Lines &text)
    {
        OCode *f = builder.function("f", text);
        ocClose();
        return f;
    }
    // The lines of "f" after the whole optimizer ran over the list.
    Lines optimized(const Lines &text)
    {
        OCode *f = function(text);
        optimizeOCode(ocListHead());
        return ListBuilder::lines(f);
    }
    // n copies of a line.
    static Lines repeat(const std::string &line, int n) { return Lines(static_cast<std::size_t>(n), line); }
    static Lines join(std::initializer_list<Lines> parts)
    {
        Lines all;
        for (const Lines &part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    ListBuilder builder;
};

#endif
