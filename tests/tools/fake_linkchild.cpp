// A stand-in for the programs the link driver starts. Copied under the name
// of one of them (_tqlink, tq2cod, tq2hex), it records how it was started and
// ends with a chosen status. It knows its name from its own executable, not
// from its argument vector.
//
// Environment:
//   FAKE_LINKCHILD_LOG      file that receives one line per run:
//                           "NAME: [argv0] [argv1] ..." (appended)
//   FAKE_LINKCHILD_SHOWDIR  when set, NAME is the executable's full path
//   FAKE_LINKCHILD_STATUS_<NAME>  exit status (default 0); "TERM" ends the
//                           program with the signal SIGTERM instead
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

} // namespace

int main(int argc, char **argv)
{
    const std::string path = ownPath();
    const std::string name = path.substr(path.rfind('/') + 1);
    if (const char *log = std::getenv("FAKE_LINKCHILD_LOG")) {
        if (std::FILE *f = std::fopen(log, "a")) {
            std::fprintf(f, "%s:", std::getenv("FAKE_LINKCHILD_SHOWDIR") ? path.c_str() : name.c_str());
            for (int i = 0; i < argc; ++i)
                std::fprintf(f, " [%s]", argv[i]);
            std::fprintf(f, "\n");
            std::fclose(f);
        }
    }
    const char *status = std::getenv(("FAKE_LINKCHILD_STATUS_" + name).c_str());
    if (!status)
        return 0;
    if (std::string(status) == "TERM") {
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
    }
    return std::atoi(status);
}
