// Validators of the two device sets of the processor table: counts, size
// distributions, name order and form, identifiers, and how the sets differ.
#include "ltcore.h"
#include "ltprocset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using ltproc::DeviceSet;
using Histogram = std::map<uint32_t, int>;
using PairHistogram = std::map<std::pair<uint32_t, uint32_t>, int>;

// The histograms map a value to the number of devices that have it, so the counts of each filled
// histogram must add up to devices. For avrel the program sizes give 1 + 14 + 12 + 9 = 36. A
// change to the device table has to be carried into every histogram of the family at once.
struct FamilyExpectation {
    uint8_t family;
    int devices;
    Histogram programSizes;
    Histogram dataSizes;
    Histogram firstGpr;
    PairHistogram pairs;  // (program, data); empty when the set leaves them free
};

// The upper, digit and lower counts add up to devices, as do the device counts of the families: 3
// + 155 + 2 = 160 and 36 + 93 + 11 + 20 = 160 for the tools.
struct SetExpectation {
    const char *name;
    const DeviceSet *set;
    int devices;
    int upper, digit, lower;  // names by first character
    std::vector<FamilyExpectation> families;
};

// The list is a function-local static, built on the first call, so the references handed out stay
// valid for the whole run and it is ready whenever the test framework asks for the parameter
// names. It stores only the addresses of the device sets.
const std::vector<SetExpectation> &expectations()
{
    // Two families are the same in both sets and are written once; the sets differ in the Bexa and
    // Dalvo rows only.
    const FamilyExpectation avrel = {
        CORE_AVREL, 36,
        {{384, 1}, {512, 14}, {1024, 12}, {2048, 9}},
        {{32, 18}, {64, 6}, {80, 1}, {128, 11}},
        {{7, 13}, {8, 23}},
        {{{384, 32}, 1}, {{512, 32}, 14}, {{1024, 32}, 3}, {{1024, 64}, 6}, {{1024, 80}, 1},
         {{1024, 128}, 2}, {{2048, 128}, 9}}};
    const FamilyExpectation corra = {
        CORE_CORRA, 11, {{2048, 3}, {4096, 2}, {8192, 2}, {16384, 4}}, {{1024, 6}, {2048, 5}},
        {{32, 11}}, {}};
    // The position in this list is the test parameter: 0 selects the tools, 1 the compiler.
    static const std::vector<SetExpectation> kSets = {
        {"tools", &ltproc::kToolsSet, 160, 3, 155, 2,
         {avrel,
          {CORE_BEXA, 93,
           {{512, 8}, {1024, 15}, {2048, 29}, {4096, 28}, {6144, 2}, {8192, 11}},
           {{128, 1}, {256, 57}, {512, 35}},
           {{12, 6}, {32, 87}},
           {}},
          corra,
          {CORE_DALVO, 20,
           {{0, 2}, {16384, 6}, {32768, 8}, {65536, 2}, {131072, 2}},
           {{512, 4}, {768, 2}, {1536, 10}, {3840, 4}},
           {{0, 20}},
           {{{0, 1536}, 2}, {{16384, 512}, 4}, {{16384, 768}, 2}, {{32768, 1536}, 8},
            {{65536, 3840}, 2}, {{131072, 3840}, 2}}}}},
        {"compiler", &ltproc::kCompilerSet, 162, 3, 157, 2,
         {avrel,
          {CORE_BEXA, 92,
           {{512, 8}, {1024, 15}, {2048, 28}, {4096, 28}, {6144, 2}, {8192, 11}},
           {{128, 1}, {256, 57}, {512, 34}},
           {{12, 6}, {32, 86}},
           {}},
          corra,
          {CORE_DALVO, 23,
           {{0, 2}, {2048, 1}, {4096, 1}, {16384, 6}, {32768, 9}, {65536, 2}, {131072, 2}},
           {{256, 2}, {512, 4}, {768, 2}, {1536, 11}, {3840, 4}},
           {{0, 23}},
           {{{0, 1536}, 2}, {{2048, 256}, 1}, {{4096, 256}, 1}, {{16384, 512}, 4},
            {{16384, 768}, 2}, {{32768, 1536}, 9}, {{65536, 3840}, 2}, {{131072, 3840}, 2}}}}},
    };
    return kSets;
}

