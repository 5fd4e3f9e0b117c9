// The link driver's sequence of programs.
#include "linkdriver.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "childprocess.h"
#include "linkoptions.h"
#include "wholeline.h"

const char *const kLinkerEngine = "_tqlink";
const char *const kCodConverter = "tq2cod";
const char *const kHexConverter = "tq2hex";

namespace {

// Runs one program; true when it started. `status` gets its exit status, or
// 1 after the failed-start message.
bool runStep(const char *name, const std::vector<std::string> &args, const std::vector<std::string> &dirs,
             int &status, const std::vector<std::string> *environment = nullptr)
{
    const ChildRun run = runProgram(name, args, dirs, environment);
    if (!run.started) {
        writeWhole(stderr, std::string("exec error for ") + name + ": " + std::strerror(run.error) + "\n");
        status = 1;
        return false;
    }
    status = run.status;
    return true;
}

std::vector<std::string> withProgramName(const char *name, const std::vector<std::string> &args)
{
    std::vector<std::string> all;
    all.reserve(args.size() + 1);
    all.push_back(name);
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

} // namespace

int runLinkDriver(const std::vector<std::string> &argv, const std::vector<std::string> &dirs)
{
    // The engine gets the whole command line as it stands, the driver's own
    // program name included; every argument reaches it unchanged.
    std::vector<std::string> engineArgs = argv;
    if (engineArgs.empty())
        engineArgs.push_back(kLinkerEngine);
    const std::vector<std::string> rest(engineArgs.begin() + 1, engineArgs.end());
    const LinkOptions options = scanLinkOptions(rest);

    // The engine alone learns that the converters will run: it checks the
    // files they will write with its own outputs, before it writes anything,
    // and refuses the link when one of them would replace an input.
    const std::vector<std::string> engineEnvironment = environmentWith(kConvertersFollow, "1");
    int status = 0;
    if (!runStep(kLinkerEngine, engineArgs, dirs, status, &engineEnvironment) || status != 0)
        return status;
    if (!runStep(kCodConverter, withProgramName(kCodConverter, codConverterArgs(options)), dirs, status) ||
        status != 0)
        return status;
    runStep(kHexConverter, withProgramName(kHexConverter, hexConverterArgs(options)), dirs, status);
    return status;
}
