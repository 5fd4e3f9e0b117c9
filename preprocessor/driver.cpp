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
#include "writablecheck.h"

#include <popt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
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

// Why an output (the preprocessed file, the error file) cannot be written,
// after a failed open with that errno: the check every program shares, else
// the system's word.
std::string output_reason(const std::string &name, int error)
{
    const std::string shared = outputUnwritableReason(name);
    return shared.empty() ? system_reason(error) : shared;
}

// An output file (the preprocessed text, the error file) is written under a
// temporary name beside it and renamed at the end, so a run that stops
// early, a signal included, never leaves a partial file under the requested
// name. Names that are no regular file (a device, a pipe) are written
// directly, and so is a file in a folder that takes no new file.
struct output_file {
    std::string name;
    std::string temp;
    FILE *stream = nullptr;
    int error = 0;

    bool open(const std::string &path)
    {
        name = path;
        // An empty name is no file (a temporary beside it would be made in
        // the current folder and never renamed).
        if (path.empty())
            return false;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            stream = std::fopen(path.c_str(), "w");
            return stream != nullptr;
        }
        const int fd = createTemporary(outputTemporaryPattern(path), 0, newFileMode(), temp);
        if (fd < 0) {
            // No file can be made beside it (a directory without write
            // permission): the file itself is written.
            temp.clear();
            stream = std::fopen(path.c_str(), "w");
            return stream != nullptr;
        }
        stream = fdopen(fd, "w");
        if (!stream) {
            close(fd);
            removeTemporary(temp);
            temp.clear();
            return false;
        }
        return true;
    }

    // Closes the file; keeps it under its name when keep is set. A failure
    // leaves the host's error number in error.
    bool close_file(bool keep)
    {
        if (!stream)
            return true;
        errno = 0;
        bool ok = std::fclose(stream) == 0;
        error = ok ? 0 : errno;
        stream = nullptr;
        if (temp.empty())
            return ok;
        if (keep && ok) {
            errno = 0;
            if (placeTemporary(temp, name)) {
                temp.clear();
                return true;
            }
            error = errno;
        }
        removeTemporary(temp);
        temp.clear();
        return ok && !keep;
    }
};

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

// True when both names lead to one existing file (the same device and inode).
bool same_file(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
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
    int status = 0;
    FILE *input = nullptr;
    FILE *error_file = nullptr;
    output_file output;
    output_file errors;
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

        const char *name = poptGetArg(ctx);
        if (name) {
            yyfilename = name;
            input = open_source_file(name);
            if (!input) {
                const std::string reason = input_reason(errno);
                report_file_message("Unable to open '%s'. %s", name, reason.c_str());
                throw pp_exit{-1};
            }
            source_file_dir = directory_of(name);
            source_file_dir_set = true;
            // Writing the output or the error file over the source would
            // destroy it (the error file even before it is read).
            if (files.have_ofile && same_file(files.ofile, name)) {
                report_file_message("output file '%s' is the source file", files.ofile.c_str());
                throw pp_exit{-1};
            }
            if (files.have_efile && same_file(files.efile, name)) {
                report_file_message("error file '%s' is the source file", files.efile.c_str());
                throw pp_exit{-1};
            }
        } else {
            input = streams.in;
            yyfilename.clear();
        }

        set_current_line(1);

        if (files.have_ofile) {
            if (!output.open(files.ofile)) {
                const std::string reason = output_reason(files.ofile, errno);
                report_file_message("Unable to open '%s'. %s", files.ofile.c_str(), reason.c_str());
                throw pp_exit{-1};
            }
            out_open(output.stream);
        }
        if (files.have_efile) {
            if (errors.open(files.efile))
                error_file = errors.stream;
            if (!error_file) {
                const std::string reason = output_reason(files.efile, errno);
                report_file_message("Unable to open '%s'. %s", files.efile.c_str(), reason.c_str());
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

    if (!out_flush() && status >= 0) {
        report_file_message("error writing '%s'.%s", files.have_ofile ? files.ofile.c_str() : "standard output",
                            reason_note(out_error()).c_str());
        completed = false;
        status = 1;
    }
    if (scanner_started)
        scanner_finish();
    if (input && input != streams.in)
        std::fclose(input);
    if (!output.close_file(completed) && completed) {
        report_file_message("error writing '%s'.%s", files.ofile.c_str(), reason_note(output.error).c_str());
        status = 1;
    }
    out_open(streams.out);
    // The error file stays, whatever it holds, however the run went, unless
    // it did not take every diagnostic: then it is removed (complete or
    // absent) and the console says so, naming it and why.
    int error_file_failure = error_file ? error_file_error() : 0;
    set_error_streams(streams.err, nullptr);
    if (!errors.close_file(error_file_failure == 0) && error_file_failure == 0)
        error_file_failure = errors.error != 0 ? errors.error : EIO;
    if (error_file_failure != 0) {
        report_file_message("error writing '%s'.%s", files.efile.c_str(), reason_note(error_file_failure).c_str());
        if (status >= 0)
            status = 1;
    }
    macro_table_clear();
    directives_reset();
    poptFreeContext(ctx);
    return status;
}
