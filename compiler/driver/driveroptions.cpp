// The compiler's options: each letter is case-insensitive; a setting goes to
// the module that reads it.
#include "driveroptions.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cerror.h"
#include "cmdline.h"
#include "gensettings.h"
#include "ltproc.h"
#include "optsettings.h"
#include "ptrans.h"
#include "trnlayer.h"
#include "type.h"

namespace {

bool equalsIgnoringCase(const char *a, const char *b)
{
    return strcasecmp(a, b) == 0;
}

// The decimal number at the start of the text; 0 when there is none or it
// does not fit.
long leadingNumber(const char *text)
{
    errno = 0;
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return 0;
    return value;
}

// Whether the text begins with a number and holds more after it: an
// option's number with a suffix that means nothing.
bool numberWithRest(const char *text)
{
    char *end = nullptr;
    std::strtol(text, &end, 10);
    return end != text && *end != '\0';
}

void unrecognized(const char *text)
{
    consoleLine("Unrecognized option '%s' ignored\n", text);
}

// "-l", "-ls"/"-bs", "-lfsr"; anything else stops the run.
bool readLOption(const char *arg)
{
    const char *rest = arg + 1;
    if (equalsIgnoringCase(rest, "l")) {
        setParseTreeDump(1);
    } else if (equalsIgnoringCase(rest, "ls") || equalsIgnoringCase(rest, "bs")) {
        setLargeStack(1);
    } else if (equalsIgnoringCase(rest, "lfsr")) {
        setUseLfsr(1);
    } else {
        consoleLine("uknown option %s\n", arg);
        return false;
    }
    return true;
}

// "-fo=" and "-fe="; SAY prints what is wrong with another form (the scan
// of the output request keeps quiet).
void readFOption(const char *arg, DriverOptions &options, bool say)
{
    const char *rest = arg + 1;  // "f..."
    if (rest[1] == '\0')
        return;
    const bool error = (rest[1] == 'e' || rest[1] == 'E');
    const bool object = (rest[1] == 'o' || rest[1] == 'O');
    if (!error && !object) {
        if (say)
            unrecognized(rest);
        return;
    }
    if (rest[2] != '=') {
        if (say)
            consoleLine(error ? "Expecting '=' after '-fe', option ignored\n"
                              : "Expecting '=' after '-fo', option ignored\n");
        return;
    }
    if (error) {
        options.errorFileName = rest + 3;
        options.haveErrorFileName = true;
    } else {
        options.objectFileName = rest + 3;
        options.haveObjectFileName = true;
    }
}

// "-i" and "-d" take their value in the same argument ("-iinclude",
// "-dC=3"). One without a value that a word follows was most likely meant
// with the word as its value ("-I include", "-D C=3", as other compilers
// take them), which would be read as the source file: the run stops, saying
// how to write it.
bool valueInSameArgument(const char *arg, const char *next, const char *what)
{
    if (arg[2] != '\0' || next == nullptr || isSwitchArgument(next))
        return true;
    const char option[] = {arg[0], arg[1], '\0'};
    consoleLine("Error: option '%s' takes its %s in the same argument: '%s%s', not '%s %s'\n", option, what, option,
                next, option, next);
    return false;
}

void readIOption(const char *arg, DriverOptions &options)
{
    std::string directory = arg + 2;
    // A trailing separator is dropped (but a lone "/" stays the root); a
    // backslash is part of the folder's name.
    if (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    options.includes.push_back(directory);
}

void readMOption(const char *arg)
{
    const char *rest = arg + 2;
    if (equalsIgnoringCase(rest, "s")) {
        setDefaultRange(RAM_LOC, FAR_RANGE);
        setDefaultRange(ROM_LOC, NEAR_RANGE);
    } else if (equalsIgnoringCase(rest, "l")) {
        setDefaultRange(RAM_LOC, FAR_RANGE);
        setDefaultRange(ROM_LOC, FAR_RANGE);
    } else {
        unrecognized(arg + 1);
    }
}

void readNOption(const char *arg)
{
    if (arg[2] != 'w' && arg[2] != 'W') {
        unrecognized(arg);
        return;
    }
    if (numberWithRest(arg + 3)) {
        unrecognized(arg + 1);
        return;
    }
    long number = leadingNumber(arg + 3);
    if (number >= 1200)
        suppressMessage(static_cast<uint32_t>(number));
    else
        consoleLine("error messages cannot be suppressed\n");
}

// On and off forms of an "-O" sub-option: "x" or "x+" / "x-".
int onOff(const char *text, char letter)
{
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (lower != letter)
        return -1;
    if (text[1] == '\0' || (text[1] == '+' && text[2] == '\0'))
        return 1;
    if (text[1] == '-' && text[2] == '\0')
        return 0;
    return -1;
}

void readOOption(const char *arg)
{
    const char *text = arg + 2;
    int on;
    if ((on = onOff(text, 'i')) >= 0) {
        setNoIntegerPromotion(on ? 0 : 1);
    } else if ((on = onOff(text, 'm')) >= 0) {
        setStringMerging(on);
    } else if (equalsIgnoringCase(text, "n0") || equalsIgnoringCase(text, "n1") ||
               equalsIgnoringCase(text, "n2")) {
        setBankingOptLevel(text[1] - '0');
    } else if ((on = onOff(text, 'u')) >= 0) {
        setUnreachableCodeRemoval(on);
    } else if ((on = onOff(text, 's')) >= 0) {
        setCodeStraightening(on);
    } else if ((on = onOff(text, 't')) >= 0) {
        setTailMerging(on);
    } else if ((on = onOff(text, 'b')) >= 0) {
        setBranchOptimization(on);
    } else if ((on = onOff(text, 'l')) >= 0) {
        setDefaultLocalStorage(on ? 101 : 102);
    } else if ((on = onOff(text, 'a')) >= 0) {
        setDefaultRange(RAM_LOC, on ? NEAR_RANGE : FAR_RANGE);
    } else if ((on = onOff(text, 'w')) >= 0) {
        setWregTracking(on);
    } else if (text[0] == '-') {
        setOptimizerEnabled(0);
    } else if (text[0] != '\0') {
        // "-O" alone is all optimizations, the default.
        unrecognized(arg + 1);
    }
}

// "-w1" to "-w3"; a number with more after it means nothing.
void readWOption(const char *arg)
{
    if (numberWithRest(arg + 2)) {
        unrecognized(arg + 1);
        return;
    }
    long level = leadingNumber(arg + 2);
    if (level >= 1 && level <= 3)
        setWarningLevel(static_cast<uint32_t>(level));
    else
        consoleLine("error level must be between 1 and 3. ignoring /w option\n");
}

// "-p=name" or "-p1..."; false for an unknown name (the run stops).
bool readPOption(const char *arg, DriverOptions &options)
{
    std::string name;
    if (arg[2] == '=') {
        name = arg + 3;
    } else if (arg[2] == '1') {
        name = arg + 2;
    } else {
        consoleLine("Expecting '=' after '-p', option ignored\n");
        return true;
    }
    std::size_t first = name.find_first_not_of(" \t");
    std::size_t last = name.find_last_not_of(" \t");
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);

    uint8_t code = options.device;
    if (ltprocLookup(name.c_str(), &code)) {
        options.device = code;
    } else if (equalsIgnoringCase(name.c_str(), "Dalvo")) {
        setGenericCore(1);
    } else {
        consoleLine("Unknown processor '%s'\n", name.c_str());
        return false;
    }
    return true;
}

// TEXT padded with blanks to WIDTH characters.
std::string padded(const std::string &text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// A line of the usage text: three blanks, the option's field padded to 24
// characters, its description padded to WIDTH (0: as it is).
std::string usageLine(const char *field, const std::string &description, std::size_t width = 42)
{
    return "   " + padded(field, 24) + padded(description, width);
}

// "-i" or "-d" without its value, a word after it: the word was meant as the
// value (valueInSameArgument).
bool valueDetached(const OptionUse &use)
{
    return use.value.empty() && use.following != nullptr && !isSwitchArgument(*use.following);
}

} // namespace

OptionTable driverOptions(DriverOptions *options, OptionOutcome *outcome, bool scan)
{
    // Letters: the first character after the switch character, in either
    // case; each option reads the rest of its argument itself.
    const OptionSpelling letters{OptionMatch::Start, SwitchCase::AnyCase};
    // The help words, whole and in either case; the "--help-message" words
    // whole and exactly.
    const OptionSpelling words{OptionMatch::Whole, SwitchCase::AnyCase};
    const OptionSpelling exactWords{OptionMatch::Whole, SwitchCase::LowerOnly};

    auto stop = [outcome](OptionOutcome why) {
        *outcome = why;
        return OptionStep::Stop;
    };
    // An option that only changes a setting: nothing in the scan.
    auto setting = [scan](void (*read)(const char *)) -> OptionHandler {
        if (scan)
            return keepReading;
        return [read](const OptionUse &use) {
            read(use.arg.c_str());
            return OptionStep::Continue;
        };
    };
    // "-i" and "-d" in the scan: a word after one without its value is that
    // value, never the source.
    auto detachedValueSkipped = [](const OptionUse &use) {
        return valueDetached(use) ? OptionStep::TakeFollowing : OptionStep::Continue;
    };

    std::string processor = "set processor (";
    if (const char *name = ltprocName(kDefaultDevice))
        for (const char *p = name; *p; p++)
            processor += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    processor += " default)";

    OptionRow help = helpOption(words,
                                scan ? OptionHandler(keepReading) : [stop](const OptionUse &) {
                                    printUsage();
                                    return stop(OptionOutcome::ExitDone);
                                },
                                {usageLine("-?,h", "this help screen")});
    help.names.push_back("-help");

    // "-l", "-ls", "-lfsr", and "-bs" for "-ls".
    OptionRow lOption = optionRow(
        letters, "l", OptionValue::Same,
        scan ? OptionHandler(keepReading) : [stop](const OptionUse &use) {
            return readLOption(use.arg.c_str()) ? OptionStep::Continue : stop(OptionOutcome::ExitError);
        },
        {usageLine("-lfsr", "allow compiler to use LFSR instruction"),
         usageLine("-ls", "large stack (can span multiple banks)")});
    lOption.names.push_back("b");

    OptionTable table;
    table.rows = {
        optionRow(letters, "v", OptionValue::Same,
                  [options](const OptionUse &) {
                      options->versionRequested = true;
                      return OptionStep::Continue;
                  },
                  {usageLine("-v", "display compiler version number and exit", 41)}),
        help,
        optionRow(letters, "i", OptionValue::Same,
                  scan ? OptionHandler(detachedValueSkipped) : [options, stop](const OptionUse &use) {
                      if (!valueInSameArgument(use.arg.c_str(), use.following ? use.following->c_str() : nullptr,
                                               "folder"))
                          return stop(OptionOutcome::ExitError);
                      readIOption(use.arg.c_str(), *options);
                      return OptionStep::Continue;
                  },
                  {usageLine("-i<path>", "add 'path' to include path")}),
        optionRow(letters, "f", OptionValue::Same,
                  [options, scan](const OptionUse &use) {
                      readFOption(use.arg.c_str(), *options, !scan);
                      return OptionStep::Continue;
                  },
                  {usageLine("-fo=<name>", "object file name"), usageLine("-fe=<name>", "error file name")}),
        optionRow(letters, "k", OptionValue::Same, setting([](const char *arg) {
                      if (arg[2] != '\0')
                          cerror(1502, arg);
                      setPlainCharSigned(0);
                  }),
                  {usageLine("-k", "set plain char type to unsigned char")}),
        lOption,
        optionRow(letters, "m", OptionValue::Same, setting(readMOption),
                  {usageLine("-m{s*|l}", "set compiler memory model(1)")}),
        optionRow(letters, "o", OptionValue::Same, setting(readOOption),
                  {usageLine("-O", "enable all optimizations"),
                   usageLine("-Oi[-|+]", "disable*/enable integer promotions"),
                   usageLine("-Om[-|+]", "disable/enable* duplicate string merging"),
                   usageLine("-On{0|1|2*}", "set banking optimizer level"),
                   usageLine("-Ou[-|+]", "disable/enable* unreachable code removal"),
                   usageLine("-Os[-|+]", "disable/enable* code straightening"),
                   usageLine("-Ot[-|+]", "disable/enable* tail merging"),
                   usageLine("-Ob[-|+]", "disable/enable* branch optimizations"),
                   usageLine("-Ol[-|+]", "disable*/enable default static locals"),
                   usageLine("-Oa[-|+]", "disable*/enable default data in access memory", 0),
                   usageLine("-Ow[-|+]", "disable/enable* WREG content tracking")}),
        optionRow(letters, "p", OptionValue::Same,
                  scan ? OptionHandler(keepReading) : [options, stop](const OptionUse &use) {
                      return readPOption(use.arg.c_str(), *options) ? OptionStep::Continue
                                                                    : stop(OptionOutcome::ExitError);
                  },
                  {usageLine("-p=<processor>", processor)}),
        optionRow(letters, "d", OptionValue::Same,
                  scan ? OptionHandler(detachedValueSkipped) : [options, stop](const OptionUse &use) {
                      if (!valueInSameArgument(use.arg.c_str(), use.following ? use.following->c_str() : nullptr,
                                               "macro"))
                          return stop(OptionOutcome::ExitError);
                      options->defines.push_back(use.value);
                      return OptionStep::Continue;
                  },
                  {usageLine("-d<macro>[=<text>]", "define a macro")}),
        optionRow(letters, "e", OptionValue::Same,
                  [options](const OptionUse &) {
                      options->preprocessOnly = true;
                      return OptionStep::Continue;
                  },
                  {usageLine("-e", "Preprocess only")}),
        optionRow(letters, "w", OptionValue::Same, setting(readWOption),
                  {usageLine("-w{1|2*|3}", "set warning level")}),
        optionRow(letters, "n", OptionValue::Same, setting(readNOption),
                  {usageLine("-nw<n>", "suppress message n")}),
        // Quiet was settled before the banner; "-Q" is accepted but is none
        // of the quiet switches.
        quietOption(letters, setting([](const char *arg) {
                        if (arg[2] != '\0')
                            unrecognized(arg);
                    }),
                    {usageLine("-q", "operate quietly (no banner)")}),
        optionRow(exactWords, "-help-message-list", OptionValue::None,
                  scan ? OptionHandler(keepReading) : [stop](const OptionUse &) {
                      listMessages();
                      return stop(OptionOutcome::ExitDone);
                  },
                  {usageLine("--help-message-list", "display a list of all diagnostic messages")}),
        optionRow(exactWords, "-help-message-all", OptionValue::None,
                  scan ? OptionHandler(keepReading) : [stop](const OptionUse &) {
                      explainMessages(0);
                      return stop(OptionOutcome::ExitDone);
                  },
                  {usageLine("--help-message-all", "display help for all diagnostic messages")}),
        // Nothing to explain without a number.
        optionRow(exactWords, "-help-message", OptionValue::Next,
                  scan ? OptionHandler(keepReading) : [stop](const OptionUse &use) {
                      // A negative number names no row (it is not 0, which
                      // asks for every row).
                      if (use.hasValue)
                          explainMessages(static_cast<uint32_t>(leadingNumber(use.value.c_str())));
                      return stop(OptionOutcome::ExitDone);
                  },
                  {usageLine("--help-message <n>", "display help on diagnostic number <n>")}),
        // Not in the usage text.
        optionRow(letters, "s", OptionValue::Same, setting([](const char *) { setSourceListing(1); })),
        optionRow(letters, "t", OptionValue::Same,
                  [options, scan](const OptionUse &use) {
                      const char *arg = use.arg.c_str();
                      if ((arg[2] == 'p' || arg[2] == 'P') && arg[3] == '\0')
                          options->showPreprocessor = true;
                      else if (!scan && (arg[2] == 'p' || arg[2] == 'P' || arg[2] == '\0'))
                          unrecognized(arg + 1);
                      else if (!scan)
                          consoleLine("\nUnknown test option '%c' ignored\n", arg[2]);
                      return OptionStep::Continue;
                  }),
        optionRow(letters, "x", OptionValue::Same,
                  scan ? OptionHandler(keepReading) : [stop](const OptionUse &use) {
                      if (use.arg.size() > 2) {
                          consoleLine("uknown option %s\n", use.arg.c_str());
                          return stop(OptionOutcome::ExitError);
                      }
                      setTreeTrace(1);
                      return OptionStep::Continue;
                  }),
    };
    table.unknown = [scan](const OptionUse &use) {
        if (!scan)
            unrecognized(use.arg.c_str() + 1);
        return OptionStep::Continue;
    };
    // The first argument that is no switch is the source; a later one is
    // dropped.
    table.operand = [options, scan](const std::string &arg) {
        if (!options->haveSource) {
            options->sourceName = arg;
            options->haveSource = true;
        } else if (!scan) {
            consoleLine("Warning: '%s' ignored\n", arg.c_str());
        }
        return OptionStep::Continue;
    };
    return table;
}

OptionOutcome readOptions(int argc, char **argv, DriverOptions &options)
{
    OptionOutcome outcome = OptionOutcome::Compile;
    readOptions(argc, argv, driverOptions(&options, &outcome, false));
    return outcome;
}

DriverOptions scanOutputRequest(int argc, char **argv)
{
    DriverOptions request;
    OptionOutcome outcome = OptionOutcome::Compile;
    readOptions(argc, argv, driverOptions(&request, &outcome, true));
    return request;
}
