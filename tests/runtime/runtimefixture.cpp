// Running test programs on the test device (see runtimefixture.h).
#include "runtimefixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dalvomath.h"

// Runs external commands with their output captured, and builds on that to assemble, compile, link
// and simulate test programs. Command runs go through runCommandIn, which redirects the child into
// two temporary files and reads them back once the child has ended. The helpers that make objects
// and executables return whether the tool exited with 0, and pass its combined output back in
// message. Only runInCore starts no process: it loads the executable into a Cpu object and steps
// it here.
extern char **environ;

namespace runtime {

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string fixtureDir() { return TQ_RUNTIME_DIR; }

Result runCommand(const std::vector<std::string> &args)
{
    return runCommandIn("", args);
}

namespace {

// Waits for the child; after seconds (when above 0) it is killed.
int waitFor(pid_t pid, int seconds, bool &timedOut)
{
    int status = 0;
    // Without a bound, this blocks until the child ends.
    if (seconds <= 0)
        return waitpid(pid, &status, 0) == pid ? status : -1;
    // One tick is 10 ms, so 100 ticks make a second: a bound of 2 seconds ends after 200 naps,
    // slightly later in real time because the polling itself is not counted.
    const timespec tick = {0, 10 * 1000 * 1000};
    for (long waited = 0;; ++waited) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0)
            return -1;
        if (waited >= 100L * seconds) {
            kill(pid, SIGKILL);
            // The killed child still has to be reaped, or it would stay a zombie. It may have
            // ended by itself just before the kill, so status can show a normal exit although
            // timedOut is set.
            waitpid(pid, &status, 0);
            timedOut = true;
            return status;
        }
        nanosleep(&tick, nullptr);
    }
}

} // namespace

