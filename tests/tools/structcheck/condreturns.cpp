// Functions returning a '?:' of structures, and their budgets of the
// stack (condreturns.h).
#include "condreturns.h"

#include <algorithm>

#include "choices.h"

namespace structcheck {
namespace {

// Another sequence than the rest of the program's, from the same seed.
constexpr std::uint64_t kOwnSequence = 0x436F6E6452657475ull;
// The value's size: up to 12 bytes, 8 beside an interrupt routine (the
// banks hold little more beside the rest of the program with -Ol+).
constexpr unsigned kLargest = 12;
constexpr unsigned kLargestWithRoutine = 8;
// The functions returning a '?:', and the depth of the '?:' in them.
constexpr unsigned kMostFunctions = 5;
constexpr int kDepth = 3;
// What a frame takes besides its locals: the saved frame pointer (two
// bytes with the large stack).
constexpr unsigned kFrameOverhead = 2;

// Where the target's text says `auto` (the host's C allows it on no
// parameter).
const std::string kAuto = "@auto ";

std::string num(unsigned v) { return std::to_string(v); }

// The sections of the functions' static objects (the host has none).
const std::string kUdata = "@udata ";

std::string withAuto(std::string text, bool target)
{
    for (std::size_t at = text.find(kAuto); at != std::string::npos; at = text.find(kAuto, at))
        text.replace(at, kAuto.size(), target ? "auto " : "");
    for (std::size_t at = text.find(kUdata); at != std::string::npos; at = text.find(kUdata, at)) {
        if (target)
            text.replace(at, kUdata.size(), "#pragma udata ");
        else
            text.erase(at, text.find('\n', at) + 1 - at);
    }
    return text;
}

std::string bytes(Choices &choose, unsigned n)
{
    std::string text;
    for (unsigned i = 0; i < n; ++i)
        text += (i == 0 ? "" : ", ") + num(static_cast<unsigned>(choose.below(256)));
    return text;
}

struct Fn {
    std::string name;
    bool param = false;     // takes a struct crv by value first
    bool local = false;     // holds a struct crv local
    unsigned budget = 0;
};

class Writer {
public:
    Writer(Choices &choose, unsigned size, const std::vector<Fn> &before, const Fn &self)
        : cChoose(choose), cSize(size), cBefore(before), cSelf(self)
    {
    }
    // A '?:' of `depth` levels at most, and the most stack one of its arms
    // takes to be returned.
    std::string conditional(int depth, unsigned &cost)
    {
        static const char *const conditions[] = {"c", "d", "(c ^ d)", "!c", "(d && c)"};
        std::string text = conditions[cChoose.below(5)];
        unsigned first = 0;
        unsigned second = 0;
        text += " ? " + arm(depth - 1, first) + " : " + arm(depth - 1, second);
        cost = std::max(first, second);
        return text;
    }

private:
    std::string arm(int depth, unsigned &cost)
    {
        if (depth > 0 && cChoose.percent(40))
            return "(" + conditional(depth, cost) + ")";
        if (cChoose.percent(20)) {
            static const char *const effects[] = {"crn++", "crn += 3", "crn ^= c"};
            return "(" + std::string(effects[cChoose.below(3)]) + ", " + leaf(depth, cost) + ")";
        }
        return leaf(depth, cost);
    }

    // An arm's value: a named object, a member of one, a structure in
    // program memory, a parameter or a local goes straight into the return
    // slot; one reached through an address is pushed whole and read back
    // (its size on top); a call leaves it on the stack, where the return
    // takes it (the room for the call's result and arguments, and what the
    // callee takes above).
    std::string leaf(int depth, unsigned &cost)
    {
        cost = 0;
        for (;;) {
            switch (cChoose.below(10)) {
            case 0:
                return "cra[" + num(cChoose.below(2)) + "]";
            case 1:
                return "crw0.v";
            case 2:
                return "crr";
            case 3:
                cost = cSize;
                return "*crp";
            case 4:
                cost = cSize;
                return "cra[crk]";
            case 5: {
                cost = callArea(1) + cMake;
                static const char *const args[] = {"0", "1", "2", "d", "(c + d)"};
                return "crmk(" + std::string(args[cChoose.below(5)]) + ")";
            }
            case 6: {
                if (cBefore.empty())
                    continue;
                const Fn &f = cBefore[cChoose.below(static_cast<unsigned>(cBefore.size()))];
                cost = callArea(f.param ? cSize + 2 : 2) + f.budget;
                return f.name + "(" + (f.param ? "cra[" + num(cChoose.below(2)) + "], " : "") + "d, c)";
            }
            case 7:
                if (!cSelf.param)
                    continue;
                return "p";
            case 8:
                if (!cSelf.local)
                    continue;
                return "l";
            default:
                if (depth > 0)
                    return "(" + conditionalAt(depth, cost) + ")";
                continue;
            }
        }
    }
    std::string conditionalAt(int depth, unsigned &cost) { return conditional(depth, cost); }

