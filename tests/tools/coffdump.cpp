// coffdump <file>: prints the text dump (Coff::print) of a COFF file.
// Exit status 0, or 1 when the file cannot be read (the reader's message is
// on the standard error).
#include <iostream>

#include "coff.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: coffdump <file>" << std::endl;
        return 1;
    }
    std::unique_ptr<Coff> coff = Coff::make(argv[1]);
    if (!coff)
        return 1;
    coff->print(std::cout);
    return std::cout ? 0 : 1;
}
