// Helpers of the librarian tests.
#include "libtestutil.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Deletes depth first, since rmdir removes only an empty folder. The type comes from lstat, not
// stat, so a symbolic link to a folder is unlinked itself and the tree it leads to is left alone.
// A folder that cannot be opened ends the call quietly.
void removeTree(const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        // Following ".." would climb out of the tree, and "." would recurse into the same folder
        // again.
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            removeTree(path);
        else
            unlink(path.c_str());
    }
    closedir(d);
    rmdir(dir.c_str());
}

// Pushes to the symbol table and cAuxType together, so one index serves both. `numaux` is only
// recorded: the caller must push that many auxiliary entries straight after, as makeObject does
// for ".file".
void addSymbol(Coff &coff, const std::string &name, std::int16_t scnum, std::uint8_t sclass,
               std::uint8_t numaux)
{
    syment s;
    // A COFF name field holds 8 bytes, so a name of 9 or more goes into the string table first.
    if (name.size() > 8)
        Coff::addString(coff.cStringTbl, name);
    Coff::setName(s, coff.cStringTbl, name);
    s.n_scnum = scnum;
    s.n_sclass = sclass;
    s.n_numaux = numaux;
    coff.cSymbolTbl.push_back(SymEntry(s));
    coff.cAuxType.push_back(0);
}

} // namespace

ScratchDir::ScratchDir()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tqlib-test.XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char *made = mkdtemp(buffer.data());
    if (made == nullptr)
        ADD_FAILURE() << "cannot create a scratch directory";
    // ADD_FAILURE does not stop the constructor, so cDir still gets a path, one where the
    // destructor should find nothing to remove.
    cDir = made != nullptr ? made : "/nonexistent";
}

ScratchDir::~ScratchDir() { removeTree(cDir); }

// The symbols run: ".file" and its auxiliary entry, `defs`, "local", `refs`. Two defs and no refs
// thus give five entries.
Coff makeObject(const std::string &name, const std::vector<std::string> &defs,
                const std::vector<std::string> &refs, std::uint32_t stamp)
{
    Coff coff;
    coff.cFileName = name;
    coff.cOptHdr.proc_type = 0x452A;
    coff.cOptHdr.rom_width_bits = 8;
    coff.cOptHdr.ram_width_bits = 8;
    scnhdr h;
    Coff::setName(h, coff.cStringTbl, ".code");
    setScnFlags(h, SCN_CODE, false, false, false);
    // Section number 1 is what the defined symbols and "local" refer to.
    coff.cScnNum[1] = ".code";
    coff.cScnHdr[".code"] = h;
    const unsigned char code[] = {0x12, 0x00, 0x00, 0xEF};
    coff.cRawData[".code"] = Data(sizeof code, code);

    addSymbol(coff, ".file", N_DEBUG, C_FILE, 1);
    aux_file file;
    file.x_offset = Coff::addString(coff.cStringTbl, name + ".c");
    coff.cSymbolTbl.push_back(SymEntry(file));
    coff.cAuxType.push_back(AUX_FILE);
    for (const std::string &def : defs)
        addSymbol(coff, def, 1, C_EXT, 0);
    addSymbol(coff, "local", 1, C_STAT, 0);
    for (const std::string &ref : refs)
        addSymbol(coff, ref, N_UNDEF, C_EXT, 0);
    coff.preWrite();
    coff.cFileHdr.f_opthdr = OPTHSZ;
    coff.cFileHdr.f_timdat = stamp;
    return coff;
}

// Works on its own copy, so the caller's object is unchanged by the write.
std::string imageOf(Coff coff)
{
    std::ostringstream out;
    EXPECT_EQ(coff.write(out, 0), 1);
    return out.str();
}

// A missing file reads as an empty string, just like an empty one.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Without members the result is the 8-byte signature alone. Images follow one another without
// padding, even after an odd length.
std::string libraryBytes(const std::vector<Coff> &members)
{
    std::string bytes = "!<arch>\n";
    for (const Coff &member : members) {
        const std::string image = imageOf(member);
        std::string header(AR_HEADER_SIZE, '\0');
        std::string name = member.cFileName + "/";
        // "old" becomes "old/" filled up with spaces; a name too long for the field is cut, losing
        // its slash.
        name.resize(AR_NAME_SIZE, ' ');
        header.replace(0, AR_NAME_SIZE, name);
        const std::string date = std::to_string(member.cFileHdr.f_timdat) + "l";
        header.replace(AR_DATE_OFFSET, date.size(), date);
        // An image of 300 bytes is recorded as "300l"; the rest of the field stays zero bytes.
        const std::string size = std::to_string(image.size()) + "l";
        header.replace(AR_SIZE_OFFSET, size.size(), size);
        header[278] = '`';
        header[279] = '\n';
        bytes += header + image;
    }
    return bytes;
}
