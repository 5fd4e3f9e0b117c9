// The files the line markers of a preprocessed text name.
#include "linemarkers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "ltescape.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The name a marker's text stands for, its escapes read as C reads them.
std::string unescaped(const std::string &text)
{
    // A backslash that is the last character has nothing to escape, so it is kept as it stands;
    // ltescapeRead is called only with at least one character after the backslash.
    std::string name;
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        if (*p != '\\' || p + 1 == end) {
            name += *p++;
            continue;
        }
        const LtEscape escape = ltescapeRead(p, end, LtEscapeDialect{false, false});
        // Only the low eight bits of an escape's value are kept, one byte per escape.
        name += static_cast<char>(escape.value & 0xFF);
        p = escape.next;
    }
    return name;
}

// The vector keeps the names in the order first met, while the set turns away repeats.
class MarkerNames {
public:
    // One line that begins with '#' (without its newline).
    void take(const std::string &line)
    {
        std::size_t at = 1;
        while (at < line.size() && isBlank(line[at]))
            ++at;
        // For a lone "#", at equals the size, which compare accepts as an empty range, so the line
        // is dropped.
        if (line.compare(at, 4, "line") != 0)
            return;
        at += 4;
        // The line number, then the name between quotes; the scanner reads
        // the name up to a closing quote that is missing.
        while (at < line.size() && line[at] != '"' && line[at] != '\n')
            ++at;
        if (at == line.size())
            return;
        const std::size_t start = ++at;
        // A backslash is stepped over with the character after it, so in a\"b" the first quote
        // stays in the name and the second ends it. A backslash at the very end advances by one,
        // which keeps at within the line.
        while (at < line.size() && line[at] != '"')
            at += line[at] == '\\' && at + 1 < line.size() ? 2 : 1;
        const std::string text = line.substr(start, at - start);
        add(text);
        // Both spellings are listed, since either may be the one that names an existing file.
        if (text.find('\\') != std::string::npos)
            add(unescaped(text));
    }

    std::vector<std::string> names;

private:
    std::unordered_set<std::string> cSeen;

    void add(const std::string &name)
    {
        if (!name.empty() && cSeen.insert(name).second)
            names.push_back(name);
    }
};

} // namespace

std::vector<std::string> markedFileNames(const std::string &preprocessed)
{
    MarkerNames markers;
    const int fd = open(preprocessed.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return markers.names;
    std::vector<char> block(1 << 16);
    // These two flags and the partial line outlive a block, so a marker split between two reads is
    // joined before it is taken.
    bool lineStart = true;  // the next byte begins a line
    bool inMarker = false;  // the line being read begins with '#'
    std::string line;
    for (;;) {
        const ssize_t got = read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        // A read error ends the loop as the end of the file does, and the names found so far are
        // still returned.
        if (got <= 0)
            break;
        const char *p = block.data();
        const char *end = p + got;
        while (p < end) {
            if (lineStart && *p == '#')
                inMarker = true;
            const char *newline = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char *stop = newline != nullptr ? newline : end;
            if (inMarker)
                line.append(p, stop);
            if (newline == nullptr) {
                // The next block then continues this line, so a '#' as its first byte starts no
                // marker.
                lineStart = false;
                break;
            }
            if (inMarker) {
                markers.take(line);
                line.clear();
                inMarker = false;
            }
            lineStart = true;
            p = newline + 1;
        }
    }
    close(fd);
    // A last marker without a newline is still waiting in line here.
    if (inMarker)
        markers.take(line);
    return markers.names;
}

std::vector<InputFile> filesRead(const InputFile &source, const std::string &preprocessed)
{
    std::vector<InputFile> inputs{source};
    const std::string namedBy = "source file '" + source.name + "'";
    for (const std::string &name : markedFileNames(preprocessed)) {
        const FileId id = fileIdOf(name);
        if (!id.known)
            continue;
        // Identity decides, not spelling: "a.h" and "./a.h" give one entry under the name met
        // first, and the source, already in the list, is not added again as a header.
        bool known = false;
        for (const InputFile &input : inputs)
            known = known || input.id == id;
        if (!known)
            inputs.push_back(InputFile{"header file", name, id, namedBy});
    }
    return inputs;
}
