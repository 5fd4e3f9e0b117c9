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

// C's rule for a macro defined again, one for the command line and the
// source: the same kind, the same parameters, spelt alike, and the same
// replacement list (the same tokens in the same order, spelt alike, with
// white space between the same ones, whatever its amount).
bool definitions_agree(const Macro &old_def, const Macro &new_def)
{
    return old_def.kind == new_def.kind && old_def.function_like == new_def.function_like &&
           old_def.variadic == new_def.variadic && old_def.params == new_def.params &&
           old_def.has_body == new_def.has_body && old_def.list == new_def.list;
}

// A replacement list given as text (a "-d" option's, a predefined macro's)
// as "#define" would read it (see Macro::list). A literal is one token, its
// blanks kept; a quote that no quote closes on its line is a character of
// its own, as the scanner reads it.
std::string list_of_text(const std::string &text)
{
    std::string list;
    bool blank = false;
    auto append = [&](const std::string &piece) {
        if (blank && !list.empty())
            list += ' ';
        blank = false;
        list += piece;
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (is_white(c)) {
            blank = true;
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            blank = true;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            const size_t end = text.find('\n', i + 2);
            i = end == std::string::npos ? text.size() : end;
            blank = true;
        } else if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < text.size() && text[j] != c && text[j] != '\n')
                j += text[j] == '\\' && j + 1 < text.size() && text[j + 1] != '\n' ? 2 : 1;
            const size_t length = j < text.size() && text[j] == c ? j + 1 - i : 1;
            append(text.substr(i, length));
            i += length;
        } else {
            append(std::string(1, c));
            ++i;
        }
    }
    return list;
}

// The parameters of the macro being defined by name (the first of a name
// given twice): a list of thousands of them is read in linear time.
class param_index {
public:
    void add(const std::string &name, uint32_t i) { m_index.emplace(name, i); }
    int find(const std::string &name) const
    {
        auto it = m_index.find(name);
        return it == m_index.end() ? -1 : static_cast<int>(it->second);
    }

private:
    std::unordered_map<std::string, uint32_t> m_index;
};

// Reads the parameter list after '('. Returns false (after its diagnostic,
// the rest of the line dropped) when the definition must be dropped.
bool read_parameters(Macro &m, param_index &index)
{
    int tok = next_token();
    if (tok == ')')
        return true;
    for (;;) {
        if ((tok == TOK_IDENT || tok == TOK_ELLIPSIS) && m.num_params + 1 >= MAX_PARAMS) {
            report_message("too many parameters in macro '%s'", m.macro.name.c_str());
            discard_rest(tok);
            return false;
        }
        if (tok == TOK_IDENT) {
            if (index.find(token_text()) >= 0)
                report_message("duplicate parameter name '%s' in macro '%s'", token_text().c_str(),
                               m.macro.name.c_str());
            index.add(token_text(), m.num_params);
            m.params.push_back(token_text());
            ++m.num_params;
        } else if (tok == TOK_ELLIPSIS) {
            m.variadic = true;
            index.add("__VA_ARGS__", m.num_params);
            m.params.push_back("__VA_ARGS__");
            ++m.num_params;
            tok = next_token();
            if (tok == ')')
                return true;
            report_message("syntax error in macro argument list, expecting ')'");
            discard_rest(tok);
            return false;
        } else {
            // A parameter must follow '(' and every ','.
            report_message("syntax error in macro argument list");
            discard_rest(tok);
            return false;
        }
        tok = next_token();
        if (tok == ')')
            return true;
        if (tok != ',') {
            report_message("syntax error in macro argument list");
            discard_rest(tok);
            return false;
        }
        tok = next_token();
    }
}

// A token of a replacement list as "#define" reads it: its text ("#" or
// "# " before a stringized parameter, as written) and parameter.
struct body_token {
    enum kind_t { TEXT, PARAM, STRINGIZE, PASTE, BLANK } kind;
    std::string text;
    uint32_t param;
};

