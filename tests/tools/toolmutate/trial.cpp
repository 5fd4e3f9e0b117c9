// The command sequences of a mutant and the verdicts on their answers.
#include "trial.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "coffmap.h"
#include "coffrecords.h"
#include "device.h"
#include "runtimefixture.h"

namespace toolmutate {

// A counter added to Tally needs a line here too, or it is lost when tallies are summed.
Tally &Tally::operator+=(const Tally &other)
{
    runs += other.runs;
    succeeded += other.succeeded;
    refused += other.refused;
    fatal += other.fatal;
    faults += other.faults;
    return *this;
}

namespace {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, std::string>;

// A file that cannot be opened reads as an empty string.
std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps whole contents and not times, so a file rewritten with the same bytes counts as unchanged.
// Folders inside dir are not entered; they show up as a fixed marker.
Snapshot snapshot(const std::string &dir)
{
    Snapshot files;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = entry.is_regular_file() ? readAll(entry.path()) : "<not a file>";
    return files;
}

// A folder holding the mutant's files, removed with the object.
class Folder {
public:
    // mkdtemp replaces the X's in the pattern itself, so it needs a writable string, and it
    // creates a new directory for each object.
    explicit Folder(const Files &files)
    {
        // An empty TMPDIR is treated like an unset one.
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/toolmutate.XXXXXX";
        const char *made = mkdtemp(&pattern[0]);
        cPath = made != nullptr ? made : "";
        for (const auto &file : files)
            std::ofstream(cPath + "/" + file.first, std::ios::binary) << file.second;
    }
    ~Folder()
    {
        // The overload that takes an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        if (!cPath.empty())
            fs::remove_all(cPath, ignored);
    }
    const std::string &path() const { return cPath; }

private:
    std::string cPath;
};

// What a command may write when it succeeds: these names, or (for an
// extraction) any new file.
struct Step {
    // The first element is the program's path, the rest its arguments.
    std::vector<std::string> args;
    // Both a permission and a duty: after a success these files may differ from before, and each
    // must exist.
    std::set<std::string> writes;
    // Covers files that appear; one that was there before and is changed or removed is still a
    // fault.
    bool anyNewFile = false;
    bool errorMap = false;  // a failed link may leave the error map app.map
};

// Drops the program's directory, so that the text does not depend on where the tools lie.
std::string commandText(const std::vector<std::string> &args)
{
    std::string text = fs::path(args[0]).filename().string();
    for (std::size_t k = 1; k < args.size(); ++k)
        text += " " + args[k];
    return text;
}

// Looked for whatever the exit status, since a sanitizer may print its report and let the program
// run on to a normal end.
bool hasReport(const std::string &text)
{
    // The linker's check of its own output fails only for an input that its
    // input checks should have refused, naming it.
    for (const char *mark : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:",
                             "Assertion failed", "internal error", "Internal Coff output file is corrupt"}) {
        if (text.find(mark) != std::string::npos)
            return true;
    }
    return false;
}

// The sections of a map file that lie where the device has no memory, one
// line each; empty when all lie inside.
std::string sectionsPastDevice(const std::string &map, const DeviceLimits &d)
{
    std::string found;
    std::istringstream lines(map);
    std::string line;
    // A text without this heading is read to its end, and the result is then empty.
    while (std::getline(lines, line) && line.find("Section Info") == std::string::npos) {
    }
    std::getline(lines, line);  // the titles
    std::getline(lines, line);  // the dashes
    while (std::getline(lines, line)) {
        std::istringstream row(line);
        std::string name, type, address, location, size;
        // The first line with fewer than five fields, such as a blank one, ends the table.
        if (!(row >> name >> type >> address >> location >> size))
            break;
        // stoul throws when the column does not start with a hexadecimal number, so the column
        // order of the map matters here.
        const std::uint32_t first = static_cast<std::uint32_t>(std::stoul(address, nullptr, 16));
        const std::uint64_t bytes = std::stoull(size, nullptr, 16);
        // An empty section has no last address; the formula below would give the one before its
        // first.
        if (bytes == 0)
            continue;
        const bool program = location == "program";
        const std::uint64_t per = program ? d.bytesPerLoc : 1;
        // The size is in bytes and the addresses are in locations, so the size is rounded up to
        // whole locations: 5 bytes at 0x100 with 2 bytes per location take 3 locations, and last
        // is 0x102.
        const std::uint64_t last = first + (bytes + per - 1) / per - 1;
        // The 64-bit value is checked before it is cut to 32 bits; otherwise 0x100000001 would be
        // looked up as address 1.
        if (last > 0xFFFFFFFFu || (program ? pastProgramMemory(d, first, static_cast<std::uint32_t>(last))
                                           : pastDataMemory(d, first, static_cast<std::uint32_t>(last))))
            found += "  " + line + "\n";
    }
    return found;
}

// Runs commands and judges each by its exit status, its output and what it did to the folder.
// Results gather in the caller's Trial, held by reference like the Programs, so both must outlive
// the Runner.
class Runner {
public:
    Runner(const Programs &programs, Trial &trial) : cPrograms(programs), cTrial(trial) {}

