// Helpers of the linker tests.
#include "linktestutil.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <functional>

#include <unistd.h>

#include "ltproc.h"

// Builds COFF objects in memory or on disk and prepares a Linker for tests, either by filling its
// tables directly or by running its phases. The chained ObjectBuilder calls fill the tables of one
// Coff, and take() or write() then lays it out. ScratchDir changes the current directory of the
// whole process, so relative names given to write(), writeFile() and readFile() land there while
// it lives. setProcessor(), addTableSection() and addMemory() let a test reach a later step
// without real inputs, whereas runPhases() starts from loading the objects.
const char *const kAvrelDevice = "1A240";   // 2048 words: 4 pages of 512
const char *const kBexaDevice = "1B209";    // 4096 words, 512 bytes of data
const char *const kCorraDevice = "1C326";
const char *const kDalvoDevice = "1D0332";

std::vector<unsigned char> bytesOf(const Data &data)
{
    return std::vector<unsigned char>(data.ptr(), data.ptr() + data.size());
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a void function. An unknown
// device is therefore recorded as a failure and the id for code 0 is still returned.
std::uint16_t deviceId(const std::string &device)
{
    std::uint8_t code = 0;
    EXPECT_EQ(ltprocLookup(device.c_str(), &code), 1) << device;
    return ltprocId(code);
}

// An unknown device does not fail here: the processor id and both widths then keep the values that
// Coff gave them.
ObjectBuilder::ObjectBuilder(const std::string &fileName, const std::string &device)
{
    cCoff.cFileName = fileName;
    cCoff.cFileHdr.f_magic = COFF_MAGIC;
    cCoff.cFileHdr.f_opthdr = OPTHSZ;
    std::uint8_t code = 0;
    if (ltprocLookup(device.c_str(), &code)) {
        cCoff.cOptHdr.proc_type = ltprocId(code);
        cCoff.cOptHdr.rom_width_bits = ltprocProgramWidth(code);
        cCoff.cOptHdr.ram_width_bits = ltprocDataWidth(code);
    }
    cCoff.cOptHdr.magic = 0x5678;
    cCoff.cOptHdr.vstamp = 1;
}

ObjectBuilder &ObjectBuilder::generic()
{
    cCoff.cFileHdr.f_flags |= F_GENERIC;
    return *this;
}

// Replaces the id alone. The ROM and RAM widths stay those of the constructor's device, so id and
// widths can be made to disagree.
ObjectBuilder &ObjectBuilder::processorId(std::uint16_t id)
{
    cCoff.cOptHdr.proc_type = id;
    return *this;
}

// Searches the table by text first, so a name used by several sections or symbols is entered once
// and shares one offset.
std::uint32_t ObjectBuilder::stringOffset(const std::string &text)
{
    for (const auto &entry : cCoff.cStringTbl) {
        if (entry.second == text)
            return entry.first;
    }
    return Coff::addString(cCoff.cStringTbl, text);
}

// Names must be unique within an object, because header and raw data are keyed by name: a second
// section of the same name would get a new number but replace the first one's header.
ObjectBuilder &ObjectBuilder::section(const std::string &name, int kind, std::vector<unsigned char> bytes,
                                      std::uint32_t flags, std::uint32_t paddr)
{
    scnhdr h;
    // A COFF name field holds 8 bytes, so a longer name must be in the string table before
    // setName() is handed that table.
    if (name.size() > 8)
        stringOffset(name);
    Coff::setName(h, cCoff.cStringTbl, name);
    setScnFlags(h, kind, false, false, false);
    // Or'ed in after setScnFlags() so that the bits of the kind stay set beside the caller's.
    h.s_flags |= flags;
    h.s_paddr = paddr;
    h.s_size = static_cast<std::uint32_t>(bytes.size());
    // Sections are numbered from 1 in the order of the calls, and symbol() takes these numbers as
    // scnum: the third section added is 3.
    const int number = static_cast<int>(cCoff.cScnNum.size()) + 1;
    cCoff.cScnNum[number] = name;
    cCoff.cScnHdr[name] = h;
    // An empty section has a header and a number but no raw data entry.
    if (!bytes.empty())
        cCoff.cRawData[name] = Data(static_cast<std::uint32_t>(bytes.size()), bytes.data());
    return *this;
}

// The size counts bytes, not program locations: 0x20 on a device with 14-bit words covers 16
// locations.
ObjectBuilder &ObjectBuilder::section(const std::string &name, int kind, std::uint32_t size,
                                      std::uint32_t flags, std::uint32_t paddr)
{
    return section(name, kind, std::vector<unsigned char>(size, 0), flags, paddr);
}

// numaux is only stored. The caller has to follow up with that many aux() calls, before any other
// symbol, to keep the table consistent.
ObjectBuilder &ObjectBuilder::symbol(const std::string &name, std::uint32_t value, std::int16_t scnum,
                                     std::uint8_t sclass, std::uint16_t type, std::uint8_t numaux)
{
    syment s;
    if (name.size() > 8)
        stringOffset(name);
    Coff::setName(s, cCoff.cStringTbl, name);
    s.n_value = value;
    s.n_scnum = scnum;
    s.n_sclass = sclass;
    s.n_type = type;
    s.n_numaux = numaux;
    cCoff.cSymbolTbl.push_back(SymEntry(s));
    // cAuxType runs parallel to cSymbolTbl, one element per entry. The 0 marks a symbol proper,
    // where aux() stores the kind of its entry.
    cCoff.cAuxType.push_back(0);
    return *this;
}

ObjectBuilder &ObjectBuilder::aux(const SymEntry &entry, int kind)
{
    cCoff.cSymbolTbl.push_back(entry);
    cCoff.cAuxType.push_back(kind);
    return *this;
}

// Takes two table indexes, the symbol and its aux entry. When this is the first call, the next
// symbol gets index 2.
ObjectBuilder &ObjectBuilder::file(const std::string &source)
{
    symbol(".file", 0, N_DEBUG, C_FILE, 0, 1);
    aux_file a;
    a.x_offset = stringOffset(source);
    return aux(SymEntry(a), AUX_FILE);
}

// symndx counts aux entries too, so take it from nextIndex() just before adding the symbol. Inside
// this method the plain name means the method itself, hence the leading colons on the struct.
ObjectBuilder &ObjectBuilder::reloc(const std::string &section, std::uint32_t vaddr, std::uint32_t symndx,
                                    std::uint16_t type, std::int16_t offset)
{
    ::reloc r;
    r.r_vaddr = vaddr;
    r.r_symndx = symndx;
    r.r_type = type;
    r.r_offset = offset;
    cCoff.cReloc[section].push_back(r);
    return *this;
}

ObjectBuilder &ObjectBuilder::line(const std::string &section, std::uint32_t srcndx, std::uint16_t lnno,
                                   std::uint32_t paddr, std::uint32_t fcnndx)
{
    coff_lineno l;
    l.l_srcndx = srcndx;
    l.l_lnno = lnno;
    l.l_paddr = paddr;
    l.l_fcnndx = fcnndx;
    // An fcnndx of 0 stands for no function, so a function symbol at index 0 cannot be expressed
    // through this call.
    l.l_flags = fcnndx != 0 ? LINENO_HASFCN : 0;
    cCoff.cLineInfo[section].push_back(l);
    return *this;
}

// Hands out a copy, and the builder keeps its own Coff. preWrite() has to come first so that the
// copy carries the finished layout.
std::unique_ptr<Coff> ObjectBuilder::take()
{
    cCoff.preWrite();
    return std::make_unique<Coff>(cCoff);
}

// A failed assertion returns from this method only; the calling test goes on with the failure
// recorded.
void ObjectBuilder::write()
{
    cCoff.preWrite();
    ASSERT_EQ(cCoff.write(), 1) << cCoff.cFileName;
}

ScratchDir::ScratchDir()
{
    // mkdtemp() replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tqlink-test.XXXXXX";
    const char *made = mkdtemp(tmpl);
    EXPECT_NE(made, nullptr);
    cPath = made ? made : "/tmp";
    char cwd[4096];
    // Read before the chdir() below, since the destructor has to find its way back.
    cOld = getcwd(cwd, sizeof cwd) ? cwd : "/";
    EXPECT_EQ(chdir(cPath.c_str()), 0);
}

ScratchDir::~ScratchDir()
{
    // Leaves the directory before it is removed, so that the process is not left in a deleted
    // current directory.
    if (chdir(cOld.c_str()) != 0)
        std::perror("chdir");
    const std::string command = "rm -rf '" + cPath + "'";
    if (std::system(command.c_str()) != 0)
        std::perror("rm");
}

// The name is not joined to cPath; it resolves against the current directory, as in readFile().
void ScratchDir::writeFile(const std::string &name, const std::string &text) const
{
    std::ofstream out(name, std::ios::binary);
    out << text;
}

// A file that cannot be opened reads as empty text, with no failure of its own.
std::string ScratchDir::readFile(const std::string &name) const
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Depends on cText being declared before cOld: the string buffer has to exist when it is
// installed. rdbuf() returns the buffer it replaced, which the destructor puts back.
CaptureErr::CaptureErr() : cOld(std::cerr.rdbuf(cText.rdbuf())) {}

// Runs before cText is destroyed, so std::cerr never points at a dead buffer. Nested captures must
// end in reverse order.
CaptureErr::~CaptureErr() { std::cerr.rdbuf(cOld); }

std::string CaptureErr::text() const { return cText.str(); }

// An unknown device returns before anything in the linker is changed.
void setProcessor(Linker &linker, const std::string &device)
{
    std::uint8_t code = 0;
    ASSERT_EQ(ltprocLookup(device.c_str(), &code), 1) << device;
    linker.cProcessor = code;
    linker.cFamily = ltprocFamily(code);
    linker.cRomWidthBits = static_cast<std::uint16_t>(ltprocProgramWidth(code));
    linker.cRamWidthBits = static_cast<std::uint16_t>(ltprocDataWidth(code));
    // Reaches only the memories already in the linker; this call does nothing for those added
    // later.
    for (Memory &m : linker.cCodePage)
        m.setWidthBits(linker.cRomWidthBits);
    for (std::list<Memory> *list : {&linker.cDataBanks, &linker.cShareBanks, &linker.cAccessBanks}) {
        for (Memory &m : *list)
            m.setWidthBits(linker.cRamWidthBits);
    }
}

void addTableSection(Linker &linker, const std::string &name, int kind, std::uint32_t size, std::uint32_t flags,
                     std::uint32_t start)
{
    linker.cScnSize[name] = size;
    linker.cScnType[name] = static_cast<std::uint8_t>(kind);
    linker.cScnAbs[name] = (flags & STYP_ABS) ? 1 : 0;
    linker.cScnShare[name] = (flags & STYP_SHARED) ? 1 : 0;
    linker.cScnOverlay[name] = (flags & STYP_OVERLAY) ? 1 : 0;
    linker.cScnAccess[name] = (flags & STYP_ACCESS) ? 1 : 0;
    // start counts only together with STYP_ABS. Without that flag it is ignored and no absolute
    // start or size is entered.
    if (flags & STYP_ABS) {
        linker.cScnAbsStart[name] = start;
        linker.cScnAbsSize[name] = size;
    }
}

// The memory has no fill. Kinds other than the three compared below go to addAccessBank(), and
// only CODEPAGE makes a rom memory.
void addMemory(Linker &linker, const std::string &kind, const std::string &name, std::uint32_t start,
               std::uint32_t end, bool isProtected)
{
    std::string error;
    const Memory m(name, start, end, kind == "CODEPAGE" ? rom : ram, isProtected, false, "");
    int ok = 0;
    if (kind == "CODEPAGE")
        ok = linker.addCodePage(m, error);
    else if (kind == "DATABANK")
        ok = linker.addDataBank(m, error);
    else if (kind == "SHAREBANK")
        ok = linker.addShareBank(m, error);
    else
        ok = linker.addAccessBank(m, error);
    EXPECT_EQ(ok, 1) << kind << " " << name << ": " << error;
}

int runPhases(Linker &linker, std::string &error, const std::string &last)
{
    using Phase = std::pair<const char *, std::function<int()>>;
    // The list order is the order of execution. The two phases that return nothing are wrapped to
    // yield 1, so they cannot stop the run.
    const std::vector<Phase> phases = {
        {"loadObjectFiles", [&] { return linker.loadObjectFiles(error); }},
        {"loadLibraryFiles", [&] { return linker.loadLibraryFiles(error); }},
        {"importLibraryMembers", [&] { return linker.importLibraryMembers(error); }},
        {"checkProcessor", [&] { return linker.checkProcessor(error); }},
        {"warnVectorMembersLeftOut", [&] { linker.warnVectorMembersLeftOut(); return 1; }},
        {"checkMemoryLimits", [&] { return linker.checkMemoryLimits(error); }},
        {"buildSectionTable", [&] { return linker.buildSectionTable(error); }},
        {"checkMemoryAttributes", [&] { return linker.checkMemoryAttributes(error); }},
        {"mapSections", [&] { return linker.mapSections(error); }},
        {"checkDeviceSize", [&] { return linker.checkDeviceSize(error); }},
        {"loadSections", [&] { return linker.loadSections(error); }},
        {"checkBankParts", [&] { return linker.checkBankParts(error); }},
        {"buildCinitTable", [&] { return linker.buildCinitTable(error); }},
        {"relocateSymbols", [&] { return linker.relocateSymbols(error); }},
        {"relocateLineInfo", [&] { return linker.relocateLineInfo(error); }},
        {"mergeStringTbls", [&] { linker.mergeStringTbls(); return 1; }},
        {"buildExtSymDef", [&] { return linker.buildExtSymDef(error); }},
        {"checkParameterAgreement", [&] { return linker.checkParameterAgreement(error); }},
        {"resolveExternals", [&] { return linker.resolveExternals(error); }},
        {"verifyRelocations", [&] { return linker.verifyRelocations(error); }},
        {"checkAgreement", [&] { return linker.checkAgreement(error); }},
        {"patchSections", [&] { return linker.patchSections(error); }},
        {"buildOutputScnNum", [&] { return linker.buildOutputScnNum(error); }},
        {"buildOutputSymbolTbl", [&] { return linker.buildOutputSymbolTbl(error); }},
        {"buildOutputRawData", [&] { return linker.buildOutputRawData(error); }},
        {"buildOutputLineInfo", [&] { return linker.buildOutputLineInfo(error); }},
        {"addRomInitSectionNames", [&] { return linker.addRomInitSectionNames(error); }},
        {"buildOutputScnHdrs", [&] { return linker.buildOutputScnHdrs(error); }},
        {"buildOutputHeaders", [&] { return linker.buildOutputHeaders(error); }},
    };
    for (const Phase &phase : phases) {
        // Stops at the first phase that returns 0 and leaves its message in error.
        if (!phase.second())
            return 0;
        // Compared after the phase has run, which makes the named phase part of the run.
        if (last == phase.first)
            return 1;
    }
    // Reached only after every phase has passed, so a misspelled name runs the whole link before
    // it fails.
    ADD_FAILURE() << "no phase named " << last;
    return 0;
}
