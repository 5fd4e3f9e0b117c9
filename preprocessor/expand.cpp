// Macro calls: looking for the '(' of a function-like macro, collecting the
// arguments, pushing the expansion (see expand.h).
#include "expand.h"

#include "macro.h"
#include "ppstate.h"
#include "scanner.h"

#include <algorithm>
#include <cctype>
#include <vector>

call_paren_scan g_call_paren;

namespace {

bool is_white_token(int tok)
{
    return tok == ' ' || tok == '\t' || tok == '\n' || tok == '\v' || tok == '\f' || tok == '\r';
}

// A separator at the edge of an argument separates nothing there, and would
// keep a pasted argument from joining its neighbour.
bool is_edge_token(int tok)
{
    return is_white_token(tok) || tok == static_cast<unsigned char>(MARK_SEPARATOR);
}

void trim_trailing_white(std::string &s)
{
    while (!s.empty() && is_edge_token(static_cast<unsigned char>(s.back())))
        s.pop_back();
}

// The text of the argument being collected, and its pieces.
class argument_text {
public:
    explicit argument_text(macro_arguments &a) : m_args(a) { a.first.push_back(a.pieces.size()); }

    // Appends text read where the given names were hidden.
    void append(const char *text, size_t length, const hidden_names &hidden)
    {
        if (length == 0)
            return;
        if (m_args.pieces.size() == m_args.first.back() || !m_args.pieces.back().hidden.same_as(hidden))
            m_args.pieces.push_back(text_piece{m_text.size(), hidden});
        m_text.append(text, length);
    }

    // Appends a line tag for the token next_token returned last.
    void append_line_tag(long line)
    {
        std::string tag = MARK_LINE + std::to_string(line) + MARK_LINE;
        append(tag.data(), tag.size(), token_hidden());
        m_changes = g_token_hidden_changes;
    }

    // Appends the token next_token returned last.
    void append_token()
    {
        const std::string &text = token_text();
        if (text.empty())
            return;
        if (m_changes != g_token_hidden_changes) {
            m_changes = g_token_hidden_changes;
            append(text.data(), text.size(), token_hidden());
        } else {
            m_text += text; // read where the last piece was
        }
    }

