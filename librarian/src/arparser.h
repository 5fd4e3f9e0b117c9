// ArParser: the librarian's command line, [/q] command LIBRARY [MEMBER...],
// read by its option table (cmdline.h): the shared quiet and help rows and a
// row per command. Everything after the command letter is a name, so
// absolute paths work. A
// bad argument is named in its usage message; one refused by its first
// character says why (nameStartFault, fileinfo.h).
#ifndef ARPARSER_H
#define ARPARSER_H

#include <string>

class Archiver;

class ArParser {
public:
    // Reads the arguments and hands the one command to the client. Ends the
    // program on a usage error (status 1) and for the help screen (255).
    static void parse(int argc, const char *const *argv, Archiver &client);
    // Reports the message (the usage line when it is empty) as an error and
    // ends the program with the totals and status 1.
    [[noreturn]] static void usage(const std::string &message);
    // Prints the help screen and ends the program with status 255.
    [[noreturn]] static void syntax();
};

#endif
