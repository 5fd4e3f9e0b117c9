// coddump <file>: prints the text dump (Cod::print) of a COD file.
// Exit status 0, or 1 when the file cannot be read (the reader's message is
// on the standard error).
#include <iostream>

#include "cod.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: coddump <file>" << std::endl;
        return 1;
    }
    std::unique_ptr<Cod> cod = Cod::make(argv[1]);
    if (!cod)
        return 1;
    cod->print(std::cout);
    return std::cout ? 0 : 1;
}
