// The instruction selector's fatal report: the matcher's own faults (a null
// tree or kid array, an operation code it has no case for, a bad rule or goal
// number) end the compiler at once.
#ifndef SELECTORFATAL_H
#define SELECTORFATAL_H

// Prints the format with the value and a newline on the standard output and
// exits with status 1, without the driver's end-of-run work. The routine (the
// matcher's function that failed) is not printed. A format that begins with
// "Bad terminal" takes the value as an operation code and prints the code's
// name when it has one, the number otherwise.
[[noreturn]] void selectorFatal(const char *routine, const char *format, int value);

#endif
