// Include search, line control, "#error" and the conditional directives.
#include "directives.h"

#include "expr.h"
#include "file_input.h"
#include "ltescape.h"
#include "macro.h"
#include "ppstate.h"
#include "scanner.h"

#include <sys/stat.h>

std::string source_file_dir;
bool source_file_dir_set = false;

namespace {

std::vector<std::string> s_sysinclude_dir;
std::vector<cond_level> s_levels;
// Per file being read, the levels open when it began.
std::vector<size_t> s_file_bases;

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

bool evaluate_condition()
{
    ExprValue v = eval_expression(true);
    if (!token_is('\n') && !token_is(0)) {
        report_message("malformed expression");
        discard_rest(current_token());
    }
    write_line_marker();
    return !value_is_zero(v);
}

// Nothing may follow "#else" and "#endif".
void end_of_line_expected()
{
    int tok = next_token();
    if (tok != '\n' && tok != 0) {
        report_message("extraneous input following #endif");
        discard_rest(tok);
    }
    write_line_marker();
}

// The value of a string literal's characters (the text between the quotes):
// escape sequences stand for the characters they name, an unknown one for
// the character after its backslash.
std::string literal_value(const std::string &text)
{
    std::string value;
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        if (*p != '\\' || p + 1 == end) {
            value += *p++;
            continue;
        }
        const LtEscape escape = ltescapeRead(p, end, LtEscapeDialect{false, false});
        value += static_cast<char>(escape.value & 0xFF);
        p = escape.next;
    }
    return value;
}

} // namespace

const std::vector<std::string> &sysinclude_dirs() { return s_sysinclude_dir; }

void add_sysinclude_dir(const std::string &dir)
{
    // Only '/' separates folders; a backslash is part of a folder's name.
    std::string d = dir;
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
    // A header name between double quotes or angle brackets, as written or
    // as a macro expands to it; nothing may follow it.
    int tok = next_token();
    const std::string &text = token_text();
    bool quoted = tok == TOK_STRING && text[0] == '"';
    bool angle = tok == TOK_OTHER && text[0] == '<';
    if (!quoted && !angle) {
        if (tok == '"' || tok == '<')
            report_message("missing '%c' in header name", tok == '"' ? '"' : '>');
        else
            report_message("malformed #include directive");
        discard_rest(tok);
        return;
    }
    std::string name = text.substr(1, text.size() - 2);
    tok = next_token();
    if (tok != '\n' && tok != 0) {
        report_message("extraneous input after #include");
        discard_rest(tok);
    }
    if (name.empty()) {
        report_message("malformed #include directive");
        return;
    }
    if (include_depth() >= MAX_INCLUDE_DEPTH) {
        report_message("#include nested more than %d levels deep; '%s' not included", MAX_INCLUDE_DEPTH,
                       name.c_str());
        return;
    }
    if (quoted) {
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
    // A digit sequence (a decimal number, whatever its leading zeros), then
    // perhaps a string literal naming the file.
    advance_token();
    if (!token_is(TOK_CONSTANT)) {
        report_message("expecting integer constant in #lineno");
        discard_rest(current_token());
        write_line_marker();
        return;
    }
    long line = 0;
    bool too_large = false;
    for (char c : token_text()) {
        line = line * 10 + (c - '0');
        if (line > 2147483647L) {
            too_large = true;
            line = 2147483647L;
        }
    }
    if (too_large) {
        report_message("line number out of range");
        discard_rest(-1);
        write_line_marker();
        return;
    }
    advance_token();
    if (token_is(TOK_STRING)) {
        yyfilename = literal_value(token_text().substr(1, token_text().size() - 2));
        advance_token();
    }
    if (!token_is('\n') && !token_is(0)) {
        report_message("extraneous input in #line");
        discard_rest(current_token());
    }
    set_current_line(line);
    write_line_marker();
}

void do_error()
{
    // The message begins after the blanks that follow the name.
    do
        advance_token();
    while (token_is(TOK_IDENT) && (token_text() == " " || token_text() == "\t"));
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

bool do_if() { return evaluate_condition(); }

bool do_elif() { return evaluate_condition(); }

bool do_ifdef(bool negate)
{
    int tok = next_token();
    if (tok != TOK_IDENT) {
        // A malformed "#ifndef" takes its group, a malformed "#ifdef" not.
        report_message("identifier expected in #ifdef");
        discard_rest(tok);
        return negate;
    }
    bool defined = macro_find(token_text()) != nullptr;
    tok = next_token();
    if (tok != '\n' && tok != 0) {
        report_message("extraneous input after #ifdef");
        discard_rest(tok);
    }
    return defined != negate;
}

void do_else() { end_of_line_expected(); }

void do_endif() { end_of_line_expected(); }

void cond_open(int saved_state, const std::string &name, long line)
{
    s_levels.push_back(cond_level{saved_state, line, name, false, yyfilename});
}

bool cond_open_in_file() { return s_levels.size() > (s_file_bases.empty() ? 0 : s_file_bases.back()); }

cond_level &cond_innermost() { return s_levels.back(); }

void cond_close() { s_levels.pop_back(); }

void cond_unmatched(const std::string &name) { report_message("#%s without matching #if", name.c_str()); }

void cond_after_else(const std::string &name) { report_message("#%s after #else", name.c_str()); }

void cond_file_begin() { s_file_bases.push_back(s_levels.size()); }

bool cond_file_end()
{
    size_t base = s_file_bases.empty() ? 0 : s_file_bases.back();
    if (!s_file_bases.empty())
        s_file_bases.pop_back();
    if (s_levels.size() <= base)
        return false;
    for (size_t i = base; i < s_levels.size(); ++i)
        report_message_in(s_levels[i].file, s_levels[i].line, "#%s without matching #endif",
                          s_levels[i].name.c_str());
    s_levels.resize(base);
    return true;
}

void cond_reset()
{
    s_levels.clear();
    s_file_bases.clear();
}

void directives_reset()
{
    s_sysinclude_dir.clear();
    cond_reset();
    source_file_dir.clear();
    source_file_dir_set = false;
}
