// Parses generated preprocessed C files of 25,000, 50,000 and 100,000 lines
// and reports the time and the memory of each parse. Fails (exit 1) when the
// 100,000-line parse takes a second or more, or when its memory is not about
// twice that of the 50,000-line one. Then parses single long lists (an
// enumerator list, a parameter list, an argument list, a run of adjacent
// string literals) of 20,000 and 40,000 items and fails when doubling a list
// more than triples its time or its memory.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cerror.h"
#include "cparse.h"
#include "driver.h"
#include "hlalloc.h"
#include "sourcelines.h"

namespace {

// A translation unit of about `lines` lines: typedefs, structures, globals
// with initializers and functions with loops, switches and expressions.
std::string makeUnit(int lines)
{
    std::string s = "#line 1 \"bench.c\"\n";
    s += "typedef unsigned char byte;\n";
    s += "typedef struct point { int x; int y; } point_t;\n";
    int written = 3;
    for (int f = 0; written < lines; ++f) {
        char buf[2048];
        std::snprintf(buf, sizeof buf,
                      "static byte table%d[4] = { 1, 2, 3, 4 };\n"
                      "point_t origin%d = { 0, 0 };\n"
                      "int function%d(int a, byte *p, point_t *q)\n"
                      "{\n"
                      "    int i, total = 0;\n"
                      "    for (i = 0; i < a; i++) {\n"
                      "        total += p[i] * 3 + (q->x << 2) - table%d[i & 3];\n"
                      "        if (total > 1000)\n"
                      "            total = total / 2;\n"
                      "        else\n"
                      "            total = total %% 7 + origin%d.y;\n"
                      "    }\n"
                      "    switch (a) {\n"
                      "    case 1: total = -total; break;\n"
                      "    default: total = total ? total : 1;\n"
                      "    }\n"
                      "    while (total > 0 && q != 0)\n"
                      "        total -= \"text\"[0];\n"
                      "    return total;\n"
                      "}\n",
                      f, f, f, f, f);
        s += buf;
        written += 20;
    }
    return s;
}

// One declaration or statement holding a list of `items` items, one per line.
std::string makeLongList(const char *shape, int items)
{
    std::string s = "#line 1 \"list.c\"\n";
    const bool call = std::strcmp(shape, "arguments") == 0;
    const bool strings = std::strcmp(shape, "strings") == 0;
    if (std::strcmp(shape, "enumerators") == 0)
        s += "enum e {\n";
    else if (std::strcmp(shape, "parameters") == 0)
        s += "int f(\n";
    else if (call)
        s += "void g(void) { f(\n";
    else
        s += "char *s =\n";
    for (int i = 0; i < items; ++i) {
        char buf[64];
        if (std::strcmp(shape, "enumerators") == 0)
            std::snprintf(buf, sizeof buf, "%sE%d\n", i ? ", " : "", i);
        else if (std::strcmp(shape, "parameters") == 0)
            std::snprintf(buf, sizeof buf, "%sint p%d\n", i ? ", " : "", i);
        else if (call)
            std::snprintf(buf, sizeof buf, "%s%d\n", i ? ", " : "", i);
        else
            std::snprintf(buf, sizeof buf, "\"item %d\"\n", i);
        s += buf;
    }
    s += call ? "); }\n" : strings ? ";\n" : std::strcmp(shape, "enumerators") == 0 ? "};\n" : ");\n";
    return s;
}

long maxRssKilobytes()
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    long kb = 0;
    if (!f)
        return 0;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

struct Result {
    double seconds;
    std::size_t treeBytes;
};

Result parseUnit(const std::string &text)
{
    std::FILE *in = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), in);
    std::rewind(in);
    scannerInput = in;
    currentLine = 1;
    std::strcpy(currentFileName, "bench.c");
    auto start = std::chrono::steady_clock::now();
    parserInit();
    int rc = yyparse();
    auto end = std::chrono::steady_clock::now();
    Result r{std::chrono::duration<double>(end - start).count(), hlAllocatedBytes()};
    if (rc != 0 || getErrorCount() != 0) {
        std::fprintf(stderr, "the generated unit does not parse\n");
        std::exit(2);
    }
    parserFinish();
    std::fclose(in);
    scannerInput = nullptr;
    freeSourceLines();
    hlReleaseAll();
    return r;
}

} // namespace

int main()
{
    bool ok = true;
    const int sizes[] = {25000, 50000, 100000};
    Result results[3];
    for (int i = 0; i < 3; ++i) {
        std::string unit = makeUnit(sizes[i]);
        Result best{1e9, 0};
        for (int run = 0; run < 3; ++run) {
            Result r = parseUnit(unit);
            if (r.seconds < best.seconds)
                best = r;
        }
        results[i] = best;
        std::printf("%7d lines: %.3f s, tree %zu KiB\n", sizes[i], best.seconds,
                    best.treeBytes / 1024);
    }
    const char *shapes[] = {"enumerators", "parameters", "arguments", "strings"};
    for (const char *shape : shapes) {
        Result list[2];
        for (int i = 0; i < 2; ++i)
            list[i] = parseUnit(makeLongList(shape, 20000 << i));
        std::printf("%-11s 20,000: %.3f s, %zu KiB; 40,000: %.3f s, %zu KiB\n", shape, list[0].seconds,
                    list[0].treeBytes / 1024, list[1].seconds, list[1].treeBytes / 1024);
        if (list[1].seconds > 3 * list[0].seconds + 0.01 || list[1].treeBytes > 3 * list[0].treeBytes) {
            std::printf("FAIL: a list of %s grows faster than linearly\n", shape);
            ok = false;
        }
    }
    std::printf("peak resident memory: %ld KiB\n", maxRssKilobytes());
    double ratio = static_cast<double>(results[2].treeBytes) / results[1].treeBytes;
    if (results[2].seconds >= 1.0) {
        std::printf("FAIL: 100,000 lines took %.3f s\n", results[2].seconds);
        ok = false;
    }
    if (ratio < 1.8 || ratio > 2.2) {
        std::printf("FAIL: memory grows by %.2f from 50,000 to 100,000 lines\n", ratio);
        ok = false;
    }
    return ok ? 0 : 1;
}
