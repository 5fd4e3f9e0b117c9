// The front end's arena: the memory of the high-level tree.
//
// Nodes, specifier lists, parameters, enumerators, assembly operands, pragma
// texts and the texts of names all come from here. The records are shared in
// many ways (a specifier copy shares its expressions and lists, a typedef name
// shares its list's data), so they are not released one by one: the driver
// releases the arena as a whole once the translation has consumed the tree
// (what later phases read, the translation copies), and whatever is left at
// the end of the run goes then. This also keeps a parse that ends by a syntax
// error or a fatal diagnostic free of leaks.
#ifndef HLALLOC_H
#define HLALLOC_H

#include <cstddef>

// Zero-filled storage of the given size, aligned for any record. Exhausted
// memory raises the fatal diagnostic 101.
void *hlAlloc(std::size_t size);
// A copy of the text (of at most length characters for hlStrndup).
char *hlStrdup(const char *text);
char *hlStrndup(const char *text, std::size_t length);
// A copy of `length` bytes, NULs included, followed by a zero byte.
char *hlBytesCopy(const char *bytes, std::size_t length);
// A copy of the text that lives for the whole compilation (keepSourceName of
// pcodell.h, which the p-code nodes made from high-level positions keep as
// well); equal texts share one copy (file names of source positions).
const char *hlInternText(const char *text);
// Total bytes handed out so far (for the benchmarks).
std::size_t hlAllocatedBytes();
// Releases everything; every pointer handed out becomes invalid.
void hlReleaseAll();

template <typename T> T *hlNew()
{
    return static_cast<T *>(hlAlloc(sizeof(T)));
}

#endif