    // Runs one step in the folder; true when it succeeded and its answer is
    // sound.
    bool run(const std::string &dir, const Step &step)
    {
        runtime::Result ignored;
        return run(dir, step, ignored);
    }

    bool run(const std::string &dir, const Step &step, runtime::Result &r)
    {
        // The two snapshots enclose the command, so every difference between them is taken as its
        // doing; nothing else may write to the folder meanwhile.
        const Snapshot before = snapshot(dir);
        r = runtime::runCommandIn(dir, step.args, cPrograms.hangLimit);
        const Snapshot after = snapshot(dir);
        Tally &t = cTrial.tally;
        ++t.runs;
        std::vector<std::string> faults;
        // Comes first in the chain, so that a stopped command is reported as a hang and not a
        // second time for its status.
        if (r.timedOut)
            faults.push_back("stopped by the hang guard");
        else if (r.status != 0 && r.status != 1 && r.status != 255)
            faults.push_back("exit status " + std::to_string(r.status));
        else if (r.status == 255 && fs::path(step.args[0]).filename() == "tq2hex")
            faults.push_back("exit status 255, which tq2hex gives only for INHX8M or INHX8S data past 64 KB");
        if (hasReport(r.out) || hasReport(r.err))
            faults.push_back("a sanitizer report, an assertion or an internal error");
        // Any other status is counted in runs alone, so runs can be larger than the sum of these
        // three.
        if (r.status == 0)
            ++t.succeeded;
        else if (r.status == 1)
            ++t.refused;
        else if (r.status == 255)
            ++t.fatal;

        // The names of both snapshots together, so that a removed file is looked at as well as a
        // new one.
        std::set<std::string> names;
        for (const auto &file : before)
            names.insert(file.first);
        for (const auto &file : after)
            names.insert(file.first);
        for (const std::string &name : names) {
            const auto was = before.find(name), is = after.find(name);
            if (was != before.end() && is != after.end() && was->second == is->second)
                continue;
            // Each name comes from at least one snapshot, so a name absent afterwards must have
            // been there before.
            const std::string change = is == after.end()   ? "removed"
                                       : was == before.end() ? "written"
                                                             : "changed";
            // A command that fails must leave the folder as it found it, except for the linker's
            // error map where the step allows one.
            if (r.status != 0) {
                // The name alone is not enough: app.map must hold the error map's title, so an
                // ordinary map left behind by a failed link is a fault.
                const bool errorMap = step.errorMap && name == "app.map" && is != after.end() &&
                                      is->second.find("Linker Error Map File") != std::string::npos;
                if (!errorMap)
                    faults.push_back("failed, yet " + name + " was " + change);
            } else if (step.writes.count(name) == 0 && !(step.anyNewFile && change == "written")) {
                faults.push_back(name + " was " + change);
            }
        }
        // Only the presence of the file is asked for. A command that writes the same bytes again
        // shows no difference above and still passes.
        if (r.status == 0) {
            for (const std::string &name : step.writes) {
                if (after.count(name) == 0)
                    faults.push_back("succeeded without writing " + name);
            }
        }
        if (cPrograms.verbose) {
            std::string messages;
            std::istringstream lines(r.out + r.err);
            for (std::string line; std::getline(lines, line);) {
                // rfind with position 0 matches only at the start of the line, so the log keeps
                // the tools' own messages and drops the rest.
                if (line.rfind("Error - ", 0) == 0 || line.rfind("Warning - ", 0) == 0)
                    messages += "\n    " + line;
            }
            cTrial.log += "  " + commandText(step.args) + ": " + std::to_string(r.status) + messages + "\n";
        }
        for (const std::string &fault : faults)
            report(step, r, fault);
        // False covers both a refusal and a success with faults. A caller that must tell them
        // apart looks at r.status, and one that goes on only after true never builds on doubtful
        // output.
        return r.status == 0 && faults.empty();
    }

