// Translates generated C units of 25,000, 50,000 and 100,000 lines into
// p-code and reports the processor time of the translation (the parse
// excluded) and the trees and nodes made. Fails (exit 1) when the
// 100,000-line translation takes two seconds or more, or when doubling the
// unit more than triples the time (work that grows with the square of the
// unit would quadruple it). TQ_BENCH_LINES=n translates one unit of n lines
// once, for profiling.
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cerror.h"
#include "cparse.h"
#include "driver.h"
#include "hlalloc.h"
#include "idata.h"
#include "ltproc.h"
#include "pcodell.h"
#include "ptrans.h"
#include "sourcelines.h"
#include "symtbl.h"
#include "type.h"

namespace {

// A unit of about `lines` lines: structures with bit-fields, static tables
// with initializer lists, string literals, and functions with automatic
// initialisers, member access, calls, assignments and conditionals.
std::string makeUnit(int lines)
{
    // The #line directive takes the first of the six opening lines that the count below starts
    // from.
    std::string s = "#line 1 \"bench.c\"\n";
    s += "typedef unsigned char byte;\n"
         "struct flags { unsigned ready : 1; unsigned mode : 3; unsigned level : 4; };\n"
         "struct record { struct flags f; int value; byte name[6]; };\n"
         "int sink;\n"
         "int consume(struct record *r, int n, const rom char *why);\n";
    // One large table: a long initializer list.
    s += "static int big_table[2000] = {";
    // Values wrap at 1,024 (item 1999 is 975). A newline follows every 20th item, so the 2,000
    // items fill 100 lines, and the comma after the last one is valid C.
    for (int i = 0; i < 2000; ++i)
        s += std::to_string(i & 0x3FF) + (i % 20 == 19 ? ",\n" : ", ");
    s += "};\n";
    // Six opening lines plus 100 table lines. This start and the 43 added per function must follow
    // the text above and below, or the sizes main reports drift from the real ones.
    int written = 6 + 100;
    // Whole functions only, so the unit can overshoot by up to 42 lines: for 25,000 lines, 579
    // functions give 106 + 579 * 43 = 25,003.
    for (int f = 0; written < lines; ++f) {
        char buf[4096];
        // All eleven %d take f, which keeps the file-scope names of each block distinct within the
        // unit. A new %d needs another f in the argument list, and a literal percent sign must be
        // written %%.
        std::snprintf(buf, sizeof buf,
                      "static struct record records%d[3] = { { {1, 2, 3}, 10, \"abc\" }, { {0, 1, 2}, -%d } };\n"
                      "rom const char *messages%d[2] = { \"first %d\", \"second\" };\n"
                      "int function%d(int a, byte *p, struct record *q)\n"
                      "{\n"
                      "    struct flags local = { 1, 5, 9 };\n"
                      "    int values[4] = { 1, 2 };\n"
                      "    char text[8] = \"name\";\n"
                      "    struct record copy;\n"
                      "    byte i;\n"
                      "    long sum = 0;\n"
                      "    for (i = 0; i < 3; i++) {\n"
                      "        q->value += records%d[i].value * a;\n"
                      "        records%d[i].f.mode = local.mode;\n"
                      "        values[i & 3] <<= 1;\n"
                      "        sum += values[i] * (long)big_table[i + a];\n"
                      "    }\n"
                      "    switch (a & 3) {\n"
                      "    case 0:\n"
                      "        p[a] = text[a & 7] ? p[0] : 1;\n"
                      "        break;\n"
                      "    case 1:\n"
                      "        copy = records%d[2];\n"
                      "        copy.f.ready = !copy.f.ready;\n"
                      "        records%d[1] = copy;\n"
                      "        break;\n"
                      "    case 2:\n"
                      "        while (sum > 1000)\n"
                      "            sum /= 3;\n"
                      "        break;\n"
                      "    default:\n"
                      "        do {\n"
                      "            sum -= q->name[i %% 6];\n"
                      "        } while (sum > 0 && --i);\n"
                      "        break;\n"
                      "    }\n"
                      "    if (sum < 0 || q == 0)\n"
                      "        sum = -sum;\n"
                      "    else\n"
                      "        sum ^= 0x5A5A;\n"
                      "    sink = consume(&records%d[1], values[1], messages%d[a & 1]);\n"
                      "    sink += consume(q, (int)sum, \"done\");\n"
                      "    return q->f.level + sink;\n"
                      "}\n",
                      f, f, f, f, f, f, f, f, f, f, f);
        s += buf;
        written += 43;
    }
    return s;
}

// Searches the codes upwards and returns the lowest one whose family is CORE_DALVO, or 0 when
// there is none. The counter is an int because a uint8_t would wrap from 255 to 0 and never reach
// 256.
uint8_t dalvoDevice()
{
    for (int code = 1; code < 256; ++code) {
        if (ltprocFamily(static_cast<uint8_t>(code)) == CORE_DALVO)
            return static_cast<uint8_t>(code);
    }
    return 0;
}

struct Result {
    double seconds;
    std::size_t trees;
    std::size_t nodes;
};

// Parses the text through a temporary file, times translateProgram alone, then releases the state
// of the run so that main can call this again for the next one. A failed parse or translation ends
// the process with 2, which keeps it apart from the 1 of a missed time limit.
Result translateUnit(const std::string &text)
{
    std::FILE *in = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), in);
    std::rewind(in);
    // The scanner reads from globals, so input, line and file name are set before parserInit and
    // yyparse.
    scannerInput = in;
    currentLine = 1;
    std::strcpy(currentFileName, "bench.c");
    parserInit();
    int rc = yyparse();
    if (rc != 0 || getErrorCount() != 0) {
        std::fprintf(stderr, "the generated unit does not parse\n");
        std::exit(2);
    }
    // Processor time: the machine may be busy with other work.
    std::clock_t start = std::clock();
    PcodellList *list = translateProgram(getParseTree());
    std::clock_t end = std::clock();
    // Stricter than a mere success check: a single warning also ends the benchmark, so no time is
    // reported for a unit that drew diagnostics.
    if (getErrorCount() != 0 || getWarningCount() != 0) {
        std::fprintf(stderr, "the generated unit does not translate cleanly\n");
        std::exit(2);
    }
    // The nodes are counted while the list is still alive, before freePcodellList. The trees start
    // at 0 and are counted by the walk below, outside the timed span.
    Result r{static_cast<double>(end - start) / CLOCKS_PER_SEC, 0, countLivePcodellNodes()};
    for (const PcodellList *item = list; item != nullptr; item = item->next)
        ++r.trees;
    freePcodellList(list);
    parserFinish();
    std::fclose(in);
    // Keeps the global from pointing at the closed file between runs.
    scannerInput = nullptr;
    freeSourceLines();
    hlReleaseAll();
    releaseSymbolTable();
    releaseTypes();
    releaseIData();
    return r;
}

} // namespace

