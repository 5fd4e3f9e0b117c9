// Macro calls: looking for the '(' of a function-like macro, collecting the
// arguments, pushing the expansion (see expand.h).
#include "expand.h"

#include "macro.h"
#include "ppstate.h"
#include "scanner.h"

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

// Collects the arguments of a call whose '(' was read. Returns false when the
// call is dropped after a diagnostic.
bool collect_arguments(const Macro &m, long line, std::vector<std::string> &args)
{
    const char *name = m.macro.name.c_str();
    uint32_t named = m.num_params - (m.variadic ? 1 : 0);
    push_start_condition(ST_MACRO_ARGS);
    for (uint32_t i = 0; i < named; ++i) {
        bool last_closes = i + 1 == named && !m.variadic;
        std::string arg;
        int depth = 0;
        int tok = next_token();
        while (is_edge_token(tok))
            tok = next_token();
        for (;; tok = next_token()) {
            if (tok == 0) {
                report_message_at(line, "end of file in argument '%s' for macro '%s'", m.params[i].c_str(), name);
                pop_start_condition();
                throw pp_exit{-1};
            }
            if (tok == '(') {
                ++depth;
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
            } else if (tok == ',' && depth == 0 && !last_closes) {
                break;
            }
            arg += token_text();
        }
        trim_trailing_white(arg);
        args.push_back(std::move(arg));
    }
    if (m.variadic) {
        // The variadic rest is taken character by character, as it stands.
        std::string rest;
        int depth = 0;
        for (;;) {
            int c = scan_input();
            if (c == -1) {
                report_message_at(line, "end of file in valist argument for macro '%s'", name);
                pop_start_condition();
                return false;
            }
            if (c == '(')
                ++depth;
            else if (c == ')' && depth-- == 0)
                break;
            rest += static_cast<char>(c);
        }
        args.push_back(std::move(rest));
    }
    pop_start_condition();
    return true;
}

} // namespace

bool expand_macro_call(const std::string &name, const name_place &place, std::string &text)
{
    Macro *m = macro_find(name);
    if (!m || place.hidden.contains(name)) {
        text = name;
        return false;
    }
    long line = current_line();
    if (!m->function_like) {
        push_macro_source(*m, nullptr, place.hidden);
        return true;
    }

    g_call_paren = call_paren_scan();
    g_call_paren.outer_state = current_start_condition();
    if (place.arg_source != 0) {
        g_call_paren.arg_source = place.arg_source;
        g_call_paren.arg_begin = place.arg_begin;
        g_call_paren.arg_end = place.arg_end;
        g_call_paren.outside_hidden = place.body_hidden.contains(name);
    }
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
    // Lines passed over before the '(' stay in the output.
    if (!newlines.empty())
        out_write(newlines);
    // A call that reaches beyond the argument it starts in belongs to the
    // expansion's body text.
    hidden_names name_hidden =
        place.arg_source != 0 && !g_call_paren.paren_in_arg ? place.body_hidden : place.hidden;

    // No directive can run while a call is read, so the record stays valid.
    const Macro &def = *m;
    if (def.num_params == 0) {
        int c;
        do
            c = scan_input();
        while (c == ' ' || c == '\t');
        if (c != ')') {
            report_message_at(line, "')' expected in expansion of macro '%s'", name.c_str());
            return true;
        }
        push_macro_source(def, nullptr, common_names(name_hidden, last_char_hidden()));
        return true;
    }
    std::vector<std::string> args;
    if (collect_arguments(def, line, args))
        push_macro_source(def, &args, common_names(name_hidden, last_char_hidden()));
    return true;
}