    // A fault found by reading what a step wrote.
    void fault(const Step &step, const std::string &what)
    {
        // The step's real result is not at hand, so the report shows status 0 and none of the
        // output; the text in what has to carry all that matters.
        runtime::Result linked;
        linked.status = 0;
        report(step, linked, what);
    }

    // A step that must succeed: it reads what an earlier step wrote.
    void mustSucceed(const std::string &dir, const Step &step, const std::string &why)
    {
        // The reason is added only if run found no fault itself, so one failure is not counted
        // twice. A tidy refusal with status 1 is no fault to run and is reported here; an exit
        // status of 139 has been reported already.
        const long before = cTrial.tally.faults;
        runtime::Result r;
        if (!run(dir, step, r) && cTrial.tally.faults == before)
            report(step, r, why);
    }

private:
    void report(const Step &step, const runtime::Result &r, const std::string &fault)
    {
        // The count and the list of texts grow together here, and faults are recorded nowhere
        // else.
        ++cTrial.tally.faults;
        cTrial.faults.push_back(commandText(step.args) + ": " + fault + " (exit status " + std::to_string(r.status) +
                                ")\n" + r.out + r.err);
    }

    const Programs &cPrograms;
    Trial &cTrial;
};

// The program-memory sections of an executable that lie where its device
// has no memory, or past what an executable of its core holds, one line
// each; empty when all lie inside (or the processor is unknown).
std::string executableSectionsPastDevice(const std::string &bytes)
{
    // Filled in by deviceOf, and meaningful only when that returns true.
    DeviceLimits d;
    if (!deviceOf(bytes, d))
        return std::string();
    std::string found;
    for (const SectionHeader &h : sectionHeaders(bytes)) {
        // Sections of size 0 are left out because their last address would lie before their first.
        if ((h.kind != SCN_CODE && h.kind != SCN_ROMDATA) || h.size == 0)
            continue;
        // For paddr 0x200, size 0x10 and 2 bytes per location this gives 0x200 + 8 - 1 = 0x207.
        // The cast makes the sum 64 bits wide, so a section at the top of the address range does
        // not wrap to a low address.
        const std::uint64_t last = h.paddr + (std::uint64_t(h.size) + d.bytesPerLoc - 1) / d.bytesPerLoc - 1;
        // imageEnd is itself still allowed: a section that ends exactly there passes this test.
        if (last > d.imageEnd || pastProgramMemory(d, h.paddr, static_cast<std::uint32_t>(last)))
            found += "  the section at " + std::to_string(h.at) + ": " + std::to_string(h.paddr) + " to " +
                     std::to_string(last) + "\n";
    }
    return found;
}

// Searches both streams, so it does not matter to which of them a tool prints its messages.
bool mentions(const runtime::Result &r, const std::string &text) { return (r.out + r.err).find(text) != std::string::npos; }

// A step on a file whose damage must be refused: refused, with the text the
// mutant's refusals hold.
void mustRefuse(const Mutant &mutant, Runner &runner, const Step &step, bool ok, const runtime::Result &r)
{
    // For the other expectations either answer will do, and the checks made in run are enough.
    if (mutant.expect != Expect::refusal)
        return;
    // ok is what run returned. A step that ended with 0 but had faults matches neither branch, as
    // run has reported it; a refusal with status 255 is not searched for the text.
    if (ok)
        runner.fault(step, "took " + mutant.target + ", whose damage it must refuse");
    else if (r.status == 1 && !mutant.refusal.empty() && !mentions(r, mutant.refusal))
        runner.fault(step, "refused " + mutant.target + " without saying it '" + mutant.refusal + "'");
}

// The converters on a damaged executable, and the librarian's reader (tqlib
// /c of a copy named as an object) on the same bytes: what that reader
// refuses, the converters refuse; what a converter takes lies inside the
// device.
void tryExecutable(const Mutant &mutant, const Programs &p, Runner &runner)
{
    Files files = mutant.files;
    // The same bytes under an object's name, which makes the librarian read them as a member to
    // add.
    files["exe.o"] = files.at(kExecutable);
    Folder f(files);
    const Step toCod{{p.tq2cod, kExecutable}, {"app.cod", "app.lst"}};
    const Step toHex{{p.tq2hex, kExecutable}, {"app.hex"}};
    const Step library{{p.tqlib, "/c", "exe.lib", "exe.o"}, {"exe.lib"}};
    runtime::Result cod, hex, lib;
    const bool codOk = runner.run(f.path(), toCod, cod);
    const bool hexOk = runner.run(f.path(), toHex, hex);
    runner.run(f.path(), library, lib);
    // Only a refusal that names exe.o as a Coff file counts as the reader's verdict on these
    // bytes; a failure for another reason says nothing about the converters.
    if (lib.status == 1 && mentions(lib, "Error - Coff file 'exe.o'")) {
        if (codOk)
            runner.fault(toCod, "converted an executable that the reader of the linker and the librarian refuses");
        if (hexOk)
            runner.fault(toHex, "converted an executable that the reader of the linker and the librarian refuses");
    }
    mustRefuse(mutant, runner, toCod, codOk, cod);
    mustRefuse(mutant, runner, toHex, hexOk, hex);
    if (codOk || hexOk) {
        // Both converters read the same bytes, so one check serves for both. It is reported
        // against tq2cod if that succeeded, otherwise against tq2hex.
        const std::string past = executableSectionsPastDevice(files.at(kExecutable));
        if (!past.empty())
            runner.fault(codOk ? toCod : toHex, "converted sections past the device's program memory:\n" + past);
    }
}

// A number on one program's command line: a well-formed one is taken, any
// other refused naming it.
void tryCommandLine(const Mutant &mutant, const Programs &p, Runner &runner)
{
    Folder f(mutant.files);
    // damaged tells whether the mutant's arguments went to this step; a step without them is
    // checked by run alone. noData admits one refusal of a well-formed number, the answer that
    // speaks of the /r ranges, and is set for tq2hex only.
    auto judge = [&](const Step &step, bool damaged, bool ok, const runtime::Result &r, bool noData) {
        if (!damaged)
            return;
        // Every expectation other than refusal is treated as a well-formed number.
        if (mutant.expect == Expect::refusal) {
            if (ok)
                runner.fault(step, "took the malformed number '" + mutant.number + "'");
            else if (r.status == 1 && !mutant.number.empty() && !mentions(r, mutant.number))
                runner.fault(step, "refused '" + mutant.number + "' without naming it");
        } else if (!ok && !(noData && r.status == 1 && mentions(r, "lies inside the /r ranges"))) {
            runner.fault(step, "refused the well-formed number '" + mutant.number + "'");
        }
    };
    std::vector<std::string> linkArgs = {p.tqlink};
    // The mutant's arguments go in before the fixed ones, and the same order is kept for both
    // converters below.
    linkArgs.insert(linkArgs.end(), mutant.linkArgs.begin(), mutant.linkArgs.end());
    for (const char *arg : {"/o", "app.cof", "/m", "app.map", "app.lkr", "main.o", "sfr.o", "libhelp.lib"})
        linkArgs.push_back(arg);
    // The last two values are anyNewFile and errorMap: a link that fails may leave its error map.
    const Step link{linkArgs, {"app.cof", "app.map"}, false, true};
    runtime::Result r;
    const bool linked = runner.run(f.path(), link, r);
    judge(link, !mutant.linkArgs.empty(), linked, r, false);
    // Without a sound executable the converters have nothing to be tried on.
    if (!linked)
        return;
    std::vector<std::string> codArgs = {p.tq2cod};
    codArgs.insert(codArgs.end(), mutant.codArgs.begin(), mutant.codArgs.end());
    codArgs.push_back(kExecutable);
    const Step toCod{codArgs, {"app.cod", "app.lst"}};
    // judge takes r by reference, and run has filled it before the body of judge starts, so the
    // order in which the arguments are evaluated does not matter.
    judge(toCod, !mutant.codArgs.empty(), runner.run(f.path(), toCod, r), r, false);
    std::vector<std::string> hexArgs = {p.tq2hex};
    hexArgs.insert(hexArgs.end(), mutant.hexArgs.begin(), mutant.hexArgs.end());
    hexArgs.push_back(kExecutable);
    const Step toHex{hexArgs, {"app.hex"}};
    judge(toHex, !mutant.hexArgs.empty(), runner.run(f.path(), toHex, r), r, true);
}

// Outputs named at a length: the link, the converters and the librarian's
// extraction write a name the host takes and refuse one it does not, with
// the host's reason.
void tryLongNames(const Mutant &mutant, const Programs &p, Runner &runner)
{
    // The length includes the extension: 255 gives 251 letters and ".cof". It must be more than 4,
    // as a smaller value would wrap in the subtraction.
    const std::size_t n = mutant.nameLength;
    const std::string base(n - 4, 'n');
    const std::string executable = base + ".cof";
    Folder f(mutant.files);
    const Step link{{p.tqlink, "/o", executable, "/m", "app.map", "app.lkr", "main.o", "sfr.o", "libhelp.lib"},
                    {executable, "app.map"},
                    false,
                    true};
    runtime::Result r;
    const bool linked = runner.run(f.path(), link, r);
    // Expect::success and Expect::refusal are judged separately; with any other expectation the
    // link may go either way.
    if (mutant.expect == Expect::success && !linked)
        runner.fault(link, "refused an output name the host takes");
    if (mutant.expect == Expect::refusal) {
        // The link must fail and also pass on the system's own message, so that the user learns
        // that the length is the trouble.
        if (linked)
            runner.fault(link, "wrote an output name longer than the host takes");
        else if (!mentions(r, "File name too long"))
            runner.fault(link, "refused a long output name without the host's reason");
        return;
    }
    if (!linked)
        return;
    // The COD file, the listing and the HEX file take the executable's
    // whole base name (only the name the COD file stores is cut).
    const std::string codName = base + ".cod";
    // ".cod", ".lst" and ".hex" are as long as ".cof", so these names have the same length n and
    // fit wherever the executable's name did.
    runner.mustSucceed(f.path(), Step{{p.tq2cod, executable}, {codName, base + ".lst"}},
                       "tq2cod refuses an executable of a name the host takes");
    runner.mustSucceed(f.path(), Step{{p.tq2hex, executable}, {base + ".hex"}},
                       "tq2hex refuses an executable of a name the host takes");

    // An object of a name that long becomes a member of its base name (the
    // object's name without ".o"), which the extraction writes.
    Files files = mutant.files;
    // Again n characters in all: for 255, 253 letters and ".o".
    const std::string object = std::string(n - 2, 'o') + ".o";
    files[object] = files.at("helper.o");
    Folder g(files);
    if (!runner.run(g.path(), Step{{p.tqlib, "/c", "long.lib", object}, {"long.lib"}})) {
        runner.fault(Step{{p.tqlib, "/c", "long.lib", object}, {"long.lib"}}, "refused an object of a name the host takes");
        return;
    }
    std::error_code ignored;
    fs::remove(fs::path(g.path()) / object, ignored);
    // The expected file is named here instead of allowing any new file, so a member name that was
    // cut or altered is reported.
    runner.mustSucceed(g.path(), Step{{p.tqlib, "/x", "long.lib"}, {std::string(n - 2, 'o')}},
                       "tqlib /x refuses a member of a name the host takes");
}

} // namespace

