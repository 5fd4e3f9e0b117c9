// The link's outputs: checked against the inputs and each other when the
// names are read, written through what was checked, and the map file put in
// place once, at the end (the error map only after a failure).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "linktestutil.h"
#include "outputfile.h"

namespace {

// A link of one object into out.cof, its map file out.map.
struct MapLink {
    ScratchDir dir;
    Linker linker;
    std::string error;

    explicit MapLink(bool resolves = true)
    {
        addMemory(linker, "CODEPAGE", "page", 0, 0x7FF);
        addMemory(linker, "DATABANK", "gpr", 0x20, 0x7F);
        ObjectBuilder object("a.o");
        object.section(".code", SCN_CODE, {0, 0});
        if (!resolves)
            object.symbol("nowhere", 0, 0, C_EXT);
        object.write();
        EXPECT_TRUE(linker.addObjectFile("a.o", error)) << error;
        EXPECT_TRUE(linker.setOutputFile("out.cof", error));
        EXPECT_TRUE(linker.setMapFile("out.map", error));
    }
    bool isLink(const char *name) const
    {
        struct stat st;
        return lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
    }
};

TEST(OutputNames, TheFilesCheckedAreTheFilesReplaced)
{
    // The names come to lead to an input between the check and the end of
    // the link: the input stays, the files the names named are replaced.
    for (const bool existed : {false, true}) {
        MapLink l;
        if (existed) {
            l.dir.writeFile("out.cof", "old executable");
            l.dir.writeFile("out.map", "old map");
        }
        const std::string input = l.dir.readFile("a.o");
        CaptureErr err;
        ASSERT_EQ(l.linker.loadAndCheck(l.error), 1) << l.error;
        for (const char *name : {"out.cof", "out.map"}) {
            unlink(name);
            ASSERT_EQ(symlink("a.o", name), 0);
        }
        ASSERT_EQ(l.linker.linkLoaded(l.error), 1) << l.error << err.text();
        EXPECT_EQ(l.dir.readFile("a.o"), input) << existed;
        EXPECT_FALSE(l.isLink("out.cof") || l.isLink("out.map")) << existed;
        EXPECT_EQ(l.dir.readFile("out.map").rfind("TQLINK 2.60, Linker\nLinker Map File", 0), 0u) << existed;
    }
}

TEST(OutputNames, TheConvertersOutputsAreCheckedWithTheLinks)
{
    // What tqlink's converters will write is refused before the link when
    // it would replace an input or the executable; nothing is written.
    struct Case {
        std::vector<std::pair<std::string, std::string>> converted;
        const char *link;  // a symbolic link made first, to a.o
        const char *refusal;
    };
    const Case cases[] = {
        {{{"Cod file", "x.cod"}, {"hex file", "x.hex"}}, "x.hex",
         "Hex file 'x.hex' would replace object file './a.o', which it is made from."},
        {{{"list file", "x.lst"}}, "x.lst", "List file 'x.lst' would replace object file './a.o', which it is made from."},
        {{{"Cod file", "out.cof"}}, nullptr, "Coff file 'out.cof' and Cod file 'out.cof' name the same file."},
        {{{"hex file", "out.map"}}, nullptr, "Map file 'out.map' and hex file 'out.map' name the same file."},
        {{{"Cod file", "x.cod"}, {"list file", "x.lst"}, {"hex file", "x.hex"}}, nullptr, ""},
    };
    for (const Case &c : cases) {
        MapLink l;
        if (c.link != nullptr) {
            ASSERT_EQ(symlink("a.o", c.link), 0);
        }
        l.linker.cConverterOutputs = c.converted;
        CaptureErr err;
        EXPECT_EQ(l.linker.link(l.error), *c.refusal == '\0' ? 1 : 0) << c.refusal;
        EXPECT_EQ(l.error, c.refusal);
        struct stat st;
        EXPECT_EQ(stat("out.cof", &st) == 0, *c.refusal == '\0') << c.refusal;
        // The engine only checks them: the converters write them.
        EXPECT_NE(stat("x.cod", &st), 0);
    }
}

TEST(OutputNames, TheErrorMapIsPutInPlaceOnlyWhenTheLinkFails)
{
    // Prepared right after placement, while the map file stays as it was.
    {
        MapLink l;
        l.dir.writeFile("out.map", "old map");
        ASSERT_EQ(runPhases(l.linker, l.error, "mapSections"), 1) << l.error;
        ASSERT_EQ(l.linker.checkOutputNames(l.error), 1) << l.error;
        ASSERT_EQ(l.linker.prepareErrorMap(), 1);
        EXPECT_EQ(l.dir.readFile("out.map"), "old map");
        l.linker.writeErrorMapFile();
        EXPECT_EQ(l.dir.readFile("out.map").rfind("TQLINK 2.60, Linker\nLinker Error Map File", 0), 0u);
    }
    // A link that fails after placement leaves it; one that succeeds, its
    // full map. No temporary stays beside either.
    for (const bool resolves : {false, true}) {
        MapLink l(resolves);
        l.dir.writeFile("out.map", "old map");
        CaptureErr err;
        EXPECT_EQ(l.linker.link(l.error), resolves ? 1 : 0) << l.error;
        const std::string map = l.dir.readFile("out.map");
        EXPECT_EQ(map.find("Linker Error Map File") != std::string::npos, !resolves) << map;
        EXPECT_EQ(map.find("Linker Map File") != std::string::npos, resolves) << map;
        EXPECT_NE(system("ls -A | grep -q tmp"), 0) << "a temporary stayed";
    }
}

} // namespace
