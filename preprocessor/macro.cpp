// The macro table and "#define" / "#undef" (see macro.h).
#include "macro.h"

#include "ppstate.h"
#include "scanner.h"

#include <memory>
#include <unordered_map>

namespace {

std::unordered_map<std::string, std::unique_ptr<Macro>> s_macros;

bool is_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads and drops the rest of the line, its newline included.
void discard_line()
{
    int c;
    do
        c = scan_input();
    while (c != '\n' && c != -1);
}

bool definitions_agree(const Macro &old_def, const Macro &new_def)
{
    if (old_def.num_params != new_def.num_params || old_def.variadic != new_def.variadic ||
        old_def.num_replacements != new_def.num_replacements || old_def.has_body != new_def.has_body ||
        old_def.function_like != new_def.function_like || old_def.kind != new_def.kind)
        return false;
    if (old_def.has_body && old_def.body != new_def.body)
        return false;
    for (uint32_t i = 0; i < old_def.num_replacements; ++i) {
        const Replacement &a = old_def.replacements[i];
        const Replacement &b = new_def.replacements[i];
        if (a.offset != b.offset || a.param != b.param || a.stringize != b.stringize)
            return false;
    }
    return true;
}

int find_param(const Macro &m, const std::string &name)
{
    for (uint32_t i = 0; i < m.num_params; ++i)
        if (m.params[i] == name)
            return static_cast<int>(i);
    return -1;
}

// Reads the parameter list after '('. Returns false when the definition must
// be dropped (the rest of the line is then already discarded).
bool read_parameters(Macro &m)
{
    for (;;) {
        int tok = next_token();
        if ((tok == TOK_IDENT || tok == TOK_ELLIPSIS) && m.num_params + 1 >= MAX_PARAMS) {
            report_message("too many parameters in macro '%s'", m.macro.name.c_str());
            discard_line();
            return false;
        }
        if (tok == TOK_IDENT) {
            if (find_param(m, token_text()) >= 0)
                report_message("duplicate parameter name '%s' in macro '%s'", token_text().c_str(),
                               m.macro.name.c_str());
            m.params.push_back(token_text());
            ++m.num_params;
        } else if (tok == TOK_ELLIPSIS) {
            m.variadic = true;
            m.params.push_back("__VA_ARGS__");
            ++m.num_params;
            tok = next_token();
            if (tok != ')') {
                report_message("syntax error in macro argument list, expecting ')'");
                // The token after the ellipsis is checked as a separator, unless
                // the line already ended.
                if (tok == '\n' || tok == 0) {
                    report_message("syntax error in macro argument list");
                    return false;
                }
            } else {
                return true;
            }
        } else if (tok == '\n' || tok == 0) {
            // The line ended inside the list: what follows is no body.
            report_message("syntax error in macro argument list");
            return false;
        } else {
            return true; // ')' of an empty list, or anything else
        }
        int sep = next_token();
        if (sep == ')')
            return true;
        if (sep == ',' && !m.variadic)
            continue;
        report_message("syntax error in macro argument list");
        if (sep != '\n' && sep != 0)
            discard_line();
        return false;
    }
}

// Reads the replacement list. Returns false when the definition must be
// dropped.
bool read_body(Macro &m)
{
    end_define_state();
    std::string &body = m.body;
    bool paste = false;
    bool leading = true;
    for (;;) {
        int tok = next_token();
        if (tok == 0)
            break;
        if (leading && tok == ' ')
            continue;
        leading = false;
        if (tok == '\n')
            break;
        bool was_paste = paste;
        paste = false;
        if (tok == '#' && m.num_params == 0) {
            report_message("# or ## operator found in simple macro %s", m.macro.name.c_str());
            body += '#';
        } else if (tok == '#') {
            int arg = next_token();
            if (arg == TOK_IDENT) {
                int p = find_param(m, token_text());
                if (p >= 0) {
                    if (m.num_replacements + 1 >= MAX_REPLACEMENTS) {
                        report_message("too many parameter uses in macro '%s'", m.macro.name.c_str());
                        discard_line();
                        return false;
                    }
                    body += "\"";
                    m.replacements.push_back({static_cast<uint32_t>(body.size()), static_cast<uint32_t>(p), true});
                    ++m.num_replacements;
                    body += "\"";
                }
            } else {
                report_message("# operator requires a parameter name as operand");
                if (arg == '\n' || arg == 0)
                    break;
            }
        } else if (tok == TOK_PASTE) {
            if (m.num_params > 0)
                paste = true;
        } else if (tok == TOK_IDENT) {
            int p = find_param(m, token_text());
            if (p >= 0) {
                if (m.num_replacements + 1 >= MAX_REPLACEMENTS) {
                    report_message("too many parameter uses in macro '%s'", m.macro.name.c_str());
                    discard_line();
                    return false;
                }
                if (!body.empty() && !was_paste)
                    body += MARK_SEPARATOR;
                m.replacements.push_back({static_cast<uint32_t>(body.size()), static_cast<uint32_t>(p), false});
                ++m.num_replacements;
            } else {
                if (token_text() == m.macro.name)
                    body += MARK_NO_EXPAND;
                body += token_text();
            }
        } else if (tok == ' ') {
            bool ends_blank = !body.empty() && body.back() == ' ';
            bool use_at_end = !m.replacements.empty() && m.replacements.back().offset == body.size();
            if (!ends_blank || use_at_end)
                body += ' ';
        } else {
            body += token_text();
        }
    }
    // Trailing white space goes, but never below the last insertion point.
    size_t floor = m.replacements.empty() ? 0 : m.replacements.back().offset;
    while (body.size() > floor && is_white(body.back()))
        body.pop_back();
    body += ' ';
    m.has_body = true;
    return true;
}

} // namespace

