// The linker engine _tqlink: reads the command line and the linker command
// files, links, and ends with 0 after a complete link, 1 after a usage error
// or a failed phase, 255 after the help screen or a fatal error.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "banners.h"
#include "cmdline.h"
#include "linker.h"
#include "linkoptions.h"
#include "outputfile.h"
#include "parser.h"
#include "toolmsg.h"

namespace {

void outOfMemory()
{
    // The program ends here without the exit handlers: the outputs still
    // aside go first.
    OutputFile::discardAll();
    std::fputs("out of memory\n", stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

void turnOnTraces()
{
    static const char *const names[] = {
        "Coff::preWrite", "Linker::mapSections", "Linker::allocateAbsAssigned",
        "Linker::allocateAbsUnassigned", "Linker::allocateRelUnassigned", "Linker::allocateRelAssigned",
        "Linker::relocateSymbols", "Linker::relocateLineInfo", "Coff::fixupAuxFcns",
        "Linker::mergeStringTbls", "Linker::replaceStringTbl", "Linker::importLibraryMembers",
        "Linker::buildExtSymDef", "Linker::resolveExternals", "Linker::print", "Linker::patchSections",
        "Linker::doPatchDalvo", "Linker::doPatchCorra", "Linker::doPatchAvrel", "Linker::doPatchBexa",
        "Linker::doPatch", "Linker::buildOutputScnNum", "Linker::buildOutputSymbolTbl",
        "Linker::buildRawData", "Linker::buildOutputLineInfo", "Linker::buildOutputHole",
        "MapFile::write"};
    for (const char *name : names)
        DebugSwitch(name, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    std::set_new_handler(outOfMemory);
    DebugSwitch debug("debug", 0);

    // Everything the linker writes reaches the standard output in the order
    // it was written: the error stream shares the output's buffer, and the
    // C-level error stream (assertions) is the same file.
    std::fflush(stdout);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    std::cerr.rdbuf(std::cout.rdbuf());

    if (debug)
        turnOnTraces();

    Linker linker;
    Parser parser;

    // Quiet before the banner; verbose is taken where the parser reads it.
    if (readEarlySwitches(argc, argv, SwitchCase::AnyCase).quiet)
        setQuiet(1);
    if (!getQuiet()) {
        std::cout << linkerBanner() << '\n' << copyrightBanner() << '\n';
        std::cout.flush();
    }
    if (debug) {
        for (int i = 0; i < argc; ++i)
            std::printf("_tqlink: argv[%d]='%s'\n", i, argv[i] ? argv[i] : "");
    }

    parser.parse(argc, argv, linker);
    linker.cCommandFile = parser.cmdFiles();
    // Run by tqlink, which converts the executable afterwards: the files the
    // converters will write are checked with the link's own outputs, by the
    // scan tqlink gives the converters their arguments by.
    const char *converts = std::getenv(kConvertersFollow);
    if (converts != nullptr && std::string(converts) == "1")
        linker.cConverterOutputs = converterOutputs(scanLinkOptions(std::vector<std::string>(argv + 1, argv + argc)));

    std::string error;
    if (linker.link(error)) {
        if (debug)
            linker.print(std::cout);
        finish(0);
    }
    if (debug)
        linker.print(std::cout);
    if (!error.empty())
        report(MSG_ERROR, "main()", error, false);
    finish(1);
}
