// Messages, totals and debug switches of the tools.
#include "toolmsg.h"

#include <cstdlib>
#include <iostream>
#include <map>

#include "wholeline.h"

namespace {

int sVerbose = 0;
int sQuiet = 0;
int sErrorCount = 0;
int sWarningCount = 0;

std::map<std::string, int> &debugSwitches()
{
    // The registry lives for the whole run and is released at program end.
    static std::map<std::string, int> sDebugSwitches;
    return sDebugSwitches;
}

} // namespace

void setVerbose(int on) { sVerbose = on; }
void setQuiet(int on) { sQuiet = on; }
int getVerbose() { return sVerbose; }
int getQuiet() { return sQuiet; }
int errorCount() { return sErrorCount; }
int warningCount() { return sWarningCount; }

void report(int kind, const std::string &where, const std::string &message, bool fatal)
{
    (void)where;
    // Each message is one write, never split by another program's output.
    if (kind == MSG_WARNING) {
        ++sWarningCount;
        if (!sQuiet && sVerbose)
            writeWhole(std::cerr, "Warning - " + message + "\n");
    } else if (kind == MSG_ERROR) {
        ++sErrorCount;
        if (!sQuiet)
            writeWhole(std::cerr, "Error - " + message + "\n");
    }
    if (!sQuiet)
        std::cout.flush();
    if (fatal)
        finish(255);
}

void report(int kind, const std::string &where, std::ostringstream &text, bool fatal)
{
    const std::string message = text.str();
    text.str(std::string());
    text.clear();
    report(kind, where, message, fatal);
}

void report(int kind, const std::string &where, std::stringstream &text, bool fatal)
{
    const std::string message = text.str();
    text.str(std::string());
    text.clear();
    report(kind, where, message, fatal);
}

void finish(int status)
{
    if (!sQuiet) {
        std::string totals = "Errors    : " + std::to_string(sErrorCount) + "\n";
        if (sVerbose)
            totals += "Warnings  : " + std::to_string(sWarningCount) + "\n";
        writeWhole(std::cerr, totals + "\n");
    }
    std::cout.flush();
    std::exit(status);
}

DebugSwitch::DebugSwitch(const std::string &name) : cName(name)
{
    debugSwitches().emplace(name, 0);
}

DebugSwitch::DebugSwitch(const std::string &name, int value) : cName(name)
{
    debugSwitches()[name] = value;
}

DebugSwitch::operator int() const
{
    return debugSwitches()[cName];
}
