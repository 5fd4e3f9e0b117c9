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

void readFOption(const char *arg, DriverOptions &options)
{
    const char *rest = arg + 1;  // "f..."
    if (rest[1] == '\0')
        return;
    const bool error = (rest[1] == 'e' || rest[1] == 'E');
    const bool object = (rest[1] == 'o' || rest[1] == 'O');
    if (!error && !object) {
        unrecognized(rest);
        return;
    }
    if (rest[2] != '=') {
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

} // namespace

OptionOutcome readOptions(int argc, char **argv, DriverOptions &options)
{
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!isSwitchArgument(arg)) {
            if (options.haveSource) {
                consoleLine("Warning: '%s' ignored\n", arg);
            } else {
                options.sourceName = arg;
                options.haveSource = true;
            }
            continue;
        }
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
        switch (letter) {
        case 'L':
        case 'B':
            if (!readLOption(arg))
                return OptionOutcome::ExitError;
            break;
        case 'D':
            if (!valueInSameArgument(arg, i + 1 < argc ? argv[i + 1] : nullptr, "macro"))
                return OptionOutcome::ExitError;
            options.defines.push_back(arg + 2);
            break;
        case 'E':
            options.preprocessOnly = true;
            break;
        case 'F':
            readFOption(arg, options);
            break;
        case 'I':
            if (!valueInSameArgument(arg, i + 1 < argc ? argv[i + 1] : nullptr, "folder"))
                return OptionOutcome::ExitError;
            readIOption(arg, options);
            break;
        case 'K':
            if (arg[2] != '\0')
                cerror(1502, arg);
            setPlainCharSigned(0);
            break;
        case 'M':
            readMOption(arg);
            break;
        case 'N':
            readNOption(arg);
            break;
        case 'O':
            readOOption(arg);
            break;
        case 'P':
            if (!readPOption(arg, options))
                return OptionOutcome::ExitError;
            break;
        case 'Q':
            if (arg[2] != '\0')
                unrecognized(arg);
            break;
        case 'S':
            setSourceListing(1);
            break;
        case 'T':
            if ((arg[2] == 'p' || arg[2] == 'P') && arg[3] == '\0')
                options.showPreprocessor = true;
            else if (arg[2] == 'p' || arg[2] == 'P' || arg[2] == '\0')
                unrecognized(arg + 1);
            else
                consoleLine("\nUnknown test option '%c' ignored\n", arg[2]);
            break;
        case 'V':
            options.versionRequested = true;
            break;
        case 'W':
            readWOption(arg);
            break;
        case 'X':
            if (arg[2] != '\0') {
                consoleLine("uknown option %s\n", arg);
                return OptionOutcome::ExitError;
            }
            setTreeTrace(1);
            break;
        default: {
            const char *rest = arg + 1;
            if (equalsIgnoringCase(rest, "-help") || equalsIgnoringCase(rest, "h") ||
                equalsIgnoringCase(rest, "?")) {
                printUsage();
                return OptionOutcome::ExitDone;
            }
            if (std::strcmp(rest, "-help-message-list") == 0) {
                listMessages();
                return OptionOutcome::ExitDone;
            }
            if (std::strcmp(rest, "-help-message-all") == 0) {
                explainMessages(0);
                return OptionOutcome::ExitDone;
            }
            if (std::strcmp(rest, "-help-message") == 0) {
                if (i + 1 < argc) {
                    // A negative number names no row (it is not 0, which
                    // asks for every row).
                    long number = leadingNumber(argv[i + 1]);
                    explainMessages(static_cast<uint32_t>(number));
                }
                return OptionOutcome::ExitDone;
            }
            unrecognized(rest);
            break;
        }
        }
    }
    return OptionOutcome::Compile;
}

DriverOptions scanOutputRequest(int argc, char **argv)
{
    DriverOptions request;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!isSwitchArgument(arg)) {
            if (!request.haveSource) {
                request.sourceName = arg;
                request.haveSource = true;
            }
            continue;
        }
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
        if (letter == 'E') {
            request.preprocessOnly = true;
        } else if (letter == 'V') {
            request.versionRequested = true;
        } else if (letter == 'F' && arg[2] != '\0' && arg[3] == '=') {
            if (arg[2] == 'o' || arg[2] == 'O') {
                request.objectFileName = arg + 4;
                request.haveObjectFileName = true;
            } else if (arg[2] == 'e' || arg[2] == 'E') {
                request.errorFileName = arg + 4;
                request.haveErrorFileName = true;
            }
        } else if (std::strcmp(arg + 1, "-help-message") == 0) {
            i++;  // its number is not a file name
        } else if ((letter == 'I' || letter == 'D') && arg[2] == '\0' && i + 1 < argc && !isSwitchArgument(argv[i + 1])) {
            i++;  // "-I include": the word meant as the option's value
        }
    }
    return request;
}
