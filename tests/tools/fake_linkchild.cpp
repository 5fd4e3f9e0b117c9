// A stand-in for the programs the link driver starts. Copied under the name
// of one of them (_tqlink, tq2cod, tq2hex), it records how it was started and
// ends with a chosen status. It knows its name from its own executable, not
// from its argument vector.
//
// Environment:
//   FAKE_LINKCHILD_LOG      file that receives one line per run:
//                           "NAME: [argv0] [argv1] ..." (appended)
//   FAKE_LINKCHILD_SHOWDIR  when set, NAME is the executable's full path
//   FAKE_LINKCHILD_SHOWENV  names a variable whose value ends the line:
//                           " {VAR=value}", or " {VAR unset}"
//   FAKE_LINKCHILD_STATUS_<NAME>  exit status (default 0); "TERM" ends the
//                           program with the signal SIGTERM instead; "WAIT"
//                           waits for SIGHUP, SIGINT or SIGTERM, logs
//                           "NAME: signal N" and ends by it
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string ownPath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return "?";
    return std::string(buffer, static_cast<std::size_t>(length));
}

int gLog = -1;
char gSignalLine[600];

extern "C" void logSignal(int signal)
{
    if (gLog >= 0) {
        char line[sizeof gSignalLine + 16];
        std::size_t n = 0;
        for (const char *c = gSignalLine; *c != '\0'; ++c)
            line[n++] = *c;
        if (signal >= 10)
            line[n++] = static_cast<char>('0' + signal / 10);
        line[n++] = static_cast<char>('0' + signal % 10);
        line[n++] = '\n';
        if (write(gLog, line, n) < 0) {
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Logs which signal ends the program from now on (before the start is
// logged, so that one sent after the start line was seen is logged too).
void catchSignals(const std::string &name)
{
    if (const char *log = std::getenv("FAKE_LINKCHILD_LOG"))
        gLog = open(log, O_WRONLY | O_APPEND | O_CREAT, 0644);
    std::snprintf(gSignalLine, sizeof gSignalLine, "%s: signal ", name.c_str());
    for (const int signal : {SIGHUP, SIGINT, SIGTERM})
        std::signal(signal, logSignal);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string path = ownPath();
    const std::string name = path.substr(path.rfind('/') + 1);
    const char *status = std::getenv(("FAKE_LINKCHILD_STATUS_" + name).c_str());
    const bool waits = status != nullptr && std::string(status) == "WAIT";
    if (waits)
        catchSignals(name);
    if (const char *log = std::getenv("FAKE_LINKCHILD_LOG")) {
        if (std::FILE *f = std::fopen(log, "a")) {
            std::fprintf(f, "%s:", std::getenv("FAKE_LINKCHILD_SHOWDIR") ? path.c_str() : name.c_str());
            for (int i = 0; i < argc; ++i)
                std::fprintf(f, " [%s]", argv[i]);
            if (const char *shown = std::getenv("FAKE_LINKCHILD_SHOWENV")) {
                const char *value = std::getenv(shown);
                std::fprintf(f, value ? " {%s=%s}" : " {%s unset}", shown, value ? value : "");
            }
            std::fprintf(f, "\n");
            std::fclose(f);
        }
    }
    if (!status)
        return 0;
    while (waits)
        pause();
    if (std::string(status) == "TERM") {
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
    }
    return std::atoi(status);
}