int main()
{
    // Set once, ahead of both the profiling path and the measured runs, since translateUnit does
    // not choose a processor.
    setProcessor(dalvoDevice());
    const int sizes[] = {25000, 50000, 100000};
    // Profiling path: it checks no time limit and returns 0. A value that atoi reads as 0 leaves
    // just the opening lines and the table.
    if (const char *only = std::getenv("TQ_BENCH_LINES")) {
        std::string unit = makeUnit(std::atoi(only));
        Result r = translateUnit(unit);
        std::printf("%s lines: %.3f s, %zu trees of %zu nodes\n", only, r.seconds, r.trees, r.nodes);
        return 0;
    }
    Result results[3];
    for (int i = 0; i < 3; ++i) {
        std::string unit = makeUnit(sizes[i]);
        // The 1e9 seconds are a placeholder that the first run replaces. The whole Result is
        // copied, so the counts printed belong to the fastest run.
        Result best{1e9, 0, 0};
        for (int run = 0; run < 3; ++run) {
            Result r = translateUnit(unit);
            if (r.seconds < best.seconds)
                best = r;
        }
        results[i] = best;
        std::printf("%7d lines: translated in %.3f s, %zu trees of %zu nodes\n", sizes[i], best.seconds,
                    best.trees, best.nodes);
    }
    bool ok = true;
    if (results[2].seconds >= 2.0) {
        std::printf("FAIL: 100,000 lines took %.3f s\n", results[2].seconds);
        ok = false;
    }
    // The fixed 0.02 s absorbs noise when times are short: 0.5 s for 50,000 lines allows up to
    // 1.52 s for 100,000. The 25,000-line result is printed but not judged. Both checks run, so
    // one execution can report both failures.
    if (results[2].seconds > 3.0 * results[1].seconds + 0.02) {
        std::printf("FAIL: from 50,000 to 100,000 lines the time grows from %.3f s to %.3f s\n",
                    results[1].seconds, results[2].seconds);
        ok = false;
    }
    return ok ? 0 : 1;
}
