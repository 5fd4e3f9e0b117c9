// The code generator's interface: the declaration and pragma actions through
// the selector, and the phases from the trees to the object file.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "coff.h"
#include "codegen.h"
#include "genlayer.h"
#include "genpragma.h"
#include "ocode_fixture.h"
#include "selector.h"

namespace {

class CodegenTest : public OcodeTest {
protected:
    void TearDown() override
    {
        // The trees go first, then whatever the code generator still holds, then the base fixture.
        // This also runs after tests that have called releaseCodeGenerator themselves, so a
        // repeated release has to be harmless.
        freePcodellList(list);
        releaseCodeGenerator();
        OcodeTest::TearDown();
    }

    // Appends a tree to the unit.
    PcodellNode *tree(int opcode, int32_t line = 1)
    {
        PcodellNode *node = newPcodellNode(opcode, nullptr, nullptr, at(line));
        PcodellList *item = newPcodellListItem(node);
        // The head may only be known from the return value, so it is stored back after each
        // append.
        list = list == nullptr ? item : appendPcodellList(list, item);
        return node;
    }
    PcodellNode *declaration(SymtblEntry *sym, int32_t line = 1)
    {
        PcodellNode *node = tree(I_DECL, line);
        node->data.decl.sym = sym;
        node->data.decl.flags = sym->storage == STORAGE_EXTERN ? DECL_EXTERN : 0;
        return node;
    }
    // An address of 0 counts as given. The default of -1 clears addressGiven and stores 0, so the
    // flag alone tells "no address" from "address 0".
    PcodellNode *sectionPragma(uint8_t type, char *name, int32_t line, int32_t access = 0, int32_t address = -1)
    {
        PcodellNode *node = tree(I_PRAGMA, line);
        node->data.pragma.kind = PRAGMA_SECTION;
        node->data.pragma.section.type = type;
        node->data.pragma.section.name = name;
        node->data.pragma.section.access = access;
        node->data.pragma.section.addressGiven = address >= 0;
        node->data.pragma.section.address = address >= 0 ? address : 0;
        return node;
    }
    // The kinds and section names of the list after ocOpen's records.
    static std::vector<std::string> records()
    {
        std::vector<std::string> result;
        const OCode *r = ocListHead();
        // The opening records are passed over by count, so a change in what ocOpen adds shifts
        // every result. A list shorter than that gives an empty vector.
        for (int skip = 0; skip < 6 && r != nullptr; ++skip)
            r = r->next;
        for (; r != nullptr; r = r->next) {
            switch (r->type) {
            case OC_SECTION:
                result.push_back(std::string("section ") + r->data.section.name + " access " +
                                 std::to_string(r->data.section.access));
                break;
            case OC_DECL:
                result.push_back(std::string("decl ") + r->data.decl.sym->name);
                break;
            case OC_LIST:
                result.push_back("list");
                break;
            case OC_NOLIST:
                result.push_back("nolist");
                break;
            default:
                // Kinds without a case of their own appear by number, so an unexpected record
                // fails the comparison instead of vanishing.
                result.push_back("kind " + std::to_string(r->type));
                break;
            }
        }
        return result;
    }

