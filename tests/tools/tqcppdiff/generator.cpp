// The generator of macro programs (see generator.h).
#include "generator.h"

#include "ifexpr.h"
#include "random.h"

#include <cctype>
#include <functional>

namespace {

const char *const HEADERS[] = {"h1.h", "h2.h"};

// A macro of the program: one definition for the whole program (it may be
// removed and made again, always the same).
struct macro_def {
    std::string name;
    int params = -1;          // -1: object-like
    unsigned paste_mask = 0;  // parameters whose argument must be one identifier or number
    std::string alias_of;     // the body is just the name of this function-like macro
    std::string definition;   // the "#define" line
};

// What a piece of text may hold: the parameters of the macro whose body it
// is, whether it is an argument (no comma at the top level) and whether it
// may run over lines.
struct context {
    macro_def *owner = nullptr;
    std::vector<std::string> params;
    bool argument = false;
    bool lines = false;
};

const std::vector<std::string> PLAIN_NAMES = {"x", "y", "z1", "_t", "foo", "L", "Lx", "u", "e", "defined"};
const std::vector<std::string> NUMBERS = {"0", "1", "42", "0x1F", "017", "3u", "10L", "1.5", ".5e3", "2e-3", "1e+5", "08"};
const std::vector<std::string> PASTE_NAMES = {"x", "y", "z1", "_t", "L", "e", "O", "F"};
const std::vector<std::string> PASTE_NUMBERS = {"0", "1", "42", "7", "12"};
const std::vector<std::string> CHARS = {"'a'", "','", "'('", "')'", "'\"'", "'\\''", "'\\\\'", "'\\n'",
                                        "L'x'", "L','", "L')'", "'/'", "'*'", "'#'", "' '", "'\\x41'"};
const std::vector<std::string> STRINGS = {"\"a\"", "\"a,b\"", "\"(x\"", "\")\"", "\"\\\"\"", "\"'\"", "\", \"",
                                          "L\"w,(\"", "\"\"", "\"/*\"", "\"//\"", "\"#x\"", "\"\\\\\"",
                                          "\"a\\tb\"", "\"F0(1,\"", "\"?\?=\"", "L\"\"", "\"x)\\\"(\""};
const std::vector<std::string> PUNCTUATORS = {"+",  "-",  "*",  "/",  "%",  "<",  ">",  "=",  "!",  "&",  "|",
                                              "^",  "~",  "?",  ":",  ";",  ".",  "[",  "]",  "{",  "}",  "->",
                                              "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "+=",
                                              "-=", "*=", "/=", "<<=", "&=", "..."};
const std::vector<std::string> SEPARATORS = {"+", ";", "=", "-", "*", "[", "]"};
const std::vector<std::string> PARAM_NAMES = {"a", "b", "c", "x", "y", "L", "s", "n"};

macro_def named(const std::string &name)
{
    macro_def m;
    m.name = name;
    return m;
}

// Breaks every "//" outside literals and comments: the dialect reads a
// comment there, C89 two slashes.
std::string no_line_comments(const std::string &text)
{
    std::string out;
    char quote = 0;
    bool comment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        out += c;
        if (comment) {
            if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
                out += '/';
                ++i;
                comment = false;
            }
        } else if (quote) {
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == quote || c == '\n')
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            out += '*';
            ++i;
            comment = true;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            out += ' ';
        }
    }
    return out;
}