// The result is the rank of the name in the table order, so two ranks can be compared with <.
// Whatever is neither an upper-case letter nor a digit falls into group 2, an empty name included.
int group(const std::string &name)
{
    const unsigned char c = static_cast<unsigned char>(name[0]);
    return c >= 'A' && c <= 'Z' ? 0 : c >= '0' && c <= '9' ? 1 : 2;
}

// Folds only A to Z by arithmetic, so the result does not depend on the locale. The argument is a
// copy and the caller's name stays as it was.
std::string lowered(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// Device codes count from 1 because 0 means no device. The device at index 0 has code 1; index 255
// would wrap to 0, so a set can hold at most 255 devices.
uint8_t code(size_t index)
{
    return static_cast<uint8_t>(index + 1);
}

// The parameter is an index into expectations(), and each test body runs once per set.
class LtprocSet : public testing::TestWithParam<size_t> {
protected:
    const SetExpectation &expected() const { return expectations()[GetParam()]; }
    const DeviceSet &set() const { return *expected().set; }
};

TEST_P(LtprocSet, CountsPerFamily)
{
    // A wrong total ends the test here, since the family counts below would only repeat the same
    // failure.
    ASSERT_EQ(set().count, static_cast<size_t>(expected().devices));
    std::map<uint8_t, int> perFamily;
    for (size_t i = 0; i < set().count; ++i)
        ++perFamily[set().devices[i].family];
    for (const auto &f : expected().families)
        EXPECT_EQ(perFamily[f.family], f.devices) << "family " << int(f.family);
    // Checked after the loop over the expected families, this catches a device of a fifth,
    // unexpected family, which none of the comparisons above would look at.
    EXPECT_EQ(perFamily.size(), 4u);
}

// Whole maps are compared, so a size that nobody expects fails just as a wrong count does.
TEST_P(LtprocSet, SizeDistributions)
{
    for (const auto &f : expected().families) {
        SCOPED_TRACE(testing::Message() << "family " << int(f.family));
        // Declared inside the family loop so that each family starts from empty histograms.
        Histogram program, data, gpr;
        PairHistogram pairs;
        for (size_t i = 0; i < set().count; ++i) {
            const auto &d = set().devices[i];
            if (d.family != f.family)
                continue;
            ++program[d.programSize];
            ++data[d.dataSize];
            ++gpr[d.firstGpr];
            ++pairs[{d.programSize, d.dataSize}];
        }
        EXPECT_EQ(program, f.programSizes);
        EXPECT_EQ(data, f.dataSizes);
        EXPECT_EQ(gpr, f.firstGpr);
        // An empty expectation means that the combinations are not fixed; comparing it would fail
        // for any family that has devices.
        if (!f.pairs.empty()) {
            EXPECT_EQ(pairs, f.pairs);
        }
    }
}

// The expected counts round up, so a partly filled page or bank counts as a whole one. With banks
// of 32, a data size of 80 gives (80 + 31) / 32 = 3; a program size of 0 gives 0 pages.
TEST_P(LtprocSet, PagesAndBanksFollowFromTheSizes)
{
    for (size_t i = 0; i < set().count; ++i) {
        const uint8_t c = code(i);
        const auto &d = set().devices[i];
        SCOPED_TRACE(d.name);
        const uint32_t pageSize = ltproc::pageSize(set(), c);
        const uint32_t bankSize = ltproc::bankSize(set(), c);
        // Both sizes are divisors below, so a zero must end the test before the division.
        ASSERT_GT(pageSize, 0u);
        ASSERT_GT(bankSize, 0u);
        EXPECT_EQ(ltproc::pageCount(set(), c), (d.programSize + pageSize - 1) / pageSize);
        EXPECT_EQ(ltproc::bankCount(set(), c), (d.dataSize + bankSize - 1) / bankSize);
        // The limit of 4 is reached by a program size of 2048 with pages of 512 and by 8192 with
        // pages of 2048.
        EXPECT_LE(ltproc::pageCount(set(), c), 4u);
        EXPECT_GE(ltproc::bankCount(set(), c), 1u);
        // The largest data size, 3840, makes exactly 15 banks of 256.
        EXPECT_LE(ltproc::bankCount(set(), c), 15u);
        EXPECT_LE(d.programSize, 131072u);
        EXPECT_GE(d.dataSize, 32u);
        EXPECT_LE(d.dataSize, 3840u);
        // Data memory fits below the family's highest data address.
        EXPECT_LE(d.dataSize - 1, ltproc::maxDataAddress(set(), c));
        // The 1 is added on the right because the program size can be 0, where subtracting 1 would
        // wrap round. The data size above is at least 32 and has no such case.
        EXPECT_LE(d.programSize, ltproc::maxProgramAddress(set(), c) + 1);
        // An executable reaches past the program counter, never below it.
        EXPECT_GE(ltproc::maxImageAddress(set(), c), ltproc::maxProgramAddress(set(), c));
    }
}

// Each block picks out rows by one unusual property and ties their other fields to it. The
// counters keep a block from passing merely because no row reached it.
TEST_P(LtprocSet, TellingRows)
{
    int bexaGpr12 = 0;
    int bexaSingleBank = 0;
    int avrelPartialBank = 0;
    int avrelPartialPage = 0;
    for (size_t i = 0; i < set().count; ++i) {
        const uint8_t c = code(i);
        const auto &d = set().devices[i];
        SCOPED_TRACE(d.name);
        if (d.family == CORE_BEXA && d.firstGpr == 12) {
            ++bexaGpr12;
            EXPECT_TRUE(d.programSize == 512 || d.programSize == 1024);
            EXPECT_EQ(d.dataSize, 256u);
        }
        if (d.family == CORE_BEXA && ltproc::bankCount(set(), c) == 1) {
            ++bexaSingleBank;
            EXPECT_EQ(d.dataSize, 128u);
            EXPECT_EQ(d.programSize, 2048u);
        }
        // A size of 80 fills two banks of 32 and leaves 16, which still take a third bank.
        if (d.family == CORE_AVREL && d.dataSize % 32 != 0) {
            ++avrelPartialBank;
            EXPECT_EQ(d.dataSize, 80u);
            EXPECT_EQ(ltproc::bankCount(set(), c), 3u);
        }
        // The 384 words of program fill only part of a 512-word page, and that page is counted.
        if (d.family == CORE_AVREL && d.programSize % 512 != 0) {
            ++avrelPartialPage;
            EXPECT_EQ(d.programSize, 384u);
            EXPECT_EQ(ltproc::pageCount(set(), c), 1u);
        }
        // Without program memory the page count is 0, but page size and highest program address
        // keep the values of the family. Code that divides by the page size or masks with the
        // address therefore needs no special case for these devices.
        if (d.family == CORE_DALVO && d.programSize == 0) {
            EXPECT_EQ(ltproc::pageCount(set(), c), 0u);
            EXPECT_EQ(ltproc::pageSize(set(), c), 0x200000u);
            EXPECT_EQ(ltproc::maxProgramAddress(set(), c), 0x1FFFFFu);
            EXPECT_EQ(d.dataSize, 1536u);
        }
    }
    EXPECT_EQ(bexaGpr12, 6);
    EXPECT_EQ(bexaSingleBank, 1);
    EXPECT_EQ(avrelPartialBank, 1);
    EXPECT_EQ(avrelPartialPage, 1);
}

// A device code is its position in the table, so inserting or moving a row changes the codes of
// the rows behind it. The order checked here fixes where a new device has to go.
TEST_P(LtprocSet, NamesInCodeOrderAndWellFormed)
{
    int groups[3] = {0, 0, 0};
    // Holds the names in lower case. Lookup ignores case, so two names differing only in case
    // could not be told apart.
    std::set<std::string> folded;
    for (size_t i = 0; i < set().count; ++i) {
        const std::string name = set().devices[i].name;
        SCOPED_TRACE(name);
        // The length is asserted first, as group() judges a name by its first character.
        ASSERT_GE(name.size(), 5u);
        ASSERT_LE(name.size(), 8u);
        const int g = group(name);
        ++groups[g];
        for (char ch : name) {
            const bool digit = ch >= '0' && ch <= '9';
            const bool upper = ch >= 'A' && ch <= 'Z';
            const bool lower = ch >= 'a' && ch <= 'z';
            // Lower-case letters are allowed only in names that also begin with one; the other
            // names use capitals and digits.
            EXPECT_TRUE(digit || upper || (lower && g == 2)) << "character " << ch;
        }
        EXPECT_TRUE(folded.insert(lowered(name)).second) << "not unique ignoring case";
        if (i > 0) {
            const std::string before = set().devices[i - 1].name;
            // The comparison with the previous name is strict, so a repeated name fails as well as
            // a misplaced one.
            const int gb = group(before);
            // Upper-case, then digits, then lower-case; ascending bytes within.
            EXPECT_TRUE(gb < g || (gb == g && before < name)) << before << " before " << name;
        }
    }
    EXPECT_EQ(groups[0], expected().upper);
    EXPECT_EQ(groups[1], expected().digit);
    EXPECT_EQ(groups[2], expected().lower);
}

TEST_P(LtprocSet, IdentifiersUniqueInRangeAndInterleaved)
{
    std::set<uint16_t> ids;
    // Maps a family to its lowest and highest identifier.
    std::map<uint8_t, std::pair<uint16_t, uint16_t>> range;
    for (size_t i = 0; i < set().count; ++i) {
        const auto &d = set().devices[i];
        SCOPED_TRACE(d.name);
        EXPECT_NE(d.id, 0);
        EXPECT_GE(d.id, 0x242F);
        EXPECT_LE(d.id, 0xF370);
        EXPECT_TRUE(ids.insert(d.id).second) << "identifier listed twice";
        // The first device of a family sets both ends. Starting from a default pair of zeros would
        // leave the lowest identifier at 0 for good.
        auto it = range.find(d.family);
        if (it == range.end())
            range[d.family] = {d.id, d.id};
        else
            it->second = {std::min(it->second.first, d.id), std::max(it->second.second, d.id)};
        // Goes from code to identifier and back, which works only while no two devices share an
        // identifier.
        EXPECT_EQ(ltproc::codeFromId(set(), ltproc::id(set(), code(i))), code(i));
        EXPECT_EQ(ltproc::idKnown(set(), d.id), 1);
    }
    // The set is sorted, so its ends are the extremes. Together with the bounds in the loop this
    // shows that both limits are really reached.
    EXPECT_EQ(*ids.begin(), 0x242F);
    EXPECT_EQ(*ids.rbegin(), 0xF370);
    // No family keeps a range of identifiers to itself.
    for (const auto &a : range) {
        // Each pair is visited in both orders, so the lowest of either family must lie below the
        // highest of the other, which means that the ranges overlap. Ranges 1 to 5 and 6 to 9
        // would fail, because 6 is not below 5.
        for (const auto &b : range) {
            if (a.first != b.first) {
                EXPECT_LT(a.second.first, b.second.second) << int(a.first) << " vs " << int(b.first);
            }
        }
    }
}

TEST_P(LtprocSet, EveryDeviceFoundByItsName)
{
    for (size_t i = 0; i < set().count; ++i) {
        uint8_t found = 0;
        EXPECT_EQ(ltproc::lookup(set(), set().devices[i].name, &found), 1);
        EXPECT_EQ(found, code(i));
        const std::string folded = lowered(set().devices[i].name);
        // Cleared again so that the result of the first lookup cannot satisfy the second check.
        found = 0;
        EXPECT_EQ(ltproc::lookup(set(), folded.c_str(), &found), 1) << folded;
        EXPECT_EQ(found, code(i));
    }
}

TEST_P(LtprocSet, CodesThatNameNoDeviceGiveZero)
{
    // The codes tried are 0, the first one past the table (161 for the tools, 163 for the
    // compiler) and the largest a byte can hold.
    for (unsigned c : {0u, static_cast<unsigned>(set().count) + 1, 255u}) {
        const uint8_t none = static_cast<uint8_t>(c);
        SCOPED_TRACE(c);
        EXPECT_EQ(ltproc::family(set(), none), 0);
        EXPECT_EQ(ltproc::name(set(), none), nullptr);
        EXPECT_EQ(ltproc::id(set(), none), 0);
        // On a Bexa device address 0x1FF lies in bank 3 at offset 0x7F, so the zeros expected here
        // come from the code and not from the address.
        EXPECT_EQ(ltproc::bank(set(), none, 0x1FF), 0u);
        EXPECT_EQ(ltproc::bankOffset(set(), none, 0x1FF), 0);
        EXPECT_EQ(ltproc::isGpr(set(), none, 0x7F), 0);
        EXPECT_EQ(ltproc::programWidth(set(), none), 0u);
        EXPECT_EQ(ltproc::dataWidth(set(), none), 0u);
        EXPECT_EQ(ltproc::pageCount(set(), none), 0u);
        EXPECT_EQ(ltproc::programSize(set(), none), 0u);
        EXPECT_EQ(ltproc::pageSize(set(), none), 0u);
        EXPECT_EQ(ltproc::bankCount(set(), none), 0u);
        EXPECT_EQ(ltproc::dataSize(set(), none), 0u);
        EXPECT_EQ(ltproc::bankSize(set(), none), 0u);
        EXPECT_EQ(ltproc::maxProgramAddress(set(), none), 0u);
        EXPECT_EQ(ltproc::maxDataAddress(set(), none), 0u);
        EXPECT_EQ(ltproc::maxImageAddress(set(), none), 0u);
    }
    // Identifier 0 is what id() gives for an unused code, so it must not lead back to a device.
    EXPECT_EQ(ltproc::codeFromId(set(), 0), 0);
    EXPECT_EQ(ltproc::idKnown(set(), 0), 0);
}

// The values are indexes into expectations(); a set added there is tested only once its index is
// listed here. The names become part of the test names and must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothSets, LtprocSet, testing::Values(0u, 1u),
                         [](const testing::TestParamInfo<size_t> &info) {
                             return std::string(expectations()[info.param].name);
                         });

