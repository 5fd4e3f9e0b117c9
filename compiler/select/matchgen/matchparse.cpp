// Reading the grammar file: one item per line, '#' to the end of a line is a
// comment. See the head of gendalvoscript for the format.
#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "matchgrammar.h"

namespace matchgen {
namespace {

// Reads the tokens of one line.
class LineReader {
public:
    // The reader keeps only a reference to the line, so the string must outlive it. Copying a
    // reader copies the position but shares the text, which is how actions() looks ahead without
    // consuming anything.
    explicit LineReader(const std::string &line) : text(line) {}

    // A carriage return counts as a blank, so a file with CR LF line ends reads the same as one
    // with LF alone.
    void skipBlanks()
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r'))
            ++pos;
    }

    // True at the end of the line or at a comment.
    bool atEnd()
    {
        skipBlanks();
        return pos >= text.size() || text[pos] == '#';
    }

    // Gives '\0' at the end of the line and, unlike atEnd(), returns a '#' as it stands. A caller
    // that must tell a comment from text asks atEnd() as well.
    char peek()
    {
        skipBlanks();
        return pos < text.size() ? text[pos] : '\0';
    }

    // A run of characters up to a blank, a quote, a parenthesis or '='.
    std::string word()
    {
        // The word is empty, and nothing but blanks is consumed, when the next character is itself
        // a delimiter. A loop over words must therefore refuse an empty one or it would not
        // advance. ':', ',' and '-' do not end a word, so a::b and 10-12,20 are read whole.
        skipBlanks();
        size_t start = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos])) &&
               text[pos] != '"' && text[pos] != '(' && text[pos] != ')' && text[pos] != '=' &&
               text[pos] != '#')
            ++pos;
        return text.substr(start, pos - start);
    }

    // A double-quoted text with \" and \\ as escapes; false when it is not one.
    bool quoted(std::string &out, std::string &error)
    {
        skipBlanks();
        if (pos >= text.size() || text[pos] != '"') {
            error = "a quoted text expected";
            return false;
        }
        ++pos;
        out.clear();
        // Inside the quotes a '#' is plain text and starts no comment.
        while (pos < text.size() && text[pos] != '"') {
            // Only these two escapes lose their backslash: a\"b gives a"b, while \n stays two
            // characters. Stepping over the backslash here lets the next line append the escaped
            // character without the loop testing it as a closing quote.
            if (text[pos] == '\\' && pos + 1 < text.size() && (text[pos + 1] == '"' || text[pos + 1] == '\\'))
                ++pos;
            out += text[pos++];
        }
        if (pos >= text.size()) {
            error = "unterminated quoted text";
            return false;
        }
        ++pos;
        return true;
    }

    // '(' ... ')' with nested parentheses and quoted parts; the inner text.
    bool parenthesized(std::string &out, std::string &error)
    {
        skipBlanks();
        if (pos >= text.size() || text[pos] != '(') {
            error = "'(' expected";
            return false;
        }
        // The opening parenthesis is already counted in depth, so the text (f(a)) runs through the
        // depths 1, 2, 1, 0 and yields f(a).
        size_t start = ++pos;
        int depth = 1;
        while (pos < text.size()) {
            char c = text[pos];
            // A string or character literal is skipped whole, so that a parenthesis inside it, as
            // in f(")"), does not change the depth.
            if (c == '"' || c == '\'') {
                ++pos;
                while (pos < text.size() && text[pos] != c) {
                    // The character after a backslash is passed over too, so an escaped quote does
                    // not end the literal. A backslash that ends the line moves pos one past the
                    // end of the text, which is why the tests use >= and not ==.
                    if (text[pos] == '\\')
                        ++pos;
                    ++pos;
                }
                if (pos >= text.size())
                    break;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0) {
                    out = text.substr(start, pos - start);
                    ++pos;
                    return true;
                }
            }
            ++pos;
        }
        error = "unbalanced parentheses";
        return false;
    }

    // Consumes c only when it comes next; otherwise just blanks are skipped and the caller can
    // report or try something else. Blanks around the '=' of a slot are allowed for the same
    // reason.
    bool expect(char c)
    {
        skipBlanks();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }

    // Takes the text up to a comment, without trailing blanks, and leaves the reader at the end of
    // the line. Quotes are not looked at here: a '#' between them cuts the text as well.
    std::string rest()
    {
        skipBlanks();
        size_t end = text.find('#', pos);
        std::string r = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        while (!r.empty() && std::isspace(static_cast<unsigned char>(r.back())))
            r.pop_back();
        pos = text.size();
        return r;
    }