bool ident_char(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

class generator {
public:
    generator(uint64_t seed, int fault) : r(seed), m_fault(fault) {}
    pp_program run();

private:
    random_source r;
    int m_fault;
    int m_fault_at = 0;      // the top-level item of the main file before which the fault goes
    bool m_fault_placed = false;
    std::string m_fault_header;  // text a header fault appends to h1.h
    std::vector<macro_def> m_pool;
    std::vector<numeric_macro> m_numbers;
    std::vector<std::string> m_names;  // names that defined may test
    bool m_in_header = false;

    // Pieces of text.
    std::string blank();
    std::string join(const std::string &left, const std::string &right, const context &c);
    std::string token(const context &c);
    std::string paste_operand(const context &c);
    std::string paste_name(const context &c);
    std::string unit(context &c, int depth, bool &name_like);
    std::string units(context &c, int depth, int count);
    std::string call(const macro_def &m, context &c, int depth);
    std::string argument(context &c, int depth, bool paste);
    std::string splice(const std::string &line);

    // Definitions.
    void make_pool();
    std::string body(macro_def &m);
    const macro_def *pick_macro(int kind);  // 0 any, 1 object-like, 2 function-like or alias

    // Lines of a file.
    std::string items(int count, int depth, bool top);
    std::string item(int depth);
    std::string text_line();
    std::string conditional(int depth);
    std::string include_line();
    std::string line_directive();
    std::string directive(const std::string &name);
    std::string header(int index);
    std::string expression();

    // Faults.
    std::string fault_text();
};

std::string generator::blank()
{
    int k = r.below(20);
    if (k < 12)
        return " ";
    if (k < 14)
        return "\t";
    if (k < 16)
        return "  ";
    if (k < 18)
        return " /* c */ ";
    return "/**/";
}

// Joins two pieces with white space, a comment, a line break or nothing,
// never making a comment out of them.
std::string generator::join(const std::string &left, const std::string &right, const context &c)
{
    if (left.empty())
        return right;
    if (right.empty())
        return left;
    int k = r.below(20);
    if (c.lines && k == 0)
        return left + "\n" + right;
    if (c.lines && k == 1)
        return left + " /* over\n lines */ " + right;
    // A '/' next to a '*' or '/' would start a comment.
    if (left.back() == '/')
        return left + (right[0] == '*' || right[0] == '/' || k < 10 ? " " : "") + right;
    // Nothing joins a wide literal: the host writes an identifier and a wide
    // literal after it without a blank, as one identifier.
    bool wide = right.size() > 1 && right[0] == 'L' && (right[1] == '\'' || right[1] == '"');
    // Nor a number a name: the host writes a number after an expansion's
    // last name without a blank.
    bool number = std::isdigit(static_cast<unsigned char>(right[0])) || right[0] == '.';
    if (k < 6 && right[0] != '/' && !wide && !number)
        return left + right;
    return left + blank() + right;
}

std::string generator::token(const context &c)
{
    int k = r.below(20);
    if (k < 5)
        return r.pick(PLAIN_NAMES);
    if (k < 8)
        return r.pick(NUMBERS);
    if (k < 11)
        return r.pick(CHARS);
    if (k < 14)
        return r.pick(STRINGS);
    if (k == 14 && !c.argument)
        return ",";
    return r.pick(PUNCTUATORS);
}

// One side of ##: a parameter whose arguments are one identifier or number
// (its bit of the paste mask), an identifier or a number.
std::string generator::paste_operand(const context &c)
{
    std::vector<std::string> pasted;
    for (size_t i = 0; i < c.params.size(); ++i)
        if (c.owner && ((c.owner->paste_mask >> i) & 1))
            pasted.push_back(c.params[i]);
    int k = r.below(10);
    if (k < 5 && !pasted.empty())
        return r.pick(pasted);
    if (k < 8)
        return paste_name(c);
    return r.pick(PASTE_NUMBERS);
}

// An identifier to paste that is no parameter taking any argument.
std::string generator::paste_name(const context &c)
{
    for (;;) {
        const std::string &name = r.pick(PASTE_NAMES);
        bool open = false;
        for (size_t i = 0; i < c.params.size(); ++i)
            if (c.params[i] == name && !(c.owner && ((c.owner->paste_mask >> i) & 1)))
                open = true;
        if (!open)
            return name;
    }
}

const macro_def *generator::pick_macro(int kind)
{
    for (int tries = 0; tries < 20; ++tries) {
        const macro_def &m = r.pick(m_pool);
        bool function = m.params >= 0 || !m.alias_of.empty();
        if (kind == 0 || (kind == 1 && !function) || (kind == 2 && function))
            return &m;
    }
    return nullptr;
}

// An argument of a call: one identifier or number where the parameter is
// pasted, else a few units (no comma outside parentheses).
std::string generator::argument(context &c, int depth, bool paste)
{
    if (paste) {
        // A parameter passed on must itself take one identifier or number.
        std::vector<std::string> pasted;
        for (size_t i = 0; i < c.params.size(); ++i)
            if (c.owner && ((c.owner->paste_mask >> i) & 1))
                pasted.push_back(c.params[i]);
        if (!pasted.empty() && r.chance(30))
            return r.pick(pasted);
        if (r.chance(30)) {
            const macro_def *m = pick_macro(0);
            if (m)
                return m->name;
        }
        return r.chance(60) ? paste_name(c) : r.pick(PASTE_NUMBERS);
    }
    context inner = c;
    inner.argument = true;
    return units(inner, depth + 1, 1 + r.below(3));
}

std::string generator::call(const macro_def &m, context &c, int depth)
{
    const macro_def *f = &m;
    if (!m.alias_of.empty())
        for (const macro_def &d : m_pool)
            if (d.name == m.alias_of)
                f = &d;
    std::string text = m.name;
    if (c.lines && r.chance(5))
        text += "\n";
    else if (r.chance(30))
        text += blank();
    text += "(";
    for (int i = 0; i < f->params; ++i) {
        if (i > 0)
            text += ",";
        std::string arg = argument(c, depth, ((f->paste_mask >> i) & 1) != 0);
        if (r.chance(25))
            arg = blank() + arg;
        if (c.lines && r.chance(8))
            arg = "\n" + arg;
        if (r.chance(20))
            arg += blank();
        text += arg;
    }
    return text + ")";
}

// One unit of text: a token, a call, a macro's name, a group in
// parentheses, a parameter's use (in a body). name_like tells whether it
// may end in the name of a function-like macro (a group must not follow it
// directly, or it would make a call).
std::string generator::unit(context &c, int depth, bool &name_like)
{
    name_like = false;
    int k = r.below(100);
    bool body = c.owner != nullptr;
    if (body && !c.params.empty() && k < 30) {
        int use = r.below(10);
        size_t i = static_cast<size_t>(r.below(static_cast<int>(c.params.size())));
        if (use < 5) {
            name_like = true;
            return c.params[i];
        }
        if (use < 7)
            return (r.chance(70) ? "#" : "# ") + c.params[i] + " ";
        std::string text = paste_operand(c) + (r.chance(70) ? " ## " : "##") + paste_operand(c);
        if (r.chance(20))
            text += " ## " + paste_operand(c);
        name_like = true;
        // Nothing may join the last operand.
        return text + " ";
    }
    if (body && c.params.empty() && k < 8) {
        name_like = true;
        return paste_operand(c) + " ## " + paste_operand(c) + " ";
    }
    if (k < 45)
        return token(c);
    if (k < 60 && depth < 3) {
        const macro_def *m = pick_macro(2);
        if (m) {
            name_like = true;
            return call(*m, c, depth);
        }
    }
    if (k < 72) {
        const macro_def *m = pick_macro(1);
        if (m) {
            name_like = true;
            return m->name;
        }
    }
    if (k < 76) {
        // A function-like macro's name that is not called.
        const macro_def *m = pick_macro(2);
        if (m)
            return m->name + blank() + r.pick(SEPARATORS);
    }
    if (k < 86 && depth < 3) {
        context inner = c;
        inner.argument = false;
        return "(" + units(inner, depth + 1, r.below(4)) + ")";
    }
    if (k < 90 && !body)
        return r.chance(60) ? "__LINE__" : "__FILE__";
    return token(c);
}

std::string generator::units(context &c, int depth, int count)
{
    std::string text;
    bool after_name = false;
    for (int i = 0; i < count; ++i) {
        bool name_like = false;
        std::string u = unit(c, depth, name_like);
        if (after_name && !u.empty() && u[0] == '(')
            text = join(text, r.pick(SEPARATORS), c);
        text = join(text, u, c);
        after_name = name_like;
    }
    return text;
}

// A line splice somewhere in the line, sometimes.
std::string generator::splice(const std::string &line)
{
    if (!r.chance(15) || line.size() < 3)
        return line;
    for (int tries = 0; tries < 10; ++tries) {
        size_t at = 1 + static_cast<size_t>(r.below(static_cast<int>(line.size()) - 1));
        char before = line[at - 1];
        char after = line[at];
        // Anywhere but at a line's end or next to a '/' (the splice could
        // join two into a comment the generator does not see).
        if (after != '\n' && before != '\n' && before != '/' && after != '/' && before != '\\') {
            // One splice, two in a row, or one whose backslash is a trigraph.
            int kind = r.below(10);
            const char *splice = kind < 7 ? "\\\n" : kind < 9 ? "\\\n\\\n" : "?\?/\n";
            return line.substr(0, at) + splice + line.substr(at);
        }
    }
    return line;
}

std::string generator::body(macro_def &m)
{
    context c;
    c.owner = &m;
    for (int i = 0; i < m.params; ++i)
        c.params.push_back(PARAM_NAMES[static_cast<size_t>(i)]);
    if (m.params > 0 && r.chance(15))
        c.params[static_cast<size_t>(r.below(m.params))] = "L";
    // Distinct names.
    for (size_t i = 0; i < c.params.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (c.params[i] == c.params[j])
                c.params[i] = PARAM_NAMES[i] + std::string("_");
    std::string text = units(c, 1, r.below(7));
    // The host writes a wide literal that begins an expansion right after a
    // name before it, without a blank: no body begins with one.
    if (text.size() > 1 && text[0] == 'L' && (text[1] == '\'' || text[1] == '"'))
        text = "+ " + text;
    // A body ending in a name or a parameter could be called by what follows
    // a use; a separator ends it.
    if (!text.empty() && ident_char(text.back()) && r.chance(50))
        text += r.pick(SEPARATORS);
    std::string head = "#define " + m.name;
    if (m.params >= 0) {
        head += "(";
        for (size_t i = 0; i < c.params.size(); ++i)
            head += (i ? (r.chance(50) ? ", " : ",") : "") + c.params[i];
        head += ")";
    }
    return head + (text.empty() ? "" : " " + text);
}

void generator::make_pool()
{
    int objects = 3 + r.below(4);
    int functions = 3 + r.below(4);
    int aliases = r.below(3);
    for (int i = 0; i < objects; ++i)
        m_pool.push_back(named("O" + std::to_string(i)));
    if (r.chance(20))
        m_pool.push_back(named("L"));
    for (int i = 0; i < functions; ++i) {
        macro_def m = named("F" + std::to_string(i));
        m.params = r.below(4);
        m_pool.push_back(m);
    }
    for (int i = 0; i < aliases; ++i) {
        macro_def m = named("A" + std::to_string(i));
        for (const macro_def &d : m_pool)
            if (d.params >= 0 && r.chance(50))
                m.alias_of = d.name;
        if (m.alias_of.empty())
            m.alias_of = "F0";
        m_pool.push_back(m);
    }
    // Which parameters are pasted is settled first: a call in a body passes
    // to such a parameter only what may be pasted.
    for (macro_def &m : m_pool)
        for (int i = 0; i < m.params; ++i)
            if (r.chance(25))
                m.paste_mask |= 1u << i;
    for (macro_def &m : m_pool)
        m.definition = m.alias_of.empty() ? body(m) : "#define " + m.name + " " + m.alias_of;
    for (const macro_def &m : m_pool)
        m_names.push_back(m.name);
    int numbers = 2 + r.below(3);
    for (int i = 0; i < numbers; ++i) {
        long v = r.below(60) - 15;
        m_numbers.push_back(numeric_macro{"N" + std::to_string(i), v});
        m_names.push_back("N" + std::to_string(i));
    }
    m_names.push_back("ADD");
    m_names.push_back("UNDEFINED_NAME");
}

std::string generator::expression() { return generate_if_expression(r, m_numbers, m_names); }

// The directive's '#' and name with the spacing variants C allows.
std::string generator::directive(const std::string &name)
{
    int k = r.below(10);
    if (k < 6)
        return "#" + name;
    if (k < 8)
        return "# " + name;
    if (k < 9)
        return r.chance(50) ? "  #  " + name : "/* c */ #" + name;
    return "#/* c */" + name;
}

std::string generator::text_line()
{
    context c;
    c.lines = true;
    std::string line = units(c, 0, 1 + r.below(6));
    if (line.empty() || line[0] == '#')
        line = "t " + line;
    return splice(line) + "\n";
}

std::string generator::conditional(int depth)
{
    std::string text;
    int k = r.below(10);
    if (k < 5) {
        std::string e = expression();
        text = directive("if") + (e[0] == '(' && r.chance(50) ? "" : " ") + e + "\n";
    } else {
        const std::string &name = r.pick(m_names);
        text = directive(k < 8 ? "ifdef" : "ifndef") + " " + name + "\n";
    }
    text += items(1 + r.below(4), depth + 1, false);
    int elifs = r.chance(30) ? 1 + r.below(2) : 0;
    for (int i = 0; i < elifs; ++i)
        text += directive("elif") + " " + expression() + "\n" + items(r.below(3), depth + 1, false);
    if (r.chance(50))
        text += directive("else") + (r.chance(10) ? " /* else */" : "") + "\n" + items(r.below(3), depth + 1, false);
    return text + directive("endif") + (r.chance(10) ? " /* end */" : "") + "\n";
}

std::string generator::include_line()
{
    int h = r.below(2);
    std::string text;
    int form = r.below(4);
    if (form == 0)
        return text + directive("include") + " <" + HEADERS[h] + ">\n";
    if (form == 1) {
        std::string name = "HDR" + std::to_string(h);
        return text + "#define " + name + " \"" + HEADERS[h] + "\"\n" + directive("include") + " " + name + "\n";
    }
    return text + directive("include") + " \"" + HEADERS[h] + "\"\n";
}

std::string generator::line_directive()
{
    std::string text = directive("line") + " " + std::to_string(1 + r.below(5000));
    if (r.chance(40))
        text += " \"gen" + std::to_string(r.below(3)) + ".c\"";
    return text + "\nline __LINE__ __FILE__\n";
}

std::string generator::item(int depth)
{
    int k = r.below(100);
    if (k < 25) {
        const macro_def &m = r.pick(m_pool);
        return splice(m.definition + "\n");
    }
    if (k < 30)
        return directive("undef") + " " + r.pick(m_pool).name + "\n";
    if (k < 62)
        return text_line();
    if (k < 74 && depth < 3)
        return conditional(depth);
    if (k < 80 && !m_in_header)
        return include_line();
    if (k < 83)
        return line_directive();
    if (k < 88)
        return r.chance(50) ? "/* a comment */\n" : "/* a comment\n   over lines */ x\n";
    if (k < 90)
        return r.chance(50) ? "#\n" : "# /* null */\n";
    if (k < 92)
        return "?\?=define TRI ?\?( 1 ?\?)\nTRI \"?\?/\"\" '?\?''\n";
    return "\n";
}

std::string generator::items(int count, int depth, bool top)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (top && m_fault >= 0 && !m_fault_placed && i == m_fault_at) {
            text += fault_text();
            m_fault_placed = true;
        }
        text += item(depth);
    }
    return text;
}