    // The caller's room for a call's result and its arguments: the larger.
    unsigned callArea(unsigned argBytes) const { return std::max(cSize, argBytes); }

public:
    unsigned cMake = 0;     // crmk's budget

private:
    Choices &cChoose;
    unsigned cSize;
    const std::vector<Fn> &cBefore;
    const Fn &cSelf;
};

} // namespace

CondReturns makeCondReturns(std::uint64_t seed, bool interrupts)
{
    Choices choose(seed ^ kOwnSequence);
    const unsigned size = choose.percent(15) ? choose.range(1, 4) : choose.range(5, interrupts ? kLargestWithRoutine : kLargest);
    const std::string s = num(size);
    const std::string types = "struct crv { unsigned char b[" + s + "]; };\n"
                              "struct crw { unsigned char h; struct crv v; unsigned char t; };\n";
    CondReturns out;
    std::string globals;
    std::string hostGlobals;
    // Each global, and each function's static objects with -Ol+, in a
    // section of its own: the banks have only small gaps left beside the
    // rest of the program.
    auto global = [&](const std::string &decl, const std::string &name, const std::string &value, unsigned n) {
        globals += "#pragma idata " + name + "_d\nfar " + decl + " = " + value + ";\n";
        hostGlobals += decl + " = " + value + ";\n";
        if (n > 0)
            out.globals.push_back({name, n});
    };
    global("struct crv cra[3]",
           "cra", "{{{" + bytes(choose, size) + "}}, {{" + bytes(choose, size) + "}}, {{" + bytes(choose, size) + "}}}",
           0);
    global("struct crw crw0", "crw0", "{" + num(choose.below(256)) + ", {{" + bytes(choose, size) + "}}, " +
                                          num(choose.below(256)) + "}", 0);
    global("struct crv crout", "crout", "{{0}}", size);
    const std::string romInit = "{{" + bytes(choose, size) + "}}";
    static const char *const romKinds[] = {"rom ", "near rom ", "far rom "};
    const std::string romKind = romKinds[choose.below(3)];

    // crmk: a value from an element at a computed index, copied into the
    // return slot through the stack.
    const unsigned make = kFrameOverhead + size;
    std::string functions = "@udata crmk_l\nstruct crv crmk(unsigned char v)\n{\n    crn = (unsigned char)(crn * 3 + v);\n"
                            "    return cra[v];\n}\n";
    out.budgets.push_back({"crmk", make});

    std::vector<Fn> fns;
    std::string calls = "    crp = &cra[2];\n";
    unsigned results = 0;
    const unsigned count = choose.range(2, kMostFunctions);
    for (unsigned i = 0; i < count; ++i) {
        Fn f;
        f.name = "crf" + num(i);
        // A parameter or a local of a structure stays in the frame with
        // -Ol+ too (auto): the banks have little room left for it.
        f.param = choose.percent(30);
        f.local = choose.percent(30);
        Writer writer(choose, size, fns, f);
        writer.cMake = make;
        unsigned cost = 0;
        std::string value = writer.conditional(choose.range(1, kDepth), cost);
        if (choose.percent(20)) {
            value = "(crn += 5, " + value + ")";
        }
        std::string body;
        unsigned own = 0;
        if (f.local) {
            // Set from a global: a copy into the frame through the stack.
            body += "    " + kAuto + "struct crv l;\n    l = cra[" + num(choose.below(2)) + "];\n    l.b[0] ^= d;\n";
            own = size + size;
            cost += size;
        }
        body += "    return " + value + ";\n";
        f.budget = kFrameOverhead + std::max(own, cost);
        functions += "@udata " + f.name + "_l\nstruct crv " + f.name + "(" + (f.param ? kAuto + "struct crv p, " : "") +
                     "unsigned char c, unsigned char d)\n{\n" + body + "}\n";
        out.budgets.push_back({f.name, f.budget});
        // Every arm of two levels runs: each pair of c and d, the values
        // summed up in the function's byte of crsum.
        for (unsigned c = 0; c < 2; ++c) {
            for (unsigned d = 0; d < 2; ++d) {
                calls += "    crout = " + f.name + "(" + (f.param ? "cra[" + num(choose.below(2)) + "], " : "") + num(c) +
                         ", " + num(d) + ");\n    crsum[" + num(results) + "] = (unsigned char)(crsum[" +
                         num(results) + "] * 5 + crsum8());\n";
            }
        }
        ++results;
        fns.push_back(f);
    }
    global("unsigned char crsum[" + num(results) + "]", "crsum", "{0}", results);
    global("unsigned char crn", "crn", "0", 1);
    globals += "#pragma idata crk_d\nfar unsigned char crk = 2;\nfar struct crv *crp;\n#pragma idata\n";
    hostGlobals += "unsigned char crk = 2;\nstruct crv *crp;\n";
    const std::string checksum = "unsigned char crsum8(void)\n{\n    unsigned char k, s;\n    s = 0;\n"
                                 "    for (k = 0; k < " + s + "; k++)\n        s = (unsigned char)(s * 7 + crout.b[k]);\n"
                                 "    return s;\n}\n";
    // With -Ol+ the functions' static objects take a section of their own.
    out.target = types + globals + romKind + "struct crv crr = " + romInit + ";\n#pragma udata crsum8_l\n" + checksum +
                 withAuto(functions, true) + "#pragma udata\n";
    out.host = types + hostGlobals + "const struct crv crr = " + romInit + ";\n" + checksum + withAuto(functions, false);
    out.call = calls;
    return out;
}

} // namespace structcheck