// The fields of one device without its name, so that the same device can be compared across sets
// whatever its code is in each.
struct Row {
    uint8_t family;
    uint16_t id;
    uint32_t program, data;
    uint16_t gpr;
    bool operator==(const Row &o) const
    {
        return family == o.family && id == o.id && program == o.program && data == o.data && gpr == o.gpr;
    }
};

// Keyed by the name exactly as stored. A repeated name would overwrite the earlier row, so the
// result relies on names being unique.
std::map<std::string, Row> rowsByName(const DeviceSet &set)
{
    std::map<std::string, Row> rows;
    for (size_t i = 0; i < set.count; ++i) {
        const auto &d = set.devices[i];
        rows[d.name] = Row{d.family, d.id, d.programSize, d.dataSize, d.firstGpr};
    }
    return rows;
}

TEST(LtprocSets, DifferByOneBexaAndThreeDalvoDevices)
{
    const auto tools = rowsByName(ltproc::kToolsSet);
    const auto compiler = rowsByName(ltproc::kCompilerSet);
    std::vector<Row> toolsOnly, compilerOnly;
    int common = 0;
    // This pass finds the common devices and those only the tools have; the pass over the
    // compiler's rows then finds the opposite difference.
    for (const auto &t : tools) {
        auto it = compiler.find(t.first);
        if (it == compiler.end()) {
            toolsOnly.push_back(t.second);
            continue;
        }
        ++common;
        EXPECT_TRUE(it->second == t.second) << t.first << " differs between the sets";
    }
    for (const auto &c : compiler) {
        if (!tools.count(c.first)) {
            compilerOnly.push_back(c.second);
            EXPECT_TRUE(c.first[0] >= '0' && c.first[0] <= '9') << c.first;
        }
    }
    // 159 common devices plus 1 make the 160 of the tools, and plus 3 the 162 of the compiler.
    EXPECT_EQ(common, 159);

    ASSERT_EQ(toolsOnly.size(), 1u);
    EXPECT_EQ(toolsOnly[0].family, CORE_BEXA);
    EXPECT_EQ(toolsOnly[0].program, 2048u);
    EXPECT_EQ(toolsOnly[0].data, 512u);
    EXPECT_EQ(toolsOnly[0].gpr, 32);
    EXPECT_EQ(ltproc::codeFromId(ltproc::kCompilerSet, toolsOnly[0].id), 0);

    ASSERT_EQ(compilerOnly.size(), 3u);
    // A multiset makes the check independent of the name order of the rows and still counts equal
    // pairs.
    std::multiset<std::pair<uint32_t, uint32_t>> sizes;
    for (const auto &r : compilerOnly) {
        EXPECT_EQ(r.family, CORE_DALVO);
        EXPECT_EQ(r.gpr, 0);
        // The linker does not know them.
        EXPECT_EQ(ltproc::idKnown(ltproc::kToolsSet, r.id), 0);
        sizes.insert({r.program, r.data});
    }
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(sizes, (std::multiset<std::pair<uint32_t, uint32_t>>{{32768, 1536}, {2048, 256}, {4096, 256}}));
}