private:
    const std::string &text;
    size_t pos = 0;
};

// A decimal number 0 .. INT_MAX / 2 (no sign, no other characters).
bool toNumber(const std::string &word, long &value)
{
    // Nine digits at most, so the value stays at or below 999999999. It cannot overflow a 32-bit
    // long in the loop, and callers may cast it to int without a check. Leading zeros count as
    // digits.
    if (word.empty() || word.size() > 9)
        return false;
    value = 0;
    for (char c : word) {
        // The cast matters where char is signed: a byte above 127 would reach isdigit as a
        // negative value, which it does not accept.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool isIdentifier(const std::string &word)
{
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0])))
        return false;
    for (char c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// A function name of an action slot: an identifier, possibly qualified.
bool isFunctionName(const std::string &word)
{
    // Checks the pieces between the "::" one by one: ns::f passes as ns and f. A leading or
    // trailing "::" leaves an empty piece, which isIdentifier refuses.
    size_t start = 0;
    while (true) {
        size_t colons = word.find("::", start);
        if (!isIdentifier(word.substr(start, colons == std::string::npos ? std::string::npos : colons - start)))
            return false;
        if (colons == std::string::npos)
            return true;
        start = colons + 2;
    }
}

// Takes the file line by line, in order. An item enters the grammar only once its whole line has
// been read without a fault, so a bad line adds a message and nothing else, and reading goes on
// with the next line.
class Parser {
public:
    Parser(const std::string &fileName, Grammar &g, std::vector<std::string> &errors)
        : file(fileName), grammar(g), errs(errors)
    {
    }

    void line(const std::string &text, int number)
    {
        lineNumber = number;
        LineReader in(text);
        if (in.atEnd())
            return;
        std::string keyword = in.word();
        if (keyword == "nonterm")
            nonterm(in);
        else if (keyword == "op")
            op(in);
        else if (keyword == "rule")
            rule(in);
        else if (keyword == "claim")
            claim(in);
        else if (keyword == "include")
            include(in);
        else if (keyword == "volatile")
            volatileLine(in);
        else
            fail("unknown line '" + keyword + "' (nonterm, op, rule, claim, include or volatile expected)");
    }

    // Counts this parser's own faults and does not look at the error list, which belongs to the
    // caller and may hold messages from before.
    bool ok() const { return faults == 0; }

private:
    void fail(const std::string &message)
    {
        errs.push_back(file + ":" + std::to_string(lineNumber) + ": " + message);
        ++faults;
    }

    // Reports the fault itself, so a caller just returns when it gets false.
    bool endOfLine(LineReader &in)
    {
        if (in.atEnd())
            return true;
        fail("unexpected text '" + in.rest() + "' at the end of the line");
        return false;
    }

    void nonterm(LineReader &in)
    {
        long number = 0;
        std::string numberWord = in.word(), name = in.word();
        if (!toNumber(numberWord, number) || number < 1) {
            fail("nonterm: a number from 1 expected, not '" + numberWord + "'");
            return;
        }
        if (!isIdentifier(name)) {
            fail("nonterm " + numberWord + ": a name expected, not '" + name + "'");
            return;
        }
        if (!endOfLine(in))
            return;
        // Numbers must run 1, 2, 3 ... without gaps, since the index in the vector is the number
        // less one. A refused line does not advance the count: if nonterm 3 is faulty, nonterm 4
        // is reported too, with 3 expected.
        if (static_cast<size_t>(number) != grammar.nonterminals.size() + 1) {
            fail("nonterm " + name + ": number " + numberWord + " out of order (" +
                 std::to_string(grammar.nonterminals.size() + 1) + " expected)");
            return;
        }
        // Nonterminals and operators share one set of names, so a name in a pattern or on a
        // volatile line can mean only one of them. op() makes the same check from its side.
        if (grammar.ntByName.count(name) != 0 || grammar.opByName.count(name) != 0) {
            fail("nonterm " + name + ": the name is declared twice");
            return;
        }
        Nonterminal nt;
        nt.number = static_cast<int>(number);
        nt.name = name;
        nt.line = lineNumber;
        grammar.ntByName[name] = nt.number;
        grammar.nonterminals.push_back(nt);
    }

    // Accepts three forms: a name with nocase and nothing more, a name with an arity and a quoted
    // description, or the same with norules between the two.
    void op(LineReader &in)
    {
        Operator o;
        o.name = in.word();
        o.line = lineNumber;
        if (!isIdentifier(o.name)) {
            fail("op: an operator name expected, not '" + o.name + "'");
            return;
        }
        std::string second = in.word();
        if (second == "nocase") {
            o.kind = OperatorKind::NoCase;
        } else {
            long arity = 0;
            // No lower bound is needed, as toNumber accepts no sign.
            if (!toNumber(second, arity) || arity > 2) {
                fail("op " + o.name + ": arity 0, 1 or 2 or 'nocase' expected, not '" + second + "'");
                return;
            }
            o.arity = static_cast<int>(arity);
            // At the end of the line this step is skipped, so that quoted() below reports the
            // missing description and not a wrong keyword.
            if (in.peek() != '"' && !in.atEnd()) {
                std::string kind = in.word();
                if (kind != "norules") {
                    fail("op " + o.name + ": 'norules' or a quoted description expected, not '" + kind + "'");
                    return;
                }
                o.kind = OperatorKind::NoRules;
            }
            std::string error;
            if (!in.quoted(o.description, error)) {
                fail("op " + o.name + ": its description: " + error);
                return;
            }
        }
        if (!endOfLine(in))
            return;
        if (grammar.opByName.count(o.name) != 0 || grammar.ntByName.count(o.name) != 0) {
            fail("op " + o.name + ": the name is declared twice");
            return;
        }
        // The size before the push is the index the new operator gets, so this line must stay
        // ahead of push_back.
        grammar.opByName[o.name] = static_cast<int>(grammar.operators.size());
        grammar.operators.push_back(o);
    }

    // Keeps the rule's text as a string; its left side and pattern are not taken apart here. The
    // order of rule numbers and duplicates among them are not checked here either.
    void rule(LineReader &in)
    {
        Rule r;
        r.line = lineNumber;
        std::string numberWord = in.word();
        long number = 0;
        if (!toNumber(numberWord, number) || number < 1) {
            fail("rule: a rule number from 1 expected, not '" + numberWord + "'");
            return;
        }
        r.number = static_cast<int>(number);
        std::string what = "rule " + numberWord;
        std::string error;
        if (!in.quoted(r.text, error)) {
            fail(what + ": the rule text: " + error);
            return;
        }
        if (!cost(in, r, what))
            return;
        if (!actions(in, r, what))
            return;
        grammar.rules.push_back(r);
    }

    // The first character decides: '(' starts an expression, which is stored as text and not
    // evaluated, and anything else must be a constant. The limit of 32767 is therefore applied to
    // constants only.
    bool cost(LineReader &in, Rule &r, const std::string &what)
    {
        std::string error;
        char c = in.peek();
        if (c == '(') {
            r.cost.kind = CostKind::Expression;
            if (!in.parenthesized(r.cost.text, error)) {
                fail(what + ": cost expression: " + error);
                return false;
            }
            if (r.cost.text.find_first_not_of(" \t") == std::string::npos) {
                fail(what + ": empty cost expression");
                return false;
            }
            return true;
        }
        std::string word = in.word();
        long value = 0;
        if (!toNumber(word, value) || value > 32767) {
            fail(what + ": cost expected (a number up to 32767 or (expression)), not '" +
                 word + "'");
            return false;
        }
        r.cost.kind = CostKind::Constant;
        r.cost.value = value;
        return true;
    }

    bool actions(LineReader &in, Rule &r, const std::string &what)
    {
        // A rule without any mark is accepted here with marked left false; whether that is allowed
        // is a matter for checkGrammar.
        if (in.atEnd())
            return true;
        if (in.peek() != '"' && in.peek() != '(') {
            // Looks at the next word on a copy. If it is not "none", the original reader has not
            // moved and the slot loop below reads that word again.
            LineReader probe = in;
            if (probe.word() == "none") {
                in.word();
                r.marked = true;
                // After "none" only volatile= marks may follow. Any other text ends the loop and
                // endOfLine reports it, so "none pre=f()" is a fault.
                while (!in.atEnd()) {
                    LineReader mark = in;
                    if (mark.word() != "volatile" || !mark.expect('='))
                        break;
                    // The copy has seen the word and its '='; the same two tokens are now consumed
                    // on the real reader before the mark's value is read.
                    in.word();
                    in.expect('=');
                    if (!volatileMark(in, r, what))
                        return false;
                }
                return endOfLine(in);
            }
        }
        // Slots and the volatile mark may come in any order. The loop ends only at the end of the
        // line, so no endOfLine check is needed after it.
        while (!in.atEnd()) {
            std::string slot = in.word();
            if (!in.expect('=')) {
                fail(what + ": action slot pre=, in= or post= expected, not '" + slot + "'");
                return false;
            }
            // This mark does not set marked: a rule with volatile= alone still counts as having no
            // action mark.
            if (slot == "volatile") {
                if (!volatileMark(in, r, what))
                    return false;
                continue;
            }
            ActionCall *call = slot == "pre" ? &r.pre : slot == "in" ? &r.in : slot == "post" ? &r.post : nullptr;
            if (call == nullptr) {
                fail(what + ": unknown action slot '" + slot + "=' (pre=, in= or post=)");
                return false;
            }
            if (call->present) {
                fail(what + ": the slot " + slot + "= is given twice");
                return false;
            }
            call->function = in.word();
            if (!isFunctionName(call->function)) {
                fail(what + ": " + slot + "= needs a function name, not '" + call->function + "'");
                return false;
            }
            std::string error;
            // The arguments are stored without their outer parentheses: pre=f(1, g(2)) gives the
            // function f and the arguments "1, g(2)". The parentheses are required even when there
            // are no arguments.
            if (!in.parenthesized(call->arguments, error)) {
                fail(what + ": " + slot + "=" + call->function + ": " + error);
                return false;
            }
            call->present = true;
            r.marked = true;
        }
        return true;
    }

    // The word after "volatile=" on a rule line.
    bool volatileMark(LineReader &in, Rule &r, const std::string &what)
    {
        std::string how = in.word();
        VolatileMark mark = how == "once"      ? VolatileMark::Once
                            : how == "refused" ? VolatileMark::Refused
                            : how == "rebuilt" ? VolatileMark::Rebuilt
                            : how == "value"   ? VolatileMark::Value
                                               : VolatileMark::None;
        // None stands for an unknown word here, so volatile=none is refused; a rule without a
        // contract simply leaves the mark out.
        if (mark == VolatileMark::None) {
            fail(what + ": volatile= once, refused, rebuilt or value expected, not '" + how + "'");
            return false;
        }
        if (r.volatileMark != VolatileMark::None) {
            fail(what + ": the mark volatile= is given twice");
            return false;
        }
        r.volatileMark = mark;
        return true;
    }

    // "volatile <role> <name> ...": the names are checked against the
    // declarations once the whole file is read.
    void volatileLine(LineReader &in)
    {
        VolatileLine v;
        v.line = lineNumber;
        v.role = in.word();
        static const char *const kRoles[] = {"kept", "rebuilt", "store", "rom", "frame", "field", "test"};
        if (std::find(std::begin(kRoles), std::end(kRoles), v.role) == std::end(kRoles)) {
            fail("volatile: kept, rebuilt, store, rom, frame, field or test expected, not '" + v.role + "'");
            return;
        }
        while (!in.atEnd()) {
            std::string name = in.word();
            if (!isIdentifier(name)) {
                // An empty name means the line goes on with a delimiter such as a quote, so the
                // message shows the rest of the line in its place.
                fail("volatile " + v.role + ": a name expected, not '" + (name.empty() ? in.rest() : name) + "'");
                return;
            }
            v.names.push_back(name);
        }
        // The volatile checker takes names[0] of a test line without looking at the size, so a
        // line without names must not get into the grammar.
        if (v.names.empty() || (v.role == "test" && v.names.size() != 1)) {
            fail("volatile " + v.role + ": " + (v.role == "test" ? "one name" : "a name at least") + " expected");
            return;
        }
        grammar.volatileLines.push_back(v);
    }

    void claim(LineReader &in)
    {
        Claim c;
        c.line = lineNumber;
        // The ranges form a single word, so no blank may follow a comma: "1-5, 8" leaves an empty
        // range after the comma and is refused.
        std::string ranges = in.word();
        size_t start = 0;
        while (true) {
            size_t comma = ranges.find(',', start);
            std::string range = ranges.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            size_t dash = range.find('-');
            long first = 0, last = 0;
            // A single number is a range of one rule. For 10-12,20 the loop stores (10, 12) and
            // then (20, 20); the comma expression copies first to last and yields true.
            bool good = dash == std::string::npos ? toNumber(range, first) && (last = first, true)
                                                   : toNumber(range.substr(0, dash), first) &&
                                                         toNumber(range.substr(dash + 1), last);
            // A range that starts at 0 or runs backwards is refused. Overlaps between ranges or
            // claims are not looked for here.
            if (!good || first < 1 || last < first) {
                fail("claim: a rule range such as 2482-2509 expected, not '" + range + "'");
                return;
            }
            c.ranges.emplace_back(static_cast<int>(first), static_cast<int>(last));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // The owner is the rest of the line and not one word, so it may contain blanks.
        c.owner = in.rest();
        if (c.owner.empty()) {
            fail("claim " + ranges + ": the owner (the action file) is missing");
            return;
        }
        grammar.claims.push_back(c);
    }

    void include(LineReader &in)
    {
        std::string header, error;
        if (!in.quoted(header, error)) {
            fail("include: " + error);
            return;
        }
        // The name is kept bare, without quotes or angle brackets, so one that contains such a
        // character or a backslash is refused.
        if (header.empty() || header.find_first_of("\"<>\\\n") != std::string::npos) {
            fail("include: '" + header + "' is not a header name");
            return;
        }
        if (endOfLine(in))
            grammar.includes.push_back(header);
    }

    // The file name, the grammar and the error list belong to the caller of parseGrammar and must
    // outlive the parser.
    const std::string &file;
    Grammar &grammar;
    std::vector<std::string> &errs;
    int lineNumber = 0;
    int faults = 0;
};

}  // namespace

// Adds to the grammar and the error list without clearing them. The grammar should come in empty,
// as nonterminal numbers are checked against what it already holds.
bool parseGrammar(const std::string &text, const std::string &fileName, Grammar &grammar,
                  std::vector<std::string> &errors)
{
    grammar.fileName = fileName;
    Parser parser(fileName, grammar, errors);
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline. For "a\nb" the loop reads "a" and "b", then start is
        // 4, past the size of 3, and it stops; a final newline yields no extra empty line.
        if (end == std::string::npos)
            end = text.size();
        // Blank lines and comment lines are counted too, so the numbers in messages match the
        // file. The temporary substring lives until line() returns, as long as the LineReader that
        // refers to it.
        parser.line(text.substr(start, end - start), ++number);
        start = end + 1;
    }
    return parser.ok();
}

}  // namespace matchgen
