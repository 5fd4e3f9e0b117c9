// Default run-time options of the sanitizer build, compiled into each of its
// executables (the ASAN_OPTIONS environment variable still overrides them).
//
// The generated parsers keep stacks of 4096 entries in their frames, and the
// instrumentation unpoisons that half megabyte on each step of a parser's
// loop. Above 64 KB of shadow the run-time clears shadow by unmapping and
// mapping it again, two system calls per parser step and most of a sanitized
// compile; up to 1 MB of shadow is cleared with memset instead. No check
// changes.
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

// The ends of the executable's zero-initialised data, from the linker.
extern "C" char __bss_start[], _end[];

namespace {

// The executable's zero-initialised data is mostly the sanitizer run-time's
// own: its table of stack traces alone is 4 MB, and every program touches it
// at random places, one page fault per page. At exit the leak check reads
// all of it, a page fault for every page never touched. A sanitized program
// took some 1,100 of its 2,500 page faults there (tqcpp on a short file).
// Backed by huge pages where the machine offers them on request, those 2 MB
// stretches cost one fault each; the memory and the checks are the same.
// This runs from the option hook below, the run-time's first call into the
// program, before anything touches that data: a stretch with a page already
// in it keeps small pages.
void adviseHugePages()
{
    const std::uintptr_t page = 4096;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(__bss_start) + page - 1) & ~(page - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(_end);
    // The system call itself: the run-time is not yet set up to see a call
    // of the library's madvise. A refusal changes nothing.
    if (to > from)
        syscall(SYS_madvise, from, to - from, MADV_HUGEPAGE);
}

} // namespace

extern "C" const char *__asan_default_options()
{
    static bool advised = false;
    if (!advised) {
        advised = true;
        adviseHugePages();
    }
    return "clear_shadow_mmap_threshold=1048576";
}
