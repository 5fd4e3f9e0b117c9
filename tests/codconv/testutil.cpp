// Shared helpers of the COD converter tests.
#include "testutil.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ltproc.h"

namespace fs = std::filesystem;

// Runs before each test body. The old directory is noted first and each ASSERT leaves SetUp at
// once, so after a failure the members not yet reached are still empty; TearDown, which runs even
// then, relies on that.
void ScratchDirTest::SetUp()
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cOldDir = cwd;
    // mkdtemp needs the six X at the very end and overwrites them in place, hence the writable
    // buffer; the finished path is read back from it.
    std::string pattern = (fs::temp_directory_path() / "tq2cod-test.XXXXXX").string();
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    cDir = pattern;
    ASSERT_EQ(chdir(cDir.c_str()), 0);
}

void ScratchDirTest::TearDown()
{
    // Leave the directory before deleting it, or the next test's getcwd would start from one that
    // is gone.
    if (!cOldDir.empty()) {
        EXPECT_EQ(chdir(cOldDir.c_str()), 0);
    }
    std::error_code ignored;
    if (!cDir.empty()) {
        // A test may have taken rights away from its directory; without owner rights its entries
        // could not be deleted. Errors go into `ignored`, so cleaning up never fails a test.
        fs::permissions(cDir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(cDir, ignored);
    }
}

// A file that cannot be opened gives an empty string, just like an empty file; use fileExists to
// tell them apart.
std::string readFile(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string &name, const std::string &text)
{
    std::ofstream out(name, std::ios::binary);
    out << text;
}

bool fileExists(const std::string &name)
{
    std::error_code ignored;
    return fs::exists(name, ignored);
}

std::vector<std::string> listDirectory(const std::string &dir)
{
    std::vector<std::string> names;
    // Iteration order is unspecified, so the names are sorted below. Subdirectories are listed
    // too, and a missing directory throws.
    for (const auto &entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<unsigned char> bytes(std::initializer_list<unsigned> list)
{
    std::vector<unsigned char> out;
    for (unsigned b : list)
        out.push_back(static_cast<unsigned char>(b));
    return out;
}

std::vector<unsigned char> counting(std::size_t n, unsigned first)
{
    std::vector<unsigned char> out(n);
    // The cast wraps at 256: n = 4 from 254 gives 254, 255, 0, 1.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(first + i);
    return out;
}

CoffBuilder::CoffBuilder(const std::string &device, const std::string &fileName, std::uint16_t id)
{
    cCoff.cFileName = fileName;
    cCoff.cFileHdr.f_magic = COFF_MAGIC;
    cCoff.cFileHdr.f_opthdr = OPTHSZ;
    cCoff.cFileHdr.f_flags = F_EXEC;
    if (id != 0) {
        cCoff.cOptHdr.proc_type = id;
        return;
    }
    std::uint8_t code = 0;
    // ASSERT cannot be used in a constructor, so an unknown device is recorded as a failure and
    // building goes on with code 0.
    if (!ltprocLookup(device.c_str(), &code))
        ADD_FAILURE() << "no device " << device;
    cCoff.cOptHdr.proc_type = ltprocId(code);
    cCoff.cOptHdr.rom_width_bits = ltprocProgramWidth(code);
    cCoff.cOptHdr.ram_width_bits = 8;
}

CoffBuilder &CoffBuilder::section(const std::string &name, int kind, std::uint32_t paddr,
                                  const std::vector<unsigned char> &data)
{
    scnhdr h;
    // Coff::setName only looks long names up and ends the process when one is missing, so the
    // string must be added first.
    if (name.size() > 8)
        Coff::addString(cCoff.cStringTbl, name);
    Coff::setName(h, cCoff.cStringTbl, name);
    setScnFlags(h, kind, false, false, false);
    h.s_paddr = paddr;
    h.s_size = static_cast<std::uint32_t>(data.size());
    cCoff.cScnNum[++cSections] = name;
    cCoff.cScnHdr[name] = h;
    if (!data.empty())
        cCoff.cRawData[name] = Data(static_cast<std::uint32_t>(data.size()), data.data());
    return *this;
}

CoffBuilder &CoffBuilder::line(const std::string &section, int srcndx, int lnno, std::uint32_t paddr)
{
    coff_lineno l;
    l.l_srcndx = static_cast<std::uint32_t>(srcndx);
    l.l_lnno = static_cast<std::uint16_t>(lnno);
    l.l_paddr = paddr;
    cCoff.cLineInfo[section].push_back(l);
    return *this;
}

void CoffBuilder::setName(syment &s, const std::string &name)
{
    // Reuses a long name already in the table, since addString would append a second copy.
    if (name.size() > 8) {
        bool found = false;
        for (const auto &entry : cCoff.cStringTbl)
            found = found || entry.second == name;
        if (!found)
            Coff::addString(cCoff.cStringTbl, name);
    }
    Coff::setName(s, cCoff.cStringTbl, name);
}

int CoffBuilder::symbol(const std::string &name, std::uint32_t value, std::int16_t scnum, std::uint8_t sclass)
{
    syment s;
    setName(s, name);
    s.n_value = value;
    s.n_scnum = scnum;
    s.n_sclass = sclass;
    cCoff.cSymbolTbl.emplace_back(s);
    // cAuxType runs parallel to cSymbolTbl: one push for each entry, or later kinds belong to the
    // wrong entries.
    cCoff.cAuxType.push_back(AUX_NONE);
    return static_cast<int>(cCoff.cSymbolTbl.size() - 1);
}

int CoffBuilder::file(const std::string &source, std::uint32_t incline)
{
    syment s;
    setName(s, ".file");
    s.n_scnum = N_DEBUG;
    s.n_sclass = C_FILE;
    s.n_numaux = 1;
    cCoff.cSymbolTbl.emplace_back(s);
    cCoff.cAuxType.push_back(AUX_NONE);
    aux_file aux;
    aux.x_offset = Coff::addString(cCoff.cStringTbl, source);
    aux.x_incline = incline;
    cCoff.cSymbolTbl.emplace_back(aux);
    cCoff.cAuxType.push_back(AUX_FILE);
    // Two entries were pushed, so size - 2 is the ".file" symbol, the index line() expects as
    // srcndx.
    return static_cast<int>(cCoff.cSymbolTbl.size() - 2);
}

int CoffBuilder::eof() { return symbol(".eof", 0, N_DEBUG, 107); }
int CoffBuilder::list(std::uint32_t line) { return symbol(".list", line, N_DEBUG, 107); }
int CoffBuilder::nolist(std::uint32_t line) { return symbol(".nolist", line, N_DEBUG, 107); }