// The first argument is the path of the program; PATH is not searched. If a step fails before the
// child runs, status keeps its default of -1.
Result runCommandIn(const std::string &dir, const std::vector<std::string> &args, int seconds)
{
    Result result;
    char outName[] = "/tmp/tq-run-out.XXXXXX";
    char errName[] = "/tmp/tq-run-err.XXXXXX";
    const int out = mkstemp(outName);
    const int err = mkstemp(errName);
    if (out < 0 || err < 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    // The change of directory happens in the child only, so this process keeps its own.
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    // The argument array must end with a null pointer. The other entries point into args, which
    // outlives the spawn.
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        const int status = waitFor(pid, seconds, result.timedOut);
        // An exit code is passed on as it is; death by a signal becomes 128 plus its number, so a
        // child killed at its bound gives 128 + 9 = 137.
        if (status != -1)
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    close(err);
    // Reopening by name reads from the start; the descriptors shared with the child stand where
    // its writing ended.
    result.out = readFile(outName);
    result.err = readFile(errName);
    std::remove(outName);
    std::remove(errName);
    return result;
}

Scratch::Scratch()
{
    char name[] = "/tmp/tq-runtime.XXXXXX";
    const char *made = mkdtemp(name);
    cDir = made != nullptr ? made : "/tmp";
}

Scratch::~Scratch() { runCommand({"/bin/rm", "-rf", cDir}); }

void Scratch::write(const std::string &name, const std::string &text) const
{
    std::ofstream out(path(name), std::ios::binary);
    out << text;
}

// Returns the object itself, so calls can be chained.
CodeText &CodeText::add(const std::vector<std::uint16_t> &words,
                        std::initializer_list<std::pair<int, std::string>> relocs)
{
    char hex[8];
    cText += "data";
    for (std::uint16_t w : words) {
        // The low byte comes first: 0x1234 is written as " 3412".
        std::snprintf(hex, sizeof hex, " %02x%02x", w & 0xFF, w >> 8);
        cText += hex;
    }
    cText += "\n";
    // cHere still holds the start of this batch, so it must not advance before this loop. With
    // cHere at 4, a relocation on word 1 gets address 4 + 2 * 1 = 6.
    for (const auto &reloc : relocs)
        cText += "reloc addr=" + std::to_string(cHere + 2 * static_cast<std::uint32_t>(reloc.first)) + " " +
                 reloc.second + "\n";
    cHere += 2 * static_cast<std::uint32_t>(words.size());
    return *this;
}

bool buildObject(const Scratch &dir, const std::string &name, const std::string &description,
                 std::string &message)
{
    dir.write(name + ".desc", description);
    const Result r = runCommand({std::string(TQ_TESTBIN_DIR) + "/coffgen", dir.path(name + ".desc"), dir.path(name)});
    message = r.out + r.err;
    return r.status == 0;
}

bool compileC(const Scratch &dir, const std::string &name, const std::string &source,
              const std::vector<std::string> &options, std::string &message)
{
    dir.write(name + ".c", source);
    std::vector<std::string> args = {std::string(TQ_BIN_DIR) + "/tqcc", "-q"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-fo=" + dir.path(name + ".o"), "-fe=" + dir.path(name + ".err"), name + ".c"});
    // In the scratch directory: tqcc puts its preprocessed file in the
    // current one, which tests running in parallel would share.
    const Result r = runCommandIn(dir.path(""), args);
    message = r.out + r.err;
    return r.status == 0;
}

bool linkWithFixtures(const std::vector<std::string> &objects, const std::string &executable,
                      std::string &message, const std::string &commandFile)
{
    std::vector<std::string> args = {std::string(TQ_BIN_DIR) + "/_tqlink", "/q", "/o", executable,
                                     commandFile.empty() ? fixtureDir() + "/dalvo_test.lkr" : commandFile,
                                     fixtureDir() + "/startup.o",
                                     fixtureDir() + "/mathlib.o", fixtureDir() + "/sfr.o"};
    // The caller's objects follow the fixtures on the command line.
    args.insert(args.end(), objects.begin(), objects.end());
    const Result r = runCommand(args);
    message = r.out + r.err;
    return r.status == 0;
}

Result simulate(const std::vector<std::string> &options, const std::string &executable)
{
    std::vector<std::string> args = {std::string(TQ_TESTBIN_DIR) + "/dalvosim"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(executable);
    return runCommand(args);
}

CoreRun runInCore(const std::string &executable, std::uint64_t steps, bool directTableWrites)
{
    CoreRun run;
    // On an early return, stopped is still false; after a failed read, cpu is also null.
    if (!run.program.read(executable, run.problem))
        return run;
    run.cpu.reset(new dalvo::Cpu(run.program.programSize()));
    run.program.load(*run.cpu);
    dalvo::MathStandIns math;
    if (!math.attach(*run.cpu, run.program.symbolValues(), run.problem))
        return run;
    run.cpu->setStandIns(&math);
    run.cpu->setDirectTableWrites(directTableWrites);
    const dalvo::Outcome outcome = run.cpu->run(steps);
    // math ends with this function while cpu lives on in the result, so the pointer to it must be
    // cleared first.
    run.cpu->setStandIns(nullptr);
    run.stopped = outcome == dalvo::Outcome::Stopped;
    if (!run.stopped)
        run.problem = outcome == dalvo::Outcome::StepLimit ? "step limit reached" : run.cpu->message();
    return run;
}

ProgramBuild buildProgramIn(const std::string &dir, const std::string &tqcc, const std::string &tqlink,
                            const std::string &fixtures, const std::string &commandFile,
                            const std::vector<std::string> &options, int seconds,
                            const std::vector<std::string> &more)
{
    ProgramBuild build;
    std::vector<std::string> files = {"prog"};
    files.insert(files.end(), more.begin(), more.end());
    // Removing old outputs first keeps a failed build from leaving an earlier program's files to
    // be taken for its own.
    for (const std::string &file : files)
        std::remove((dir + "/" + file + ".o").c_str());
    std::remove((dir + "/prog.cof").c_str());
    // The bare names work because each step runs in dir.
    std::vector<std::string> link = {tqlink, "/o", "prog.cof", commandFile, fixtures + "/startup.o",
                                     fixtures + "/mathlib.o", fixtures + "/sfr.o"};
    for (const std::string &file : files) {
        std::vector<std::string> args = {tqcc, "-q"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-fo=" + file + ".o", "-fe=" + file + ".err", file + ".c"});
        build.result = runCommandIn(dir, args, seconds);
        // Both are checked because a step that finishes right at its bound can have status 0 and
        // still be marked as timed out.
        if (build.result.status != 0 || build.result.timedOut) {
            build.failed = ProgramBuild::Step::Compile;
            return build;
        }
        link.push_back(file + ".o");
    }
    build.result = runCommandIn(dir, link, seconds);
    if (build.result.status != 0 || build.result.timedOut)
        build.failed = ProgramBuild::Step::Link;
    // After a full build, failed stays None and result is that of the link, since each step
    // overwrites the one before.
    return build;
}

} // namespace runtime
