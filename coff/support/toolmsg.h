// Messages, totals, quiet and verbose modes and debug switches shared by the
// linker, the librarian and the converters.
#ifndef TOOLMSG_H
#define TOOLMSG_H

#include <sstream>
#include <string>

enum {
    MSG_ERROR = 0,
    MSG_WARNING = 1
};

void setVerbose(int on);
void setQuiet(int on);
int getVerbose();
int getQuiet();
int errorCount();
int warningCount();

// Reports an error (kind 0) or a warning (kind 1) on the error stream as
// "Error - " or "Warning - " and the message, counted; `where` names the
// reporting operation and is not printed. A fatal report ends the program
// through finish(255).
void report(int kind, const std::string &where, const std::string &message, bool fatal);
// The same with the text collected in a string stream, which is emptied.
void report(int kind, const std::string &where, std::ostringstream &text, bool fatal);
void report(int kind, const std::string &where, std::stringstream &text, bool fatal);

// Prints the totals (unless quiet) and ends the program with the status.
[[noreturn]] void finish(int status);

// A named trace switch; its value lives in one registry shared by all.
class DebugSwitch {
public:
    // Enters the name with 0 unless it is already there.
    explicit DebugSwitch(const std::string &name);
    // Enters the name with the value, replacing an existing one.
    DebugSwitch(const std::string &name, int value);
    // The switch's value (the name is entered with 0 when absent).
    operator int() const;

private:
    std::string cName;
};

#endif
