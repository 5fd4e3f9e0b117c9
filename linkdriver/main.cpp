// tqlink: links with the linker engine, then writes the COD file with its
// listing and the Intel HEX file of the linked executable.
#include <csignal>
#include <string>
#include <vector>

#include "childprocess.h"
#include "linkdriver.h"

int main(int argc, char **argv)
{
    // An inherited "ignore" for child ends would make the children's exit
    // statuses unreadable; the driver needs them.
    std::signal(SIGCHLD, SIG_DFL);

    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i] ? argv[i] : "");
    return runLinkDriver(args, programSearchDirs());
}
