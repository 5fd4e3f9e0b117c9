// Whole compilations: generated C units of 15,000, 30,000 and 60,000 lines
// (about 350, 700 and 1,400 functions with structures with bit-fields,
// static tables with initializer lists, string tables in program memory,
// macros, loops, switches, calls) through `tqcc` from source to object file,
// next to the host's C compilers at -O0 on the same preprocessed file. The
// largest stays below line 65,535, the last whose code an object's 16-bit
// line numbers can hold (past it tqcc refuses the unit, error 1312).
//
// Per size: the best of three processor times of the child (user and system;
// the machine may be busy with other work) and its peak memory. The ratio is
// tqcc's time over the fastest host compiler's on the same unit. Exits 1 when
// a compilation fails, when a ratio passes 3, or when doubling the unit more
// than 2.5 times the time (work growing with the square of the unit would
// quadruple it). Memory per source line is printed against its goal of 1 KB.
//
// First, units sized to fit a device (five units of 100 functions): tqcc's
// time, instruction count (callgrind, when valgrind is installed) and peak
// memory next to the fast host compiler's (the first of the host list that
// is installed; Debian's tcc package may be installed for this); exits 1
// when tqcc takes more than 5 times its time, and says so and gives no ratio
// when no host compiler is installed. --device-only stops there. Each unit
// has a code section per 50 functions, since a section holds at most 65,535
// relocations.
//
// Usage: tqcc_compile_bench [--device-only | lines...]; TQ_BENCH_HOST_CC names the host
// compilers to try (default "tcc cc gcc clang"; missing ones are skipped);
// TQ_BENCH_BIN names another directory holding tqcc and tqcpp (to compare
// two builds); TQ_BENCH_KEEP=1 keeps the generated units (for profiling) and
// prints where.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef TQ_BENCH_BIN_DIR
#define TQ_BENCH_BIN_DIR "."
#endif

namespace {

// One function and its data per 43 lines; a new code section every 50
// functions, since one section holds at most 65,535 relocations.
std::string makeUnit(int functions, int first = 0)
{
    std::string s = "typedef unsigned char byte;\n"
                    "struct flags { unsigned ready : 1; unsigned mode : 3; unsigned level : 4; };\n"
                    "struct record { struct flags f; int value; byte name[6]; };\n"
                    "#define LIMIT 10\n"
                    "#define STEP(x) ((x) + 1)\n"
                    "int sink;\n"
                    "long total;\n"
                    "byte bytes[16];\n"
                    "int consume(struct record *r, int n, const rom char *why);\n";
    for (int f = first; f < first + functions; ++f) {
        char buf[4096];
        if (f % 50 == 0 || f == first) {
            std::snprintf(buf, sizeof buf, "#pragma code part%d\n", f / 50);
            s += buf;
        }
        std::snprintf(buf, sizeof buf,
                      "static struct record records%d[3] = { { {1, 2, 3}, 10, \"abc\" }, { {0, 1, 2}, -%d } };\n"
                      "rom const char *messages%d[2] = { \"first %d\", \"second\" };\n"
                      "int function%d(int a, byte *p, struct record *q, long x)\n"
                      "{\n"
                      "    int values[4] = { 1, 2 };\n"
                      "    char text[8] = \"name\";\n"
                      "    struct record copy;\n"
                      "    byte i;\n"
                      "    for (i = 0; i < 3; i++) {\n"
                      "        q->value += a;\n"
                      "        bytes[i] = bytes[i + 1] + STEP(i);\n"
                      "        p[i] = text[i];\n"
                      "    }\n"
                      "    switch (a) {\n"
                      "    case 0:\n"
                      "        p[a] = text[2] ? p[0] : 1;\n"
                      "        break;\n"
                      "    case 1:\n"
                      "        copy = records%d[2];\n"
                      "        copy.value = values[1];\n"
                      "        records%d[1] = copy;\n"
                      "        break;\n"
                      "    case 2:\n"
                      "        while (a > LIMIT)\n"
                      "            a = a - 2;\n"
                      "        break;\n"
                      "    default:\n"
                      "        do {\n"
                      "            a--;\n"
                      "            *p++ = q->name[2];\n"
                      "        } while (a > 0 && sink);\n"
                      "        break;\n"
                      "    }\n"
                      "    if (a < 0 || q == 0)\n"
                      "        sink = a - 1;\n"
                      "    else\n"
                      "        sink = (a >> 1) ^ (a & 7);\n"
                      "    if (x > total)\n"
                      "        total = x;\n"
                      "    sink = consume(&records%d[1], values[1], messages%d[1]);\n"
                      "    sink += consume(q, a, \"done\");\n"
                      "    return q->value + sink;\n"
                      "}\n",
                      f, f, f, f, f, f, f, f, f);
        s += buf;
    }
    return s;
}

int countLines(const std::string &text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// The smallest number of functions whose unit has at least `lines` lines.
int functionsForLines(int lines)
{
    const int header = countLines(makeUnit(0));
    const int perHundred = countLines(makeUnit(100)) - header;
    int functions = std::max(0, (lines - header) * 100 / perHundred);
    while (functions > 0 && countLines(makeUnit(functions - 1)) >= lines)
        --functions;
    while (countLines(makeUnit(functions)) < lines)
        ++functions;
    return functions;
}

struct Run {
    bool ok = false;
    double seconds = 0;  // processor time of the child, user and system
    long peakKb = 0;     // its peak resident memory
};

// Runs the command in `dir` with standard output and error discarded.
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
    r.peakKb = usage.ru_maxrss;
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
        if (r.peakKb > best.peakKb)
            best.peakKb = r.peakKb;
        best.ok = true;
    }
    return best;
}

