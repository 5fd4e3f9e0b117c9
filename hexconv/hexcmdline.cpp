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

// tq2hex's options, in the order of its usage line: each switch the switch
// character and its letter, in either case; a value is the next argument.
// The handlers fill *OPTIONS and, on a refusal, set *OUTCOME and stop the
// walk.
OptionTable hexOptions(HexOptions *options, int *outcome)
{
    const OptionSpelling spelling{OptionMatch::Whole, SwitchCase::AnyCase};
    auto refuse = [outcome](int why) {
        *outcome = why;
        return OptionStep::Stop;
    };
    OptionTable table;
    table.rows = {
        // A missing format is the empty text, which names none.
        optionRow(spelling, "a", OptionValue::Next,
                  [options, refuse](const OptionUse &use) {
                      const int code = hexFormatCode(use.value);
                      if (code < 0)
                          return refuse(HEX_CMD_BAD_FORMAT);
                      options->format = code;
                      return OptionStep::Continue;
                  },
                  {"[/a <hexformat>]"}),
        optionRow(spelling, "r", OptionValue::Next,
                  [options, refuse](const OptionUse &use) {
                      if (!use.hasValue)
                          return refuse(HEX_CMD_USAGE);
                      AddrRange range;
                      if (!parseRange(use.value, range, options->fault))
                          return refuse(HEX_CMD_BAD_RANGE);
                      options->ranges.push_back(range);
                      return OptionStep::Continue;
                  },
                  {"[/r 0xBBBB-0xEEEE]..."}),
        // Quiet mode is set before anything is printed.
        quietOption(spelling, keepReading, {"[/q]"}),
        verboseOption(spelling,
                      [options](const OptionUse &) {
                          options->verbose = true;
                          return OptionStep::Continue;
                      }),
    };
    // A switch it does not know ("/x"); an absolute path has a second '/'
    // and names the file.
    table.unknown = [options, refuse](const OptionUse &use) {
        options->fault = "unknown switch: " + use.arg + "\n";
        return refuse(HEX_CMD_USAGE);
    };
    // Any other argument names the file, as the user wrote it; a second one
    // is refused.
    table.operand = [options, refuse](const std::string &arg) {
        if (options->haveFile)
            return refuse(HEX_CMD_USAGE);
        options->coffFile = arg;
        options->haveFile = true;
        return OptionStep::Continue;
    };
    return table;
}

} // namespace

int parseHexCommandLine(const std::vector<std::string> &args, HexOptions &options)
{
    int outcome = HEX_CMD_OK;
    readOptions(args, hexOptions(&options, &outcome));
    if (outcome == HEX_CMD_OK && !options.haveFile)
        return HEX_CMD_USAGE;
    return outcome;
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
    default: {
        HexOptions none;
        int unused = HEX_CMD_OK;
        std::string usage = "Usage: tq2hex";
        for (const std::string &part : optionHelp(hexOptions(&none, &unused)))
            usage += " " + part;
        return usage + " <coffFile>\n"
                       "   where, <hexformat> is {INHX32, INHX8S, INHX8M} \n"
                       "          0xBBBB is the beginning program memory address of a range to include\n"
                       "          0xEEEE is the ending program memory address of a range to include\n"
                       "   If no /r option is present, all rom sections will be included.\n"
                       "\n";
    }
    }
}
