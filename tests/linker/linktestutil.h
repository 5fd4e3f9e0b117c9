// Shared helpers of the linker tests: objects built with the COFF library,
// a scratch directory, and a Linker set up from command-file text.
#ifndef LINKTESTUTIL_H
#define LINKTESTUTIL_H

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coff.h"
#include "linker.h"

// The bytes of a section's raw data.
std::vector<unsigned char> bytesOf(const Data &data);

// Device names of the tools' processor table, one per core family.
extern const char *const kAvrelDevice;   // 12-bit words, 512-word pages
extern const char *const kBexaDevice;    // 14-bit words
extern const char *const kCorraDevice;   // 16-bit words
extern const char *const kDalvoDevice;   // byte-addressed program memory
std::uint16_t deviceId(const std::string &device);

// An object under construction.
class ObjectBuilder {
public:
    explicit ObjectBuilder(const std::string &fileName, const std::string &device = kDalvoDevice);

    ObjectBuilder &generic();
    ObjectBuilder &processorId(std::uint16_t id);
    // A section of the kind (SCN_CODE ...) with flags or'ed in (STYP_ABS,
    // STYP_OVERLAY, ...), its bytes or a size of zero bytes.
    ObjectBuilder &section(const std::string &name, int kind, std::vector<unsigned char> bytes,
                           std::uint32_t flags = 0, std::uint32_t paddr = 0);
    ObjectBuilder &section(const std::string &name, int kind, std::uint32_t size, std::uint32_t flags = 0,
                           std::uint32_t paddr = 0);
    // A symbol; scnum 0 is an external reference when sclass is C_EXT.
    ObjectBuilder &symbol(const std::string &name, std::uint32_t value, std::int16_t scnum,
                          std::uint8_t sclass = C_EXT, std::uint16_t type = 0, std::uint8_t numaux = 0);
    ObjectBuilder &aux(const SymEntry &entry, int kind);
    // A ".file" symbol with its aux entry naming the source.
    ObjectBuilder &file(const std::string &source);
    ObjectBuilder &reloc(const std::string &section, std::uint32_t vaddr, std::uint32_t symndx,
                         std::uint16_t type, std::int16_t offset = 0);
    ObjectBuilder &line(const std::string &section, std::uint32_t srcndx, std::uint16_t lnno,
                        std::uint32_t paddr, std::uint32_t fcnndx = 0);

    // Number of the symbol-table entries so far (the index the next gets).
    std::uint32_t nextIndex() const { return static_cast<std::uint32_t>(cCoff.cSymbolTbl.size()); }
    Coff &coff() { return cCoff; }
    std::unique_ptr<Coff> take();
    // Lays the object out and writes it under its file name.
    void write();

private:
    std::uint32_t stringOffset(const std::string &text);
    Coff cCoff;
};

// A scratch directory that is the current directory while it lives.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string &path() const { return cPath; }
    void writeFile(const std::string &name, const std::string &text) const;
    std::string readFile(const std::string &name) const;

private:
    std::string cPath;
    std::string cOld;
};

// Collects what the messages write to std::cerr while it lives.
class CaptureErr {
public:
    CaptureErr();
    ~CaptureErr();
    std::string text() const;

private:
    std::ostringstream cText;
    std::streambuf *cOld;
};



// The link's processor, as the processor check would set it, and the memory
// widths that go with it.
void setProcessor(Linker &linker, const std::string &device);
// A section of the section table, as the inputs would give it.
void addTableSection(Linker &linker, const std::string &name, int kind, std::uint32_t size,
                     std::uint32_t flags = 0, std::uint32_t start = 0);
// A memory by its handler; the test fails when it is refused.
void addMemory(Linker &linker, const std::string &kind, const std::string &name, std::uint32_t start,
               std::uint32_t end, bool isProtected = false);
// Runs the phases of a link from loading the objects up to and including
// the named one ("checkMemoryAttributes", "mapSections", "loadSections",
// "checkBankParts", "buildCinitTable", "relocateSymbols", "relocateLineInfo", "mergeStringTbls",
// "buildExtSymDef", "checkParameterAgreement", "resolveExternals",
// "verifyRelocations", "checkAgreement", ...); 1 when all of them passed.
int runPhases(Linker &linker, std::string &error, const std::string &last);
#endif
