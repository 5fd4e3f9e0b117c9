// Copies onto the same bytes and between parts that overlap (overlaps.h).
#include "overlaps.h"

#include "choices.h"

namespace structcheck {
namespace {

// Another sequence than the rest of the program's, from the same seed.
constexpr std::uint64_t kOwnSequence = 0x4F7665726C617073ull;

std::string num(unsigned v) { return std::to_string(v); }

std::string bytes(Choices &choose, unsigned n)
{
    std::string text;
    for (unsigned i = 0; i < n; ++i)
        text += (i == 0 ? "" : ", ") + num(static_cast<unsigned>(choose.below(256)));
    return text;
}

struct Copy {
    std::string t;  // tqcc's statements
    std::string h;  // the host's: the same, or memmove where the parts overlap
};

} // namespace

Overlaps makeOverlaps(std::uint64_t seed)
{
    Choices choose(seed ^ kOwnSequence);
    const unsigned size = choose.range(3, 7);
    const unsigned pad = choose.range(1, 2);
    const std::string n = num(size);
    // cou: a, and a2 over the same bytes; p.x `pad` bytes above them.
    const std::string types = "struct cov { unsigned char b[" + n + "]; };\n"
                              "union cou { struct cov a; struct cov a2; struct { unsigned char pad[" + num(pad) +
                              "]; struct cov x; } p; };\n";
    Overlaps out;
    std::string globals;
    std::string hostGlobals = "#include <string.h>\n";
    // Each global in a section of its own: the banks have only small gaps
    // left beside the rest of the program.
    auto global = [&](const std::string &decl, const std::string &name, const std::string &value, unsigned count) {
        globals += "#pragma idata " + name + "_d\nfar " + decl + " = " + value + ";\n";
        hostGlobals += decl + " = " + value + ";\n";
        out.globals.push_back({name, count});
    };
    auto record = [&](unsigned count) { return "{{" + bytes(choose, count) + "}}"; };
    for (unsigned u = 0; u < 3; ++u)
        global("union cou cou" + num(u), "cou" + num(u), "{{{" + bytes(choose, size) + "}}}", size + pad);
    for (unsigned v = 0; v < 3; ++v)
        global("struct cov cov" + num(v), "cov" + num(v), record(size), size);
    global("struct cov covs[3]", "covs", "{" + record(size) + ", " + record(size) + ", " + record(size) + "}", 3 * size);
    global("volatile struct cov covv", "covv", record(size), size);
    const unsigned bufSize = size + 4;
    global("unsigned char cobuf[" + num(bufSize) + "]", "cobuf", "{" + bytes(choose, bufSize) + "}", bufSize);
    global("unsigned char con", "con", "0", 1);
    globals += "#pragma idata\n";

    const std::string at = "*(struct cov *)(cobuf + d";
    const std::string move = "memmove(";
    const std::string whole = ", sizeof(struct cov));";
    auto same = [](const std::string &s) { return Copy{s, s}; };
    // Onto the same bytes: every form leaves the object as it was.
    std::vector<Copy> all = {
        same("cov0 = *cop;"),
        same("*cop = cov0;"),
        same("covs[i] = covs[i];"),
        same("covs[1] = covs[i];"),
        same("covs[i] = covs[1];"),
        same("*cop = *cop;"),
        same("cov0 = cov0;"),
        same("cov1 = covs[1] = *cop1;"),
        same("covs[1] = (con++, *cop1);"),
        same("covs[1] = c ? *cop1 : covs[1];"),
        same("covs[i] = c ? covs[1] : cov0;"),
        same("*cop = c ? cov0 : *cop;"),
        same("cou0.a = cou0.a2;"),
        same("covv = *covp;"),
        same("l = covs[0]; lp = &l; l = *lp; *lp = l; cov2 = l;"),
        same("coset(&cov0, &cov0);"),
        same(at + ") = " + at + ");"),
        // Parts that overlap: both named, both reached through addresses,
        // within a frame object.
        {"cou0.p.x = cou0.a;", move + "&cou0.p.x, &cou0.a" + whole},
        {"cou0.a = cou0.p.x;", move + "&cou0.a, &cou0.p.x" + whole},
        {at + " + 1) = " + at + ");", move + "cobuf + d + 1, cobuf + d" + whole},
        {at + ") = " + at + " + 2);", move + "cobuf + d, cobuf + d + 2" + whole},
        {"*cop2 = *cop3;", move + "cop2, cop3" + whole},
        {"*cop3 = *cop2;", move + "cop3, cop2" + whole},
        {"lu = cou1; lu.p.x = lu.a; cou2 = lu;", "lu = cou1; " + move + "&lu.p.x, &lu.a" + whole + " cou2 = lu;"},
        {"lu = cou2; lu.a = lu.p.x; cou1 = lu;", "lu = cou2; " + move + "&lu.a, &lu.p.x" + whole + " cou1 = lu;"},
    };
    Copy body;
    for (const Copy &c : all) {
        if (choose.percent(80)) {
            body.t += "    " + c.t + "\n";
            body.h += "    " + c.h + "\n";
        }
    }
    const std::string head = "void coset(struct cov *p, struct cov *q)\n{\n    *p = *q;\n}\n"
                             "void coall(unsigned char i, unsigned char c, unsigned char d)\n{\n"
                             "    @auto struct cov l;\n    @auto union cou lu;\n"
                             "    @auto struct cov *lp, *cop, *cop1, *cop2, *cop3;\n    @auto volatile struct cov *covp;\n"
                             "    cop = &cov0;\n    cop1 = &covs[1];\n    cop2 = &cou1.p.x;\n    cop3 = &cou1.a;\n"
                             "    covp = &covv;\n";
    // With -Ol+ the function's static objects take a section of their own.
    // The locals stay in the frame with -Ol+ too (auto; the host's C has no
    // need of the word): the banks have little room left for them.
    std::string targetHead = head;
    std::string hostHead = head;
    for (std::size_t at; (at = targetHead.find("@auto ")) != std::string::npos;)
        targetHead.replace(at, 6, "auto ");
    for (std::size_t at; (at = hostHead.find("@auto ")) != std::string::npos;)
        hostHead.erase(at, 6);
    out.target = types + globals + "#pragma udata col\n" + targetHead + body.t + "}\n#pragma udata\n";
    out.host = types + hostGlobals + hostHead + body.h + "}\n";
    out.call = "    coall(1, " + num(choose.below(2)) + ", " + num(choose.below(3)) + ");\n";
    return out;
}

} // namespace structcheck
