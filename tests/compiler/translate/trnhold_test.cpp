// Structure values held while an expression goes on: a frame temporary for
// a member of a returned value, for a comma's or a '?:''s structure, shared
// between statements but never by two values of one statement; an
// assignment of a '?:' to a named object assigns in each arm; the values
// that go straight from the stack keep their trees; a value the frame has no
// room for is not held there, but assigned, read or returned in each arm, or
// read in part from the stack; an assignment's value that the expression
// uses has a place of its own.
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
                                 "volatile struct b vg, *vp;"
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
        // A value the frame has no room left for is not held there: the
        // first one takes the frame, the second's member is read from the
        // stack, and the function still compiles.
        {"r = fw().x[1] + fw().x[2];", 70, {"#temp", "I_INDXRAM16(I_MEMBERRAM16(I_CALLX(I_IDROM16 fw"}, {}},
    });
}

// An assignment's value the expression uses has a place of its own: the
// target read again (not a volatile one), the source read again (for a
// volatile target), or a frame temporary that both take.
TEST_F(HoldTest, AnAssignmentsValueHasAPlace)
{
    const std::string viaP = "I_INDXRAM16(I_IND16RAM16(I_IDRAM16 p))";
    expectHeld({
        // A named target is the value as it is.
        {"r = (g = *p).a; g = h = *p;", 0, {}, {"I_RIGHT", "#temp"}},
        // Through a pointer: read again from the target.
        {"g = *p = h;", 0, {"I_RIGHT(I_MOVX(" + viaP + ", I_INDXRAM16(I_IDRAM16 h)), " + viaP + ")"}, {"#temp"}},
        // A volatile target is not read back: the source is, or a temporary.
        {"g = vg = *p;", 0, {"I_RIGHT(I_MOVX(I_INDXRAM16(I_IDRAM16 vg), " + viaP + "), " + viaP + ")"}, {"#temp"}},
        {"g = vg = f(h);", 40,
         {"I_RIGHT(I_RIGHT(I_MOVX(I_INDXRAM16(I_IDSTK #temp0), I_CALLX(",
          "I_MOVX(I_INDXRAM16(I_IDRAM16 vg), I_INDXRAM16(I_IDSTK #temp0))), I_INDXRAM16(I_IDSTK #temp0))"},
         {}},
        // A plain named source of a volatile target is the value itself.
        {"g = vg = h;", 0, {}, {"I_RIGHT", "#temp"}},
        // A target whose address holds a '?:' is not designated again: the
        // source is read again, or a temporary holds the value.
        {"g = *(c ? p : p) = h;", 0, {"I_INDXRAM16(I_IDRAM16 h)), I_INDXRAM16(I_IDRAM16 h))"}, {"#temp"}},
        {"g = *(c ? p : p) = f(h);", 40, {"#temp"}, {}},
    });
}

