// Large functions, compiled by tqcc.
//
// First, functions whose blocks share their tails by the thousand: a switch
// of N cases (each "g = i; break;") and a chain of N "if (x == i) { g = i;
// goto out; }", N = 250, 500, 1,000, 2,000 and 4,000, compiled at default
// options (tail merging on) and with tail merging off (-Ot-). Prints per
// shape and size the best of three processor times of the child (user and
// system) both ways; without tail merging the largest chain of ifs holds
// more line numbers than an object can, and is refused. Exits 1 when a unit
// does not compile, when the 1,000-case switch takes 2 s or more, or when
// doubling N more than 3 times the time with tail merging on (beyond 50 ms of
// allowance): work growing with the square of the blocks would quadruple it,
// with their cube multiply it by eight.
//
// Then long functions of one statement each at two sizes, at default options
// and with -O-: a chain of N "if (y) y = 1; else" ending in "y = 2;" and a
// return of N nested "y ? 1 :" ending in 0 (N = 2,000 and 4,000), and N
// nested calls "r = g(g(...g(1)...));" (N = 400 and 800: a call saves only
// the temporaries that hold a value, so the code grows with N). Prints the best of
// three processor times, the size of the object at default options, the
// ratio of the larger size's time to the smaller's and, for the two chains
// of 2,000, the host's "gcc -O2 -c" on the same file (TQ_BENCH_GCC names
// another compiler; none installed: no comparison). Exits 1 when a unit does
// not compile, when doubling N more than 2.3 times a time (beyond 20 ms of
// allowance: the work is linear in N) or the object, or when tqcc at default
// options takes longer than the host's -O2 on a chain of 2,000.
//
// Usage: tqcc_tailmerge_bench [N...] (the sizes of the first part);
// TQ_BENCH_BIN names another directory holding tqcc and tqcpp (to compare
// two builds). The instruction count of the "?:" chain of 2,000: write the
// unit this benchmark writes ("int y;", then "int f(void)" returning 2,000
// nested "y ? 1 :" ending in 0) and run
//   valgrind --tool=callgrind --trace-children=yes build-bench/bin/tqcc -q chain.c
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#ifndef TQ_BENCH_BIN_DIR
#define TQ_BENCH_BIN_DIR "."
#endif

namespace {

std::string makeSwitch(int cases)
{
    std::string s = "int g;\nvoid f(int x)\n{\n    switch (x) {\n";
    for (int i = 0; i < cases; ++i)
        s += "    case " + std::to_string(i) + ": g = " + std::to_string(i) + "; break;\n";
    return s + "    }\n}\n";
}

std::string makeGotos(int cases)
{
    std::string s = "int g;\nvoid f(int x)\n{\n";
    for (int i = 0; i < cases; ++i)
        s += "    if (x == " + std::to_string(i) + ") { g = " + std::to_string(i) + "; goto out; }\n";
    return s + "out:\n    g = -1;\n}\n";
}

std::string makeIfElse(int branches)
{
    std::string s = "int y;\nvoid f(void)\n{\n";
    for (int i = 0; i < branches; ++i)
        s += "    if (y) y = 1; else\n";
    return s + "    y = 2;\n}\n";
}

std::string makeConditional(int branches)
{
    std::string s = "int y;\nint f(void)\n{\n    return";
    for (int i = 0; i < branches; ++i)
        s += " y ? 1 :";
    return s + " 0;\n}\n";
}

std::string makeNestedCalls(int depth)
{
    std::string s = "int g(int a)\n{\n    return a + 1;\n}\nint r;\nvoid f(void)\n{\n    r = ";
    for (int i = 0; i < depth; ++i)
        s += "g(";
    s += "1";
    for (int i = 0; i < depth; ++i)
        s += ")";
    return s + ";\n}\n";
}

struct Run {
    bool ok = false;
    double seconds = 0;
};

Run runChild(const std::vector<std::string> &args, const std::string &dir)
{
    Run r;
    pid_t pid = fork();
    if (pid < 0)
        return r;
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        std::FILE *null = std::fopen("/dev/null", "w");
        if (null != nullptr) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return r;
    }
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.seconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                usage.ru_stime.tv_usec / 1e6;
    return r;
}

