/*
 * Turns a program text into a mutant by changing its tokens rather than its characters. The source
 * is cut into tokens that carry the whitespace and comments before them, one or two random edits
 * change that list in place, and joining it again gives the new text. Tokenizing loses no
 * character, so what the edits leave alone comes out as it was. All choices come from the caller's
 * generator: the order of the draws and the size and order of the tables decide which mutant a
 * seed gives, and changing them makes old mutant numbers yield other programs.
 */
#include "mutator.h"

#include <cctype>
#include <cstring>

namespace tqccmutate {

namespace {

// The cast matters where char is signed: isalpha on a negative value other than EOF is undefined.
bool identStart(char c) { return c == '_' || std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool identChar(char c) { return identStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool isNumber(const std::string &text)
{
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) != 0 ||
                             (text[0] == '.' && text.size() > 1));
}

// Goes by spelling alone, so keywords such as "int" count as names too.
bool isName(const std::string &text) { return !text.empty() && identStart(text[0]); }

// Takes the length from the array's type, so the random choices follow when a table grows.
template <typename T, size_t N>
size_t count(const T (&)[N])
{
    return N;
}

// Values at the edges of the compiler's types and of what C allows.
const char *const kEdgeValues[] = {"0",   "-1",         "1",          "1.5",        "255",   "256",
                                   "-128", "32767",     "65535",      "65536",      "2147483648",
                                   "4294967295", "0x7fffffff", "1e-308", "9",       "-2147483648"};
// Operators, punctuators and keywords that change a program's shape.
const char *const kInserted[] = {"+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^", "!", "~", "&&", "||",
                                 "?", ":", "=", "+=", "/=", "++", "--", ",", ";", "(", ")", "[", "]",
                                 "{", "}", "sizeof", "->", ".", "0", "int", "char", "long", "static",
                                 "const", "rom", "struct", "return", "break", "case", "goto"};


// The length of the punctuator at s[i].
size_t punctuatorLength(const std::string &s, size_t i)
{
    // The three-character entries stand before the two-character ones because the first match
    // wins: "<<=" is taken whole, not as "<<" and "=".
    static const char *const puncts[] = {"...", "<<=", ">>=", "->", "++", "--", "<<", ">>", "<=", ">=",
                                         "==",  "!=",  "&&",  "||", "*=", "/=", "%=", "+=", "-=", "&=",
                                         "^=",  "|=",  "##"};
    for (const char *p : puncts) {
        const size_t n = std::strlen(p);
        if (s.compare(i, n, p) == 0)
            return n;
    }
    // A character in no entry is a token of its own, which also keeps the tokenizer moving
    // forward.
    return 1;
}

// A token that an edit brought next to another stands apart from it, so
// that the two do not run together into one.
void apart(Token &token)
{
    if (token.before.empty())
        token.before = " ";
}

// One edit of the tokens; false when it found nothing to change.
bool edit(std::vector<Token> &tokens, Random &random, std::string &what)
{
    // Earlier edits can have deleted the last token, and there would be no position to draw.
    if (tokens.empty())
        return false;
    const size_t at = random.below(tokens.size());
    // Numbers changed most often: the edge values found most faults.
    static const int kKinds[] = {0, 1, 2, 3, 3, 3, 4, 4, 5, 6, 6};
    switch (kKinds[random.below(count(kKinds))]) {
    case 0:
        what = "delete '" + tokens[at].text + "'";
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(at));
        // After the erase, tokens[at] is the token that followed: "a+b" without its "+" becomes "a
        // b", not "ab".
        if (at < tokens.size())
            apart(tokens[at]);
        return true;
    case 1:
        what = "duplicate '" + tokens[at].text + "'";
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at), Token{" ", tokens[at].text});
        return true;
    case 2:
        if (at + 1 >= tokens.size())
            return false;
        what = "swap '" + tokens[at].text + "' '" + tokens[at + 1].text + "'";
        // Only the texts change places; the whitespace and comments stay where they were.
        std::swap(tokens[at].text, tokens[at + 1].text);
        apart(tokens[at]);
        apart(tokens[at + 1]);
        return true;
    case 3: {
        // A number, looked for from `at` on.
        for (size_t k = 0; k < tokens.size(); ++k) {
            // The search wraps round: with 10 tokens and at = 7 it visits 7, 8, 9, then 0 to 6, so
            // it fails only when no token passes isNumber.
            Token &token = tokens[(at + k) % tokens.size()];
            if (isNumber(token.text)) {
                const char *value = kEdgeValues[random.below(count(kEdgeValues))];
                what = "number '" + token.text + "' to '" + value + "'";
                token.text = value;
                return true;
            }
        }
        return false;
    }
    case 4: {
        const char *inserted = kInserted[random.below(count(kInserted))];
        what = "insert '" + std::string(inserted) + "' before '" + tokens[at].text + "'";
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at), Token{" ", inserted});
        return true;
    }
    case 5: {
        // A name put for another name of the program.
        if (!isName(tokens[at].text))
            return false;
        const Token &other = tokens[random.below(tokens.size())];
        if (!isName(other.text) || other.text == tokens[at].text)
            return false;
        what = "name '" + tokens[at].text + "' to '" + other.text + "'";
        tokens[at].text = other.text;
        return true;
    }
    default: {
        // A run of up to eight tokens copied to another place: a definition
        // made twice, a statement nested deeper.
        const size_t length = 1 + random.below(8);
        // Cut off at the end of the list: at = 5 and length 8 in 9 tokens gives a run of 4.
        const size_t end = at + length < tokens.size() ? at + length : tokens.size();
        // The run is a separate copy because a vector cannot insert a range of its own elements.
        std::vector<Token> run(tokens.begin() + static_cast<std::ptrdiff_t>(at),
                               tokens.begin() + static_cast<std::ptrdiff_t>(end));
        // One more position than there are tokens, so the run can also go at the very end; then no
        // token follows it to set apart.
        const size_t to = random.below(tokens.size() + 1);
        what = "copy " + std::to_string(run.size()) + " tokens from '" + tokens[at].text + "'";
        run.front().before = " ";
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(to), run.begin(), run.end());
        if (to + run.size() < tokens.size())
            apart(tokens[to + run.size()]);
        return true;
    }
    }
}

} // namespace