// A frame without room for a held value: '?:' assigns a designated target in
// each arm, is returned or read in each arm, and only the part of a returned
// structure that a member reads is taken from the stack.
TEST_F(HoldTest, AFullFrameHoldsNothing)
{
    const std::string call = "I_CALLX(I_IDROM16 f, I_ARGX(I_NOP, I_INDXRAM16(I_IDRAM16 g)))";
    expectHeld({
        {"unsigned char big[100]; *p = c ? g : h;", 100,
         {"I_COND(", "I_MOVX(I_INDXRAM16(I_IND16RAM16(I_IDRAM16 p)), I_INDXRAM16(I_IDRAM16 h))"}, {"I_CONDX", "#temp"}},
        // A member at a constant offset: that part of the value.
        {"unsigned char big[100]; r = f(g).x[2];", 100,
         {"I_IND8RAM16(I_MEMBERRAM16(I_INDXRAM16(I_MEMBERRAM16(" + call + "))))"}, {"#temp"}},
        // At a variable index: read from the stack past the member.
        {"unsigned char big[100]; r = f(g).x[r];", 100,
         {"I_IND8RAM16(I_ADD16(I_MEMBERRAM16(" + call + "), I_C8TO16U("}, {"#temp"}},
        // '?:' of a call and an object: read in each arm.
        {"unsigned char big[100]; r = (c ? f(g) : *p).x[3];", 100, {"I_COND8(", "I_MEMBERRAM16(" + call + ")"},
         {"I_CONDX", "#temp"}},
        // The outer assignment first, then the volatile one from it.
        {"unsigned char big[100]; g = vg = c ? g : h;", 100,
         {"I_MOVX(I_INDXRAM16(I_IDRAM16 vg), I_INDXRAM16(I_IDRAM16 g)))"}, {"I_CONDX", "#temp"}},
        // The value of '?:' assigned to a volatile object and read: each arm
        // assigns, the part read from each arm's source.
        {"unsigned char big[100]; r = (vg = c ? g : *p).x[r];", 100,
         {"I_COND8(", "I_MOVX(I_INDXRAM16(I_IDRAM16 vg), I_INDXRAM16(I_IDRAM16 g))",
          "I_MOVX(I_INDXRAM16(I_IDRAM16 vg), I_INDXRAM16(I_IND16RAM16(I_IDRAM16 p)))"},
         {"I_CONDX", "#temp"}},
        // A call's value assigned to a volatile object and read: the call
        // copied into the object and the part read on the stack.
        {"unsigned char big[100]; r = (vg = f(g)).x[2];", 100,
         {"I_IND8RAM16(I_MEMBERRAM16(I_INDXRAM16(I_MEMBERRAM16(I_MOVX(I_INDXRAM16(I_IDRAM16 vg), " + call + ")))))"},
         {"#temp"}},
        {"volatile struct b lv; unsigned char big[60]; r = (lv = f(g)).x[2];", 100,
         {"I_IND8RAM16(I_MEMBERRAM16(I_INDXRAM16(I_MEMBERRAM16(I_MOVX(I_INDXRAM16(I_IDSTK lv), " + call + ")))))"},
         {"#temp"}},
        {"unsigned char big[100]; r = (vg = f(g)).x[r];", 100,
         {"I_IND8RAM16(I_ADD16(I_MEMBERRAM16(I_MOVX(I_INDXRAM16(I_IDRAM16 vg), " + call + ")), I_C8TO16U("},
         {"#temp"}},
        // An assignment of a comma's call goes inside the comma.
        {"unsigned char big[100]; g = (r++, f(h));", 100,
         {"I_RIGHT(I_PSTINC8RAM(I_IND8RAM16(I_IDRAM16 r)), I_MOVX(I_INDXRAM16(I_IDRAM16 g), I_CALLX("}, {"#temp"}},
    });
    resetDiagnostics();
    const std::vector<std::string> trees =
        body("struct b { unsigned char a; unsigned char x[39]; } g, *p; unsigned char c;"
             "struct b t(void) { unsigned char big[100]; big[0] = c; return big[0] ? g : *p; }");
    std::string all;
    for (const std::string &tree : trees)
        all += tree + "\n";
    EXPECT_EQ(getErrorCount(), 0u) << output;
    EXPECT_NE(all.find("I_COND(I_TST8("), std::string::npos) << all;
    EXPECT_NE(all.find("I_RETX #return_lbl00000(I_INDXRAM16(I_IDRAM16 g))"), std::string::npos) << all;
    EXPECT_NE(all.find("I_RETX #return_lbl00000(I_INDXRAM16(I_IND16RAM16(I_IDRAM16 p)))"), std::string::npos) << all;
    EXPECT_EQ(all.find("I_CONDX"), std::string::npos) << all;

    // A comma's call returned: the return goes inside the comma.
    resetDiagnostics();
    all.clear();
    for (const std::string &tree :
         body("struct b { unsigned char a; unsigned char x[39]; } g; unsigned char c;"
              "struct b f(struct b v) { return v; }"
              "struct b t(void) { unsigned char big[100]; big[0] = c; return (c++, f(g)); }"))
        all += tree + "\n";
    EXPECT_EQ(getErrorCount(), 0u) << output;
    EXPECT_NE(all.find("I_RIGHT(I_PSTINC8RAM(I_IND8RAM16(I_IDRAM16 c)), I_RETX #return_lbl00001(I_CALLX("),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("#temp"), std::string::npos) << all;

    // A structure of more than 4 bytes at a variable index of a call's value:
    // its designator at the member's offset plus the index, not a window of
    // the whole array.
    resetDiagnostics();
    all.clear();
    for (const std::string &tree :
         body("struct q { unsigned char y[6]; } gq; struct v { unsigned char h; struct q qa[14]; } gv;"
              "unsigned char i; struct v fv(void) { return gv; } unsigned char take(struct q v) { return v.y[0]; }"
              "void t(void) { unsigned char big[100]; big[0] = 1; gq = fv().qa[i]; i = take(fv().qa[i]); }"))
        all += tree + "\n";
    EXPECT_EQ(getErrorCount(), 0u) << output;
    const std::string element = "I_INDXRAM16(I_ADD16(I_MEMBERRAM16(I_CALLX(I_IDROM16 fv, I_NOP)), I_MUL16S(";
    EXPECT_NE(all.find("I_MOVX(I_INDXRAM16(I_IDRAM16 gq), " + element), std::string::npos) << all;
    EXPECT_NE(all.find("I_ARGX(I_NOP, " + element), std::string::npos) << all;
    EXPECT_EQ(all.find("I_INDXRAM16(I_MEMBERRAM16(I_CALLX"), std::string::npos) << all;

    // Such an element assigned to a volatile object and read: the part read
    // is taken of the assignment, whose element the code generator copies
    // into the object and keeps on the stack; no temporary.
    resetDiagnostics();
    all.clear();
    for (const std::string &tree :
         body("struct q { unsigned char y[24]; }; struct v { unsigned char h; struct q qa[3]; } gv;"
              "volatile struct q vq; unsigned char i, r; struct v fv(void) { return gv; }"
              "void t(void) { unsigned char big[100]; big[0] = 1; r = (vq = fv().qa[i]).y[2]; }"))
        all += tree + "\n";
    EXPECT_EQ(getErrorCount(), 0u) << output;
    EXPECT_NE(all.find("I_IND8RAM16(I_MEMBERRAM16(I_INDXRAM16(I_MEMBERRAM16(I_MOVX(I_INDXRAM16(I_IDRAM16 vq), "
                       "I_INDXRAM16(I_ADD16(I_MEMBERRAM16(I_CALLX(I_IDROM16 fv, I_NOP)), I_MUL16S("),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("#temp"), std::string::npos) << all;
}

} // namespace
