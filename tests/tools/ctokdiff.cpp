// ctokdiff: compares the C tokens of two preprocessed files, ignoring white
// space and directive lines (line markers). Exit 0 when the streams are
// equal, 1 when they differ (the first difference is printed), 2 on a usage
// or file error.
#include "ctokens.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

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
    std::vector<ctoken> ta = c_tokens(a), tb = c_tokens(b);
    size_t n = ta.size() < tb.size() ? ta.size() : tb.size();
    for (size_t i = 0; i < n; ++i) {
        if (ta[i].text != tb[i].text) {
            std::printf("token %zu differs: '%s' (%s: %s line %ld) vs '%s' (%s: %s line %ld)\n", i, ta[i].text.c_str(),
                        argv[1], ta[i].file.c_str(), ta[i].line, tb[i].text.c_str(), argv[2], tb[i].file.c_str(),
                        tb[i].line);
            return 1;
        }
    }
    if (ta.size() != tb.size()) {
        std::printf("token counts differ: %zu vs %zu\n", ta.size(), tb.size());
        return 1;
    }
    return 0;
}
