// The output executable: section numbers, the symbol table of all inputs,
// the raw data with the images of initialised data and the .cinit table,
// line numbers, section headers and file headers.
//
// One section per input section name, in order of first appearance, each
// idata section followed by its image (RETLW words on the 12- and 14-bit
// cores); then .cinit, .stack and the .fill_N sections. The inputs' symbol
// tables follow each other with shifted indexes, each without its compile
// record (its last entries, so no index before them moves: the executable is
// the one the same objects without records give); an aux index of 0 stays 0.
// /s leaves out symbols and line numbers.
#include "linker.h"

#include <cstring>
#include <set>

#include "compilerecordread.h"
#include "ltinst.h"
#include "ltinstop.h"
#include "ltproc.h"
#include "tqassert.h"

namespace {

// Adds base to an index field of an aux entry; 0 means "no entry" and
// stays 0.
void shiftIndex(std::uint32_t &index, std::uint32_t base)
{
    if (index != 0)
        index += base;
}

// Adds base to the symbol indexes an aux entry of this kind holds; the bytes
// no field of its record names stay as they are.
template <class Aux, class Shift>
void shiftAux(SymEntry &entry, Shift shift)
{
    Aux aux = entry.get<Aux>();
    shift(aux);
    entry.set(aux);
}

void shiftAuxIndexes(SymEntry &entry, int kind, std::uint32_t base)
{
    switch (kind) {
    case AUX_TAG:
        shiftAux<aux_tag>(entry, [&](aux_tag &a) { shiftIndex(a.x_endndx, base); });
        break;
    case AUX_BOBF:
        shiftAux<aux_bobf>(entry, [&](aux_bobf &a) { shiftIndex(a.x_endndx, base); });
        break;
    case AUX_EOS:
        shiftAux<aux_eos>(entry, [&](aux_eos &a) { shiftIndex(a.x_tagndx, base); });
        break;
    case AUX_ARR:
        shiftAux<aux_arr>(entry, [&](aux_arr &a) { shiftIndex(a.x_tagndx, base); });
        break;
    case AUX_VAR:
        shiftAux<aux_var>(entry, [&](aux_var &a) { shiftIndex(a.x_tagndx, base); });
        break;
    case AUX_FCN:
        shiftAux<aux_fcn>(entry, [&](aux_fcn &a) {
            shiftIndex(a.x_tagndx, base);
            shiftIndex(a.x_endndx, base);
        });
        break;
    default:
        break;
    }
}

} // namespace

int Linker::buildOutputScnNum(std::string &error)
{
    (void)error;
    std::set<std::string> numbered;
    auto add = [&](const std::string &name) {
        if (numbered.insert(name).second)
            cOutput.cScnNum[static_cast<int>(numbered.size())] = name;
    };
    for (const auto &input : cCoff) {
        for (const auto &number : input->cScnNum) {
            add(number.second);
            if (cScnType[number.second] == SCN_IDATA)
                add(romInitSectionName(number.second));
        }
    }
    add(cCinitScnName);
    if (cHasStackDesc)
        add(cStackScnName);
    return 1;
}

int Linker::buildOutputSymbolTbl(std::string &error)
{
    (void)error;
    if (cStrip)
        return 1;
    std::map<std::string, int> outputNumber;
    for (const auto &entry : cOutput.cScnNum)
        outputNumber[entry.second] = entry.first;

    std::uint32_t base = 0;
    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        const Coff &input = *cCoff[i];
        cSymIndexBase[inputKey(i)] = base;
        const std::vector<SymEntry> &table = input.cSymbolTbl;
        // The compile record at the table's end stays out of the executable.
        const std::size_t kept = compileRecordStart(input);
        std::size_t at = 0;
        while (at < kept) {
            syment sym = table[at].sym();
            if (sym.n_scnum > 0) {
                const auto name = input.cScnNum.find(sym.n_scnum);
                if (name != input.cScnNum.end())
                    sym.n_scnum = static_cast<std::int16_t>(outputNumber[name->second]);
            }
            SymEntry copy = table[at];
            copy.set(sym);
            cOutput.cSymbolTbl.push_back(copy);
            cOutput.cAuxType.push_back(0);
            ++at;
            // Every aux entry of the symbol follows it; the first has the
            // layout that the symbol tells, the others are carried as they
            // are (marked with a kind that holds no index).
            const int kind = auxKind(sym);
            for (int k = 0; k < sym.n_numaux && at < kept; ++k, ++at) {
                SymEntry aux = table[at];
                if (k == 0)
                    shiftAuxIndexes(aux, kind, base);
                cOutput.cSymbolTbl.push_back(aux);
                cOutput.cAuxType.push_back(k == 0 && kind != AUX_NONE ? kind : AUX_EOBF);
            }
        }
        base += static_cast<std::uint32_t>(kept);
    }
    return 1;
}

namespace {

// One RETLW word per byte, little-endian.
Data retlwImage(const Data &bytes, std::uint8_t family)
{
    Data image(2 * bytes.size());
    for (std::uint32_t k = 0; k < bytes.size(); ++k) {
        std::uint16_t word = 0;
        ltinstSetOpcode(&word, RETLW, family);
        ltinstSetOperand0(&word, bytes.ptr()[k], family);
        putU16(image.ptr() + 2 * k, word);
    }
    return image;
}

} // namespace