Run bestOfThree(const std::vector<std::string> &args, const std::string &dir)
{
    Run best;
    for (int i = 0; i < 3; ++i) {
        Run r = runChild(args, dir);
        if (!r.ok)
            return r;
        if (!best.ok || r.seconds < best.seconds)
            best.seconds = r.seconds;
        best.ok = true;
    }
    return best;
}

bool onPath(const std::string &program)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The second part: long functions of one statement at two sizes, with their
// ratio and the host's -O2 next to the smaller chains. False on a failure.
bool longFunctions(const std::string &tqcc, const std::string &dir)
{
    struct Shape {
        const char *name;
        std::string (*make)(int);
        int small;
        int large;
        bool againstHost;
    };
    const Shape shapes[] = {
        {"if/else", makeIfElse, 2000, 4000, true},
        {"?:", makeConditional, 2000, 4000, true},
        {"calls", makeNestedCalls, 400, 800, false},
    };
    const char *hostName = std::getenv("TQ_BENCH_GCC");
    const std::string host = hostName != nullptr ? hostName : "gcc";
    const bool haveHost = onPath(host);
    bool ok = true;
    std::printf("\n%-8s %6s  %12s  %12s  %12s  %12s\n", "function", "N", "default (s)", "-O- (s)",
                (host + " -O2 (s)").c_str(), "object (KB)");
    for (const Shape &shape : shapes) {
        Run runs[2][2];  // [size][default, -O-]
        long objectBytes[2] = {0, 0};
        const int sizes[2] = {shape.small, shape.large};
        for (int i = 0; i < 2; ++i) {
            const std::string base = std::string("long") + std::to_string(&shape - shapes) + "_" +
                                     std::to_string(sizes[i]);
            {
                std::ofstream out(dir + "/" + base + ".c");
                out << shape.make(sizes[i]);
            }
            runs[i][0] = bestOfThree({tqcc, "-q", base + ".c"}, dir);
            struct stat object;
            if (stat((dir + "/" + base + ".o").c_str(), &object) == 0)
                objectBytes[i] = static_cast<long>(object.st_size);
            runs[i][1] = bestOfThree({tqcc, "-q", "-O-", base + ".c"}, dir);
            std::string hostText = "-";
            Run theirs;
            if (shape.againstHost && i == 0 && haveHost) {
                theirs = bestOfThree({host, "-O2", "-w", "-c", base + ".c", "-o", base + ".host.o"}, dir);
                char text[32];
                std::snprintf(text, sizeof text, theirs.ok ? "%.3f" : "failed", theirs.seconds);
                hostText = text;
            }
            std::printf("%-8s %6d  %12.3f  %12.3f  %12s  %12.1f\n", shape.name, sizes[i], runs[i][0].seconds,
                        runs[i][1].seconds, hostText.c_str(), objectBytes[i] / 1024.0);
            for (int o = 0; o < 2; ++o) {
                if (!runs[i][o].ok) {
                    std::printf("FAIL: %s of %d does not compile%s\n", shape.name, sizes[i],
                                o == 0 ? "" : " with -O-");
                    ok = false;
                }
            }
            if (theirs.ok && runs[i][0].ok && runs[i][0].seconds > theirs.seconds) {
                std::printf("FAIL: %s of %d takes %.3f s, longer than %s -O2 (%.3f s)\n", shape.name, sizes[i],
                            runs[i][0].seconds, host.c_str(), theirs.seconds);
                ok = false;
            }
        }
        if (objectBytes[0] > 0 && objectBytes[1] > 2.3 * objectBytes[0]) {
            std::printf("FAIL: %s from %d to %d: the object grows %.2f times (goal: 2.3)\n", shape.name,
                        shape.small, shape.large, static_cast<double>(objectBytes[1]) / objectBytes[0]);
            ok = false;
        }
        for (int o = 0; o < 2; ++o) {
            if (!runs[0][o].ok || !runs[1][o].ok)
                continue;
            const double ratio = runs[0][o].seconds > 0 ? runs[1][o].seconds / runs[0][o].seconds : 0;
            std::printf("%-8s %d to %d%s: %.2f times the time\n", shape.name, shape.small, shape.large,
                        o == 0 ? "" : " (-O-)", ratio);
            if (runs[1][o].seconds > 2.3 * runs[0][o].seconds + 0.02) {
                std::printf("FAIL: %s from %d to %d%s: the time grows %.2f times (goal: 2.3)\n", shape.name,
                            shape.small, shape.large, o == 0 ? "" : " with -O-", ratio);
                ok = false;
            }
        }
    }
    if (!haveHost)
        std::printf("no %s installed: no comparison with the host's -O2\n", host.c_str());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes = {250, 500, 1000, 2000, 4000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
    }
    const char *binOverride = std::getenv("TQ_BENCH_BIN");
    const std::string tqcc = std::string(binOverride != nullptr ? binOverride : TQ_BENCH_BIN_DIR) + "/tqcc";
    if (access(tqcc.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "tqcc must be built: %s\n", tqcc.c_str());
        return 2;
    }
    char dirTemplate[] = "/tmp/tqcc-tailmerge.XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        std::fprintf(stderr, "cannot make a scratch directory\n");
        return 2;
    }
    const std::string dir = dirTemplate;
    struct Shape {
        const char *name;
        std::string (*make)(int);
    };
    const Shape shapes[] = {{"switch", makeSwitch}, {"goto", makeGotos}};
    bool ok = true;
    std::printf("%-7s %6s  %12s  %12s\n", "shape", "N", "default (s)", "-Ot- (s)");
    for (const Shape &shape : shapes) {
        std::vector<Run> merged;
        for (int n : sizes) {
            const std::string base = std::string(shape.name) + std::to_string(n);
            {
                std::ofstream out(dir + "/" + base + ".c");
                out << shape.make(n);
            }
            const Run on = bestOfThree({tqcc, "-q", base + ".c"}, dir);
            const Run off = bestOfThree({tqcc, "-q", "-Ot-", base + ".c"}, dir);
            merged.push_back(on);
            // Without tail merging the largest units may hold more line
            // numbers than an object can (error 1310): reported, not a failure.
            char offText[32];
            std::snprintf(offText, sizeof offText, off.ok ? "%.3f" : "refused", off.seconds);
            std::printf("%-7s %6d  %12.3f  %12s\n", shape.name, n, on.seconds, offText);
            if (!on.ok) {
                std::printf("FAIL: the %s of %d does not compile\n", shape.name, n);
                ok = false;
            }
            if (std::string(shape.name) == "switch" && n == 1000 && on.ok && on.seconds >= 2.0) {
                std::printf("FAIL: the 1,000-case switch takes %.2f s (goal: under 2 s)\n", on.seconds);
                ok = false;
            }
        }
        for (std::size_t i = 1; i < sizes.size(); ++i) {
            if (sizes[i] != 2 * sizes[i - 1] || !merged[i].ok || !merged[i - 1].ok)
                continue;
            if (merged[i].seconds > 3.0 * merged[i - 1].seconds + 0.05) {
                std::printf("FAIL: the %s's time grows %.1f times from %d to %d\n", shape.name,
                            merged[i].seconds / merged[i - 1].seconds, sizes[i - 1], sizes[i]);
                ok = false;
            }
        }
    }
    if (!longFunctions(tqcc, dir))
        ok = false;
    std::system(("rm -rf '" + dir + "'").c_str());
    return ok ? 0 : 1;
}
