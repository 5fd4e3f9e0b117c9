// The command lines' shared rules: switch or path, quiet and verbose first.
#include "cmdline.h"

#include <cstring>

bool isSwitchArgument(const char *arg)
{
    if (arg == nullptr || arg[0] == '\0')
        return false;
    if (arg[0] == '-')
        return true;
    return arg[0] == '/' && std::strchr(arg + 1, '/') == nullptr;
}

bool isSwitchArgument(const std::string &arg)
{
    if (arg.empty())
        return false;
    if (arg[0] == '-')
        return true;
    return arg[0] == '/' && arg.find('/', 1) == std::string::npos;
}

std::string switchWord(const std::string &arg)
{
    if (arg.size() < 2 || !isSwitchArgument(arg))
        return std::string();
    std::string word = arg;
    if (word[1] >= 'A' && word[1] <= 'Z')
        word[1] = static_cast<char>(word[1] - 'A' + 'a');
    return word;
}

bool isLetterSwitch(const std::string &arg, char letter, SwitchCase letterCase)
{
    if (arg.size() != 2 || (arg[0] != '-' && arg[0] != '/'))
        return false;
    if (arg[1] == letter)
        return true;
    return letterCase == SwitchCase::AnyCase && letter >= 'a' && letter <= 'z' && arg[1] == letter - 'a' + 'A';
}

EarlySwitches readEarlySwitches(int argc, const char *const argv[], SwitchCase letterCase)
{
    EarlySwitches early;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr)
            continue;
        const std::string arg = argv[i];
        if (isLetterSwitch(arg, 'q', letterCase))
            early.quiet = true;
        else if (isLetterSwitch(arg, 'v', letterCase))
            early.verbose = true;
    }
    return early;
}