std::string generator::header(int index)
{
    std::string guard = index == 0 ? "H1_GUARD" : "H2_GUARD";
    std::string text = "#ifndef " + guard + "\n#define " + guard + "\n";
    m_in_header = true;
    text += items(1 + r.below(5), 1, false);
    m_in_header = false;
    if (index == 0 && r.chance(40))
        text += "#include \"h2.h\"\n";
    text += "#endif\n";
    if (index == 0)
        text += m_fault_header;
    return text;
}

pp_program generator::run()
{
    make_pool();
    m_names.push_back("H1_GUARD");
    m_names.push_back("H2_GUARD");
    int count = 6 + r.below(20);
    m_fault_at = r.below(count);
    std::string main;
    for (const numeric_macro &n : m_numbers)
        main += "#define " + n.name + " " + (n.value < 0 ? "(" + std::to_string(n.value) + ")" : std::to_string(n.value)) + "\n";
    main += if_expression_prelude();
    main += items(count, 0, true);
    if (m_fault >= 0 && !m_fault_placed)
        main += fault_text();
    pp_program p;
    p.files.push_back(source_file{"t.c", main});
    // Headers last: what the main file's faults put into them is known.
    for (int h = 0; h < 2; ++h)
        p.files.push_back(source_file{HEADERS[h], header(h)});
    for (source_file &f : p.files)
        f.text = no_line_comments(f.text);
    return p;
}

