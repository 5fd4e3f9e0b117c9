// Structure values held while an expression goes on: a frame temporary for
// a member of a returned value, for a comma's or a '?:''s structure, shared
// between statements but never by two values of one statement; an
// assignment of a '?:' to a named object assigns in each arm; the values
// that go straight from the stack keep their trees; a value the frame has no
// room for is not held there.
#include <string>
#include <vector>

#include "source_fixture.h"

namespace {

class HoldTest : public SourceTest {
protected:
    struct HoldCase {
        const char *text;        // the function t's body
        int locals;              // t's frame bytes
        std::vector<std::string> present;   // parts of t's trees
        std::vector<std::string> absent;
    };

    void expectHeld(const std::vector<HoldCase> &cases)
    {
        const std::string head = "struct b { unsigned char a; unsigned char x[39]; } g, h, *p; unsigned char r, c;"
                                 "struct b f(struct b v) { return v; }"
                                 "struct w { unsigned char x[70]; } gw; struct w fw(void) { return gw; }"
                                 "void t(void) { ";
        for (const HoldCase &hc : cases) {
            resetDiagnostics();
            const std::vector<std::string> trees = body(head + hc.text + " }");
            std::string all;
            for (const std::string &tree : trees)
                all += tree + "\n";
            EXPECT_EQ(getErrorCount(), 0u) << hc.text << "\n" << output;
            EXPECT_NE(all.find("I_BFUNCT t params 0 locals " + std::to_string(hc.locals) + "\n"), std::string::npos)
                << hc.text << "\n" << all;
            for (const std::string &part : hc.present)
                EXPECT_NE(all.find(part), std::string::npos) << hc.text << ": " << part << "\n" << all;
            for (const std::string &part : hc.absent)
                EXPECT_EQ(all.find(part), std::string::npos) << hc.text << ": " << part << "\n" << all;
        }
    }
};

TEST_F(HoldTest, ValuesThatMustBeHeldTakeAFrameTemporary)
{
    expectHeld({
        // Straight from the stack: assigned, passed on, returned, thrown away.
        {"g = f(h); *p = f(f(g)); f(g);", 0, {}, {"#temp", "I_RIGHT"}},
        // A member of a returned value, and a comparison of one.
        {"r = f(g).x[2]; if (f(g).a == 3) r = 1;", 40, {"I_MEMBERRAM16(I_RIGHT(I_MOVX(I_INDXRAM16(I_IDSTK #temp"}, {}},
        // Two values of one statement: two temporaries.
        {"r = f(g).a + f(h).a;", 80, {}, {}},
        // Nested calls hold the outer value only.
        {"r = f(f(g)).a;", 40, {}, {}},
        // x = c ? a : b on a named object: each arm assigns, no temporary.
        {"g = c ? f(g) : f(h); g = c ? g : h; g = c ? (c ? g : h) : f(h);", 0, {"I_COND("}, {"I_CONDX", "#temp"}},
        // A value read from a member of '?:' of two objects: read in each arm.
        {"struct b l; r = (c ? g : l).x[r] + (c ? h : g).a;", 40, {"I_COND8("}, {"I_CONDX", "#temp"}},
        // Through a pointer, as an argument, or a member: held.
        {"*p = c ? g : h;", 40, {"I_COND("}, {"I_CONDX"}},
        {"f(c ? g : h); r = (c ? g : f(h)).a;", 40, {}, {"I_CONDX"}},
        // A value the frame has no room left for stays where it was held
        // before (the temporary block): the first one takes the frame, the
        // function still compiles.
        {"r = fw().x[1] + fw().x[2];", 70, {"#temp"}, {}},
    });
}

} // namespace
