// The C tokens of preprocessed text with the source place of each: line
// markers ("#line N \"file\"" and the "# N \"file\" flags" form) set the
// file and the line of the next line; other directive lines (pragmas) are
// left out. Used by the tools that compare preprocessors' outputs.
#ifndef TQ_TOOLS_CTOKENS_H
#define TQ_TOOLS_CTOKENS_H

#include <string>
#include <vector>

struct ctoken {
    std::string text;
    std::string file;  // as the last marker named it ("" before any)
    long line;         // source line by the markers (the output line before any)
};

// Splits text into preprocessing tokens: identifiers, preprocessing numbers,
// character constants and string literals (with an L prefix; a quote with no
// closing quote on its line is a token of its own), the punctuators of C by
// longest match, any other character alone.
std::vector<ctoken> c_tokens(const std::string &text);

#endif