// On success only executable is set, on failure only why. It works without a Runner, so this link
// enters no tally and its folder is not compared.
bool linkProject(const Files &project, const Programs &p, std::string &executable, std::string &why)
{
    Folder f(project);
    const runtime::Result r = runtime::runCommandIn(
        f.path(), {p.tqlink, "/q", "/o", kExecutable, "app.lkr", "main.o", "sfr.o", "libhelp.lib"}, p.hangLimit);
    if (r.status != 0) {
        why = "the project does not link (exit status " + std::to_string(r.status) + ")\n" + r.out + r.err;
        return false;
    }
    // Has to be read before f goes out of scope, since the folder is removed with it.
    executable = readAll(fs::path(f.path()) / kExecutable);
    return true;
}

// Chooses the command sequence by the mutant's target; a name that matches none of the special
// ones is taken as an object file. Sequences that must not see each other's output each get a
// Folder of their own, filled afresh from the mutant's files.
Trial tryMutant(const Mutant &mutant, const Programs &p)
{
    Trial trial;
    Runner runner(p, trial);
    const Step link{{p.tqlink, "/o", "app.cof", "/m", "app.map", "app.lkr", "main.o", "sfr.o", "libhelp.lib"},
                    {"app.cof", "app.map"},
                    false,
                    true};
    const Step toCod{{p.tq2cod, "app.cof"}, {"app.cod", "app.lst"}};
    const Step toHex{{p.tq2hex, "app.cof"}, {"app.hex"}};
    // The set of files to write is empty, so a listing that changes anything in the folder is a
    // fault.
    auto list = [&](const std::string &library) { return Step{{p.tqlib, "/t", library}, {}}; };
    // A damaged input's first reader; a refusal it must give is judged.
    auto linkAndConvert = [&](const std::string &dir) {
        // What the linker accepts it must also turn into something the converters can read,
        // whatever the damage was. The conversions are therefore required to succeed, but only
        // after a sound link.
        runtime::Result r;
        const bool linked = runner.run(dir, link, r);
        mustRefuse(mutant, runner, link, linked, r);
        if (!linked)
            return;
        runner.mustSucceed(dir, toCod, "tq2cod refuses what the linker wrote");
        runner.mustSucceed(dir, toHex, "tq2hex refuses what the linker wrote");
    };
    // Returns true only for a library written without faults, so that a caller can go on to link
    // with it.
    auto writeLibrary = [&](const std::string &dir, const Step &step, const std::string &library) {
        runtime::Result r;
        const bool wrote = runner.run(dir, step, r);
        mustRefuse(mutant, runner, step, wrote, r);
        if (!wrote)
            return false;
        runner.mustSucceed(dir, list(library), "tqlib cannot list the library it wrote");
        return true;
    };

    const std::string &target = mutant.target;
    // The executable, the command line and the long names have sequences of their own and do not
    // use the lambdas above.
    if (target == kExecutable) {
        tryExecutable(mutant, p, runner);
        return trial;
    }
    if (target == kCommandLine) {
        tryCommandLine(mutant, p, runner);
        return trial;
    }
    if (target == kLongName) {
        tryLongNames(mutant, p, runner);
        return trial;
    }
    if (target == kLibrary) {
        {
            // The commands below that delete or replace a member rewrite the library, so each
            // block starts from the damaged one again.
            Folder f(mutant.files);
            linkAndConvert(f.path());
        }
        {
            Folder f(mutant.files);
            runtime::Result r;
            mustRefuse(mutant, runner, list(kLibrary), runner.run(f.path(), list(kLibrary), r), r);
        }
        {
            Folder f(mutant.files);
            writeLibrary(f.path(), Step{{p.tqlib, "/d", kLibrary, "unused.o"}, {kLibrary}}, kLibrary);
        }
        {
            Folder f(mutant.files);
            writeLibrary(f.path(), Step{{p.tqlib, "/r", kLibrary, "helper.o"}, {kLibrary}}, kLibrary);
        }
        {
            Folder f(mutant.files);
            // The members' names come from the damaged library and cannot be listed beforehand, so
            // any new file is allowed. The answer is not held against the mutant's expectation;
            // only the checks in run apply.
            runner.run(f.path(), Step{{p.tqlib, "/x", kLibrary}, {}, true});
        }
        return trial;
    }
    if (target == kCommandFile) {
        Folder f(mutant.files);
        // With no set expectation the command file is treated like any other damaged input of the
        // link.
        if (mutant.expect == Expect::anything) {
            linkAndConvert(f.path());
            return trial;
        }
        // A failed link ends the trial, which for Expect::refusal is the answer wanted; the
        // wording of the message is not compared here.
        if (!runner.run(f.path(), link))
            return trial;
        DeviceLimits device;
        // Reached only when the link succeeded, so an expected refusal has already been missed.
        // The converters are still run on the result.
        if (mutant.expect == Expect::refusal) {
            runner.fault(link, mutant.kind == "malformed number" ? "linked a command file with a malformed number"
                                                                  : "linked a memory outside the core's addresses");
        } else if (deviceOf(mutant.files.at(kObjects[0]), device)) {
            // The device is taken from the first object and the addresses from the map the link
            // wrote. If the object does not tell the device, this check is left out.
            const std::string past = sectionsPastDevice(readAll(fs::path(f.path()) / "app.map"), device);
            if (!past.empty())
                runner.fault(link, "linked sections past the device's memory:\n" + past);
        }
        runner.mustSucceed(f.path(), toCod, "tq2cod refuses what the linker wrote");
        runner.mustSucceed(f.path(), toHex, "tq2hex refuses what the linker wrote");
        return trial;
    }
    // An object: linked (helper.o through the library it replaces a member
    // of), and made a library of its own.
    {
        Folder f(mutant.files);
        // The link step does not name helper.o, so damage in it reaches the linker only through
        // the library. The librarian reads it first, and the link follows only if the library was
        // written.
        if (target != "helper.o")
            linkAndConvert(f.path());
        else if (writeLibrary(f.path(), Step{{p.tqlib, "/r", kLibrary, target}, {kLibrary}}, kLibrary))
            linkAndConvert(f.path());
    }
    {
        // A fresh folder, so that the librarian meets the damaged object directly and not the
        // files of the sequence above.
        Folder f(mutant.files);
        writeLibrary(f.path(), Step{{p.tqlib, "/c", "new.lib", target}, {"new.lib"}}, "new.lib");
    }
    return trial;
}

} // namespace toolmutate
