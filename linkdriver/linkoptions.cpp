// The link driver's option scan, the converters' argument vectors and the
// files the converters will write.
#include "linkoptions.h"

#include <utility>

#include "cmdline.h"
#include "convertnames.h"

const char *const kConvertersFollow = "TQLINK_CONVERTS";

LinkOptions scanLinkOptions(const std::vector<std::string> &args)
{
    LinkOptions options;
    // The linker's spelling: only the second character selects, in either
    // case; a value is what follows it, else the next argument.
    const OptionSpelling spelling{OptionMatch::Start, SwitchCase::AnyCase};
    auto flag = [](bool *target) {
        return [target](const OptionUse &) {
            *target = true;
            return OptionStep::Continue;
        };
    };
    // A value switch: the value kept, and that it was given.
    auto valued = [](bool *given, std::string *target) {
        return [given, target](const OptionUse &use) {
            if (given != nullptr)
                *given = true;
            *target = use.value;
            return OptionStep::Continue;
        };
    };
    OptionTable table;
    table.rows = {
        optionRow(spelling, "o", OptionValue::SameOrNext, valued(nullptr, &options.outputFile)),
        optionRow(spelling, "n", OptionValue::SameOrNext, valued(&options.hasPageLength, &options.pageLength)),
        optionRow(spelling, "d", OptionValue::None, flag(&options.noListing)),
        optionRow(spelling, "a", OptionValue::SameOrNext, valued(&options.hasHexFormat, &options.hexFormat)),
        quietOption(spelling, flag(&options.quiet)),
        verboseOption(spelling, flag(&options.verbose)),
    };
    // Everything else is only the linker engine's business.
    table.unknown = keepReading;
    table.operand = [](const std::string &) { return OptionStep::Continue; };
    // The arguments start after the program's name.
    std::vector<std::string> line = {std::string()};
    line.insert(line.end(), args.begin(), args.end());
    readOptions(line, table);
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
