// The link driver: the linker engine, then the COD converter, then the HEX
// converter, each only after the one before ended with status 0.
#ifndef LINKDRIVER_H
#define LINKDRIVER_H

#include <string>
#include <vector>

// The names the three programs are looked for under.
extern const char *const kLinkerEngine;
extern const char *const kCodConverter;
extern const char *const kHexConverter;

// Runs the link for the driver's own argument vector (program name first)
// with the programs looked for in `dirs`; the exit status of the last
// program run, or 1 when one could not be started ("exec error for NAME: "
// and the system's text on the standard error).
int runLinkDriver(const std::vector<std::string> &argv, const std::vector<std::string> &dirs);

#endif
