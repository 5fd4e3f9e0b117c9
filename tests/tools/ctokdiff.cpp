// ctokdiff: compares the C tokens of two preprocessed files, ignoring white
// space and directive lines (line markers). Exit 0 when the streams are
// equal, 1 when they differ (the first difference is printed), 2 on a usage
// or file error.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ident_start(unsigned char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ident_char(unsigned char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

struct token {
    std::string text;
    int line;
};

std::vector<token> tokenize(const std::string &s)
{
    static const char *const puncts[] = {"...", "<<=", ">>=", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=",
                                         "&&", "||", "*=", "/=", "%=", "+=", "-=", "&=", "^=", "|=", "##"};
    std::vector<token> toks;
    size_t i = 0;
    int line = 1;
    bool line_start = true;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            ++line;
            line_start = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            ++i;
            continue;
        }
        if (line_start && c == '#') {
            // A directive line (a line marker, a pragma): skipped whole.
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        line_start = false;
        size_t start = i;
        if (ident_start(c) && (c == 'L' || c == 'u' || c == 'U') && i + 1 < s.size() &&
            (s[i + 1] == '\'' || s[i + 1] == '"'))
            ++i, c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\'') {
            char q = static_cast<char>(c);
            ++i;
            while (i < s.size() && s[i] != q) {
                if (s[i] == '\\')
                    ++i;
                ++i;
            }
            ++i;
        } else if (ident_start(c)) {
            while (i < s.size() && ident_char(static_cast<unsigned char>(s[i])))
                ++i;
        } else if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9')) {
            // A preprocessing number.
            ++i;
            while (i < s.size()) {
                unsigned char d = static_cast<unsigned char>(s[i]);
                if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E' || s[i - 1] == 'p' || s[i - 1] == 'P'))
                    ++i;
                else if (ident_char(d) || d == '.')
                    ++i;
                else
                    break;
            }
        } else {
            size_t len = 1;
            for (const char *p : puncts) {
                size_t n = std::strlen(p);
                if (s.compare(i, n, p) == 0) {
                    len = n;
                    break;
                }
            }
            i += len;
        }
        toks.push_back({s.substr(start, i - start), line});
    }
    return toks;
}

bool read_file(const char *path, std::string &text)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::stringstream ss;
    ss << f.rdbuf();
    text = ss.str();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ctokdiff file1 file2\n");
        return 2;
    }
    std::string a, b;
    if (!read_file(argv[1], a) || !read_file(argv[2], b)) {
        std::fprintf(stderr, "ctokdiff: cannot read the files\n");
        return 2;
    }
    std::vector<token> ta = tokenize(a), tb = tokenize(b);
    size_t n = ta.size() < tb.size() ? ta.size() : tb.size();
    for (size_t i = 0; i < n; ++i) {
        if (ta[i].text != tb[i].text) {
            std::printf("token %zu differs: '%s' (%s line %d) vs '%s' (%s line %d)\n", i, ta[i].text.c_str(), argv[1],
                        ta[i].line, tb[i].text.c_str(), argv[2], tb[i].line);
            return 1;
        }
    }
    if (ta.size() != tb.size()) {
        std::printf("token counts differ: %zu vs %zu\n", ta.size(), tb.size());
        return 1;
    }
    return 0;
}
