// Writes a C file of 100,000 lines (macros, a header included many times
// behind its guard, conditionals, comments, long statements), runs tqcpp on
// it a few times and reports the best time. Then preprocesses a call nested
// 4,000 deep (I(I(...I(1)...))) once and reports its time and peak memory.
// Then preprocesses calls nested 1,000, 2,000 and 4,000 deep (f(f(...f(1)...))
// with f(a) defined as (a + 1)) and reports the best processor time of three
// runs and the peak memory of each.
// Then preprocesses chains of object-like macros (M0 is 0, each Mi is M(i-1),
// the last one used) 5,000, 10,000 and 20,000 deep and reports the best
// processor time and the peak memory of each.
// Then preprocesses 200 string literals of 8,000 NUL bytes each and the same
// of letters, best of three each, and reports both times.
// Exits 1 when the best run of the large file takes a second or more, when
// the nested call needs 64 MB or more, when the calls nested 4,000 deep take
// a quarter of a second or more, or their time grows clearly faster than the
// depth, when the chain 20,000 deep takes half a second or more or 64 MB or
// more, when the chain's time grows clearly faster than its depth, when the
// literals of NUL bytes take more than three times the letters' time (beyond
// 50 ms of allowance), or when tqcpp fails or expands a chain or a nest
// wrongly. A time "grows clearly faster than the depth" when four times the
// depth takes more than twice four times the time (beyond 20 ms of
// allowance).
//
// Why the nested calls: every level's arguments were once read again token
// by token, and the time grew with the square of the depth. They are now
// read at once, from where the level above found its parentheses to match;
// what remains of that square is copying each level's text, at 4,000 about
// 10 % of the instructions.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int LINES = 100000;

void write_input(const std::string &dir)
{
    std::ofstream h(dir + "/defs.h");
    h << "#ifndef DEFS_H\n#define DEFS_H\n#define SQUARE(x) ((x) * (x))\n"
         "#define MAX(a, b) ((a) > (b) ? (a) : (b))\n#define LOG(fmt, ...) trace(fmt, __VA_ARGS__)\n"
         "#define LIMIT 100\n#endif\n";
    std::ofstream f(dir + "/big.c");
    int line = 0;
    for (int block = 0; line < LINES; ++block) {
        f << "#include \"defs.h\"\n";                                        // 1
        f << "/* block " << block << " of the generated file,\n   over two lines */\n"; // 2
        f << "#if LIMIT > " << (block % 200) << " && defined(SQUARE)\n";    // 1
        f << "int value_" << block << " = SQUARE(" << block << " + 1) + MAX(LIMIT, " << block << ");\n";
        f << "#else\nint never_" << block << ";\n#endif\n";                 // 3
        f << "static const char *name_" << block << " = \"name " << block << "\"; // trailing comment\n";
        for (int i = 0; i < 10; ++i)
            f << "    total += array[" << i << "] * factor_" << i << " - offset; LOG(\"%d\", total);\n";
        line += 19;
    }
}

// Inside tqcpp's bound on the parentheses nested in a call's arguments
// (MAX_ARGUMENT_NESTING, 4096 levels), beyond which the call is refused.
const int NEST_DEPTH = 4000;
const long NEST_MEMORY_LIMIT_KB = 64 * 1024;

void write_nested(const std::string &dir)
{
    std::ofstream f(dir + "/nested.c");
    f << "#define I(x) x\n";
    for (int i = 0; i < NEST_DEPTH; ++i)
        f << "I(";
    f << "1";
    for (int i = 0; i < NEST_DEPTH; ++i)
        f << ")";
    f << "\n";
}

const int CALL_DEPTHS[] = {1000, 2000, 4000};
const double CALL_TIME_LIMIT = 0.25;

std::string calls_name(int depth) { return "calls" + std::to_string(depth) + ".c"; }

void write_calls(const std::string &dir, int depth)
{
    std::ofstream f(dir + "/" + calls_name(depth));
    f << "#define f(a) (a + 1)\nint x = ";
    for (int i = 0; i < depth; ++i)
        f << "f(";
    f << "1";
    for (int i = 0; i < depth; ++i)
        f << ")";
    f << ";\n";
}

