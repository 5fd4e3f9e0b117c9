// Arguments through '...' while parameters are static by default (-Ol+):
// no static parameter object takes them, so each is error 1223 at its call
// (it was a 1131 "type mismatch in assignment" at the second call of
// another type, or a link that failed). The named parameters still go to
// their objects, and an unprototyped call still passes through the
// callee's objects.
#include <string>
#include <vector>

#include "source_fixture.h"

namespace {

class StaticArgumentsTest : public SourceTest {
protected:
    struct ArgumentCase {
        const char *text;
        bool staticLocals;
        std::vector<std::string> errors;    // each printed, and no other error
        bool pushed;                        // an argument goes on the stack
    };

    void expectArguments(const std::vector<ArgumentCase> &cases)
    {
        for (const ArgumentCase &c : cases) {
            resetDiagnostics();
            setDefaultLocalStorage(c.staticLocals ? STORAGE_STATIC : STORAGE_AUTO);
            const std::vector<std::string> trees = body(c.text);
            setDefaultLocalStorage(STORAGE_AUTO);
            EXPECT_NE(unit, nullptr) << c.text;
            EXPECT_EQ(getErrorCount(), c.errors.size()) << c.text << "\n" << output;
            // Each line once per time it is expected.
            for (const std::string &e : c.errors) {
                std::size_t count = 0;
                for (std::size_t at = output.find(e); at != std::string::npos; at = output.find(e, at + 1))
                    ++count;
                std::size_t wanted = 0;
                for (const std::string &same : c.errors)
                    wanted += same == e ? 1 : 0;
                EXPECT_EQ(count, wanted) << c.text << "\n" << output;
            }
            bool pushed = false;
            for (const std::string &tree : trees)
                pushed = pushed || tree.find("I_ARG8") != std::string::npos ||
                         tree.find("I_ARG16") != std::string::npos;
            EXPECT_EQ(pushed, c.pushed) << c.text;
        }
    }
};

TEST_F(StaticArgumentsTest, ArgumentsThroughTheEllipsisHaveNoStaticObject)
{
    const std::string arg2 =
        "f.c:1:Error [1223] argument 2 goes through '...', which has no static parameter object for it under -Ol+";
    const std::string arg3 =
        "f.c:1:Error [1223] argument 3 goes through '...', which has no static parameter object for it under -Ol+";
    expectArguments({
        // One error per such argument of each call.
        {"int f(int n, ...); char buf[4]; void g(void) { f(1, buf); f(1, (int)2); }", true, {arg2, arg2}, true},
        {"int f(int n, ...); void g(void) { f(1, (int)2, (int)3); }", true, {arg2, arg3}, true},
        // Nothing through '...': the named parameter goes to its object.
        {"int f(int n, ...); void g(void) { f(1); }", true, {}, false},
        // Without -Ol+ every argument goes on the stack.
        {"int f(int n, ...); char buf[4]; void g(void) { f(1, buf); f(1, (int)2); }", false, {}, true},
        // A call without a prototype passes through the callee's objects.
        {"int f(); void g(void) { f((int)2); f((int)3); }", true, {}, false},
    });
}

} // namespace