int Linker::buildOutputRawData(std::string &error)
{
    (void)error;
    for (const auto &entry : cScnSize)
        cOutput.cRawData[entry.first] = Data(entry.second);
    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        Coff &input = *cCoff[i];
        for (const auto &number : input.cScnNum) {
            const std::string &name = number.second;
            if (cScnType[name] == SCN_UDATA)
                continue;
            const Memory *m = cScnMem[name];
            const std::uint32_t start = m->sectionStart(name);
            const std::uint32_t load = m->loadStart(inputKey(i), name);
            const std::uint32_t size = m->loadSize(inputKey(i), name);
            const Data &part = input.cRawData[name];
            TQ_ASSERT(size == part.size ());
            const std::uint64_t offset = static_cast<std::uint64_t>(bytesPerLoc(m->type())) * (load - start);
            Data &out = cOutput.cRawData[name];
            TQ_ASSERT(offset + size <= out.size ());
            if (size != 0)
                std::memcpy(out.ptr() + offset, part.ptr(), size);
        }
    }
    for (const auto &entry : cScnType) {
        if (entry.second != SCN_IDATA)
            continue;
        const Data &bytes = cOutput.cRawData[entry.first];
        const std::string image = romInitSectionName(entry.first);
        cOutput.cRawData[image] =
            romDataSize(bytes.size()) == bytes.size() ? bytes : retlwImage(bytes, cFamily);
    }
    cOutput.cRawData[cCinitScnName] =
        romDataSize(cCinitData.size()) == cCinitData.size() ? cCinitData : retlwImage(cCinitData, cFamily);
    if (cHasStackDesc)
        cOutput.cRawData[cStackScnName] = Data(cStackDesc.size());
    return 1;
}

int Linker::buildOutputLineInfo(std::string &error)
{
    (void)error;
    if (cStrip)
        return 1;
    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        const Coff &input = *cCoff[i];
        const std::uint32_t base = cSymIndexBase[inputKey(i)];
        for (const auto &number : input.cScnNum) {
            const std::string &name = number.second;
            if (cScnType[name] != SCN_CODE)
                continue;
            const auto lines = input.cLineInfo.find(name);
            if (lines == input.cLineInfo.end())
                continue;
            std::vector<coff_lineno> &out = cOutput.cLineInfo[name];
            for (coff_lineno line : lines->second) {
                line.l_srcndx += base;
                line.l_fcnndx += base;
                out.push_back(line);
            }
        }
    }
    return 1;
}

void Linker::setOutputName(scnhdr &header, const std::string &name)
{
    if (name.size() <= 8) {
        Coff::setName(header, cOutput.cStringTbl, name);
        return;
    }
    if (!cOutputNamesKnown) {
        for (const auto &entry : cOutput.cStringTbl)
            cOutputNameOffset.emplace(entry.second, entry.first);
        cOutputNamesKnown = true;
    }
    const auto found = cOutputNameOffset.find(name);
    if (found == cOutputNameOffset.end()) {
        // Reported and fatal, exactly as the library does it.
        Coff::setName(header, cOutput.cStringTbl, name);
        return;
    }
    header.setLongName(found->second);
}

void Linker::addOutputString(const std::string &text)
{
    const std::uint32_t offset = Coff::addString(cOutput.cStringTbl, text);
    if (cOutputNamesKnown)
        cOutputNameOffset.emplace(text, offset);
}

int Linker::addRomInitSectionNames(std::string &error)
{
    (void)error;
    for (const auto &entry : cScnType) {
        if (entry.second != SCN_IDATA)
            continue;
        const std::string image = romInitSectionName(entry.first);
        if (image.size() > 8)
            addOutputString(image);
    }
    return 1;
}

int Linker::buildOutputScnHdrs(std::string &error)
{
    (void)error;
    auto header = [this](const std::string &name, int kind, bool absolute, bool shared, bool access) {
        scnhdr &h = cOutput.cScnHdr[name];
        setOutputName(h, name);
        h.s_paddr = cScnMem[name]->sectionStart(name);
        h.s_vaddr = 0;
        setScnFlags(h, kind, absolute, shared, access);
    };
    for (const auto &entry : cScnType) {
        const std::string &name = entry.first;
        header(name, entry.second, cScnAbs[name] != 0, cScnShare[name] != 0, cScnAccess[name] != 0);
        if (entry.second == SCN_IDATA)
            header(romInitSectionName(name), SCN_ROMDATA, false, false, false);
    }
    header(cCinitScnName, SCN_ROMDATA, false, false, false);
    if (cHasStackDesc)
        header(cStackScnName, SCN_UDATA, false, false, false);
    return 1;
}

int Linker::buildOutputHeaders(std::string &error)
{
    (void)error;
    const Coff &first = *cCoff.front();
    cOutput.cFileHdr.f_magic = first.cFileHdr.f_magic;
    cOutput.cFileHdr.f_opthdr = OPTHSZ;
    cOutput.cFileHdr.f_flags = cStrip ? (F_EXEC | F_LNNO | F_NOSYMS) : F_EXEC;
    cOutput.cOptHdr.magic = first.cOptHdr.magic;
    cOutput.cOptHdr.vstamp = first.cOptHdr.vstamp;
    cOutput.cOptHdr.proc_type = ltprocId(cProcessor);
    cOutput.cOptHdr.rom_width_bits = cRomWidthBits;
    cOutput.cOptHdr.ram_width_bits = cRamWidthBits;
    cOutput.cFileName = cOutputFile;
    return 1;
}
