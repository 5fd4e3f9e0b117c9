// The list of preprocessed lines for the source listing.
#include "sourcelines.h"

#include <cstdlib>
#include <cstring>

#include "cerror.h"

namespace {

// The file names the lines refer to; consecutive lines of one file share one
// copy.
struct FileName {
    // Points just behind this record, into the same allocation, so it is never freed by itself.
    char *name;
    FileName *next;
};

struct SourceLines {
    SourceLine *first = nullptr;
    SourceLine *last = nullptr;
    FileName *files = nullptr;

    ~SourceLines() { clear(); }

    void clear()
    {
        while (first) {
            SourceLine *next = first->next;
            std::free(first);
            first = next;
        }
        // A stale tail would make the next addSourceLine link its line to freed memory.
        last = nullptr;
        while (files) {
            FileName *next = files->next;
            std::free(files);
            files = next;
        }
    }
};

SourceLines sLines;

char *fileNameCopy(const char *file)
{
    // Searches every name, so a file returned to after an include finds its earlier copy.
    for (FileName *f = sLines.files; f; f = f->next)
        if (std::strcmp(f->name, file) == 0)
            return f->name;
    std::size_t n = std::strlen(file);
    FileName *f = static_cast<FileName *>(std::malloc(sizeof(FileName) + n + 1));
    if (!f)
        return nullptr;
    f->name = reinterpret_cast<char *>(f + 1);
    std::memcpy(f->name, file, n + 1);
    f->next = sLines.files;
    sLines.files = f;
    return f->name;
}

} // namespace

void addSourceLine(const char *text, const char *file, uint32_t line)
{
    if (!file)
        file = "";
    // The newest name is tried first; lines of a file recorded earlier take the full search in
    // fileNameCopy, which leaves the list's order as it is.
    char *name = sLines.files && std::strcmp(sLines.files->name, file) == 0
                     ? sLines.files->name
                     : fileNameCopy(file);
    std::size_t n = std::strlen(text);
    // One allocation holds the record and its text.
    SourceLine *s = static_cast<SourceLine *>(std::malloc(sizeof(SourceLine) + n + 1));
    // Either allocation may have failed: free ignores a null record, and a name already copied
    // stays owned by the file list.
    if (!name || !s) {
        std::free(s);
        cerror(101);
        return;
    }
    s->file = name;
    s->line = line;
    s->text = reinterpret_cast<char *>(s + 1);
    std::memcpy(s->text, text, n + 1);
    s->next = nullptr;
    if (sLines.last)
        sLines.last->next = s;
    else
        sLines.first = s;
    sLines.last = s;
}

SourceLine *getSourceLines()
{
    return sLines.first;
}

// Pointers got from getSourceLines, and the names and texts behind them, dangle after this; new
// lines then start an empty list.
void freeSourceLines()
{
    sLines.clear();
}