TEST(LtprocSets, EachSetFindsOnlyItsOwnDevicesByName)
{
    struct Probe {
        const DeviceSet *from;   // the set that has the device
        const DeviceSet *other;  // the set that must not find it
    };
    const Probe probes[] = {{&ltproc::kToolsSet, &ltproc::kCompilerSet},
                            {&ltproc::kCompilerSet, &ltproc::kToolsSet}};
    int missing = 0;
    for (const auto &p : probes) {
        for (size_t i = 0; i < p.from->count; ++i) {
            const auto &d = p.from->devices[i];
            // Only devices whose identifier the other set lacks are of interest; the common ones
            // are skipped.
            if (ltproc::idKnown(*p.other, d.id))
                continue;
            ++missing;
            // 42 is a marker: a lookup that finds nothing must leave the output as it was.
            uint8_t c = 42;
            EXPECT_EQ(ltproc::lookup(*p.other, d.name, &c), 0) << d.name;
            EXPECT_EQ(c, 42);
            c = 0;
            EXPECT_EQ(ltproc::lookup(*p.from, d.name, &c), 1) << d.name;
            EXPECT_EQ(ltproc::id(*p.from, c), d.id);
        }
    }
    // One device from the tools and three from the compiler.
    EXPECT_EQ(missing, 4);
}

