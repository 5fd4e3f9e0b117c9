// The link driver's option scan, the converters' argument vectors and the
// files the converters will write.
#include "linkoptions.h"

#include "cmdline.h"
#include "convertnames.h"

const char *const kConvertersFollow = "TQLINK_CONVERTS";

LinkOptions scanLinkOptions(const std::vector<std::string> &args)
{
    LinkOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (!isSwitchArgument(arg) || arg.size() < 2)
            continue;
        char letter = arg[1];
        if (letter >= 'A' && letter <= 'Z')
            letter = static_cast<char>(letter - 'A' + 'a');
        if (letter == 'a' || letter == 'n' || letter == 'o') {
            std::string value = arg.substr(2);
            if (value.empty() && i + 1 < args.size())
                value = args[++i];
            if (letter == 'a') {
                options.hasHexFormat = true;
                options.hexFormat = value;
            } else if (letter == 'n') {
                options.hasPageLength = true;
                options.pageLength = value;
            } else {
                options.outputFile = value;
            }
        } else if (letter == 'd') {
            options.noListing = true;
        } else if (letter == 'q') {
            options.quiet = true;
        } else if (letter == 'v') {
            options.verbose = true;
        }
    }
    return options;
}

namespace {

// A switch and its value. The value is one argument as it stands; an empty
// value is left out rather than handed on as an empty argument.
void addWithValue(std::vector<std::string> &args, const char *option, const std::string &value)
{
    args.push_back(option);
    if (!value.empty())
        args.push_back(value);
}

// The executable's name as an argument the converters take for a file:
// a name that would read as a switch (one in the root folder, "/app.cof",
// holds no second '/') goes as the same file spelt as a path.
std::string executableArgument(const std::string &name)
{
    if (!isSwitchArgument(name))
        return name;
    return name[0] == '/' ? "/." + name : "./" + name;
}

} // namespace

std::vector<std::string> codConverterArgs(const LinkOptions &options)
{
    std::vector<std::string> args;
    if (options.verbose)
        args.push_back("/v");
    if (options.quiet)
        args.push_back("/q");
    if (options.noListing)
        args.push_back("/d");
    if (options.hasPageLength)
        addWithValue(args, "/n", options.pageLength);
    args.push_back(executableArgument(options.outputFile));
    return args;
}

std::vector<std::string> hexConverterArgs(const LinkOptions &options)
{
    std::vector<std::string> args;
    if (options.verbose)
        args.push_back("/v");
    if (options.quiet)
        args.push_back("/q");
    if (options.hasHexFormat)
        addWithValue(args, "/a", options.hexFormat);
    args.push_back(executableArgument(options.outputFile));
    return args;
}

std::vector<std::pair<std::string, std::string>> converterOutputs(const LinkOptions &options)
{
    const std::string &executable = options.outputFile;
    std::vector<std::pair<std::string, std::string>> outputs = {{"Cod file", codFileName(executable)}};
    if (!options.noListing)
        outputs.emplace_back("list file", listFileName(executable));
    const int format = options.hasHexFormat ? hexFormatCode(options.hexFormat) : HEX_INHX32;
    for (const std::string &name : hexFileNames(hexBaseName(executable), format))
        outputs.emplace_back("hex file", name);
    return outputs;
}
