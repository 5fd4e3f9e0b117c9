// The preprocessor's run (see driver.h).
#include "driver.h"

#include "directives.h"
#include "macro.h"
#include "ppstate.h"
#include "scanner.h"
#include "file_input.h"
#include "cmdline.h"
#include "signalcleanup.h"
#include "wholeline.h"
#include "outputfile.h"

#include <popt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The sentence the system's error text gives ("No space left on device.").
std::string system_reason(int error)
{
    const std::string text = std::strerror(error);
    return text.empty() ? text : text + ".";
}

// The host's reason as a sentence after a blank, " No space left on
// device."; empty for no error number.
std::string reason_note(int error)
{
    return error != 0 ? " " + system_reason(error) : std::string();
}

// Why the input cannot be read, after a failed open with that errno.
std::string input_reason(int error)
{
    switch (error) {
    case ENOENT: return "It does not exist.";
    case EISDIR: return "It is a folder.";
    case EACCES: return "It may not be read.";
    default: return system_reason(error);
    }
}

std::time_t run_time()
{
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch && *epoch) {
        char *end = nullptr;
        errno = 0;
        long long v = std::strtoll(epoch, &end, 10);
        if (errno == 0 && end && *end == '\0' && v >= 0)
            return static_cast<std::time_t>(v);
    }
    return std::time(nullptr);
}

void define_predefined_macros()
{
    std::time_t now = run_time();
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    char clock[32];
    std::strftime(date, sizeof date, "\"%b %d %Y\"", &local);
    std::strftime(clock, sizeof clock, "\"%H:%M:%S\"", &local);
    macro_define_simple("__LINE__", nullptr, MACRO_LINE);
    macro_define_simple("__FILE__", nullptr, MACRO_FILE);
    macro_define_simple("__DATE__", date, MACRO_ORDINARY);
    macro_define_simple("__TIME__", clock, MACRO_ORDINARY);
    macro_define_simple("__STDC__", "1", MACRO_ORDINARY);
}

// What the standard input reads, as a message names it: the file behind
// it (its path on the host) or, for a pipe or a terminal, what it is.
InputFile standard_input_file(FILE *in)
{
    InputFile input{"standard input", "-", fileIdOfDescriptor(fileno(in)), std::string()};
    char path[4096];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fileno(in))).c_str(), path, sizeof path);
    if (length > 0 && static_cast<size_t>(length) < sizeof path)
        input.name.assign(path, static_cast<size_t>(length));
    return input;
}

// The files the run read: the source (or the standard input) and every
// file it included. The first file opened is the source itself.
std::vector<InputFile> files_read(const std::string &source, bool from_stdin, const InputFile &standard_input)
{
    std::vector<InputFile> inputs;
    if (from_stdin)
        inputs.push_back(standard_input);
    const std::string named_by = from_stdin ? std::string() : "source file '" + source + "'";
    for (const opened_source &file : opened_sources()) {
        if (!from_stdin && inputs.empty())
            inputs.push_back(InputFile{"source file", file.name, file.id, std::string()});
        else
            inputs.push_back(InputFile{"header file", file.name, file.id, named_by});
    }
    return inputs;
}

// The outputs asked for, in the order of the check.
std::vector<const OutputFile *> asked(const OutputFile *output, const OutputFile *errors)
{
    std::vector<const OutputFile *> outputs;
    if (output)
        outputs.push_back(output);
    if (errors)
        outputs.push_back(errors);
    return outputs;
}

// Why an output cannot be opened: the check every program shares, else the
// host's reason for the failed open (a sentence after a blank).
std::string unopened_reason(const OutputFile &file)
{
    const std::string shared = file.unwritableReason();
    return shared.empty() ? file.failureNote() : " " + shared;
}

std::string directory_of(const std::string &name)
{
    // Only '/' separates folders; a backslash is part of a name.
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return name.substr(0, slash);
}

void reset_all()
{
    ppstate_reset();
    forget_opened_sources();
    directives_reset();
    macro_table_clear();
    set_current_line(0);
}

// The output and error file names the options give.
struct run_files {
    std::string ofile, efile;
    bool have_ofile = false, have_efile = false;
};

// One option: its names and help for popt, which reads it with its one
// string argument, and what it does with that argument.
struct option_row {
    const char *long_name;
    char short_name;
    const char *help;
    const char *arg_help;
    void (*take)(const std::string &value, run_files &files);
};

