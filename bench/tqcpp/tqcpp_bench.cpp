// Writes a C file of 100,000 lines (macros, a header included many times
// behind its guard, conditionals, comments, long statements), runs tqcpp on
// it a few times and reports the best time. Then preprocesses a call nested
// 10,000 deep (I(I(...I(1)...))) once and reports its time and peak memory.
// Exits 1 when the best run of the large file takes a second or more, when
// the nested call needs 64 MB or more, or when tqcpp fails.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

const int NEST_DEPTH = 10000;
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

// Runs tqcpp on one file of the directory; returns the time taken (negative
// when it failed) and its peak memory in KB.
double run_once(const std::string &cpp, const std::string &dir, const char *input, long *max_rss_kb = nullptr)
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return std::chrono::duration<double>(end - start).count();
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
    return best < 1.0 && nest_kb < NEST_MEMORY_LIMIT_KB ? 0 : 1;
}
