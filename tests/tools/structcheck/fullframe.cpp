// Functions whose frame is (nearly) full (fullframe.h).
#include "fullframe.h"

#include "choices.h"

namespace structcheck {
namespace {

// Another sequence than the rest of the program's, from the same seed.
constexpr std::uint64_t kOwnSequence = 0x46756C6C4672616Dull;
// What tqcc allows a frame's locals, and the most the functions here take
// of it (the rest of the stack is main's and the calls').
constexpr unsigned kFrameLimit = 120;
constexpr unsigned kMostBig = 112;

std::string num(unsigned v) { return std::to_string(v); }

std::string bytes(Choices &choose, unsigned n)
{
    std::string text;
    for (unsigned i = 0; i < n; ++i)
        text += (i == 0 ? "" : ", ") + num(static_cast<unsigned>(choose.below(256)));
    return text;
}

} // namespace

FullFrame makeFullFrame(std::uint64_t seed, bool volatileTargets)
{
    Choices choose(seed ^ kOwnSequence);
    // ffr: a few bytes, an array of ffq elements of more than 4 bytes, a
    // few bytes; its size leaves the frames below no room for it.
    const unsigned head = choose.range(1, 2);
    const unsigned element = choose.range(5, 8);
    const unsigned count = choose.range(2, 3);
    const unsigned tail = choose.range(1, 3);
    const unsigned size = head + count * element + tail;
    // The locals: big[B] (and an ffq in ff0), B + the locals + size past
    // the limit.
    const unsigned big1 = choose.range(kFrameLimit + 1 - size, kMostBig);
    const unsigned big0 = choose.range(kFrameLimit + 1 - size - element, kMostBig - element);

    std::string types = "struct ffq { unsigned char q[" + num(element) + "]; };\n"
                        "struct ffr { unsigned char h[" + num(head) + "]; struct ffq qa[" + num(count) +
                        "]; unsigned char t[" + num(tail) + "]; };\n";
    auto valueOfFfr = [&]() {
        std::string text = "{{" + bytes(choose, head) + "}, {";
        for (unsigned e = 0; e < count; ++e)
            text += (e == 0 ? "{{" : ", {{") + bytes(choose, element) + "}}";
        return text + "}, {" + bytes(choose, tail) + "}}";
    };
    const std::string init = valueOfFfr();
    const unsigned k = choose.below(count);
    const unsigned j = choose.below(element);
    const unsigned c = choose.below(2);

    // The statements of ff0, each storing what it reads into a result.
    unsigned results = 0;
    auto result = [&results]() { return "ffres[" + num(results++) + "] = "; };
    const std::string at = "ffv().qa[big[0]]";
    std::vector<std::string> all = {
        result() + at + ".q[big[1]];",
        "ffg = " + at + ";",
        result() + "fftake(" + at + ");",
        result() + "fftake(ffc ? " + at + " : ffg);",
        result() + "fftake(ffc2 ? ffg2 : " + at + ");",
        result() + "(ffc ? " + at + " : ffg).q[big[1]];",
        result() + "fftake((ffn++, " + at + "));",
        "ffg2 = (ffn++, " + at + ");",
        result() + "(ffn++, " + at + ").q[big[1]];",
        result() + "fftake(ffv().qa[" + num(choose.below(count)) + "]);",
        result() + "fftake(ffc ? ffv().qa[" + num(choose.below(count)) + "] : ffg2);",
        result() + at + ".q[" + num(choose.below(element)) + "];",
        result() + "ffv().h[big[2]];",
        "ffp = &ffg3; *ffp = " + at + ";",
        "l = " + at + "; " + result() + "fftake(l);",
    };
    if (!volatileTargets) {
        all.push_back(result() + "(ffvr = ffv()).qa[big[0]].q[big[1]];");
        all.push_back(result() + "fftake((ffvr = ffv()).qa[big[0]]);");
        all.push_back("ffvg = " + at + ";");
    }
    // Assignments whose value is used, their target and source at an index
    // a call computes (neither read again for the value): the value goes on
    // the stack, read by a member, passed on, taken by an outer assignment,
    // behind a comma; and into volatile objects, named and at such an index.
    const std::vector<std::string> used = {
        result() + "(ffra[ffix(0)] = ffra[ffix(2)]).qa[big[0]].q[big[1]];",
        result() + "fftake((ffra[ffix(1)] = ffra[ffix(2)]).qa[big[0]]);",
        "ffg3 = (ffra[ffix(0)] = ffra[ffix(1)]).qa[ffk];",
        result() + "(ffn++, (ffra[ffix(2)] = ffra[ffix(0)])).t[0];",
        "ffra[ffix(1)] = (ffra[ffix(2)] = ffra[ffix(0)]);",
    };
    const std::vector<std::string> usedVolatile = {
        result() + "(ffvr = ffra[ffix(1)]).qa[big[0]].q[2 % " + num(element) + "];",
        result() + "(ffvra[ffix(1)] = ffra[ffix(0)]).h[0];",
        "ffra[ffix(2)] = (ffvr = ffra[ffix(0)]);",
        result() + "fftake((ffvra[ffix(0)] = (ffra[ffix(1)] = ffra[ffix(2)])).qa[big[0]]);",
    };
    std::string body;
    for (const std::string &s : all) {
        if (choose.percent(75))
            body += "    " + s + "\n";
    }
    // These in every program, so that every option set runs them.
    for (const std::string &s : used)
        body += "    " + s + "\n";
    for (const std::string &s : usedVolatile) {
        if (!volatileTargets)
            body += "    " + s + "\n";
    }
    const unsigned resultBytes = results + 1;

    std::string globals = "#pragma idata ffd0\n";
    std::string hostGlobals;
    FullFrame out;
    auto global = [&](const std::string &decl, const std::string &name, const std::string &value, unsigned n) {
        globals += "far " + decl + " = " + value + ";\n";
        hostGlobals += decl + " = " + value + ";\n";
        out.globals.push_back({name, n});
    };
    const std::string zeros = "{{0}}";
    global("struct ffr ffsrc", "ffsrc", init, size);
    global("volatile struct ffr ffvr", "ffvr", "{{0}}", size);
    globals += "#pragma idata ffd1\n";
    global("struct ffq ffg", "ffg", zeros, element);
    global("struct ffq ffg2", "ffg2", zeros, element);
    global("struct ffq ffg3", "ffg3", zeros, element);
    global("struct ffq ffg4", "ffg4", zeros, element);
    global("volatile struct ffq ffvg", "ffvg", zeros, element);
    const std::string source0 = valueOfFfr();
    const std::string source1 = valueOfFfr();
    const std::string sources = "{" + source0 + ", " + source1 + ", " + valueOfFfr() + "}";
    global("struct ffr ffra[3]", "ffra", sources, 3 * size);
    globals += "#pragma idata ffd3\n";
    global("volatile struct ffr ffvra[2]", "ffvra", "{{{0}}}", 2 * size);
    globals += "#pragma idata ffd2\n";
    global("unsigned char ffres[" + num(resultBytes) + "]", "ffres", "{0}", resultBytes);
    global("unsigned char ffn", "ffn", "0", 1);
    globals += "far unsigned char ffk = " + num(k) + ", ffj = " + num(j) + ", ffh = " + num(head - 1) +
               ", ffc = " + num(c) + ", ffc2 = " + num(1 - c) + ";\nfar struct ffq *ffp;\n#pragma idata\n";
    hostGlobals += "unsigned char ffk = " + num(k) + ", ffj = " + num(j) + ", ffh = " + num(head - 1) +
                   ", ffc = " + num(c) + ", ffc2 = " + num(1 - c) + ";\nstruct ffq *ffp;\n";

    const std::string helpers =
        "struct ffr ffv(void)\n{\n    ffn++;\n    return ffsrc;\n}\n"
        "unsigned char fftake(struct ffq v)\n{\n    return (unsigned char)(v.q[0] + 3 * v.q[" + num(element - 1) +
        "] + 5 * v.q[" + num(element / 2) + "]);\n}\n"
        "unsigned char ffix(unsigned char i)\n{\n    ffn++;\n    return i;\n}\n";
    const std::string first =
        "void ff0(void)\n{\n    auto struct ffq l;\n    auto unsigned char big[" + num(big0) + "];\n"
        "    big[0] = ffk; big[1] = ffj; big[2] = ffh; big[" + num(big0 - 1) + "] = ffn;\n" + body +
        "    ffres[" + num(results) + "] = big[" + num(big0 - 1) + "];\n}\n";
    const std::string second =
        "struct ffq ff1(unsigned char w)\n{\n    auto unsigned char big[" + num(big1) + "];\n"
        "    big[0] = ffk;\n    if (w == 2)\n        return (ffra[ffix(0)] = ffra[ffix(2)]).qa[big[0]];\n"
        "    if (w)\n        return (ffn++, " + at + ");\n    return " + at + ";\n}\n";
    // The locals are auto: with -Ol+ too the frames are full, and their
    // 200 bytes and more take no room in the banks.
    out.target = types + globals + helpers + first + second;
    out.host = types + hostGlobals + helpers + first + second;
    out.call = "    ff0();\n    ffg4 = ff1(0);\n    ffres[0] += fftake(ff1(1));\n    ffres[0] += fftake(ff1(2));\n";
    // Each function takes a few bytes of .tmpdata a statement, never a
    // structure of its size.
    out.tmpdataBounds = {{"ff0", kFullFrameTmpdata}, {"ff1", kFullFrameTmpdata}};
    return out;
}

} // namespace structcheck