// Reads the replacement list into tokens. Returns false when the definition
// must be dropped.
bool read_body_tokens(Macro &m, const param_index &index, std::vector<body_token> &toks)
{
    bool ok = true;
    for (;;) {
        int tok = next_token();
        if (tok == 0 || tok == '\n')
            break;
        if (tok == ' ') {
            if (!toks.empty() && toks.back().kind != body_token::BLANK)
                toks.push_back(body_token{body_token::BLANK, " ", 0});
        } else if (tok == TOK_PASTE) {
            // Its text holds the blanks around it.
            const std::string &text = token_text();
            toks.push_back(body_token{body_token::PASTE,
                                      std::string(is_white(text.front()) ? " " : "") + "##" +
                                          (is_white(text.back()) ? " " : ""),
                                      0});
        } else if (tok == '#' && m.function_like) {
            // '#' takes the parameter after it, blanks between allowed.
            int arg = next_token();
            std::string hash = "#";
            while (arg == ' ') {
                hash = "# ";
                arg = next_token();
            }
            int p = arg == TOK_IDENT ? index.find(token_text()) : -1;
            if (p >= 0) {
                toks.push_back(body_token{body_token::STRINGIZE, hash, static_cast<uint32_t>(p)});
            } else {
                report_message("# operator requires a parameter name as operand");
                if (arg == '\n' || arg == 0)
                    break;
            }
        } else if (tok == TOK_IDENT) {
            int p = index.find(token_text());
            if (p >= 0)
                toks.push_back(body_token{body_token::PARAM, "", static_cast<uint32_t>(p)});
            else
                toks.push_back(body_token{body_token::TEXT, token_text(), 0});
        } else {
            toks.push_back(body_token{body_token::TEXT, token_text(), 0});
        }
    }
    if (!toks.empty() && toks.back().kind == body_token::BLANK)
        toks.pop_back();
    if (!toks.empty() && (toks.front().kind == body_token::PASTE || toks.back().kind == body_token::PASTE)) {
        report_message("'##' at either end of the body of macro '%s'", m.macro.name.c_str());
        ok = false;
    }
    return ok;
}

// Reads the replacement list. Returns false when the definition must be
// dropped. The body keeps one blank where the list had white space (none
// around "##"), a separator before each parameter's place (but at the start
// and after "##"), and ends in one blank.
bool read_body(Macro &m, const param_index &index)
{
    end_define_state();
    std::vector<body_token> toks;
    if (!read_body_tokens(m, index, toks))
        return false;
    std::string &body = m.body;
    for (size_t i = 0; i < toks.size(); ++i) {
        const body_token &t = toks[i];
        // One blank where blanks, comments and the blanks of "##" meet.
        const bool joined = !t.text.empty() && t.text.front() == ' ' && !m.list.empty() && m.list.back() == ' ';
        m.list.append(t.text, joined ? 1 : 0, std::string::npos);
        if (t.kind == body_token::PARAM || t.kind == body_token::STRINGIZE)
            m.list += m.params[t.param];
        auto pasted = [&](size_t j) { return j < toks.size() && toks[j].kind == body_token::PASTE; };
        bool after_paste = i > 0 && (pasted(i - 1) || (toks[i - 1].kind == body_token::BLANK && i > 1 && pasted(i - 2)));
        bool before_paste = pasted(i + 1) || (i + 1 < toks.size() && toks[i + 1].kind == body_token::BLANK && pasted(i + 2));
        switch (t.kind) {
        case body_token::BLANK:
            if (!pasted(i - 1) && !pasted(i + 1))
                body += ' ';
            break;
        case body_token::PASTE:
            break;
        case body_token::TEXT:
            // The macro's own name is not expanded again (unless pasted into
            // another name).
            if (t.text == m.macro.name && !after_paste && !before_paste)
                body += MARK_NO_EXPAND;
            body += t.text;
            // A token made by pasting stays apart from the one after it,
            // which it might otherwise join ("1x ## e-": "1xe", "-").
            if (after_paste && !before_paste && i + 1 < toks.size() &&
                (toks[i + 1].kind == body_token::TEXT || toks[i + 1].kind == body_token::STRINGIZE))
                body += MARK_SEPARATOR;
            break;
        case body_token::PARAM:
        case body_token::STRINGIZE:
            if (m.num_replacements + 1 >= MAX_REPLACEMENTS) {
                report_message("too many parameter uses in macro '%s'", m.macro.name.c_str());
                return false;
            }
            if (t.kind == body_token::STRINGIZE) {
                // The literal stays apart from a name before it ("L#a" is
                // the name L and a literal, no wide literal).
                if (!body.empty() && !after_paste)
                    body += MARK_SEPARATOR;
                body += '"';
                m.replacements.push_back(Replacement{static_cast<uint32_t>(body.size()), t.param, true, false, false});
                body += '"';
            } else {
                if (!body.empty() && !after_paste)
                    body += MARK_SEPARATOR;
                m.replacements.push_back(
                    Replacement{static_cast<uint32_t>(body.size()), t.param, false, before_paste, after_paste});
            }
            ++m.num_replacements;
            break;
        }
    }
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
    Macro def;
    if (text) {
        def.body = text;
        def.list = list_of_text(text);
        def.has_body = true;
    }
    def.kind = kind;
    def.predefined = true;
    if (!m) {
        m = macro_new(name);
        *m = std::move(def);
        m->macro.name = name;
        return m;
    }
    if (!definitions_agree(*m, def))
        report_file_message("previous definition of macro '%s' does not agree", name.c_str());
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
    // A name given twice on the command line: the later text wins.
    Macro *m = macro_find(name);
    if (!m)
        m = macro_new(name);
    *m = Macro();
    m->macro.name = name;
    m->body = text;
    m->list = list_of_text(text);
    m->has_body = true;
}

