// Times the linker engine on generated inputs: 100 and then 1,000 objects
// (or the counts given) of 10 sections each, with symbols, external
// references, relocations and line numbers, linked for a byte-addressed
// device with a map file. Prints the time of each link and the ratio, which
// stays near the ratio of the input sizes when the link grows linearly.
//
//   bench_linker [objects...]          (default: 100 1000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "coff.h"
#include "linker.h"
#include "ltproc.h"
#include "toolmsg.h"

namespace {

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string functionName(int object, int k) { return "function_" + std::to_string(object) + "_" + std::to_string(k); }

void addSymbol(Coff &coff, const std::string &name, std::uint32_t value, std::int16_t scnum, std::uint8_t sclass,
               std::uint16_t type)
{
    syment s;
    if (name.size() > 8)
        Coff::addString(coff.cStringTbl, name);
    Coff::setName(s, coff.cStringTbl, name);
    s.n_value = value;
    s.n_scnum = scnum;
    s.n_sclass = sclass;
    s.n_type = type;
    coff.cSymbolTbl.push_back(SymEntry(s));
    coff.cAuxType.push_back(0);
}

// Object number i of n: five sections shared by every object and five of its
// own, five functions, a variable, calls to the next object's functions.
void writeObject(int i, int n, std::uint16_t processorId)
{
    Coff coff;
    coff.cFileName = "obj" + std::to_string(i) + ".o";
    coff.cFileHdr.f_opthdr = OPTHSZ;
    coff.cOptHdr.proc_type = processorId;
    coff.cOptHdr.rom_width_bits = 8;
    coff.cOptHdr.ram_width_bits = 8;
    struct Scn {
        std::string name;
        int kind;
        std::uint32_t size;
    };
    std::vector<Scn> scns = {{".code", SCN_CODE, 64}, {".romdata", SCN_ROMDATA, 16}, {".idata", SCN_IDATA, 4},
                             {".udata", SCN_UDATA, 8},  {".cstr", SCN_ROMDATA, 12}};
    for (int k = 0; k < 5; ++k)
        scns.push_back({"text_" + std::to_string(i) + "_" + std::to_string(k), SCN_CODE, 32});
    int number = 0;
    for (const Scn &s : scns) {
        ++number;
        scnhdr h;
        if (s.name.size() > 8)
            Coff::addString(coff.cStringTbl, s.name);
        Coff::setName(h, coff.cStringTbl, s.name);
        setScnFlags(h, s.kind, false, false, false);
        coff.cScnNum[number] = s.name;
        coff.cScnHdr[s.name] = h;
        coff.cRawData[s.name] = Data(s.size);
    }
    addSymbol(coff, ".file", 0, N_DEBUG, C_FILE, 0);
    coff.cSymbolTbl.back().bytes[17] = 1;
    aux_file file;
    file.x_offset = Coff::addString(coff.cStringTbl, "src/module" + std::to_string(i) + ".c");
    coff.cSymbolTbl.push_back(SymEntry(file));
    coff.cAuxType.push_back(AUX_FILE);
    for (int k = 0; k < 5; ++k)
        addSymbol(coff, functionName(i, k), 0, static_cast<std::int16_t>(6 + k), C_EXT, 0x20);
    addSymbol(coff, "variable_" + std::to_string(i), 0, 4, C_EXT, 0);
    const std::uint32_t first = static_cast<std::uint32_t>(coff.cSymbolTbl.size());
    for (int k = 0; k < 2; ++k)
        addSymbol(coff, functionName((i + 1) % n, k), 0, N_UNDEF, C_EXT, 0x20);
    // Calls (two words each) to the next object's functions, and literal
    // parts of its own variable's address.
    std::vector<reloc> &relocs = coff.cReloc[".code"];
    for (std::uint32_t w = 0; w < 48; w += 8) {
        const std::uint32_t target = first + (w / 8) % 2;
        relocs.push_back({w, target, 0, RELOCT_CALL});
        relocs.push_back({w + 2, target, 0, RELOCT_CALL2});
        relocs.push_back({w + 4, first - 1, 0, RELOCT_LOW});
        relocs.push_back({w + 6, first - 1, 0, RELOCT_HIGH});
    }
    for (std::uint16_t line = 1; line <= 16; ++line)
        coff.cLineInfo[".code"].push_back({0, line, static_cast<std::uint32_t>(4 * (line - 1)), 0, 0});
    coff.preWrite();
    if (!coff.write())
        std::exit(1);
}

double linkOnce(int n)
{
    char tmpl[] = "/tmp/tqlink-bench.XXXXXX";
    const char *dir = mkdtemp(tmpl);
    if (!dir || chdir(dir) != 0)
        std::exit(1);
    std::uint8_t code = 0;
    ltprocLookup("1D0332", &code);
    for (int i = 0; i < n; ++i)
        writeObject(i, n, ltprocId(code));

    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    {
        Linker linker;
        std::string error;
        linker.addCodePage(Memory("page", 0, 0x1FFFFF, rom, false, false, ""), error);
        linker.addDataBank(Memory("gpr", 0, 0xFFFF, ram, false, false, ""), error);
        for (int i = 0; i < n; ++i)
            linker.addObjectFile("obj" + std::to_string(i) + ".o", error);
        linker.setOutputFile("bench.cof", error);
        linker.setMapFile("bench.map", error);
        if (!linker.link(error)) {
            std::fprintf(stderr, "bench_linker: the link failed: %s\n", error.c_str());
            std::exit(1);
        }
        elapsed = since(start);
    }
    const std::string clean = std::string("rm -rf '") + dir + "'";
    if (chdir("/") != 0 || std::system(clean.c_str()) != 0)
        std::exit(1);
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts;
    for (int a = 1; a < argc; ++a)
        counts.push_back(std::atoi(argv[a]));
    if (counts.empty())
        counts = {100, 1000};
    setQuiet(1);
    double previous = 0;
    int previousCount = 0;
    for (int n : counts) {
        const double ms = linkOnce(n);
        std::printf("%6d objects of 10 sections: %9.1f ms", n, ms);
        if (previous > 0)
            std::printf("   (%.1f times the inputs, %.1f times the time)", double(n) / previousCount, ms / previous);
        std::printf("\n");
        previous = ms;
        previousCount = n;
    }
    return 0;
}
