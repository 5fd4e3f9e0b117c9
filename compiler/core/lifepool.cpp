#include "lifepool.h"

#include <cstring>

#include "cerror.h"
#include "tqassert.h"

void raiseOutOfMemory()
{
    cerror(101);
    // A fatal diagnostic never comes back.
    tqAssertFail("fatal diagnostic 101 returned", __FILE__, __LINE__);
}

char *TextPool::copy(const char *text)
{
    if (text == nullptr)
        return nullptr;
    return copy(text, std::strlen(text));
}

char *TextPool::copy(const char *bytes, std::size_t length)
{
    try {
        std::unique_ptr<char[]> buffer(new char[length + 1]);
        std::memcpy(buffer.get(), bytes, length);
        buffer[length] = '\0';
        texts_.push_back(std::move(buffer));
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    return texts_.back().get();
}