// The options, in the order of popt's help listing.
const option_row options[] = {
    {"include", 'i', "add to system include path", "path",
     [](const std::string &value, run_files &) { add_sysinclude_list(value); }},
    {"output", 'o', "set output file name", "name",
     [](const std::string &value, run_files &files) {
         files.ofile = value;
         files.have_ofile = true;
     }},
    {"error", 'e', "output error messages to file 'name'", "name",
     [](const std::string &value, run_files &files) {
         files.efile = value;
         files.have_efile = true;
     }},
    {"define", 'd',
     "define a macro. if no replacement text is given, the macro is defined with replacement text \"1\".",
     "name[=text]", [](const std::string &value, run_files &) { define_option_macro(value); }},
};

// popt's table of the options: popt hands each back by its short name; its
// own help options close it.
std::vector<poptOption> popt_table()
{
    std::vector<poptOption> table;
    for (const option_row &row : options)
        table.push_back({row.long_name, row.short_name, POPT_ARG_STRING, nullptr, row.short_name, row.help,
                         row.arg_help});
    const poptOption help[] = {POPT_AUTOHELP POPT_TABLEEND};
    table.insert(table.end(), std::begin(help), std::end(help));
    return table;
}

const option_row *option_for(int code)
{
    for (const option_row &row : options) {
        if (row.short_name == code)
            return &row;
    }
    return nullptr;
}

// The first argument popt left that is a switch by the rule every program
// shares ('-', or '/' without a second '/'), such as "/x": refused as popt
// refuses an unknown "-x", never opened as a file; nullptr for none.
const char *switch_left_over(poptContext ctx)
{
    const char **left = poptGetArgs(ctx);
    for (; left != nullptr && *left != nullptr; ++left) {
        if (isSwitchArgument(*left))
            return *left;
    }
    return nullptr;
}

} // namespace