bool writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

bool onPath(const std::string &program)
{
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

struct Host {
    std::string name;
    Run run;
};

// Instructions the command executes, with its children, counted by
// callgrind (the count does not depend on the machine's load); 0 without
// valgrind or when the run fails.
double countInstructions(const std::vector<std::string> &args, const std::string &dir)
{
    static const bool haveValgrind = onPath("valgrind");
    if (!haveValgrind)
        return 0;
    const std::string out = dir + "/callgrind.out";
    std::system(("rm -f '" + out + "'.*").c_str());
    std::vector<std::string> command = {"valgrind", "-q", "--tool=callgrind", "--trace-children=yes",
                                        "--callgrind-out-file=" + out + ".%p"};
    command.insert(command.end(), args.begin(), args.end());
    if (!runChild(command, dir).ok)
        return 0;
    double total = 0;
    FILE *list = popen(("cat '" + out + "'.* 2>/dev/null").c_str(), "r");
    if (list == nullptr)
        return 0;
    char line[512];
    while (std::fgets(line, sizeof line, list) != nullptr) {
        if (std::strncmp(line, "summary:", 8) == 0)
            total += std::atof(line + 8);
    }
    pclose(list);
    std::system(("rm -f '" + out + "'.*").c_str());
    return total;
}

// Units sized to fit a device: kDeviceUnits units of 100 functions each
// (about 4,300 lines, 60 KB of code), one after the other as a project's
// files would be. Prints tqcc's time, instructions and peak memory next to
// the fast host compiler's (the first of the host list that is installed,
// tcc by default) and returns false when tqcc fails or takes more than
// kDeviceGoal times its time.
constexpr int kDeviceUnits = 5;
constexpr int kDeviceFunctions = 100;
constexpr double kDeviceGoal = 5.0;

bool deviceUnits(const std::string &tqcc, const std::string &tqcpp, const std::vector<std::string> &hostNames,
                 const std::string &dir)
{
    std::string host;
    for (const std::string &name : hostNames) {
        if (onPath(name)) {
            host = name;
            break;
        }
    }
    struct Totals {
        double seconds = 0;
        double instructions = 0;
        long peakKb = 0;
        bool ok = true;
    } mine, theirs;
    int lines = 0;
    for (int u = 0; u < kDeviceUnits; ++u) {
        const std::string base = "device" + std::to_string(u);
        const std::string unit = makeUnit(kDeviceFunctions, u * kDeviceFunctions);
        lines += countLines(unit);
        if (!writeFile(dir + "/" + base + ".c", unit)) {
            mine.ok = false;
            break;
        }
        const std::vector<std::string> compile = {tqcc, "-q", base + ".c"};
        const Run run = bestOfThree(compile, dir);
        mine.ok = mine.ok && run.ok;
        mine.seconds += run.seconds;
        mine.peakKb = std::max(mine.peakKb, run.peakKb);
        mine.instructions += countInstructions(compile, dir);
        if (host.empty() || !runChild({tqcpp, base + ".c", "-o", base + ".i"}, dir).ok) {
            theirs.ok = false;
            continue;
        }
        const std::vector<std::string> hostCompile = {host, "-O0", "-w", "-Drom=", "-x", "c", "-c", base + ".i",
                                                      "-o", base + ".host.o"};
        const Run h = bestOfThree(hostCompile, dir);
        theirs.ok = theirs.ok && h.ok;
        theirs.seconds += h.seconds;
        theirs.peakKb = std::max(theirs.peakKb, h.peakKb);
        theirs.instructions += countInstructions(hostCompile, dir);
    }
    std::printf("device-sized units: %d units of %d functions, %d lines\n", kDeviceUnits, kDeviceFunctions, lines);
    std::printf("%-10s %10s %16s %10s\n", "compiler", "time (s)", "instructions (M)", "peak (MB)");
    auto row = [](const std::string &name, const Totals &t) {
        char count[32] = "-";
        if (t.instructions > 0)
            std::snprintf(count, sizeof count, "%.1f", t.instructions / 1e6);
        std::printf("%-10s %10.3f %16s %10.1f\n", name.c_str(), t.seconds, count, t.peakKb / 1024.0);
    };
    row("tqcc", mine);
    if (!mine.ok) {
        std::printf("FAIL: tqcc does not compile the device-sized units\n");
        return false;
    }
    if (host.empty() || !theirs.ok || theirs.seconds <= 0) {
        std::printf("no fast host C compiler (%s) ran: no ratio\n", host.empty() ? "none installed" : host.c_str());
        return true;
    }
    row(host, theirs);
    const double ratio = mine.seconds / theirs.seconds;
    std::printf("ratio of the times: %.2f (goal: at most %.0f)", ratio, kDeviceGoal);
    if (mine.instructions > 0 && theirs.instructions > 0)
        std::printf(", of the instructions: %.2f", mine.instructions / theirs.instructions);
    std::printf("\n");
    if (ratio > kDeviceGoal) {
        std::printf("FAIL: on device-sized units tqcc takes %.2f times %s's time\n", ratio, host.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes = {15000, 30000, 60000};
    if (argc > 1 && std::string(argv[1]) != "--device-only") {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
    }
    const char *binOverride = std::getenv("TQ_BENCH_BIN");
    const std::string bin = binOverride != nullptr ? binOverride : TQ_BENCH_BIN_DIR;
    const std::string tqcc = bin + "/tqcc";
    const std::string tqcpp = bin + "/tqcpp";
    if (access(tqcc.c_str(), X_OK) != 0 || access(tqcpp.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "tqcc and tqcpp must be built in %s\n", bin.c_str());
        return 2;
    }
    char dirTemplate[] = "/tmp/tqcc-bench.XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        std::fprintf(stderr, "cannot make a scratch directory\n");
        return 2;
    }
    const std::string dir = dirTemplate;
    std::vector<std::string> hostNames = {"tcc", "cc", "gcc", "clang"};
    if (const char *list = std::getenv("TQ_BENCH_HOST_CC")) {
        hostNames.clear();
        std::stringstream words(list);
        std::string word;
        while (words >> word)
            hostNames.push_back(word);
    }

    bool ok = deviceUnits(tqcc, tqcpp, hostNames, dir);
    if (argc > 1 && std::string(argv[1]) == "--device-only")
        sizes.clear();
    std::vector<Run> results;
    if (!sizes.empty())
        std::printf("%9s %7s  %10s %9s %8s  %s\n", "functions", "lines", "tqcc (s)", "peak (MB)", "KB/line",
                    "host compilers at -O0 (s)");
    for (int targetLines : sizes) {
        const int functions = functionsForLines(targetLines);
        const std::string unit = makeUnit(functions);
        const int lines = countLines(unit);
        const std::string base = "unit" + std::to_string(functions);
        if (!writeFile(dir + "/" + base + ".c", unit)) {
            std::fprintf(stderr, "cannot write the unit\n");
            return 2;
        }
        Run run = bestOfThree({tqcc, "-q", base + ".c"}, dir);
        struct stat object;
        if (!run.ok || stat((dir + "/" + base + ".o").c_str(), &object) != 0) {
            std::printf("FAIL: tqcc does not compile the %d-function unit\n", functions);
            ok = false;
            results.push_back(run);
            continue;
        }
        results.push_back(run);

        // The same preprocessed text for the host compilers; "rom" means
        // nothing to them.
        std::vector<Host> hosts;
        if (runChild({tqcpp, base + ".c", "-o", base + ".i"}, dir).ok) {
            for (const std::string &name : hostNames) {
                if (!onPath(name))
                    continue;
                Run h = bestOfThree({name, "-O0", "-w", "-Drom=", "-x", "c", "-c", base + ".i", "-o", base + ".host.o"},
                                    dir);
                if (h.ok)
                    hosts.push_back({name, h});
            }
        }
        std::string hostText;
        const Host *fastest = nullptr;
        for (const Host &h : hosts) {
            char text[64];
            std::snprintf(text, sizeof text, "%s %.3f  ", h.name.c_str(), h.run.seconds);
            hostText += text;
            if (fastest == nullptr || h.run.seconds < fastest->run.seconds)
                fastest = &h;
        }
        const double kbPerLine = static_cast<double>(run.peakKb) / lines;
        std::printf("%9d %7d  %10.3f %9.1f %8.2f  %s\n", functions, lines, run.seconds, run.peakKb / 1024.0,
                    kbPerLine, hosts.empty() ? "(none installed)" : hostText.c_str());
        if (fastest != nullptr) {
            const double ratio = run.seconds / fastest->run.seconds;
            std::printf("%9s ratio to the fastest (%s): %.2f%s\n", "", fastest->name.c_str(), ratio,
                        ratio > 3.0 ? "  (goal: 3)" : "");
            if (ratio > 3.0) {
                std::printf("FAIL: at %d lines tqcc takes %.2f times the fastest host compiler\n", lines, ratio);
                ok = false;
            }
        }
        if (kbPerLine > 1.0)
            std::printf("%9s memory %.2f KB per line (goal: 1 KB)\n", "", kbPerLine);
    }
    for (std::size_t i = 1; i < sizes.size() && i < results.size(); ++i) {
        if (sizes[i] != 2 * sizes[i - 1] || !results[i].ok || !results[i - 1].ok)
            continue;
        const double growth = results[i].seconds / results[i - 1].seconds;
        std::printf("from %d to %d lines the time grows %.2f times\n", sizes[i - 1], sizes[i], growth);
        if (results[i].seconds > 2.5 * results[i - 1].seconds + 0.02) {
            std::printf("FAIL: the time grows faster than the unit\n");
            ok = false;
        }
    }
    if (std::getenv("TQ_BENCH_KEEP") != nullptr)
        std::printf("units kept in %s\n", dir.c_str());
    else
        std::system(("rm -rf '" + dir + "'").c_str());
    return ok ? 0 : 1;
}