Macro *macro_find(const std::string &name)
{
    auto it = s_macros.find(name);
    return it == s_macros.end() ? nullptr : it->second.get();
}

Macro *macro_new(const std::string &name)
{
    auto m = std::make_unique<Macro>();
    m->macro.name = name;
    Macro *raw = m.get();
    s_macros[name] = std::move(m);
    return raw;
}

Macro *macro_define_simple(const std::string &name, const char *text, uint32_t kind)
{
    Macro *m = macro_find(name);
    if (!m) {
        m = macro_new(name);
        if (text) {
            m->body = text;
            m->has_body = true;
        }
        m->kind = kind;
        return m;
    }
    bool agree = m->kind == kind && !m->function_like && !m->variadic && m->num_replacements == 0 &&
                 m->has_body == (text != nullptr) && (!text || m->body == text);
    if (!agree)
        report_message("previous definition of macro '%s' does not agree", name.c_str());
    return m;
}

void macro_delete(const std::string &name) { s_macros.erase(name); }

void macro_table_clear() { s_macros.clear(); }

void define_option_macro(const std::string &option)
{
    size_t eq = option.find('=');
    std::string name = option.substr(0, eq);
    std::string text = eq == std::string::npos ? "" : option.substr(eq + 1);
    if (text.empty())
        text = "1";
    Macro *m = macro_find(name);
    if (m) {
        // A name given twice on the command line: the later text wins.
        m->body = text;
        m->has_body = true;
        m->function_like = m->variadic = false;
        m->num_params = m->num_replacements = 0;
        m->params.clear();
        m->replacements.clear();
        m->kind = MACRO_ORDINARY;
        return;
    }
    m = macro_new(name);
    m->body = text;
    m->has_body = true;
}

void do_define()
{
    int tok = next_token();
    if (tok != TOK_IDENT) {
        report_message("expecting macro name, received '%s' instead", tok == 0 ? "" : token_text().c_str());
        write_line_marker();
        return;
    }
    Macro def;
    def.macro.name = token_text();
    int c = scan_input();
    bool ok = true;
    if (c == '(') {
        def.function_like = true;
        ok = read_parameters(def) && read_body(def);
    } else if (c == ' ' || c == '\t') {
        ok = read_body(def);
    } else if (c == '\n' || c == -1) {
        // no body
    } else {
        report_message("illegal character in macro name '%c'", c);
        discard_line();
        ok = false;
    }
    if (ok) {
        Macro *old_def = macro_find(def.macro.name);
        if (old_def) {
            if (!definitions_agree(*old_def, def))
                report_message("previous definition of macro '%s' does not agree", def.macro.name.c_str());
        } else {
            Macro *m = macro_new(def.macro.name);
            std::string name = m->macro.name;
            *m = std::move(def);
            m->macro.name = name;
        }
    }
    write_line_marker();
}

void do_undef()
{
    int tok = next_token();
    if (tok != TOK_IDENT) {
        report_message("missing identifier in #undef");
        write_line_marker();
        return;
    }
    if (macro_find(token_text()))
        macro_delete(token_text());
    tok = next_token();
    if (tok != '\n' && tok != 0)
        report_message("extraneous input after #undef");
    write_line_marker();
}

std::string stringize_argument(const std::string &arg)
{
    std::string text;
    text.reserve(arg.size() + 8);
    char quote = 0; // the delimiter of the literal being copied, or 0
    bool escaped = false;
    bool pending_blank = false;
    for (char c : arg) {
        if (c == MARK_SEPARATOR || c == MARK_NO_EXPAND)
            continue;
        if (quote) {
            if (c == '\n') {
                text += "\\n";
                escaped = false;
                continue;
            }
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (is_white(c)) {
            pending_blank = !text.empty();
            continue;
        }
        if (pending_blank) {
            text += ' ';
            pending_blank = false;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            if (c == '"')
                text += '\\';
            text += c;
            continue;
        }
        if (c == '\\')
            text += '\\';
        text += c;
    }
    return text;
}

std::string build_expansion_text(const Macro &macro, const std::vector<std::string> *args,
                                 std::vector<inserted_arg> *inserted)
{
    switch (macro.kind) {
    case MACRO_LINE:
        return std::to_string(current_line());
    case MACRO_FILE:
        return "\"" + escape_file_name(yyfilename) + "\"";
    default:
        break;
    }
    std::string text;
    size_t from = 0;
    for (const Replacement &r : macro.replacements) {
        text.append(macro.body, from, r.offset - from);
        from = r.offset;
        if (args && r.param < args->size()) {
            const std::string &arg = (*args)[r.param];
            if (r.stringize) {
                text += stringize_argument(arg);
            } else {
                if (inserted && !arg.empty())
                    inserted->push_back(inserted_arg{text.size(), text.size() + arg.size(), r.param});
                text += arg;
            }
        }
    }
    if (from < macro.body.size())
        text.append(macro.body, from, std::string::npos);
    return text;
}