// The splitmix64 generator. The state steps by an odd constant modulo 2^64, so it passes through
// every 64-bit value before repeating, and the shifts and multiplications scramble it without
// mapping two states to one result.
uint64_t Random::next()
{
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Every character lands either in a token's text or in the text before it, which render relies on.
std::vector<Token> tokenize(const std::string &s)
{
    std::vector<Token> tokens;
    std::string before;
    bool lineStart = true;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n' || c == ' ' || c == '\t' || c == '\r') {
            if (c == '\n')
                lineStart = true;
            before += c;
            ++i;
            continue;
        }
        // Comments leave lineStart alone, so a directive after a comment at the start of a line is
        // still recognised. An unclosed comment runs to the end of the source.
        if (s.compare(i, 2, "//") == 0 || s.compare(i, 2, "/*") == 0) {
            const bool line = s[i + 1] == '/';
            const size_t end = line ? s.find('\n', i) : s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? s.size() : (line ? end : end + 2);
            before += s.substr(i, stop - i);
            i = stop;
            continue;
        }
        size_t start = i;
        if (lineStart && c == '#') {
            // A directive: the whole line (with its continuations).
            while (i < s.size() && s[i] != '\n')
                i += s[i] == '\\' && i + 1 < s.size() ? 2 : 1;
        } else if (c == '"' || c == '\'') {
            ++i;
            // A literal without its closing quote ends at the newline, so a stray quote does not
            // swallow the rest of the program.
            while (i < s.size() && s[i] != c && s[i] != '\n')
                i += s[i] == '\\' ? 2 : 1;
            if (i < s.size() && s[i] == c)
                ++i;
        } else if (identStart(c)) {
            while (i < s.size() && identChar(s[i]))
                ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) != 0)) {
            ++i;
            // A sign belongs to the number only right after e or E: "1e-5" is one token, "1-5"
            // three. As in C's preprocessing numbers, "0xE+1" is one token as well.
            while (i < s.size() &&
                   (identChar(s[i]) || s[i] == '.' ||
                    ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
                ++i;
        } else {
            i += punctuatorLength(s, i);
        }
        // A backslash as the last character inside a literal makes the scan step one past the end.
        if (i > s.size())
            i = s.size();
        lineStart = false;
        tokens.push_back(Token{before, s.substr(start, i - start)});
        before.clear();
    }
    // Whitespace or comments after the last token are kept in a token with empty text.
    if (!before.empty())
        tokens.push_back(Token{before, ""});
    return tokens;
}

std::string render(const std::vector<Token> &tokens)
{
    std::string text;
    for (const Token &token : tokens)
        text += token.before + token.text;
    // An empty list gives a single newline; the emptiness test must come before back().
    if (text.empty() || text.back() != '\n')
        text += '\n';
    return text;
}

std::string mutate(const std::string &source, Random &random, std::string &edits)
{
    std::vector<Token> tokens = tokenize(source);
    const size_t wanted = 1 + random.below(2);
    edits.clear();
    // A failed edit uses up a try but not one of the wanted edits. After 20 tries the mutant may
    // have fewer edits than wanted, or none, and then edits stays empty. A second edit works on
    // the result of the first.
    for (size_t made = 0, tries = 0; made < wanted && tries < 20; ++tries) {
        std::string what;
        if (edit(tokens, random, what)) {
            edits += (edits.empty() ? "" : "; ") + what;
            ++made;
        }
    }
    return render(tokens);
}

} // namespace tqccmutate