// Whether the output's last line is the nest's expansion: depth times "+ 1",
// as many parentheses.
bool calls_expanded(const std::string &dir, int depth)
{
    std::ifstream f(dir + "/out.i");
    std::string line, last;
    while (std::getline(f, line))
        last = line;
    size_t ones = 0;
    for (size_t at = last.find("+ 1"); at != std::string::npos; at = last.find("+ 1", at + 1))
        ++ones;
    return ones == static_cast<size_t>(depth) && std::count(last.begin(), last.end(), '(') == depth &&
           last.compare(0, 8, "int x = ") == 0;
}

const int CHAIN_DEPTHS[] = {5000, 10000, 20000};
const double CHAIN_TIME_LIMIT = 0.5;
const long CHAIN_MEMORY_LIMIT_KB = 64 * 1024;

const int LITERALS = 200;
const int LITERAL_LENGTH = 8000;

// A file of string literals made of one byte.
void write_literals(const std::string &dir, const char *name, char byte)
{
    std::ofstream f(dir + "/" + name, std::ios::binary);
    for (int i = 0; i < LITERALS; ++i)
        f << "char s" << i << "[] = \"" << std::string(LITERAL_LENGTH, byte) << "\";\n";
}

std::string chain_name(int depth) { return "chain" + std::to_string(depth) + ".c"; }

void write_chain(const std::string &dir, int depth)
{
    std::ofstream f(dir + "/" + chain_name(depth));
    f << "#define M0 0\n";
    for (int i = 1; i <= depth; ++i)
        f << "#define M" << i << " M" << i - 1 << "\n";
    f << "M" << depth << "\n";
}

// Whether the output's last line is the chain's value: 0 after the blanks
// every expansion leaves.
bool chain_expanded(const std::string &dir)
{
    std::ifstream f(dir + "/out.i");
    std::string line, last;
    while (std::getline(f, line))
        last = line;
    size_t first = last.find_first_not_of(' ');
    return first != std::string::npos && last.substr(first) == "0" + std::string(last.size() - first - 1, ' ');
}

// Runs tqcpp on one file of the directory; returns the time taken (negative
// when it failed), its peak memory in KB and the processor time it used.
double run_once(const std::string &cpp, const std::string &dir, const char *input, long *max_rss_kb = nullptr,
                double *cpu_seconds = nullptr)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        execl(cpp.c_str(), cpp.c_str(), input, "-o", "out.i", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    auto end = std::chrono::steady_clock::now();
    if (max_rss_kb)
        *max_rss_kb = usage.ru_maxrss;
    if (cpu_seconds)
        *cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return std::chrono::duration<double>(end - start).count();
}

struct chain_run {
    int depth;
    double cpu;  // best processor time of three runs, negative when it failed
    long peak_kb;
};

