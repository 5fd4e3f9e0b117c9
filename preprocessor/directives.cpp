// Include search, line control, "#error" and the conditional directives.
#include "directives.h"

#include "expr.h"
#include "file_input.h"
#include "macro.h"
#include "ppstate.h"
#include "scanner.h"

#include <cstring>
#include <sys/stat.h>

std::string source_file_dir;
bool source_file_dir_set = false;

namespace {

std::vector<std::string> s_sysinclude_dir;
long s_cond_depth = 0;

// Reads the header name up to the closing character. Returns false (after
// its diagnostic, if any) when nothing is to be included.
bool read_header_name(char closing, std::string &name)
{
    for (;;) {
        int tok = next_token();
        if (tok == 0) {
            report_message("missing '%c' in header name", closing);
            return false;
        }
        if (tok == '\n') {
            // A header name ends with its line; the newline is written as
            // the text after the directive would have it.
            report_message("missing '%c' in header name", closing);
            out_char('\n');
            return false;
        }
        if (tok == closing)
            return !name.empty();
        name += token_text();
    }
}

bool push_if_opens(const std::string &open_path, const std::string &recorded_name)
{
    // Only regular files are included: a device never ends (/dev/zero) and
    // opening a pipe waits for a writer.
    struct stat st;
    if (stat(open_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    FILE *f = open_source_file(open_path);
    if (!f)
        return false;
    push_file_source(f, recorded_name);
    return true;
}

void find_system_header(const std::string &name)
{
    for (const std::string &dir : s_sysinclude_dir)
        if (push_if_opens(dir + name, dir + name))
            return;
    report_message("unable to locate '%s'", name.c_str());
}

cond_result evaluate_condition()
{
    ExprValue v = eval_expression(true);
    if (!token_is('\n') && !token_is(0))
        report_message("malformed expression");
    write_line_marker();
    return value_is_zero(v) ? COND_FALSE : COND_TRUE;
}

} // namespace

const std::vector<std::string> &sysinclude_dirs() { return s_sysinclude_dir; }

void add_sysinclude_dir(const std::string &dir)
{
    std::string d = dir;
    for (char &c : d)
        if (c == '\\')
            c = '/';
    if (d.empty() || d.back() != '/')
        d += '/';
    s_sysinclude_dir.push_back(d);
}

void add_sysinclude_list(const std::string &list)
{
    std::string hlist = list;
    size_t start = 0;
    for (;;) {
        size_t semi = hlist.find(';', start);
        std::string piece = hlist.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        // An empty piece names no directory and adds nothing.
        if (!piece.empty())
            add_sysinclude_dir(piece);
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
}

void do_include()
{
    int tok = next_token();
    char closing;
    if (tok == '"')
        closing = '"';
    else if (tok == '<')
        closing = '>';
    else {
        report_message("malformed #include directive");
        // The line's newline, already read, is written as ordinary text
        // would have it. (Putting it back cannot work at the very start of
        // an expansion text.)
        if (tok == '\n')
            out_char('\n');
        return;
    }
    std::string name;
    if (!read_header_name(closing, name))
        return;
    if (include_depth() >= MAX_INCLUDE_DEPTH) {
        report_message("#include nested more than %d levels deep; '%s' not included", MAX_INCLUDE_DEPTH,
                       name.c_str());
        return;
    }
    if (closing == '"') {
        if (source_file_dir_set) {
            std::string path = source_file_dir + "/" + name;
            if (push_if_opens(path, path))
                return;
        }
        // Found relative to the current directory: recorded under that name.
        if (push_if_opens(name, name))
            return;
    }
    find_system_header(name);
}

void do_line()
{
    advance_token();
    if (!token_is(TOK_CONSTANT)) {
        report_message("expecting integer constant in #lineno");
        write_line_marker();
        return;
    }
    const ExprValue &v = token_value();
    long line = v.type == SINT ? static_cast<long>(v.i) : static_cast<long>(v.u);
    advance_token();
    if (token_is(TOK_STRING)) {
        // The characters between the quotes, escapes left as they stand;
        // marker bytes of an expansion that formed the literal are dropped.
        yyfilename.clear();
        for (size_t i = 1; i + 1 < token_text().size(); ++i)
            if (token_text()[i] != MARK_SEPARATOR && token_text()[i] != MARK_NO_EXPAND)
                yyfilename += token_text()[i];
        advance_token();
    }
    if (!token_is('\n') && !token_is(0))
        report_message("extraneous input in #line");
    set_current_line(line);
    write_line_marker();
}

void do_error()
{
    advance_token();
    report_message("error: ");
    FILE *console = console_stream();
    while (!token_is('\n') && !token_is(0)) {
        if (console)
            std::fwrite(token_text().data(), 1, token_text().size(), console);
        advance_token();
    }
    if (console) {
        std::fputc('\n', console);
        std::fflush(console);
    }
}

cond_result do_if()
{
    ++s_cond_depth;
    return evaluate_condition();
}

cond_result do_ifdef()
{
    ++s_cond_depth;
    int tok = next_token();
    if (tok != TOK_IDENT) {
        report_message("identifier expected in #ifdef");
        return COND_FALSE;
    }
    return macro_find(token_text()) ? COND_TRUE : COND_FALSE;
}

cond_result do_elif()
{
    if (s_cond_depth == 0) {
        report_message("#elif without matching #if");
        return COND_UNMATCHED;
    }
    return evaluate_condition();
}

cond_result do_endif()
{
    int tok = next_token();
    if (tok != '\n' && tok != 0)
        report_message("extraneous input following #endif");
    write_line_marker();
    if (s_cond_depth == 0) {
        report_message("#endif without matching #if");
        return COND_UNMATCHED;
    }
    --s_cond_depth;
    return COND_TRUE;
}

cond_result do_else()
{
    int tok = next_token();
    if (tok != '\n' && tok != 0)
        report_message("extraneous input following #endif");
    write_line_marker();
    if (s_cond_depth == 0) {
        report_message("#else without matching #if");
        return COND_UNMATCHED;
    }
    return COND_TRUE;
}

void directives_reset()
{
    s_sysinclude_dir.clear();
    s_cond_depth = 0;
    source_file_dir.clear();
    source_file_dir_set = false;
}
