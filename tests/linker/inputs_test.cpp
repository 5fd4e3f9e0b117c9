// Input files, libraries, the processor check, the section table and the
// memory attributes of SECTION directives.
#include <gtest/gtest.h>

#include "archive.h"
#include "linktestutil.h"
#include "ltproc.h"
#include "toolmsg.h"

namespace {

// Runs the phases up to and including the memory-attribute check; the
// result of the last phase that ran.
int loadAll(Linker &linker, std::string &error)
{
    // The chain stops at the first phase that returns 0, so the error text is the one that phase
    // left. The order is needed: members can only be imported once objects and libraries are
    // loaded, and the processor has to be settled before the section table, whose code sizes
    // depend on the bytes per location. The && turns the result into 0 or 1.
    return linker.loadObjectFiles(error) && linker.loadLibraryFiles(error) &&
           linker.importLibraryMembers(error) && linker.checkProcessor(error) &&
           linker.buildSectionTable(error) && linker.checkMemoryAttributes(error);
}

// A fatal assertion only returns from the function it stands in. A failure in here is recorded,
// but the calling test carries on.
void addObjects(Linker &linker, std::initializer_list<const char *> names)
{
    std::string error;
    for (const char *name : names)
        ASSERT_TRUE(linker.addObjectFile(name, error)) << error;
}

// The builders are taken by value, so that whatever take() does to them leaves the caller's list
// as it was. makeSymbols has to succeed before the file is written, which rules out members that
// define the same symbol; the test with a duplicate definition builds its archive itself for that
// reason.
void writeLibrary(const std::string &path, std::vector<ObjectBuilder> members)
{
    Archive archive(path);
    for (ObjectBuilder &member : members)
        archive.cMemberList.push_back(member.take());
    ASSERT_EQ(archive.makeSymbols(), 1);
    ASSERT_EQ(archive.write(), 1);
}

// Names in the order of the linker's inputs, objects before imported members, so a comparison
// checks the order of import as well.
std::vector<std::string> inputNames(const Linker &linker)
{
    std::vector<std::string> names;
    for (const auto &input : linker.cCoff)
        names.push_back(input->cFileName);
    return names;
}

TEST(LinkInputs, ObjectFilesAreFoundInTheCurrentDirectoryThenTheLibraryPath)
{
    // The tests name their files relative to the current directory, so the scratch directory has
    // to exist before the first object is written.
    ScratchDir dir;
    ASSERT_EQ(system("mkdir -p objs"), 0);
    ObjectBuilder("a.o").section(".code", SCN_CODE, 2).write();
    ObjectBuilder("objs/b.o").section(".code", SCN_CODE, 2).write();

    Linker linker;
    std::string error;
    addObjects(linker, {"a.o", "b.o"});
    // The path may follow the objects it serves, because files are searched for when they are
    // loaded, not when they are named.
    ASSERT_TRUE(linker.addLibPath("objs", error));
    ASSERT_TRUE(linker.loadObjectFiles(error)) << error;
    // Loading replaces the names given with the paths found. b.o exists only in objs, so it comes
    // from the library path, while a.o is taken from the current directory.
    EXPECT_EQ(linker.cObjectFile, (std::vector<std::string>{"./a.o", "objs/b.o"}));
    EXPECT_EQ(inputNames(linker), (std::vector<std::string>{"./a.o", "objs/b.o"}));
}

TEST(LinkInputs, MissingFilesEndTheLoad)
{
    ScratchDir dir;
    ObjectBuilder("a.o").section(".code", SCN_CODE, 2).write();
    struct Case {
        std::vector<const char *> objects, libraries;
        const char *message;
    };
    // A name with a directory is not reduced to its last part: a.o exists, yet "sub/a.o" is
    // missing. The missing object is the second one, so a first file that loads does not hide the
    // failure.
    const std::vector<Case> cases = {
        {{}, {}, "no input object files specified."},
        {{"a.o", "missing.o"}, {}, "could not find file 'missing.o'."},
        {{"a.o", "sub/a.o"}, {}, "could not find file 'sub/a.o'."},
        // A library in the current directory needs a path or "." on the
        // library path.
        {{"a.o"}, {"rt.lib"}, "could not find file 'rt.lib'."},
    };
    // The library does exist in the current directory, so the last case fails because of where the
    // search looks, not because there is no file.
    writeLibrary("rt.lib", {});
    for (const Case &c : cases) {
        Linker linker;
        std::string error;
        for (const char *name : c.objects)
            ASSERT_TRUE(linker.addObjectFile(name, error));
        for (const char *name : c.libraries)
            ASSERT_TRUE(linker.addLibraryFile(name, error));
        // Either load may be the one that fails. The libraries are tried only when the objects
        // have loaded, so the message belongs to the first failure.
        EXPECT_FALSE(linker.loadObjectFiles(error) && linker.loadLibraryFiles(error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(LinkInputs, UnreadableObjectReportsItsOwnMessage)
{
    ScratchDir dir;
    dir.writeFile("bad.o", "not a coff file at all, but long enough to hold a header");
    Linker linker;
    // A starting text shows that the load empties the error itself: the reader of the file has
    // already reported the problem on the error stream, and the caller gets an empty text instead
    // of a second message.
    std::string error = "unchanged";
    addObjects(linker, {"bad.o"});
    CaptureErr err;
    EXPECT_FALSE(linker.loadObjectFiles(error));
    EXPECT_EQ(error, "");
    EXPECT_NE(err.text().find("Error - Coff file './bad.o' does not appear to be a valid COFF file."),
              std::string::npos)
        << err.text();
}

struct ProcessorCase {
    const char *what;
    // The order counts: it decides which input the link takes its processor from.
    std::vector<ObjectBuilder> inputs;
    const char *message;      // "" when the check passes
    const char *linkDevice;   // the link's processor when it passes
};

TEST(LinkInputs, ProcessorCheck)
{
    // An input marked generic agrees with any device of its family, but a plain device agrees only
    // with itself: 1D0316 joins kDalvoDevice when generic and is refused when not. The first input
    // that is not generic fixes the link's processor and is the one a refusal names, even when a
    // generic file came before it. If all are generic, the first input takes that role. An unknown
    // processor has a message of its own, wherever in the order it stands.
    const std::vector<ProcessorCase> cases = {
        {"one device", {ObjectBuilder("a.o", kBexaDevice)}, "", kBexaDevice},
        {"device and generic of its family",
         {ObjectBuilder("a.o", kDalvoDevice), ObjectBuilder("g.o", "1D0316").generic()},
         "",
         kDalvoDevice},
        {"generic first: the first device decides",
         {ObjectBuilder("g.o", "1D0316").generic(), ObjectBuilder("a.o", kDalvoDevice)},
         "",
         kDalvoDevice},
        {"all generic: the first input decides",
         {ObjectBuilder("g1.o", "1D0316").generic(), ObjectBuilder("g2.o", kDalvoDevice).generic()},
         "",
         "1D0316"},
        // A refusal names the input, what it is for, and the input the
        // link took its processor from.
        {"generic of another family",
         {ObjectBuilder("a.o", kDalvoDevice), ObjectBuilder("g.o", kBexaDevice).generic()},
         "processor types do not agree across all input files. File './g.o' is for any processor of the Bexa "
         "core family, the link (from './a.o') for processor 1D0332.",
         ""},
        {"two devices of one family",
         {ObjectBuilder("a.o", kDalvoDevice), ObjectBuilder("b.o", "1D0316")},
         "processor types do not agree across all input files. File './b.o' is for processor 1D0316, the link "
         "(from './a.o') for processor 1D0332.",
         ""},
        {"generic first: the device after it is named as the link's",
         {ObjectBuilder("g.o", "1D0316").generic(), ObjectBuilder("a.o", kDalvoDevice),
          ObjectBuilder("b.o", kBexaDevice)},
         "processor types do not agree across all input files. File './b.o' is for processor 1B209, the link "
         "(from './a.o') for processor 1D0332.",
         ""},
        {"all generic, two families",
         {ObjectBuilder("g1.o", kDalvoDevice).generic(), ObjectBuilder("g2.o", kBexaDevice).generic()},
         "processor types do not agree across all input files. File './g2.o' is for any processor of the Bexa "
         "core family, the link (from './g1.o') for any processor of the Dalvo core family.",
         ""},
        {"unknown first",
         {ObjectBuilder("a.o").processorId(0x7A35), ObjectBuilder("b.o")},
         "Unsupported processor type in file './a.o'",
         ""},
        {"unknown after the first device",
         {ObjectBuilder("a.o"), ObjectBuilder("b.o"), ObjectBuilder("c.o").processorId(0)},
         "Unsupported processor type in file './c.o'",
         ""},
    };
    for (const ProcessorCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        std::string error;
        // Copied from the const case, because adding the section changes the builder. Each input
        // gets a small code section, so that it is not an empty file.
        for (ObjectBuilder input : c.inputs) {
            input.section(".code", SCN_CODE, 2);
            input.write();
            ASSERT_TRUE(linker.addObjectFile(input.coff().cFileName, error));
        }
        // One memory of each kind, there only so that the widths handed to their free ranges can
        // be read after the check.
        ASSERT_TRUE(linker.addCodePage(Memory("page", 0, 0xFF, rom, false, false, ""), error));
        ASSERT_TRUE(linker.addDataBank(Memory("gpr", 0, 0xFF, ram, false, false, ""), error));
        ASSERT_TRUE(linker.loadObjectFiles(error)) << c.what << ": " << error;
        const int ok = linker.checkProcessor(error);
        if (*c.message) {
            EXPECT_EQ(ok, 0) << c.what;
            EXPECT_EQ(error, c.message) << c.what;
            // After a refusal there is no processor to compare, so the checks below are left out.
            continue;
        }
        ASSERT_EQ(ok, 1) << c.what << ": " << error;
        // Compared by device id, which shows that a generic input coming first gives way to a real
        // device after it.
        EXPECT_EQ(ltprocId(linker.cProcessor), deviceId(c.linkDevice)) << c.what;
        EXPECT_EQ(linker.cRomWidthBits, ltprocProgramWidth(linker.cProcessor));
        // Data memory is eight bits wide for each device in the table; only the program width
        // differs with the processor.
        EXPECT_EQ(linker.cRamWidthBits, 8u);
        // The memories know their width now.
        EXPECT_EQ(linker.cCodePage.front().freeRanges().front().getWidthBits(), linker.cRomWidthBits);
        EXPECT_EQ(linker.cDataBanks.front().freeRanges().front().getWidthBits(), 8u);
    }
}

TEST(LinkInputs, LineNumbersLieInTheirSectionInTheLinksLocations)
{
    // An object whose header gives no program-memory width reads its lines
    // in bytes; the link's processor counts 2 bytes per location: a line on
    // the third location of a 4-byte section is outside, as tq2cod would
    // find it.
    for (std::uint32_t address : {1u, 2u}) {
        ScratchDir dir;
        Linker linker;
        std::string error;
        ObjectBuilder input("a.o", kBexaDevice);
        // A width of zero is how the header says nothing about the program memory.
        input.coff().cOptHdr.rom_width_bits = 0;
        // Four bytes are locations 0 and 1 at two bytes each. Address 1 is inside by either
        // reading, while address 2 is inside when counted in bytes and outside when counted in
        // locations.
        input.section(".code", SCN_CODE, 4).file("a.c").line(".code", 0, 7, address);
        input.write();
        ASSERT_TRUE(linker.addObjectFile("a.o", error));
        CaptureErr err;
        // Loading succeeds for both addresses, as the file on its own is read in bytes and 2 is
        // less than 4.
        ASSERT_TRUE(linker.loadObjectFiles(error)) << err.text();
        // The same line entry is judged again once the processor is known. The refusal goes to the
        // error stream and leaves the error text empty, as for an unreadable file.
        EXPECT_EQ(linker.checkProcessor(error), address == 1 ? 1 : 0) << address;
        EXPECT_EQ(error, "");
        EXPECT_EQ(err.text(), address == 1 ? ""
                                           : "Error - Coff file './a.o' has a line number entry for address "
                                             "0x00000002 outside section '.code'.\n");
    }
}

struct TableCase {
    const char *what;
    // The first input that holds the section sets its attributes, and a later one is held against
    // them; a message names the two files in that order.
    std::vector<ObjectBuilder> inputs;
    const char *message;
    std::uint32_t size;  // of ".s" when the table is built
};

TEST(LinkInputs, SectionTableMergesSectionsByName)
{
    const std::uint32_t abs = STYP_ABS, ov = STYP_OVERLAY;
    // Parts add up, with code rounded to whole locations between parts but not after the last: on
    // two-byte locations, 3 grows to 4, plus 3 is 7, grows to 8, plus 1 is 9. Data parts are not
    // rounded, so 3 and 3 give 6. Overlay parts share one place, and the larger of 10 and 6
    // counts. Each refusal changes one attribute between the inputs; the overlays with starts 0x10
    // and 0x12 also differ in size, which is allowed. The size in a refused case is not looked at.
    const std::vector<TableCase> cases = {
        {"relocatable parts add up",
         {ObjectBuilder("a.o").section(".s", SCN_CODE, 10), ObjectBuilder("b.o").section(".s", SCN_CODE, 6)},
         "",
         16},
        {"overlay parts take the largest",
         {ObjectBuilder("a.o").section(".s", SCN_CODE, 10, ov), ObjectBuilder("b.o").section(".s", SCN_CODE, 6, ov)},
         "",
         10},
        {"odd parts on two-byte locations start at whole locations",
         {ObjectBuilder("a.o", kBexaDevice).section(".s", SCN_CODE, 3),
          ObjectBuilder("b.o", kBexaDevice).section(".s", SCN_CODE, 3),
          ObjectBuilder("c.o", kBexaDevice).section(".s", SCN_CODE, 1)},
         "",
         9},
        {"odd data parts stay byte-exact",
         {ObjectBuilder("a.o", kBexaDevice).section(".s", SCN_UDATA, 3),
          ObjectBuilder("b.o", kBexaDevice).section(".s", SCN_UDATA, 3)},
         "",
         6},
        {"overlay flags differ",
         {ObjectBuilder("a.o").section(".s", SCN_CODE, 2, ov), ObjectBuilder("b.o").section(".s", SCN_CODE, 2)},
         "section overlay types for '.s' do not match across input files. Files './a.o' and './b.o'.",
         0},
        {"absolute flags of an overlay differ",
         {ObjectBuilder("a.o").section(".s", SCN_CODE, 2, ov | abs, 0x10),
          ObjectBuilder("b.o").section(".s", SCN_CODE, 2, ov)},
         "section absolute types for '.s' do not match across input files. Files './a.o' and './b.o'.",
         0},
        {"absolute overlay starts differ",
         {ObjectBuilder("a.o").section(".s", SCN_CODE, 2, ov | abs, 0x10),
          ObjectBuilder("b.o").section(".s", SCN_CODE, 4, ov | abs, 0x12)},
         "starting addresses for absolute overlay section '.s' do not match across all input files. Files './a.o' and './b.o'.",
         0},
        {"types differ",
         {ObjectBuilder("a.o").section(".s", SCN_CODE, 2), ObjectBuilder("b.o").section(".s", SCN_ROMDATA, 2)},
         "section types for '.s' do not match across input files. Files './a.o' and './b.o'.",
         0},
        {"share flags differ",
         {ObjectBuilder("a.o").section(".s", SCN_UDATA, 2, STYP_SHARED), ObjectBuilder("b.o").section(".s", SCN_UDATA, 2)},
         "section share types for '.s' do not match across input files. Files './a.o' and './b.o'.",
         0},
        {"access flags differ",
         {ObjectBuilder("a.o").section(".s", SCN_UDATA, 2), ObjectBuilder("b.o").section(".s", SCN_UDATA, 2, STYP_ACCESS)},
         "section access types for '.s' do not match across input files. Files './a.o' and './b.o'.",
         0},
        {"absolute non-overlay in two inputs: the clash names the first that holds it",
         {ObjectBuilder("a.o").section(".s", SCN_CODE, 2, abs, 0x10), ObjectBuilder("b.o").section(".t", SCN_CODE, 2),
          ObjectBuilder("c.o").section(".s", SCN_CODE, 2, abs, 0x10)},
         "section '.s' type is non-overlay and absolute but occurs in more than one input file. Files './a.o' and "
         "'./c.o'.",
         0},
        {"unknown type",
         {ObjectBuilder("a.o").section(".s", SCN_UNKNOWN, 2)},
         "unknown section type for '.s' in file './a.o'.",
         0},
    };
    for (const TableCase &c : cases) {
        ScratchDir dir;
        Linker linker;
        std::string error;
        // Written from a copy, as the cases are const. The inputs are added in table order, on
        // which the file names in the messages depend.
        for (ObjectBuilder input : c.inputs) {
            input.write();
            ASSERT_TRUE(linker.addObjectFile(input.coff().cFileName, error));
        }
        // Both phases must pass before the table is built, so a failure below can only come from
        // the section table.
        ASSERT_TRUE(linker.loadObjectFiles(error) && linker.checkProcessor(error)) << c.what << ": " << error;
        const int ok = linker.buildSectionTable(error);
        if (*c.message) {
            EXPECT_EQ(ok, 0) << c.what;
            EXPECT_EQ(error, c.message) << c.what;
        } else {
            ASSERT_EQ(ok, 1) << c.what << ": " << error;
            // Indexing the map adds a zero entry for a name it lacks. No accepted case expects
            // zero, so a section missing from the table still fails here.
            EXPECT_EQ(linker.cScnSize[".s"], c.size) << c.what;
        }
    }
}

TEST(LinkInputs, SectionTableRecordsAttributes)
{
    ScratchDir dir;
    // Each section carries a different mix of flags, so an attribute recorded under the wrong name
    // would show. They are spread over code, ROM data and both kinds of data.
    ObjectBuilder("a.o")
        .section(".code", SCN_CODE, 4)
        .section(".abs", SCN_ROMDATA, 6, STYP_ABS | STYP_OVERLAY, 0x200)
        .section(".sh", SCN_UDATA, 2, STYP_SHARED)
        .section(".acc", SCN_IDATA, 1, STYP_ACCESS)
        .write();
    // The same absolute overlay as in a.o, at the same start but two bytes longer. The larger
    // size, 8, must end up both as the section's size and as its absolute size.
    ObjectBuilder("b.o").section(".abs", SCN_ROMDATA, 8, STYP_ABS | STYP_OVERLAY, 0x200).write();
    Linker linker;
    std::string error;
    addObjects(linker, {"a.o", "b.o"});
    ASSERT_TRUE(loadAll(linker, error)) << error;
    EXPECT_EQ(linker.cScnType[".code"], SCN_CODE);
    EXPECT_EQ(linker.cScnType[".abs"], SCN_ROMDATA);
    EXPECT_EQ(linker.cScnAbs[".abs"], 1u);
    EXPECT_EQ(linker.cScnOverlay[".abs"], 1u);
    EXPECT_EQ(linker.cScnAbsStart[".abs"], 0x200u);
    EXPECT_EQ(linker.cScnAbsSize[".abs"], 8u);
    EXPECT_EQ(linker.cScnSize[".abs"], 8u);
    EXPECT_EQ(linker.cScnShare[".sh"], 1u);
    EXPECT_EQ(linker.cScnAccess[".acc"], 1u);
    // Asked with count because indexing would create the entry. A relocatable section has no start
    // recorded, which is different from a start of zero.
    EXPECT_EQ(linker.cScnAbsStart.count(".code"), 0u);
}

TEST(LinkInputs, MemoryAttributesMustSuitTheSectionType)
{
    struct Case {
        const char *section;
        const char *rom;
        const char *ram;
        const char *message;
    };
    // Code and ROM data may only name a ROM memory, initialised and uninitialised data only a RAM
    // one. The case of .idata_x with both shows that a proper RAM memory does not excuse a ROM
    // memory beside it. The section .nosuch occurs in no input, so there is no type to hold its
    // attributes against and it passes with both.
    const std::vector<Case> cases = {
        {".code", "", "gpr", "section '.code' contains code and can not have a 'RAM' memory attribute specified in the linker command file."},
        {".idata_x", "page", "gpr", "section '.idata_x' contains initialized data and can not have a 'ROM' memory attribute specified in the linker command file."},
        {".udata", "page", "", "section '.udata' contains uninitialized data and can not have a 'ROM' memory attribute specified in the linker command file."},
        {".rom", "", "gpr", "section '.rom' contains initialized rom data and can not have a 'RAM' memory attribute specified in the linker command file."},
        {".nosuch", "page", "gpr", ""},
        {".code", "page", "", ""},
        {".idata_x", "", "gpr", ""},
    };
    // One object with the four section types serves all cases, so it is written once and loaded
    // afresh by each linker.
    ScratchDir dir;
    ObjectBuilder("a.o")
        .section(".code", SCN_CODE, 2)
        .section(".idata_x", SCN_IDATA, 2)
        .section(".udata", SCN_UDATA, 2)
        .section(".rom", SCN_ROMDATA, 2)
        .write();
    for (const Case &c : cases) {
        Linker linker;
        std::string error;
        addObjects(linker, {"a.o"});
        // Both memories have to be defined before the SECTION, which is refused if it names an
        // unknown one.
        ASSERT_TRUE(linker.addCodePage(Memory("page", 0, 0xFF, rom, false, false, ""), error));
        ASSERT_TRUE(linker.addDataBank(Memory("gpr", 0, 0xFF, ram, false, false, ""), error));
        ASSERT_TRUE(linker.addSectionDesc(SectionDesc(c.section, c.rom, c.ram), error));
        // The SECTION itself was accepted above. Its attributes can only be judged after loading,
        // when the type of the section is known from the inputs.
        EXPECT_EQ(loadAll(linker, error), *c.message ? 0 : 1) << c.section;
        EXPECT_EQ(error, c.message);
    }
}

TEST(LinkLibraries, MembersAreImportedForUndefinedSymbols)
{
    ScratchDir dir;
    ASSERT_EQ(system("mkdir -p libs"), 0);
    // main needs f; f (in first.lib) needs g; g is in both libraries, and
    // the library named first wins; h is defined nowhere.
    ObjectBuilder("main.o").section(".code", SCN_CODE, 2).symbol("f", 0, 0).symbol("h", 0, 0).write();
    // The last argument of symbol() is the number of the section that defines the name, counted
    // from 1; 0 leaves the name undefined, which makes it a request for a member.
    writeLibrary("libs/first.lib",
                 {ObjectBuilder("fmod").section(".code", SCN_CODE, 2).symbol("f", 0, 1).symbol("g", 0, 0),
                  ObjectBuilder("unused").section(".code", SCN_CODE, 2).symbol("u", 0, 1)});
    writeLibrary("libs/second.lib",
                 {ObjectBuilder("gmod").section(".code", SCN_CODE, 2).symbol("g", 0, 1)});
    writeLibrary("libs/third.lib",
                 {ObjectBuilder("gmod3").section(".code", SCN_CODE, 2).symbol("g", 0, 1)});

    Linker linker;
    std::string error;
    addObjects(linker, {"main.o"});
    // This library is named first but holds only g, which nobody asks for until fmod has come in
    // from first.lib. The import therefore has to return to a library it has already passed.
    ASSERT_TRUE(linker.addLibraryFile("second.lib", error));
    ASSERT_TRUE(linker.addLibraryFile("first.lib", error));
    ASSERT_TRUE(linker.addLibraryFile("third.lib", error));
    ASSERT_TRUE(linker.addLibPath("libs", error));
    // Passes although h is still undefined: these phases do not treat an unresolved name as an
    // error.
    ASSERT_TRUE(loadAll(linker, error)) << error;
    // "unused" stays out because nothing refers to u, and gmod3 stays out because second.lib is
    // named before third.lib and already supplies g.
    EXPECT_EQ(inputNames(linker), (std::vector<std::string>{"./main.o", "fmod", "gmod"}));
    EXPECT_EQ(linker.cLibraryFile,
              (std::vector<std::string>{"libs/second.lib", "libs/first.lib", "libs/third.lib"}));
}

TEST(LinkLibraries, UndefinedNamesAreImportedInNameOrder)
{
    ScratchDir dir;
    ObjectBuilder("main.o").section(".code", SCN_CODE, 2).symbol("zeta", 0, 0).symbol("alpha", 0, 0).write();
    // The object asks for zeta before alpha, and the library holds their members in that order
    // too. Only sorting by symbol name can bring in "a" before "z".
    writeLibrary("rt.lib", {ObjectBuilder("z").section(".code", SCN_CODE, 2).symbol("zeta", 0, 1),
                            ObjectBuilder("a").section(".code", SCN_CODE, 2).symbol("alpha", 0, 1)});
    Linker linker;
    std::string error;
    addObjects(linker, {"main.o"});
    // The "./" gives the library a path of its own, so it is found without a library path.
    ASSERT_TRUE(linker.addLibraryFile("./rt.lib", error));
    ASSERT_TRUE(loadAll(linker, error)) << error;
    EXPECT_EQ(inputNames(linker), (std::vector<std::string>{"./main.o", "a", "z"}));
}

TEST(LinkLibraries, ALibraryWithADuplicateDefinitionFailsTheLink)
{
    ScratchDir dir;
    ObjectBuilder("main.o").section(".code", SCN_CODE, 2).symbol("f", 0, 0).write();
    {
        // Written member by member: the librarian itself would refuse it.
        Archive archive("dup.lib");
        archive.cMemberList.push_back(ObjectBuilder("one").section(".code", SCN_CODE, 2).symbol("f", 0, 1).take());
        archive.cMemberList.push_back(ObjectBuilder("two").section(".code", SCN_CODE, 2).symbol("f", 0, 1).take());
        // Making the symbols complains about the duplicate on the error stream. The capture keeps
        // that out of the test's output, and the result is left unchecked because the file is
        // wanted all the same. The block ends the capture before the one that the test examines.
        CaptureErr quiet;
        archive.makeSymbols();
        ASSERT_EQ(archive.write(), 1);
    }
    Linker linker;
    std::string error = "unchanged";
    addObjects(linker, {"main.o"});
    ASSERT_TRUE(linker.addLibraryFile("./dup.lib", error));
    ASSERT_TRUE(linker.loadObjectFiles(error));
    CaptureErr err;
    // The duplicate ends the link while the library is being loaded, before any member is chosen,
    // so it does not matter that one definition of f would be enough. The message is on the error
    // stream and the error text is emptied.
    EXPECT_EQ(linker.loadLibraryFiles(error), 0);
    EXPECT_EQ(error, "");
    // Compared only up to the member names, which leaves their order in the message open.
    EXPECT_NE(err.text().find("Error - Symbol 'f' has multiple external definitions. Library './dup.lib', members "), std::string::npos)
        << err.text();
}

// A member that holds code at a vector (an absolute code section covering
// 0x00, 0x08 or 0x18) and that the link leaves out: a warning naming the
// library, the member, the vector and its section, unless an input of the
// link holds that vector. Absolute sections elsewhere, of other kinds or
// without bytes, imported members and links of other cores draw none.
TEST(LinkLibraries, AMemberLeftOutThatHoldsAVectorIsWarnedOf)
{
    const std::string tail = ", which no input of the link holds, but the link leaves the member out: no input "
                             "refers to a symbol that it defines. Link the member's object itself, or refer to a "
                             "symbol of the member (call a function of its file).";
    struct Case {
        const char *what;
        std::string device;
        bool mainRefers;             // main.o refers to 'isr' of the member
        // 0xFFFF serves as the mark for no section, because 0x00 is a real vector and could not.
        std::uint32_t mainVector;    // an absolute code section of main.o there (0xFFFF: none)
        int kind;
        std::uint32_t start, size;   // the member's absolute section
        bool second;                 // a second member at 0x18 besides
        std::vector<std::string> warnings;
    };
    // A section holds a vector when the vector lies within its bytes, not only at its start. From
    // 0x0E, ten bytes end at 0x17, just short of 0x18, so no vector is held. From 0x00, 0x20 bytes
    // cover all three, and as main.o holds 0x00 the warning lists the other two. Vectors of one
    // member share one warning, while two members draw one each, in library order.
    const std::vector<Case> cases = {
        {"a high vector left out", kDalvoDevice, false, 0xFFFF, SCN_CODE, 0x08, 4, false,
         {"Warning - library member './rt.lib(isr)' holds the high-priority interrupt vector 0x08 (section "
          "'high_vector' at 0x0008)" + tail}},
        {"the member imported", kDalvoDevice, true, 0xFFFF, SCN_CODE, 0x08, 4, false, {}},
        {"the vector held by an object", kDalvoDevice, false, 0x08, SCN_CODE, 0x08, 4, false, {}},
        {"an absolute section past the vectors", kDalvoDevice, false, 0xFFFF, SCN_CODE, 0x40, 4, false, {}},
        {"between the vectors", kDalvoDevice, false, 0xFFFF, SCN_CODE, 0x0E, 10, false, {}},
        {"romdata at a vector", kDalvoDevice, false, 0xFFFF, SCN_ROMDATA, 0x08, 4, false, {}},
        {"a section without bytes", kDalvoDevice, false, 0xFFFF, SCN_CODE, 0x08, 0, false, {}},
        {"another core's link", kBexaDevice, false, 0xFFFF, SCN_CODE, 0x08, 4, false, {}},
        {"one section over three vectors, the reset vector held", kDalvoDevice, false, 0x00, SCN_CODE, 0x00,
         0x20, false,
         {"Warning - library member './rt.lib(isr)' holds the high-priority interrupt vector 0x08 (section "
          "'high_vector' at 0x0000) and the low-priority interrupt vector 0x18 (section 'high_vector' at 0x0000)" +
          tail}},
        {"two members left out", kDalvoDevice, false, 0xFFFF, SCN_CODE, 0x00, 2, true,
         {"Warning - library member './rt.lib(isr)' holds the reset vector 0x00 (section 'high_vector' at 0x0000)" +
              tail,
          "Warning - library member './rt.lib(low)' holds the low-priority interrupt vector 0x18 (section "
          "'low_vector' at 0x0018)" + tail}},
    };
    // Needed for the text comparison in the cases: the warnings are printed only in verbose mode.
    setVerbose(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ObjectBuilder main("main.o", c.device);
        // main.o defines "main" and refers to nothing, so a member is imported only in the case
        // that adds the reference to isr.
        main.section(".code", SCN_CODE, 2).symbol("main", 0, 1);
        if (c.mainVector != 0xFFFF)
            main.section("vector", SCN_CODE, 4, STYP_ABS, c.mainVector);
        if (c.mainRefers)
            main.symbol("isr", 0, 0);
        main.write();
        std::vector<ObjectBuilder> members;
        members.emplace_back("isr", c.device);
        // Reached through back() each time, since adding a second member can move the vector's
        // elements and would leave a kept reference dangling. The symbol isr is defined in the
        // second section, the ordinary code, yet importing the member for it brings in its vector
        // section as well.
        members.back()
            .section("high_vector", c.kind, c.size, STYP_ABS, c.start)
            .section(".code_isr.o", SCN_CODE, 2)
            .symbol("high_vector", 0, 1)
            .symbol("isr", 0, 2);
        if (c.second) {
            members.emplace_back("low", c.device);
            members.back().section("low_vector", SCN_CODE, 4, STYP_ABS, 0x18).symbol("low_vector", 0, 1);
        }
        writeLibrary("rt.lib", members);
        Linker linker;
        std::string error;
        addObjects(linker, {"main.o"});
        ASSERT_TRUE(linker.addLibraryFile("./rt.lib", error));
        const int before = warningCount();
        CaptureErr capture;
        // A member left out is no error: the phase still succeeds, and only the warning count and
        // the text tell the cases apart.
        ASSERT_TRUE(runPhases(linker, error, "warnVectorMembersLeftOut")) << error;
        // The count includes warnings from earlier cases, so the difference is taken. It also
        // catches a warning that is counted without being printed.
        EXPECT_EQ(warningCount() - before, static_cast<int>(c.warnings.size()));
        std::string expected;
        for (const std::string &warning : c.warnings)
            expected += warning + "\n";
        // The whole text is compared, so an unexpected extra line fails the case, and a case
        // without warnings must print nothing.
        EXPECT_EQ(capture.text(), expected);
    }
    // Without /v the warning is counted, not shown.
    setVerbose(0);
    ScratchDir dir;
    // This object refers to nothing and holds no vector, so the member with 0x18 is left out and
    // exactly one warning is due.
    ObjectBuilder("main.o").section(".code", SCN_CODE, 2).write();
    writeLibrary("rt.lib", {ObjectBuilder("isr").section("v", SCN_CODE, 4, STYP_ABS, 0x18).symbol("v", 0, 1)});
    Linker linker;
    std::string error;
    addObjects(linker, {"main.o"});
    ASSERT_TRUE(linker.addLibraryFile("./rt.lib", error));
    const int before = warningCount();
    CaptureErr capture;
    ASSERT_TRUE(runPhases(linker, error, "warnVectorMembersLeftOut")) << error;
    EXPECT_EQ(warningCount() - before, 1);
    EXPECT_EQ(capture.text(), "");
}

TEST(LinkLibraries, InputsOfOneNameGetKeysOfTheirOwn)
{
    ScratchDir dir;
    // The two requests are met from different libraries whose members happen to have the same
    // name, so both inputs called "util" belong in the link.
    ObjectBuilder("main.o").section(".code", SCN_CODE, 2).symbol("f", 0, 0).symbol("g", 0, 0).write();
    writeLibrary("a.lib", {ObjectBuilder("util").section(".code", SCN_CODE, 3).symbol("f", 0, 1)});
    writeLibrary("b.lib", {ObjectBuilder("util").section(".code", SCN_CODE, 5).symbol("g", 0, 1)});
    Linker linker;
    std::string error;
    addObjects(linker, {"main.o"});
    ASSERT_TRUE(linker.addLibraryFile("./a.lib", error));
    ASSERT_TRUE(linker.addLibraryFile("./b.lib", error));
    ASSERT_TRUE(loadAll(linker, error)) << error;
    ASSERT_EQ(inputNames(linker), (std::vector<std::string>{"./main.o", "util", "util"}));
    // The first input of a name keeps the plain name as its key and the next one gets another. The
    // form of that key is left open; it only has to differ from those of the other inputs.
    EXPECT_EQ(linker.inputKey(1), "util");
    EXPECT_NE(linker.inputKey(2), "util");
    EXPECT_NE(linker.inputKey(2), linker.inputKey(0));
    // 2 from main.o, 3 and 5 from the two members. If the second "util" were taken for the first,
    // its part would be lost or counted wrongly.
    EXPECT_EQ(linker.cScnSize[".code"], 10u);
}

} // namespace