// Three runs of tqcpp on a file whose output expanded() checks.
template <class Check>
chain_run run_best(const std::string &cpp, const std::string &dir, int depth, const std::string &name, Check expanded)
{
    chain_run r{depth, -1.0, 0};
    for (int i = 0; i < 3; ++i) {
        long kb = 0;
        double cpu = 0;
        if (run_once(cpp, dir, name.c_str(), &kb, &cpu) < 0 || !expanded())
            return chain_run{depth, -1.0, kb};
        if (r.cpu < 0 || cpu < r.cpu)
            r.cpu = cpu;
        r.peak_kb = std::max(r.peak_kb, kb);
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    std::string cpp = argc > 1 ? argv[1] : std::string(TQ_BIN_DIR) + "/tqcpp";
    char templ[] = "/tmp/tqcpp-bench.XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string dir = templ;
    write_input(dir);
    write_nested(dir);
    for (int depth : CALL_DEPTHS)
        write_calls(dir, depth);
    for (int depth : CHAIN_DEPTHS)
        write_chain(dir, depth);
    write_literals(dir, "nul.c", '\0');
    write_literals(dir, "letters.c", 'a');
    double best = -1.0;
    for (int i = 0; i < 5; ++i) {
        double t = run_once(cpp, dir, "big.c");
        if (t < 0) {
            std::fprintf(stderr, "tqcpp failed on the generated file\n");
            best = -1.0;
            break;
        }
        if (best < 0 || t < best)
            best = t;
    }
    long nest_kb = 0;
    double nest_time = best < 0 ? -1.0 : run_once(cpp, dir, "nested.c", &nest_kb);
    std::vector<chain_run> calls;
    for (int depth : CALL_DEPTHS)
        calls.push_back(run_best(cpp, dir, depth, calls_name(depth), [&] { return calls_expanded(dir, depth); }));
    std::vector<chain_run> chains;
    for (int depth : CHAIN_DEPTHS)
        chains.push_back(run_best(cpp, dir, depth, chain_name(depth), [&] { return chain_expanded(dir); }));
    double nul_time = -1.0, letters_time = -1.0;
    for (int i = 0; i < 3; ++i) {
        double n = run_once(cpp, dir, "nul.c");
        double l = run_once(cpp, dir, "letters.c");
        if (n >= 0 && (nul_time < 0 || n < nul_time))
            nul_time = n;
        if (l >= 0 && (letters_time < 0 || l < letters_time))
            letters_time = l;
    }
    std::string cleanup = "rm -rf '" + dir + "'";
    if (std::system(cleanup.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    if (best < 0)
        return 1;
    std::printf("tqcpp: %d lines in %.3f s (%.0f lines/s)\n", LINES, best, LINES / best);
    if (nest_time < 0) {
        std::fprintf(stderr, "tqcpp failed on the nested call\n");
        return 1;
    }
    std::printf("tqcpp: a call nested %d deep in %.3f s, peak memory %ld KB\n", NEST_DEPTH, nest_time, nest_kb);
    bool ok = best < 1.0 && nest_kb < NEST_MEMORY_LIMIT_KB;
    for (const chain_run &c : calls) {
        if (c.cpu < 0) {
            std::fprintf(stderr, "tqcpp failed on the calls nested %d deep, or expanded them wrongly\n", c.depth);
            return 1;
        }
        std::printf("tqcpp: calls nested %d deep in %.3f s of processor time, peak memory %ld KB\n", c.depth, c.cpu,
                    c.peak_kb);
    }
    // Four times the depth: about four times the time when linear, sixteen
    // when quadratic (every level reading the levels inside it again).
    if (calls.back().cpu >= CALL_TIME_LIMIT ||
        calls.back().cpu > 2.0 * calls.back().depth / calls.front().depth * calls.front().cpu + 0.02) {
        std::fprintf(stderr, "the calls nested %d deep take %.0f ms or more, or their time grows faster than the depth\n",
                     calls.back().depth, CALL_TIME_LIMIT * 1000);
        ok = false;
    }
    for (const chain_run &c : chains) {
        if (c.cpu < 0) {
            std::fprintf(stderr, "tqcpp failed on the chain %d deep, or its output is not 0\n", c.depth);
            return 1;
        }
        std::printf("tqcpp: a chain of macros %d deep in %.3f s of processor time, peak memory %ld KB\n", c.depth,
                    c.cpu, c.peak_kb);
    }
    const chain_run &small = chains.front();
    const chain_run &large = chains.back();
    if (large.cpu >= CHAIN_TIME_LIMIT || large.peak_kb >= CHAIN_MEMORY_LIMIT_KB) {
        std::fprintf(stderr, "the chain %d deep needs %.0f ms or more, or %ld MB or more\n", large.depth,
                     CHAIN_TIME_LIMIT * 1000, CHAIN_MEMORY_LIMIT_KB / 1024);
        ok = false;
    }
    // Four times the depth: about four times the time when linear, sixteen
    // when quadratic. The allowance covers the start of the program and the
    // noise of runs of a few milliseconds.
    double ratio = static_cast<double>(large.depth) / small.depth;
    if (large.cpu > 2 * ratio * small.cpu + 0.02) {
        std::fprintf(stderr, "the chain's time grows faster than its depth (%.3f s at %d, %.3f s at %d)\n",
                     small.cpu, small.depth, large.cpu, large.depth);
        ok = false;
    }
    if (nul_time < 0 || letters_time < 0) {
        std::fprintf(stderr, "tqcpp failed on the long literals\n");
        return 1;
    }
    std::printf("tqcpp: %d literals of %d NUL bytes in %.3f s, of letters in %.3f s\n", LITERALS, LITERAL_LENGTH,
                nul_time, letters_time);
    if (nul_time > 3 * letters_time + 0.05) {
        std::fprintf(stderr, "literals of NUL bytes take more than three times as long as letters\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