TEST(LtprocSets, CompilerDefaultDeviceIsCode141)
{
    const DeviceSet &cc = ltproc::kCompilerSet;
    // The code depends on the position in the compiler's table, so a device added or removed
    // before it changes this number.
    const uint8_t def = 141;
    ASSERT_EQ(ltproc::family(cc, def), CORE_DALVO);
    EXPECT_EQ(ltproc::programSize(cc, def), 32768u);
    EXPECT_EQ(ltproc::pageCount(cc, def), 1u);
    EXPECT_EQ(ltproc::dataSize(cc, def), 1536u);
    // 1536 bytes in banks of 256 make 6.
    EXPECT_EQ(ltproc::bankCount(cc, def), 6u);
    EXPECT_EQ(ltproc::programWidth(cc, def), 8u);
    EXPECT_EQ(ltproc::dataWidth(cc, def), 8u);
    int dalvoBefore = 0;
    for (uint8_t c = 1; c < def; ++c)
        dalvoBefore += ltproc::family(cc, c) == CORE_DALVO;
    EXPECT_EQ(dalvoBefore, 3) << "the default is the fourth Dalvo device";
    // It is common to both sets: the tools know its identifier and name.
    const uint8_t inTools = ltproc::codeFromId(ltproc::kToolsSet, ltproc::id(cc, def));
    ASSERT_NE(inTools, 0);
    EXPECT_STREQ(ltproc::name(ltproc::kToolsSet, inTools), ltproc::name(cc, def));
}

TEST(LtprocSets, ACommonDeviceCanHaveAnotherCodeInEachSet)
{
    int moved = 0;
    for (size_t i = 0; i < ltproc::kCompilerSet.count; ++i) {
        // A result of 0 means that the tools lack the device, which is not a move. A device that
        // only one set has shifts the codes of those after it, so a code has a meaning only
        // together with its set; identifiers carry over.
        const uint8_t inTools = ltproc::codeFromId(ltproc::kToolsSet, ltproc::kCompilerSet.devices[i].id);
        if (inTools != 0 && inTools != code(i))
            ++moved;
    }
    EXPECT_GT(moved, 0);
}

TEST(LtprocSets, FamilyNameIsNoDeviceName)
{
    for (const DeviceSet *set : {&ltproc::kToolsSet, &ltproc::kCompilerSet}) {
        for (const char *name : {"Dalvo", "DALVO", "dalvo", "Bexa", "Corra", "Avrel"}) {
            // 77 is a marker that a failed lookup has to leave in place.
            uint8_t c = 77;
            EXPECT_EQ(ltproc::lookup(*set, name, &c), 0) << name;
            EXPECT_EQ(c, 77);
        }
    }
}

} // namespace