    PcodellList *list = nullptr;
};

TEST_F(CodegenTest, DeclarationsAndPragmasBecomeRecords)
{
    SymtblEntry *x = variable("x", basic(BT_INT, BF_SIGNED));
    SymtblEntry *y = variable("y", basic(BT_INT, BF_SIGNED));
    y->idata = bytes({1, 0});
    SymtblEntry *e = variable("e", basic(BT_INT, BF_SIGNED), STORAGE_EXTERN);
    char data[] = "data";
    declaration(x, 1);
    tree(I_PRAGMA, 2)->data.pragma.kind = PRAGMA_NOLIST;
    declaration(e, 3);
    sectionPragma(SECTION_IDATA, data, 4, 0, 0x300);
    declaration(y, 5);
    sectionPragma(SECTION_IDATA, nullptr, 6);
    tree(I_PRAGMA, 7)->data.pragma.kind = PRAGMA_LIST;
    tree(I_NOP, 8);
    ocOpen();
    EXPECT_EQ(capture([&] { selectorGenerate(list); }), 0u);
    EXPECT_EQ(output, "");
    EXPECT_EQ(records(), (std::vector<std::string>{"decl x", "nolist", "section data access 0", "decl y",
                                                    "section .idata_unit.o access 0", "list"}));
    EXPECT_STREQ(y->sectionName, "data");
    EXPECT_EQ(y->bank, 3u);
    EXPECT_STREQ(x->sectionName, ".udata_unit.o");
}

TEST_F(CodegenTest, NamelessDataSectionsFollowTheDefaultRange)
{
    setDefaultRange(RAM_LOC, NEAR_RANGE);
    ocOpen();
    struct Case {
        uint8_t type;
        int32_t access;  // the pragma's
        const char *record;
    };
    char named[] = "mine";
    const Case cases[] = {
        {SECTION_UDATA, 0, "section .udata_unit.o access 1"},
        {SECTION_IDATA, 0, "section .idata_unit.o access 1"},
        {SECTION_ROMDATA, 1, "section .romdata_unit.o access 1"},
        {SECTION_CODE, 0, "section .code_unit.o access 0"},
    };
    // The two RAM rows pass access 0 and get 1 from the near default range. The other two rows get
    // back the access they pass in.
    for (const Case &c : cases) {
        Pragma pragma{};
        pragma.kind = PRAGMA_SECTION;
        pragma.section.type = c.type;
        pragma.section.access = c.access;
        genPragma(&pragma, at(3));
        EXPECT_EQ(records().back(), c.record);
    }
    Pragma pragma{};
    pragma.kind = PRAGMA_SECTION;
    pragma.section.type = SECTION_UDATA;
    pragma.section.name = named;
    genPragma(&pragma, at(4));
    EXPECT_EQ(records().back(), "section mine access 0");
    EXPECT_EQ(ocListTail()->pos.line, 4);
}

TEST_F(CodegenTest, DiagnosticsNameTheDeclaration)
{
    declaration(variable("ok", basic(BT_CHAR, BF_SIGNED)), 2);
    declaration(variable("q", basic(BT_CHAR, BF_SIGNED, RAM_LOC, NEAR_RANGE)), 4);
    ocOpen();
    // An error is printed but does not stop the run, so capture still returns 0; it returns a
    // number only for a fatal diagnostic, as 155 below.
    EXPECT_EQ(capture([&] { selectorGenerate(list); }), 0u);
    EXPECT_EQ(output, "unit.c:4:Error [1303] 'near' symbol 'q' in non-access section '.udata_unit.o'\n");
}

TEST_F(CodegenTest, FromTreesToTheObject)
{
    initCodeGenerator();
    SymtblEntry *x = variable("x", basic(BT_INT, BF_SIGNED));
    x->idata = bytes({0x34, 0x12});
    declaration(x, 1);
    // The type is copied before emitting because the emitter takes records off the list as it
    // writes them, so head must not be read afterwards.
    uint8_t headType = 0;
    EXPECT_EQ(capture([&] {
                  OCode *head = runOptimizer(generateCode(list));
                  headType = head->type;
                  emitOCodeList(head);
              }),
              0u);
    EXPECT_EQ(headType, OC_START);
    // Each record left the list once written, but the end record.
    EXPECT_EQ(ocListHead(), ocListTail());
    EXPECT_EQ(ocListTail()->type, OC_END);
    EXPECT_EQ(emitterState(), nullptr);  // the emitter freed its state at the end
    // The object is read back only after this call has closed the list.
    finishCodeGenerator(0);
    EXPECT_EQ(ocIsOpen(), 0);
    std::unique_ptr<Coff> coff = Coff::make(path("unit.o"));
    ASSERT_NE(coff, nullptr);
    EXPECT_EQ(coff->verify(), 1);
    const Data &bytes = coff->cRawData.at(".idata_unit.o");
    // The size is asserted first so that the two reads below stay inside the section. The bytes
    // come out in the order of idata, low byte first for 0x1234.
    ASSERT_EQ(bytes.size(), 2u);
    EXPECT_EQ(bytes.ptr()[0], 0x34);
    EXPECT_EQ(bytes.ptr()[1], 0x12);
}

TEST_F(CodegenTest, AbandonedPhasesFreeEverything)
{
    // A fatal diagnostic while the list is open: what was built goes with
    // releaseCodeGenerator (the leak checker watches).
    useObject("");
    // No tree was added, so list is null and the fatal diagnostic cannot come from the unit's
    // contents.
    EXPECT_EQ(capture([&] { generateCode(list); }), 155u);
    releaseCodeGenerator();
    EXPECT_EQ(ocIsOpen(), 0);
    useObject("unit.o");
    // The second way to abandon a run: a list opened by hand, holding a record that was never
    // emitted.
    ocOpen();
    ocAddNop(at(1));
    releaseCodeGenerator();
    EXPECT_EQ(ocIsOpen(), 0);
    EXPECT_EQ(emitterState(), nullptr);
}

} // namespace