// Faults. Each returns the text put before a top-level item of the main
// file (a header's faults also append to h1.h).
std::string generator::fault_text()
{
    const std::string &kind = fault_kinds()[static_cast<size_t>(m_fault)];
    const macro_def &m = r.pick(m_pool);
    auto pick = [&](const std::vector<std::string> &v) { return r.pick(v); };
    if (kind == "glued-name")
        return pick({"#defineX 1\nX\n", "#ifdefO0\nin\n#endif\n", "#ifndefO0\nin\n#endif\n", "#iffy\nin\n#endif\n",
                     "#if 1\nin\n#elsewhere\nout\n#endif\n", "#if 1\nin\n#endifx\n", "#undefO0\n",
                     "#includex\n", "#line5\n", "#if 0\n#elif1\n#endif\n", "#if 0\n#else0\n#endif\n"});
    if (kind == "missing-operand")
        return pick({"#ifdef\nint y;\n#endif\n", "#ifndef\nint y;\n#endif\n", "#undef\n", "#undef \"x\"\n",
                     "#ifdef 1\n#endif\n", "#ifndef (O0)\n#endif\n", "#line\n", "#line -1\n", "#line x\n",
                     "#line 0x10\n", "#line 5 x\n", "#line 7 \"a\" 8\n", "#define\n", "#define 1 x\n",
                     "#define \"s\" x\n", "#if\n#endif\n", "#include\n", "#include \"\"\n", "#include <>\n",
                     "#include junk\n", "#include \"missing.h\"\n", "#include \"h1.h\" extra\n",
                     "#undef O0 extra\n", "#ifdef O0 extra\n#endif\n", "#include \"h1.h\n"});
    if (kind == "conditional") {
        int k = r.below(6);
        if (k == 0)
            return "#if 1\nopen\n" + std::string(r.chance(50) ? "#else\n" : "");
        if (k == 1)
            return "#if 1\na\n#else\nb\n#else\nc\n#endif\n";
        if (k == 2)
            return "#if 0\na\n#else\nb\n#elif 1\nc\n#endif\n";
        if (k == 3)
            return "#if 0\na\n#elif\nb\n#endif\n";
        if (k == 4)
            return pick({"#endif\n", "#else\nx\n#endif\n", "#elif 1\nx\n#endif\n"});
        return "#ifdef O0\n#if 0\n#else\n#endif\n";
    }
    if (kind == "header-conditional") {
        m_fault_header = pick({"#if 1\nopen\n", "#if 0\nopen\n", "#endif\n", "#else\nswallowed\n",
                               "#elif 1\n", "/* open comment\n", "#ifdef O0\n#else\n"});
        return pick({"#include \"h1.h\"\nafter\n", "#if 1\n#include \"h1.h\"\nafter\n#endif\nend\n",
                     "#if 0\n#else\n#include \"h1.h\"\n#endif\nend\n"});
    }
    if (kind == "arguments") {
        std::string name = "CALLED";
        int params = 1 + r.below(3);
        std::string def = "#define " + name + "(";
        for (int i = 0; i < params; ++i)
            def += std::string(i ? "," : "") + "p" + std::to_string(i);
        def += ") [p0]\n";
        std::string args;
        int given = r.chance(50) ? params + 1 : params - 1;
        int k = r.below(3);
        for (int i = 0; i < given; ++i)
            args += std::string(i ? ", " : "") + (k == 0 ? "','" : k == 1 ? "\"a,b\"" : "(1, 2)");
        if (r.chance(15))
            return def + name + "(" + args + "\n";  // the input ends inside the call
        return def + name + "(" + args + ")\n";
    }
    if (kind == "parameters")
        return pick({"#define P(a,) a\n", "#define P(a b) a\n", "#define P(1) a\n", "#define P(a,a) a\n",
                     "#define P(a\n", "#define P(,a) a\n", "#define P(a,,b) a\n", "#define P(a)) a\n"});
    if (kind == "paste-edge")
        return pick({"#define P(a) ## a\n", "#define P(a) a ##\n", "#define P ## x\n", "#define P x ##\n",
                     "#define P(a) a ## ## a\n", "#define P(a) ##\n"});
    if (kind == "stringize")
        return pick({"#define S(a) #b\n", "#define S(a) # 1\n", "#define S(a) #\n", "#define S(a) a #\n",
                     "#define S(a) #\"a\"\n"});
    if (kind == "if-operand")
        return pick({"#if \"s\"\n#endif\n", "#if 1 +\n#endif\n", "#if (1\n#endif\n", "#if 1 = 2\n#endif\n",
                     "#if 1 2\n#endif\n", "#if 1/0\n#endif\n", "#if 1 %0\n#endif\n", "#if ,\n#endif\n",
                     "#if defined\n#endif\n", "#if defined(\n#endif\n", "#if defined(O0\n#endif\n",
                     "#if ()\n#endif\n", "#if 1 ? 2\n#endif\n", "#if 1 ; 2\n#endif\n", "#if 0\n#elif 1 +\n#endif\n",
                     "#if 'ab\n#endif\n", "#if 1 .\n#endif\n", "#if [\n#endif\n", "#if 1 }\n#endif\n"});
    if (kind == "unknown-directive")
        return pick({"#foo\n", "# int z;\n", "#!\n", "#\"x\"\n", "#define_it 1\n", "#ifdefined O0\n#endif\n",
                     "#pragm once\n", "#elifx 1\n", "#includes \"h1.h\"\n"});
    // A redefinition that differs.
    return m.definition + "\n#define " + m.name + (m.params >= 0 ? "(a)" : "") + " different\n";
}

} // namespace

const std::vector<std::string> &fault_kinds()
{
    static const std::vector<std::string> kinds = {
        "glued-name", "missing-operand", "conditional", "header-conditional", "arguments", "parameters",
        "paste-edge", "stringize", "if-operand", "unknown-directive", "redefinition"};
    return kinds;
}

pp_program generate_program(uint64_t seed, int fault)
{
    generator g(seed, fault);
    return g.run();
}
