// The command line of tq2hex.
#include "hexcmdline.h"

#include "cmdline.h"
#include "textutil.h"

namespace {

bool parseRange(const std::string &text, AddrRange &range, std::string &problem)
{
    const std::vector<std::string> fields = split(text, '-');
    if (fields.size() != 2) {
        problem = "/r " + text + ": not two numbers joined by '-'.\n";
        return false;
    }
    // A typo in a number would select other addresses than written.
    for (const std::string &field : fields) {
        const std::string fault = numberFault(field);
        if (!fault.empty()) {
            problem = "/r " + text + ": '" + field + "' is not a valid number: " + fault + ".\n";
            return false;
        }
    }
    const std::uint32_t start = parseNumber(fields[0]);
    const std::uint32_t end = parseNumber(fields[1]);
    if (end < start) {
        problem = "/r " + text + ": the end lies below the start.\n";
        return false;
    }
    range = AddrRange(start, end);
    return true;
}

} // namespace

int parseHexCommandLine(const std::vector<std::string> &args, HexOptions &options)
{
    bool haveFile = false;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string &arg = args[k];
        // A switch with its letter in lower case; empty for any other
        // argument (an absolute path too).
        const std::string word = switchWord(arg);

        if (word == "-r" || word == "/r") {
            if (k + 1 >= args.size())
                return HEX_CMD_USAGE;
            AddrRange range;
            if (!parseRange(args[++k], range, options.fault))
                return HEX_CMD_BAD_RANGE;
            options.ranges.push_back(range);
        } else if (word == "-q" || word == "/q") {
            // Quiet mode is set before anything is printed.
        } else if (word == "-v" || word == "/v") {
            options.verbose = true;
        } else if (word == "-a" || word == "/a") {
            const std::string name = k + 1 < args.size() ? args[++k] : std::string();
            const int code = hexFormatCode(name);
            if (code < 0)
                return HEX_CMD_BAD_FORMAT;
            options.format = code;
        } else if (isSwitchArgument(arg)) {
            // A switch it does not know ("/x"); an absolute path has a
            // second '/' and names the file.
            options.fault = "unknown switch: " + arg + "\n";
            return HEX_CMD_USAGE;
        } else if (!haveFile) {
            // Any other argument names the file, as the user wrote it.
            options.coffFile = arg;
            haveFile = true;
        } else {
            return HEX_CMD_USAGE;
        }
    }
    return haveFile ? HEX_CMD_OK : HEX_CMD_USAGE;
}

std::string hexCommandLineMessage(int outcome)
{
    switch (outcome) {
    case HEX_CMD_OK:
        return std::string();
    case HEX_CMD_BAD_RANGE:
        return "/r requires 0xBBBB-0xEEEE where 0xEEEE >= 0xBBBB\n";
    case HEX_CMD_BAD_FORMAT:
        return "-a switch requires {INHX32, INHX8S, INHX8M}\n";
    default:
        return "Usage: tq2hex [/a <hexformat>] [/r 0xBBBB-0xEEEE]... [/q] <coffFile>\n"
               "   where, <hexformat> is {INHX32, INHX8S, INHX8M} \n"
               "          0xBBBB is the beginning program memory address of a range to include\n"
               "          0xEEEE is the ending program memory address of a range to include\n"
               "   If no /r option is present, all rom sections will be included.\n"
               "\n";
    }
}
