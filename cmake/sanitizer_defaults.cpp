// Default run-time options of the sanitizer build, compiled into each of its
// executables (the ASAN_OPTIONS environment variable still overrides them).
//
// The generated parsers keep stacks of 4096 entries in their frames, and the
// instrumentation unpoisons that half megabyte on each step of a parser's
// loop. Above 64 KB of shadow the run-time clears shadow by unmapping and
// mapping it again, two system calls per parser step and most of a sanitized
// compile; up to 1 MB of shadow is cleared with memset instead. No check
// changes.
extern "C" const char *__asan_default_options()
{
    return "clear_shadow_mmap_threshold=1048576";
}