void do_define()
{
    int tok = next_token();
    if (tok != TOK_IDENT) {
        report_message("expecting macro name, received '%s' instead",
                       tok == 0 || tok == '\n' ? "" : token_text().c_str());
        discard_rest(tok);
        write_line_marker();
        return;
    }
    Macro def;
    def.macro.name = token_text();
    // What directly follows the name: '(' makes it function-like; white
    // space (a comment too) or the line's end an object-like macro.
    int c = scanner_peek(0);
    bool ok = true;
    param_index params;
    if (c == '(') {
        scanner_skip(1);
        def.function_like = true;
        ok = read_parameters(def, params) && read_body(def, params);
    } else if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || (c == '/' && (scanner_peek(1) == '*' || scanner_peek(1) == '/'))) {
        ok = read_body(def, params);
    } else if (c == '\n' || c < 0) {
        scanner_skip(c < 0 ? 0 : 1); // no body
    } else {
        report_message("illegal character in macro name '%c'", c);
        discard_rest(-1);
        ok = false;
    }
    if (ok) {
        Macro *old_def = macro_find(def.macro.name);
        if (old_def) {
            // A predefined macro is no "#define"'s to repeat.
            if (old_def->predefined || !definitions_agree(*old_def, def))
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
        discard_rest(tok);
        write_line_marker();
        return;
    }
    if (macro_find(token_text()))
        macro_delete(token_text());
    tok = next_token();
    if (tok != '\n' && tok != 0) {
        report_message("extraneous input after #undef");
        discard_rest(tok);
    }
    write_line_marker();
}

namespace {

std::string without_line_tags(const std::string &arg)
{
    if (arg.find(MARK_LINE) == std::string::npos)
        return arg;
    std::string text;
    bool tag = false;
    for (char c : arg) {
        if (c == MARK_LINE)
            tag = !tag;
        else if (!tag)
            text += c;
    }
    return text;
}

} // namespace

std::string stringize_argument(const std::string &arg)
{
    std::string text;
    text.reserve(arg.size() + 8);
    char quote = 0; // the delimiter of the literal being copied, or 0
    bool escaped = false;
    bool pending_blank = false;
    for (char c : without_line_tags(arg)) {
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
                                 const std::vector<std::string> *expanded, long line,
                                 std::vector<inserted_arg> *inserted)
{
    switch (macro.kind) {
    case MACRO_LINE:
        return std::to_string(line);
    case MACRO_FILE:
        return "\"" + escape_file_name(yyfilename) + "\"";
    default:
        break;
    }
    // Room for the body and the arguments, so that a long argument (the
    // next level of a nested call) is copied once; a short text grows in
    // place.
    size_t room = macro.body.size();
    for (const Replacement &r : macro.replacements) {
        if (!args || r.param >= args->size())
            continue;
        bool plain = !r.stringize && !r.paste_after && !r.paste_before;
        room += (expanded && plain ? (*expanded)[r.param] : (*args)[r.param]).size() + 1;
    }
    std::string text;
    if (room > 256)
        text.reserve(room);
    size_t from = 0;
    for (const Replacement &r : macro.replacements) {
        text.append(macro.body, from, r.offset - from);
        from = r.offset;
        if (args && r.param < args->size()) {
            const std::string &arg = (*args)[r.param];
            if (r.stringize) {
                text += stringize_argument(arg);
            } else if (r.paste_after || r.paste_before) {
                std::string pasted = without_line_tags(arg);
                if (inserted && !pasted.empty())
                    inserted->push_back(inserted_arg{text.size(), text.size() + pasted.size(), r.param, true});
                text += pasted;
                if (!r.paste_after)
                    text += MARK_SEPARATOR;
            } else {
                const std::string &plain = expanded ? (*expanded)[r.param] : arg;
                if (inserted && !plain.empty())
                    inserted->push_back(inserted_arg{text.size(), text.size() + plain.size(), r.param, !expanded});
                text += plain;
                // The argument's last token stays apart from what follows it.
                if (!r.paste_after)
                    text += MARK_SEPARATOR;
            }
        }
    }
    if (from < macro.body.size())
        text.append(macro.body, from, std::string::npos);
    return text;
}
