// The damage kinds of compile records (recorddamage.h) on an object that
// holds a symbol of every class and an entry of every kind: the verdict of
// the mutation test's rules on each changed record is the tools' reader's
// (readCompileRecord), and every kind of the record's table is damaged
// both ways, into a record the reader takes and one it refuses.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive.h"
#include "coff.h"
#include "compilerecord.h"
#include "compilerecordread.h"
#include "damage.h"
#include "recorddamage.h"
#include "recordmap.h"

namespace {

using namespace toolmutate;

struct Entry {
    const char *name;
    std::uint32_t value;
    std::uint16_t type;
};

// The bytes of an object whose table holds
//   0 'f'     an external function          1 'g'     a referenced function
//   2 'v'     a static variable             3 '.mine' a section reference
//   4 's'     a static function, aux 5      6 'cnt'   an external variable
//   7 'WREG'  a register                    8 'tbl'   an external romdata symbol
//   9 'lbl'   a label                       10 '.a_long_section' a section reference
//                                              with its name in the string table
// and then the record's entries given.
std::string object(const std::vector<Entry> &record)
{
    Coff coff;
    coff.cFileName = "a.o";
    coff.cFileHdr.f_magic = COFF_MAGIC;
    coff.cFileHdr.f_opthdr = OPTHSZ;
    const struct {
        const char *name;
        int kind;
    } sections[] = {{"code", SCN_CODE}, {"data", SCN_UDATA}, {"table", SCN_ROMDATA}};
    int number = 0;
    for (const auto &s : sections) {
        scnhdr h;
        Coff::setName(h, coff.cStringTbl, s.name);
        setScnFlags(h, s.kind, false, false, false);
        h.s_size = 4;
        coff.cScnNum[++number] = s.name;
        coff.cScnHdr[s.name] = h;
        if (s.kind != SCN_UDATA)
            coff.cRawData[s.name] = Data(4, std::vector<unsigned char>(4, 0x12).data());
    }
    auto symbol = [&](const std::string &name, std::uint32_t value, std::int16_t scnum, std::uint8_t sclass,
                      std::uint16_t type, std::uint8_t numaux = 0) {
        if (name.size() > 8)
            Coff::addString(coff.cStringTbl, name);
        syment s;
        Coff::setName(s, coff.cStringTbl, name);
        s.n_value = value;
        s.n_scnum = scnum;
        s.n_sclass = sclass;
        s.n_type = type;
        s.n_numaux = numaux;
        coff.cSymbolTbl.push_back(SymEntry(s));
        coff.cAuxType.push_back(AUX_NONE);
    };
    symbol("f", 0, 1, C_EXT, 0x20);
    symbol("g", 0, 0, C_EXT, 0x20);
    symbol("v", 0, 2, C_STAT, 4);
    symbol(".mine", 0, 0, C_EXT, 0);
    symbol("s", 2, 1, C_STAT, 0x20, 1);
    coff.cSymbolTbl.push_back(SymEntry(aux_fcn()));
    coff.cAuxType.push_back(AUX_FCN);
    symbol("cnt", 2, 2, C_EXT, 4);
    symbol("WREG", 0, 0, C_EXT, 12);
    symbol("tbl", 0, 3, C_EXT, 4);
    symbol("lbl", 2, 1, C_LABEL, 0);
    symbol(".a_long_section", 0, 0, C_EXT, 0);
    for (const Entry &e : record)
        symbol(e.name, e.value, N_DEBUG, 0, e.type);
    coff.preWrite();
    std::ostringstream out;
    EXPECT_EQ(coff.write(out, 0), 1);
    return out.str();
}

// A library of one member, that image.
std::string library(const std::string &image)
{
    std::string header(AR_HEADER_SIZE, ' ');
    header.replace(AR_NAME_OFFSET, 2, "a/");
    const std::string size = std::to_string(image.size());
    header.replace(AR_SIZE_OFFSET, size.size(), size);
    header.replace(AR_END_OFFSET, 2, "`\n");
    return std::string("!<arch>\n") + header + image;
}

// The record of the image at base of the bytes as the tools read it: true
// when taken, else the fault.
bool readRecord(const std::string &bytes, std::size_t base, std::string &fault)
{
    std::istringstream in(bytes);
    const std::unique_ptr<Coff> coff = Coff::make(in, base, "a.o");
    if (coff == nullptr) {
        fault = "not read";
        return false;
    }
    CompileRecord record;
    return readCompileRecord(*coff, record, fault);
}

// The kinds of the record entries that differ between two images at base:
// changed in place (their kind before and after) or appended.
std::set<std::string> changedKinds(const std::string &before, const std::string &after, std::size_t base)
{
    ImageRecord was, is;
    EXPECT_TRUE(mapRecord(before, base, was));
    EXPECT_TRUE(mapRecord(after, base, is));
    std::set<std::string> kinds;
    for (std::size_t i = 0; i < is.table.size(); ++i) {
        const TableEntry &e = is.table[i];
        const bool appended = i >= was.table.size();
        if (!appended && e.kind == was.table[i].kind && e.value == was.table[i].value && e.type == was.table[i].type)
            continue;
        if (e.kind != nullptr)
            kinds.insert(e.kind->tag);
        if (!appended && was.table[i].kind != nullptr)
            kinds.insert(was.table[i].kind->tag);
    }
    return kinds;
}

TEST(ToolmutateRecords, JudgeAsTheReaderAndDamageEveryKind)
{
    using namespace compilerecord;
    const std::string whole = object({{".tqcc", kStaticLocals, 0},
                                      {".romptr", 1, 0x8001},
                                      {".isr", 0, kIsrHigh},
                                      {".bank", 6, kBankGroup | 1},
                                      {".fn", 0, 0},
                                      {".call", 1, 0},
                                      {".call", 4, 0},
                                      {".keep", 6, 0},
                                      {".save", 3, 0},
                                      {".fn", 4, 0},
                                      {".keep", 2, 0}});
    std::string fault;
    ASSERT_TRUE(readRecord(whole, 0, fault)) << fault;
    // The executable as the linker writes it: without a record.
    const std::string executable = object({});
    Files project;
    for (const char *name : kObjects)
        project[name] = whole;
    project[kLibrary] = library(whole);
    project[kExecutable] = executable;
    const std::size_t memberBase = AR_SIGNATURE_SIZE + AR_HEADER_SIZE;

    struct Damage {
        const char *name;
        bool (*apply)(Mutant &, Rng &);
    };
    const Damage damages[] = {
        {"record entry", recordEntry}, {"record appended", recordAppended}, {"executable record", executableRecord}};
    // Per kind's tag: the mutants with a changed entry of it that the
    // reader refused, and those it took.
    std::map<std::string, int> refused, taken;
    for (const Damage &damage : damages) {
        for (std::uint64_t seed = 1; seed <= 1500; ++seed) {
            Rng rng(seed);
            Mutant m;
            m.files = project;
            if (!damage.apply(m, rng))
                continue;
            const std::size_t base = m.target == kLibrary ? memberBase : 0;
            const std::string &bytes = m.files.at(m.target);
            std::string why;
            const bool read = readRecord(bytes, base, why);
            ASSERT_EQ(m.expect == Expect::refusal, !read)
                << damage.name << " " << seed << ": " << m.what << ": the reader says '" << why << "'";
            if (m.expect == Expect::refusal) {
                EXPECT_EQ(m.refusal, std::string(kDamagedRecord));
            }
            for (const std::string &tag : changedKinds(project.at(m.target), bytes, base))
                ++(read ? taken : refused)[tag];
        }
    }
    for (const KindInfo &kind : kKinds) {
        EXPECT_GT(refused[kind.tag], 0) << "no damage of a '" << kind.tag << "' entry that the tools must refuse";
        EXPECT_GT(taken[kind.tag], 0) << "no change of a '" << kind.tag << "' entry that the tools take";
    }
}

} // namespace