    // Ends the argument, trimmed or as it stands; the pieces cover its text.
    void end(bool trim)
    {
        if (trim)
            trim_trailing_white(m_text);
        while (m_args.pieces.size() > m_args.first.back() && m_args.pieces.back().begin >= m_text.size())
            m_args.pieces.pop_back();
        m_args.texts.push_back(std::move(m_text));
    }

private:
    macro_arguments &m_args;
    std::string m_text;
    uint64_t m_changes = g_token_hidden_changes - 1;
};

// The end of the input inside a call's arguments ends the run. The end of
// an argument being macro-replaced on its own drops the call (it cannot
// take text after the argument).
struct call_dropped {};

[[noreturn]] void end_inside_call(long line, const char *message, const char *name, const char *param = nullptr)
{
    if (argument_ended()) {
        report_message_at(line, "call of macro '%s' does not end in the argument", name);
        pop_start_condition();
        throw call_dropped{};
    }
    if (param)
        report_message_at(line, message, param, name);
    else
        report_message_at(line, message, name);
    pop_start_condition();
    throw pp_exit{-1};
}

// Reads a call's tokens from tok to its closing parenthesis (depth more are
// open), handing each other token and the depth after it to each; the end
// of the input on the way is reported with message (for name and param).
template <class Each>
void read_to_call_end(int tok, int depth, long line, const char *message, const char *name, const char *param,
                      Each each)
{
    for (;; tok = next_token()) {
        if (tok == 0)
            end_inside_call(line, message, name, param);
        if (tok == '(')
            ++depth;
        else if (tok == ')' && depth-- == 0)
            return;
        each(tok, depth);
    }
}

// A call whose arguments nest parentheses deeper than MAX_ARGUMENT_NESTING
// (depth are open now) is read to its end and dropped after the diagnostic;
// the state macro_args is left.
void drop_deep_call(int depth, long line, const char *name, const char *param)
{
    report_message_at(line, "parentheses nested more than %d levels deep in the arguments of macro '%s'",
                      MAX_ARGUMENT_NESTING, name);
    read_to_call_end(next_token(), depth, line, param ? "end of file in argument '%s' for macro '%s'"
                                                      : "end of file in valist argument for macro '%s'",
                     name, param, [](int, int) {});
    pop_start_condition();
}

// Collects the arguments of a call whose '(' was read from the text of its
// arguments at once (read_plain_call), when it holds as many as the macro
// takes: each argument its stretch of the text between the commas, a named
// one without the white space at its edges, read where the same names are
// hidden. Nested calls read their arguments again from each level's
// expansion text: token by token, that took time quadratic in the depth.
// Returns false, with nothing read, where they must be read token by token.
bool collect_plain_arguments(const Macro &m, macro_arguments &a)
{
    // Two references: held by the reader without an allocation.
    return read_plain_call(MAX_ARGUMENT_NESTING, [&m, &a](const char *text, size_t length,
                                                          const std::vector<size_t> &commas, const hidden_names &hidden,
                                                          const text_map &where) {
        uint32_t named = m.num_params - (m.variadic ? 1 : 0);
        if (m.variadic ? commas.size() < named : commas.size() + 1 != named)
            return false;
        auto add = [&](size_t from, size_t to, bool trim) {
            if (trim) {
                while (from < to && is_edge_token(static_cast<unsigned char>(text[from])))
                    ++from;
                while (to > from && is_edge_token(static_cast<unsigned char>(text[to - 1])))
                    --to;
            }
            a.first.push_back(a.pieces.size());
            if (to > from)
                a.pieces.push_back(text_piece{0, hidden});
            a.texts.emplace_back(text + from, to - from);
            a.maps.push_back(where.map ? text_map{where.map, where.base + from} : text_map());
        };
        size_t from = 0;
        for (uint32_t i = 0; i < named; ++i) {
            size_t to = i < commas.size() ? commas[i] : length;
            add(from, to, true);
            from = to + 1;
        }
        if (m.variadic)
            add(std::min(from, length), length, false);
        return true;
    });
}

// Collects the arguments of a call whose '(' was read, token by token in
// the state macro_args: string literals and character constants are single
// tokens, so the commas and parentheses in them count for nothing. Returns
// false when the call is dropped after a diagnostic.
bool collect_arguments(const Macro &m, long line, macro_arguments &a)
{
    // A macro's name read from a later line of the file than the call's
    // name carries its line along into the expansion text.
    auto append = [line](argument_text &arg, int tok) {
        if (tok == TOK_IDENT && macro_find(token_text())) {
            long at = token_line_in_file();
            if (at != 0 && at != line)
                arg.append_line_tag(at);
        }
        arg.append_token();
    };
    const char *name = m.macro.name.c_str();
    uint32_t named = m.num_params - (m.variadic ? 1 : 0);
    a.texts.reserve(m.num_params);
    a.first.reserve(m.num_params);
    a.pieces.reserve(m.num_params);
    push_start_condition(ST_MACRO_ARGS);
    if (m.num_params > 0 && collect_plain_arguments(m, a)) {
        pop_start_condition();
        return true;
    }
    if (m.num_params == 0) {
        // No argument: only white space may stand between the parentheses.
        int tok = next_token();
        while (is_white_token(tok))
            tok = next_token();
        if (tok != ')') {
            report_message_at(line, "')' expected in expansion of macro '%s'", name);
            read_to_call_end(tok, 0, line, "')' expected in expansion of macro '%s'", name, nullptr, [](int, int) {});
            pop_start_condition();
            return false;
        }
    }
    for (uint32_t i = 0; i < named; ++i) {
        bool last_closes = i + 1 == named && !m.variadic;
        argument_text arg(a);
        int depth = 0;
        int tok = next_token();
        while (is_edge_token(tok))
            tok = next_token();
        for (;; tok = next_token()) {
            if (tok == 0)
                end_inside_call(line, "end of file in argument '%s' for macro '%s'", name, m.params[i].c_str());
            if (tok == '(') {
                if (++depth > MAX_ARGUMENT_NESTING) {
                    drop_deep_call(depth, line, name, m.params[i].c_str());
                    return false;
                }
            } else if (tok == ')') {
                if (depth == 0) {
                    if (last_closes)
                        break;
                    report_message_at(line, "macro '%s' expects %d arguments, but only %d found", name,
                                      static_cast<int>(m.num_params), static_cast<int>(i + 1));
                    pop_start_condition();
                    return false;
                }
                --depth;
            } else if (tok == ',' && depth == 0) {
                if (!last_closes)
                    break;
                // More arguments than parameters: counted to the call's end.
                int given = static_cast<int>(named) + 1;
                read_to_call_end(next_token(), 0, line, "end of file in argument '%s' for macro '%s'", name,
                                 m.params[i].c_str(), [&given](int t, int d) { given += t == ',' && d == 0; });
                report_message_at(line, "macro '%s' expects %d arguments, but %d found", name,
                                  static_cast<int>(m.num_params), given);
                pop_start_condition();
                return false;
            }
            append(arg, tok);
        }
        arg.end(true);
    }
    if (m.variadic) {
        // The variadic rest: every token to the closing parenthesis, commas
        // included.
        argument_text rest(a);
        int depth = 0;
        for (int tok = next_token();; tok = next_token()) {
            if (tok == 0)
                end_inside_call(line, "end of file in valist argument for macro '%s'", name);
            if (tok == '(' && ++depth > MAX_ARGUMENT_NESTING) {
                drop_deep_call(depth, line, name, nullptr);
                return false;
            }
            if (tok == ')' && depth-- == 0)
                break;
            append(rest, tok);
        }
        rest.end(false);
    }
    pop_start_condition();
    return true;
}

// The text of a call after its name, for reading it again: the arguments
// between parentheses (white space at their edges left out), and where they
// stand in it.
std::string call_text(const macro_arguments &a, bool blank, std::vector<inserted_arg> &inserted)
{
    std::string text = blank ? " (" : "(";
    for (size_t i = 0; i < a.texts.size(); ++i) {
        if (i != 0)
            text += ',';
        if (!a.texts[i].empty())
            inserted.push_back(inserted_arg{text.size(), text.size() + a.texts[i].size(), static_cast<uint32_t>(i), true});
        text += a.texts[i];
    }
    return text + ")";
}

// Whether a text holds the name of a macro (outside literals).
bool names_a_macro(const std::string &text)
{
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\'') {
            for (++i; i < text.size() && text[i] != static_cast<char>(c); ++i)
                if (text[i] == '\\')
                    ++i;
            ++i;
        } else if (std::isalpha(c) || c == '_') {
            size_t start = i;
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
                ++i;
            if (macro_find(text.substr(start, i - start)))
                return true;
        } else if (std::isdigit(c)) {
            // A number's letters are no names.
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == '.'))
                ++i;
        } else {
            ++i;
        }
    }
    return false;
}

