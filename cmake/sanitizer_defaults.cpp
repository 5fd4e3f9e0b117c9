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

// MADV_POPULATE_WRITE (Linux 5.14), named here for older headers.
constexpr long kPopulateWrite = 23;

// The executable's zero-initialised data is mostly the sanitizer run-time's
// own: its table of stack traces alone is 4 MB, and every program touches it
// at random places, one page fault per page. At exit the leak check reads
// all of it, a page fault for every page never touched. A sanitized program
// took some 1,100 of its 2,500 page faults there (tqcpp on a short file),
// and a page fault is dear on a virtual machine.
// So the whole of it is made present at once, from the option hook below,
// the run-time's first call into the program: one system call instead of a
// fault per page, backed by huge pages where the machine offers them on
// request and no page of a 2 MB stretch is in yet (the run-time has touched
// a few by then: those stretches keep small pages). The run-time ends with
// all of it in memory anyway; its contents (zeros), the memory and the
// checks are the same. tqcpp on a short file: 1,180 page faults instead of
// 2,200.
void prefaultZeroData()
{
    const std::uintptr_t page = 4096;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(__bss_start) + page - 1) & ~(page - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(_end);
    // The system calls themselves: the run-time is not yet set up to see a
    // call of the library's madvise. A refusal (an older kernel) changes
    // nothing but the page faults.
    if (to > from) {
        syscall(SYS_madvise, from, to - from, MADV_HUGEPAGE);
        syscall(SYS_madvise, from, to - from, kPopulateWrite);
    }
}

} // namespace

extern "C" const char *__asan_default_options()
{
    static bool advised = false;
    if (!advised) {
        advised = true;
        prefaultZeroData();
    }
    return "clear_shadow_mmap_threshold=1048576";
}