int tqcpp_run(int argc, const char **argv, const tqcpp_streams &streams)
{
    reset_all();
    set_error_streams(streams.err, nullptr);
    out_open(streams.out);

    const std::vector<poptOption> table = popt_table();
    poptContext ctx = poptGetContext(nullptr, argc, argv, table.data(), 0);
    run_files files;
    std::string source;
    int status = 0;
    FILE *input = nullptr;
    FILE *error_file = nullptr;
    // Made when the outputs are checked, before anything is read: the
    // files checked are the files replaced.
    std::unique_ptr<OutputFile> output, errors;
    InputFile standard_input;
    bool output_opened = false;
    bool scanner_started = false;
    bool completed = false;

    try {
        int rc;
        while ((rc = poptGetNextOpt(ctx)) > 0) {
            char *arg = poptGetOptArg(ctx);
            std::string value = arg ? arg : "";
            std::free(arg);
            if (const option_row *row = option_for(rc))
                row->take(value, files);
        }
        if (rc < -1) {
            writeWhole(streams.err,
                       std::string(poptBadOption(ctx, POPT_BADOPTION_NOALIAS)) + ": " + poptStrerror(rc));
            throw pp_exit{-1};
        }
        if (const char *unknown = switch_left_over(ctx)) {
            writeWhole(streams.err, std::string(unknown) + ": " + poptStrerror(POPT_ERROR_BADOPT));
            throw pp_exit{-1};
        }
        if (files.have_ofile)
            output = std::make_unique<OutputFile>(files.ofile, "output file");
        if (files.have_efile)
            errors = std::make_unique<OutputFile>(files.efile, "error file");

        const char *name = poptGetArg(ctx);
        std::vector<InputFile> inputs;
        if (name) {
            source = name;
            yyfilename = name;
            input = open_source_file(name);
            if (!input) {
                const std::string reason = input_reason(errno);
                report_file_message("Unable to open '%s'. %s", name, reason.c_str());
                throw pp_exit{-1};
            }
            source_file_dir = directory_of(name);
            source_file_dir_set = true;
        } else {
            input = streams.in;
            yyfilename.clear();
            standard_input = standard_input_file(streams.in);
        }
        // Nothing may be written over the source (the error file would
        // even be written before it is read), nor two outputs into one
        // file; the headers are checked when they are known, at the end.
        const std::string refusal = outputsRefusal(asked(output.get(), errors.get()),
                                                   files_read(source, name == nullptr, standard_input));
        if (!refusal.empty()) {
            report_file_message("%s", refusal.c_str());
            throw pp_exit{-1};
        }

        set_current_line(1);

        if (output) {
            const std::string shared = output->unwritableReason();
            FILE *stream = shared.empty() ? output->openStdio() : nullptr;
            if (!stream) {
                report_file_message("Unable to open '%s'.%s", OutputFile::nameAskedFor(files.ofile).c_str(),
                                    unopened_reason(*output).c_str());
                throw pp_exit{-1};
            }
            out_open(stream);
            output_opened = true;
        }
        if (errors) {
            const std::string shared = errors->unwritableReason();
            error_file = shared.empty() ? errors->openStdio() : nullptr;
            if (!error_file) {
                report_file_message("Unable to open '%s'.%s", OutputFile::nameAskedFor(files.efile).c_str(),
                                    unopened_reason(*errors).c_str());
                throw pp_exit{-1};
            }
            set_error_streams(streams.err, error_file);
        }

        define_predefined_macros();
        write_line_marker();

        scanner_started = true;
        FILE *main_input = input;
        input = nullptr; // the scanner owns it now
        scanner_start(main_input, main_input != streams.in);
        scanner_run();

        if (poptGetArg(ctx))
            report_message("processor can only input one file at a time");
        completed = true;
        status = error_count != 0 ? 1 : 0;
    } catch (const pp_exit &e) {
        status = e.status;
    } catch (const std::bad_alloc &) {
        report_message("out of memory");
        status = 1;
    }

    const std::string shown_ofile = files.have_ofile ? OutputFile::nameAskedFor(files.ofile) : "standard output";
    const std::string shown_efile = OutputFile::nameAskedFor(files.efile);
    const bool output_failed = !out_flush();
    if (output_failed && status >= 0) {
        report_file_message("error writing '%s'.%s", shown_ofile.c_str(), reason_note(out_error()).c_str());
        completed = false;
        status = 1;
    }
    if (scanner_started)
        scanner_finish();
    if (input && input != streams.in)
        std::fclose(input);
    // No output may replace a file the run read, a header included: then
    // nothing is put in place.
    bool refused = false;
    if (output_opened || error_file) {
        const std::string refusal = outputsRefusal(asked(output.get(), errors.get()),
                                                   files_read(source, source.empty(), standard_input));
        if (!refusal.empty()) {
            yyfilename = source;
            report_file_message("%s", refusal.c_str());
            refused = true;
            completed = false;
            status = -1;
        }
    }
    // Every output is finished before any is put in place. The output only
    // when the whole input was read; the error file, whatever it holds,
    // however the run went, unless it did not take every diagnostic (the
    // console then says so, naming it and why).
    // An output that the calling compiler reserved for this run (its
    // temporary, announced to it) is kept as far as it was written also when
    // the run ends early: the compiler uses none of its text then, but learns
    // from its line markers which files this run read, and so spares them.
    bool output_whole = false;
    const bool kept_for_caller =
        output_opened && !output_failed && !refused && OutputFile::reservedByCaller(files.ofile);
    if (output) {
        if ((completed || kept_for_caller) && !output->finish()) {
            report_file_message("error writing '%s'.%s", shown_ofile.c_str(), output->failureNote().c_str());
            status = 1;
        } else {
            output_whole = completed || kept_for_caller;
        }
    }
    out_open(streams.out);
    const int error_file_failure = error_file ? error_file_error() : 0;
    set_error_streams(streams.err, nullptr);
    bool errors_whole = false;
    if (error_file && !refused) {
        if (error_file_failure != 0) {
            report_file_message("error writing '%s'.%s", shown_efile.c_str(), reason_note(error_file_failure).c_str());
        } else if (!errors->finish()) {
            report_file_message("error writing '%s'.%s", shown_efile.c_str(), errors->failureNote().c_str());
        } else {
            errors_whole = true;
        }
        if (!errors_whole && status >= 0)
            status = 1;
    }
    if (output_whole && !output->commit()) {
        report_file_message("error writing '%s'.%s", shown_ofile.c_str(), output->failureNote().c_str());
        status = 1;
    }
    if (errors_whole && !errors->commit()) {
        report_file_message("error writing '%s'.%s", shown_efile.c_str(), errors->failureNote().c_str());
        if (status >= 0)
            status = 1;
    }
    // What was not put in place goes; the old files stay.
    if (output)
        output->discard();
    if (errors)
        errors->discard();
    macro_table_clear();
    directives_reset();
    poptFreeContext(ctx);
    return status;
}