// Marks the call being read from its name to its end.
struct call_reading {
    call_reading() { g_call_paren.reading = true; }
    ~call_reading() { g_call_paren.reading = false; }
    call_reading(const call_reading &) = delete;
    call_reading &operator=(const call_reading &) = delete;
};

} // namespace

bool expand_macro_call(const std::string &name, const name_place &place, std::string &text)
{
    g_call_paren.separated = false;
    g_call_paren.skipped = false;
    g_call_paren.newlines = 0;
    Macro *m = macro_find(name);
    if (!m || place.hidden.contains(name)) {
        text = name;
        return false;
    }
    long line = place.line;
    bool outer_object_like = place.in_expansion ? place.outer_object_like : !m->function_like;
    if (!m->function_like) {
        push_macro_source(*m, nullptr, nullptr, place.hidden, line, outer_object_like);
        return true;
    }

    g_call_paren = call_paren_scan();
    g_call_paren.outer_state = current_start_condition();
    g_call_paren.name = &name;
    g_call_paren.name_hidden = place.hidden;
    g_call_paren.arg_source = place.arg_source;
    g_call_paren.arg_end = place.arg_end;
    call_reading reading;
    push_start_condition(ST_CALL_PAREN);
    int tok = next_token();
    pop_start_condition();
    std::string newlines(static_cast<size_t>(g_call_paren.newlines), '\n');
    if (tok != '(') {
        text = name;
        if (!newlines.empty())
            text += newlines;
        else if (g_call_paren.skipped)
            text += ' ';
        return false;
    }
    // The expansion stands on the line of the name; the text after the call
    // catches up with its own line (sync_token_line).

    // No directive can run while a call is read, so the record stays valid.
    const Macro &def = *m;
    macro_arguments args;
    try {
        if (!collect_arguments(def, line, args))
            return true;
    } catch (const call_dropped &) {
        return true;
    }
    call_reaches_last_char();
    hidden_names call_hidden = common_names(g_call_paren.name_hidden, last_char_hidden());
    if (g_call_paren.name_hidden.contains(name)) {
        // The call reached out of an argument into body text in which its
        // name is hidden: the name stays as it is, and the call's text after
        // it is read again, hiding the name as the expansion would have.
        std::vector<inserted_arg> inserted;
        std::string rest = call_text(args, g_call_paren.skipped && newlines.empty(), inserted);
        push_call_text(rest, args, inserted, call_hidden.with(name));
        text = name;
        return false;
    }
    // An argument used without # or ## is macro-replaced on its own first
    // (when it names a macro at all): what it expands to, commas and
    // parentheses included, is then read again with the body. Calls nested
    // in arguments deeper than MAX_ARGUMENT_DEPTH insert them as collected
    // (the expansion reads them again all the same; only commas and
    // parentheses that a macro in them makes then count for nothing), so the
    // stack stays bounded.
    bool replace = argument_depth() < MAX_ARGUMENT_DEPTH;
    std::vector<std::string> expanded;
    if (replace) {
        expanded = args.texts;
        // Which parameters have a use without # and ##: one pass over the uses
        // (a macro may have thousands of parameters).
        const size_t n = args.texts.size();
        char few[64] = {};
        std::vector<char> many(n > sizeof few ? n : 0, 0);
        char *plain = n > sizeof few ? many.data() : few;
        for (const Replacement &r : def.replacements)
            if (r.param < n && !r.stringize && !r.paste_after && !r.paste_before)
                plain[r.param] = 1;
        for (uint32_t i = 0; i < n; ++i)
            if (plain[i] && names_a_macro(args.texts[i]))
                expanded[i] = expand_argument(args, i, call_hidden, line, outer_object_like);
    }
    push_macro_source(def, def.num_params == 0 ? nullptr : &args, replace ? &expanded : nullptr, call_hidden, line,
                      outer_object_like);
    return true;
}
