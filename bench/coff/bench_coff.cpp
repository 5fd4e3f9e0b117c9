// Times the COFF library on a large image, the size of a big link's output:
// building, laying out and writing it, reading it back, checking and dumping.
//
//   bench_coff [sections [symbols]]     (defaults: 2000 sections, 200000 symbols)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "coff.h"

namespace {

// Builds one object in memory, writes it into a string stream, parses the resulting bytes into a
// second object, then checks and dumps that second one. The start point is reset before each
// stage, so the printed times do not accumulate. A failed read or check shows only in the exit
// status.
double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    const int sections = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int symbols = argc > 2 ? std::atoi(argv[2]) : 200000;
    auto start = std::chrono::steady_clock::now();
    Coff coff;
    coff.cFileName = "bench.o";
    for (int n = 1; n <= sections; ++n) {
        const std::string name = ".section_number_" + std::to_string(n);
        Coff::addString(coff.cStringTbl, name);
        scnhdr h;
        // A COFF header holds at most 8 name characters inline and these names are longer, so the
        // name goes into the string table before setName is given that table.
        Coff::setName(h, coff.cStringTbl, name);
        setScnFlags(h, SCN_CODE, false, false, false);
        coff.cScnNum[n] = name;
        coff.cScnHdr[name] = h;
        coff.cRawData[name] = Data(512);
        coff.cReloc[name].resize(100, reloc{0, 0, 0, RELOCT_CALL});
        coff.cLineInfo[name].resize(100, coff_lineno{0, 1, 0, 1, 0});
    }
    for (int s = 0; s < symbols; ++s) {
        syment sym;
        const std::string name = "symbol_name_" + std::to_string(s);
        sym.setLongName(Coff::addString(coff.cStringTbl, name));
        // Spreads the symbols round robin over section numbers, which start at 1: with 2000
        // sections, symbol 1999 lands in section 2000 and symbol 2000 in section 1.
        sym.n_scnum = static_cast<std::int16_t>(1 + s % sections);
        sym.n_sclass = C_EXT;
        coff.cSymbolTbl.push_back(SymEntry(sym));
        // Kept in step with cSymbolTbl, one entry per slot; 0 marks a slot that is not an
        // auxiliary record.
        coff.cAuxType.push_back(0);
    }
    std::printf("build    %9.1f ms\n", since(start));

    start = std::chrono::steady_clock::now();
    coff.preWrite();
    std::ostringstream out;
    coff.write(out, 0);
    const std::string image = out.str();
    std::printf("write    %9.1f ms  %zu bytes\n", since(start), image.size());

    start = std::chrono::steady_clock::now();
    std::istringstream in(image);
    std::unique_ptr<Coff> back = Coff::make(in, 0, "bench.o");
    std::printf("read     %9.1f ms\n", since(start));
    if (!back)
        return 1;

    start = std::chrono::steady_clock::now();
    const int ok = back->verify();
    std::printf("verify   %9.1f ms\n", since(start));

    start = std::chrono::steady_clock::now();
    std::ostringstream text;
    back->print(text);
    std::printf("print    %9.1f ms  %zu characters\n", since(start), text.str().size());
    return ok ? 0 : 1;
}
