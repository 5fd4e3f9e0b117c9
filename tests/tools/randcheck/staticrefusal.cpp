// Definitions that static parameters rule out (see staticrefusal.h).
#include "staticrefusal.h"

#include <algorithm>
#include <fstream>
#include <random>

#include "runtimefixture.h"

namespace randcheck {

namespace {

// Makes a program that tqcc must refuse and checks that it does. staticRefusal draws a type and
// one of five groups of definitions from the seed, appends the group to the given text and notes
// the diagnostics with the line numbers they fall on. checkStaticRefusal writes that text out,
// compiles it and compares the errors with the noted lines, whole and in order. The numbers hold
// only while the text is compiled unaltered as prog.c, the name each expected line begins with.
constexpr int kToolSeconds = 120;

// staticRefusal picks an index with below(6), so that number and this list must change together.
const char *const kTypes[] = {"char", "unsigned char", "int", "unsigned int", "short long", "long"};

class Lines {
public:
    // Three newlines in the text before make the first added line number 4. That text should end
    // in a newline, or the first added line runs on from its last one.
    explicit Lines(const std::string &before) : cFirst(1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'))) {}
    // Appends a line; returns its number in the whole text.
    int add(const std::string &line)
    {
        // The argument must hold no newline of its own, since each call counts as one line.
        cText += line + "\n";
        return cFirst + cCount++;
    }
    const std::string &text() const { return cText; }

private:
    int cFirst;
    int cCount = 0;
    std::string cText;
};

// Must match tqcc's output to the letter, because the comparison is of whole lines.
std::string error(int line, int number, const std::string &text)
{
    return "prog.c:" + std::to_string(line) + ":Error [" + std::to_string(number) + "] " + text;
}

std::string calls(const std::string &f, const std::string &cycle, const std::string &objects)
{
    return "'" + f + "' calls itself (" + cycle + ") but keeps " + objects +
           " in static objects, which the inner call overwrites";
}

} // namespace

StaticRefusal staticRefusal(const std::string &programText, std::uint64_t seed)
{
    // The standard fixes this engine's sequence, and the remainder is taken directly instead of
    // through a library distribution, so a seed gives the same definitions everywhere. The product
    // wraps modulo 2 to the 64th.
    std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull + 98);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
    // Drawn before the case; swapping the two draws would change what every seed produces.
    const std::string type = kTypes[below(6)];
    StaticRefusal r;
    Lines add(programText);
    switch (below(5)) {
    case 0: {  // '...' after a parameter left static
        r.what = "a definition with '...'";
        const int head = add.add("int rc_sum(" + type + " count, ...)");
        add.add("{");
        add.add("    return (int)count;");
        add.add("}");
        r.lines.push_back(error(head, 1226, "function 'rc_sum' takes '...' but its parameter 'count' is static: "
                                            "it cannot reach the arguments through '...'"));
        break;
    }
    case 1: {  // a direct recursion, with a local that -Ol+ makes static
        r.what = "a function that calls itself";
        add.add("int rc_self(int n, " + type + " k)");
        add.add("{");
        add.add("    int t;");
        add.add("    t = n + (int)k;");
        add.add("    if (n <= 0)");
        add.add("        return t;");
        // t is read after the inner call returns, so a static t would hold the inner call's value
        // by then.
        const int call = add.add("    return rc_self(n - 1, k) + t;");
        add.add("}");
        r.lines.push_back(error(call, 1227, calls("rc_self", "rc_self -> rc_self",
                                                  "parameter 'n', parameter 'k', local 't'")));
        break;
    }
    case 2: {  // two functions that call each other
        r.what = "functions that call each other";
        // rc_even calls rc_odd ahead of its definition, so it is declared first.
        add.add("int rc_odd(int n);");
        add.add("int rc_even(int n)");
        add.add("{");
        const int even = add.add("    return n == 0 ? 1 : rc_odd(n - 1);");
        add.add("}");
        add.add("int rc_odd(int n)");
        add.add("{");
        const int odd = add.add("    return n == 0 ? 0 : rc_even(n - 1);");
        add.add("}");
        // Each function on the cycle has its own error, with the cycle told from that function.
        // They are listed in the order of their calls in the text, as the comparison depends on
        // order.
        r.lines.push_back(error(even, 1227, calls("rc_even", "rc_even -> rc_odd -> rc_even", "parameter 'n'")));
        r.lines.push_back(error(odd, 1227, calls("rc_odd", "rc_odd -> rc_even -> rc_odd", "parameter 'n'")));
        break;
    }
    case 3: {  // an interrupt routine calls what the rest of the file calls
        r.what = "an interrupt routine's call of a function of static parameters";
        add.add(type + " rc_seen;");
        add.add(type + " rc_twice(" + type + " v)");
        add.add("{");
        add.add("    return v + 1;");
        add.add("}");
        add.add("void rc_user(void)");
        add.add("{");
        // This is the ordinary call that the interrupt could break into; the expected message
        // names rc_user for it.
        add.add("    rc_seen = rc_twice(rc_seen);");
        add.add("}");
        add.add("void rc_isr(void);");
        add.add("#pragma interrupt rc_isr");
        add.add("void rc_isr(void)");
        add.add("{");
        const int call = add.add("    rc_seen = rc_twice(2);");
        add.add("}");
        r.lines.push_back(error(call, 1230, "'rc_twice' keeps parameter 'v' in static objects, but interrupt routine "
                                            "'rc_isr' calls it (rc_isr -> rc_twice) and may interrupt its call from "
                                            "'rc_user'"));
        break;
    }
    default: {  // a cycle through a function whose parameters are auto
        r.what = "a cycle through a function of auto parameters";
        add.add("int rc_inner(auto " + type + " m);");
        add.add("int rc_outer(" + type + " m)");
        add.add("{");
        const int outer = add.add("    return m ? rc_inner(m - 1) : 0;");
        add.add("}");
        add.add("int rc_inner(auto " + type + " m)");
        add.add("{");
        add.add("    return rc_outer(m) + 1;");
        add.add("}");
        // Only rc_outer keeps its parameter in a static object, so this cycle of two functions
        // gives one error where rc_even and rc_odd give two.
        r.lines.push_back(error(outer, 1227, calls("rc_outer", "rc_outer -> rc_inner -> rc_outer", "parameter 'm'")));
        break;
    }
    }
    r.text = programText + add.text();
    return r;
}

Verdict checkStaticRefusal(const Toolchain &tools, const StaticRefusal &r, const std::vector<std::string> &options,
                           const std::string &dir)
{
    {
        // The enclosing block closes the file, and so flushes it, before tqcc reads it. Binary
        // mode keeps the newlines as written.
        std::ofstream out(dir + "/prog.c", std::ios::binary);
        out << r.text;
    }
    std::vector<std::string> args = {tools.tqcc, "-q"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-fo=prog.o", "-fe=prog.err", "prog.c"});
    const runtime::Result result = runtime::runCommandIn(dir, args, kToolSeconds);
    std::string want;
    for (const std::string &line : r.lines)
        want += line + "\n";
    // The errors it printed (the program's own warnings aside).
    std::string errors;
    std::size_t at = 0;
    const std::string out = result.out + result.err;
    while (at < out.size()) {
        // A last line without a newline ends at the end of the text; at then moves past the size
        // and the loop stops.
        const std::size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        // Only warnings are dropped: any other line, even an empty one, counts against the
        // expected text.
        if (line.find(":Warning [") == std::string::npos)
            errors += line + "\n";
        at = end + 1;
    }
    Verdict v;
    if (result.status == 0 && !result.timedOut) {
        v.kind = Verdict::Kind::Disagree;
        v.detail = r.what + ": accepted, but must be refused with\n" + want;
    } else if (errors != want || result.status != static_cast<int>(r.lines.size())) {
        v.kind = Verdict::Kind::Refused;
        v.detail = r.what + ": tqcc status " + std::to_string(result.status) + ", printed\n" + result.out +
                   result.err + "instead of\n" + want;
    }
    return v;
}

} // namespace randcheck
