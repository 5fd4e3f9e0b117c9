/*
 * Settles a checker's settings from two sources: program paths come from environment variables
 * with the caller's defaults behind them, and arguments are taken one per call. Results gather in
 * the CheckerArgs passed in, so a later seed argument replaces an earlier one while option sets
 * add up.
 */
#include "checkertools.h"

#include <cstdlib>

#include "runtimefixture.h"

namespace runtime {
namespace {

// A variable set to the empty string still counts as set and replaces the default.
std::string fromEnv(const std::string &name, const std::string &otherwise)
{
    const char *value = std::getenv(name.c_str());
    return value != nullptr ? value : otherwise;
}

bool number(const std::string &text, std::uint64_t &value)
{
    // At most 18 digits always fit 64 bits, so stoull cannot throw; signs and blanks are refused
    // too.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
        return false;
    value = std::stoull(text);
    return true;
}

} // namespace

CheckerTools CheckerTools::fromEnvironment(const std::string &prefix, const std::string &binDir,
                                           const std::string &hostCc)
{
    CheckerTools t;
    const std::string bin = fromEnv(prefix + "_BIN", binDir);
    t.tqcc = bin + "/tqcc";
    t.tqlink = bin + "/_tqlink";
    t.fixtures = fromEnv(prefix + "_FIXTURES", fixtureDir());
    t.hostCc = fromEnv(prefix + "_HOST_CC", hostCc);
    return t;
}

ArgTaken takeCheckerArg(int argc, char **argv, int &i, CheckerArgs &args, std::string &problem)
{
    const std::string arg = argv[i];
    // Without a following word, "--seed" matches no branch and gives ArgTaken::no, not malformed.
    const bool hasValue = i + 1 < argc;
    if (arg == "--seed" && hasValue) {
        if (!number(argv[++i], args.first)) {
            problem = "a seed is a number";
            return ArgTaken::malformed;
        }
        args.last = args.first;
    } else if (arg == "--seeds" && hasValue) {
        const std::string range = argv[++i];
        const std::size_t dash = range.find('-');
        // "3-7" gives 3 and 7; "1-2-3" fails on "2-3". "7-3" is malformed, yet args already holds
        // both numbers.
        if (dash == std::string::npos || !number(range.substr(0, dash), args.first) ||
            !number(range.substr(dash + 1), args.last) || args.last < args.first) {
            problem = "--seeds takes FIRST-LAST";
            return ArgTaken::malformed;
        }
    } else if (arg == "--options" && hasValue) {
        args.optionSets.push_back(optionWords(argv[++i]));
    } else if (arg == "--keep" && hasValue) {
        args.keepDir = argv[++i];
    } else if (arg == "--print") {
        args.print = true;
    } else if (arg == "--verbose") {
        args.verbose = true;
    } else {
        return ArgTaken::no;
    }
    return ArgTaken::yes;
}

std::vector<std::string> optionWords(const std::string &text)
{
    std::vector<std::string> list;
    std::string word;
    // The added space ends the last word, so it is stored like the others.
    for (char c : text + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            list.push_back(word);
            word.clear();
        }
    }
    return list;
}

} // namespace runtime
