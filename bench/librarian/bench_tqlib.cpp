// Times a library of many members: the Archive class on its own (write, read
// with its symbol index, symbol lookups), then the tqlib program creating the
// library from object files and listing it.
//
//   bench_tqlib [members [symbols per member]]     (defaults: 1000, 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "archive.h"

// Generates objects in a scratch directory, saving each to disk and also moving it into an
// in-memory Archive. The archive is indexed, written, read back and searched within this process;
// the saved files then feed the separate program, which is spawned once to create a library and
// once to list it. The object files must therefore stay in place until both runs end. Only the
// program runs are held to a time limit.
extern char **environ;

namespace {

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// An object like a compiled module: 256 bytes of code with relocations, a
// ".file" symbol and external definitions with long names.
Coff module(int number, int symbols)
{
    Coff coff;
    coff.cFileName = "module_" + std::to_string(number);
    coff.cOptHdr.proc_type = 0x452A;
    coff.cOptHdr.rom_width_bits = 8;
    coff.cOptHdr.ram_width_bits = 8;
    const std::string code = ".code_" + std::to_string(number);
    scnhdr h;
    Coff::addString(coff.cStringTbl, code);
    Coff::setName(h, coff.cStringTbl, code);
    setScnFlags(h, SCN_CODE, false, false, false);
    coff.cScnNum[1] = code;
    coff.cScnHdr[code] = h;
    coff.cRawData[code] = Data(256);
    syment file;
    Coff::setName(file, coff.cStringTbl, ".file");
    file.n_scnum = N_DEBUG;
    file.n_sclass = C_FILE;
    // Announces one auxiliary record, which must be the very next slot of the symbol table. It
    // takes up an index of its own, so the first function symbol below gets index 2.
    file.n_numaux = 1;
    coff.cSymbolTbl.push_back(SymEntry(file));
    coff.cAuxType.push_back(0);
    aux_file aux;
    aux.x_offset = Coff::addString(coff.cStringTbl, coff.cFileName + ".c");
    coff.cSymbolTbl.push_back(SymEntry(aux));
    coff.cAuxType.push_back(AUX_FILE);
    for (int s = 0; s < symbols; ++s) {
        syment sym;
        sym.setLongName(Coff::addString(coff.cStringTbl,
                                        "function_" + std::to_string(number) + "_" + std::to_string(s)));
        // Places the functions 8 bytes apart: the default 20 run from offset 0 to 152, inside the
        // 256 bytes of code.
        sym.n_value = static_cast<std::uint32_t>(s * 8);
        sym.n_scnum = 1;
        sym.n_sclass = C_EXT;
        coff.cSymbolTbl.push_back(SymEntry(sym));
        coff.cAuxType.push_back(0);
    }
    // Relocations at offsets 0, 4, up to 76, each against symbol index 2, the first function after
    // the file symbol and its auxiliary record.
    for (int r = 0; r < 20; ++r)
        coff.cReloc[code].push_back(reloc{static_cast<std::uint32_t>(r * 4), 2, 0, RELOCT_CALL});
    coff.preWrite();
    coff.cFileHdr.f_opthdr = OPTHSZ;
    return coff;
}

// Runs the program with the arguments, its output going nowhere; its exit
// status, -1 when it cannot run.
int runProgram(const std::vector<std::string> &args)
{
    // Holds pointers into the strings of args, not copies, so args must outlive the spawn call.
    // The closing null pointer ends the list for the child.
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Redirects descriptor 1 only; standard error is inherited, so the program's error messages
    // still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // posix_spawn does not search PATH, so the first argument must be a path to the program. It
    // returns an error number, with 0 for success.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit status and also gives -1.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

int main(int argc, char **argv)
{
    const int members = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int symbols = argc > 2 ? std::atoi(argv[2]) : 20;
    // A writable array, since mkdtemp replaces the X characters in place; dir points into it.
    char dirTemplate[] = "/tmp/bench_tqlib.XXXXXX";
    const char *dir = mkdtemp(dirTemplate);
    if (dir == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string base = dir;
    int result = 0;

    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> objects;
    Archive archive(base + "/inproc.lib");
    for (int m = 0; m < members; ++m) {
        Coff coff = module(m, symbols);
        const std::string path = base + "/" + coff.cFileName + ".o";
        coff.cFileName = path;
        if (!coff.write())
            return 1;
        objects.push_back(path);
        // The full path was needed for saving the object; inside the archive it goes by its member
        // name instead.
        coff.cFileName = Archive::memberName(path);
        archive.cMemberList.push_back(std::make_unique<Coff>(std::move(coff)));
    }
    std::printf("objects  %9.1f ms  %d members, %d externals each\n", since(start), members, symbols);

    start = std::chrono::steady_clock::now();
    // The index is built before the write so that the file carries it; a failure in either ends
    // the run.
    if (!archive.makeSymbols() || !archive.write())
        return 1;
    std::printf("write    %9.1f ms  (Archive: index and write)\n", since(start));

    start = std::chrono::steady_clock::now();
    std::unique_ptr<Archive> back = Archive::make(base + "/inproc.lib");
    if (!back)
        return 1;
    std::printf("read     %9.1f ms  (Archive::make with the symbol index)\n", since(start));

    start = std::chrono::steady_clock::now();
    int found = 0;
    for (int m = 0; m < members; ++m) {
        // Looks up the first function of each module, a name that carries the module number and so
        // belongs to one member. The count is printed but does not affect the exit status.
        const std::string name = "function_" + std::to_string(m) + "_0";
        if (back->hasSymbol(name) && back->memberFor(name))
            ++found;
    }
    std::printf("lookup   %9.1f ms  (%d members copied out)\n", since(start), found);

    const std::string tqlib = std::string(TQ_BIN_DIR) + "/tqlib";
    // Without an executable program this part is skipped and the result stays 0.
    if (access(tqlib.c_str(), X_OK) == 0) {
        std::vector<std::string> create{tqlib, "/q", "/c", base + "/prog.lib"};
        create.insert(create.end(), objects.begin(), objects.end());
        start = std::chrono::steady_clock::now();
        const int created = runProgram(create);
        const double createTime = since(start);
        std::printf("tqlib /c %9.1f ms  status %d\n", createTime, created);
        start = std::chrono::steady_clock::now();
        const int listed = runProgram({tqlib, "/t", base + "/prog.lib"});
        const double listTime = since(start);
        std::printf("tqlib /t %9.1f ms  status %d\n", listTime, listed);
        // Times are in milliseconds, so a run of 1000.0 already fails, as does the -1 of a program
        // that could not run.
        if (created != 0 || listed != 0 || createTime >= 1000.0 || listTime >= 1000.0) {
            std::printf("FAILED: creating and listing must succeed, each well under a second\n");
            result = 1;
        }
    } else {
        std::printf("tqlib not built (%s): program runs skipped\n", tqlib.c_str());
    }

    // rmdir removes only an empty directory, so the files go first. When the program runs were
    // skipped there is no prog.lib, and the ignored unlink failure does not matter.
    for (const std::string &object : objects)
        unlink(object.c_str());
    unlink((base + "/inproc.lib").c_str());
    unlink((base + "/prog.lib").c_str());
    rmdir(dir);
    return result;
}
