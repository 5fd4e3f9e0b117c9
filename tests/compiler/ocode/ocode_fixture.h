// A fixture for the tests of the output-code list and the object writer:
// the translation's fixture (a Dalvo device, symbols, types), an object file
// name in a directory of the test's own, initial data, captured console
// output, and the bytes of written files.
#ifndef OCODE_FIXTURE_H
#define OCODE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emitter.h"
#include "olayer.h"
#include "stdout_capture.h"
#include "translation_fixture.h"

class OcodeTest : public TranslationTest {
protected:
    void SetUp() override
    {
        TranslationTest::SetUp();
        char pattern[] = "/tmp/tq_ocode_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        useObject("unit.o");
    }

    void TearDown() override
    {
        ocFreeList();
        objFinish();
        TranslationTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Compiles "unit.c" of the test's directory into the named object
    // (relative names lie in that directory).
    void useObject(const std::string &object, uint8_t device = dalvoDevice())
    {
        const std::string path = object.empty() || object[0] == '/' ? object : dir + "/" + object;
        ASSERT_EQ(setupFileNames((dir + "/unit.c").c_str(), nullptr, path.c_str(), device), 0);
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }

    static SourcePos at(int32_t line) { return makeSourcePos(line, "unit.c"); }

    static SymtblEntry *variable(const char *name, Type *type, uint8_t storage = STORAGE_NONE)
    {
        return insertVariable(name, type, storage == STORAGE_STATIC ? INTERNAL : EXTERNAL, storage, 1);
    }
    static SymtblEntry *label(const char *name) { return insertLabel(name); }
    // Instructions: a literal operand, or a symbol (null for none) with an
    // offset and a relocation type.
    struct Op {
        uint8_t type;
        SymtblEntry *symbol;
        int32_t value;
        int16_t reloc;
    };
    static Op lit(int32_t v) { return Op{LITERAL_OP, nullptr, v, 0}; }
    static Op sym(SymtblEntry *s, int32_t offset, int16_t reloc) { return Op{SYMBOL_OP, s, offset, reloc}; }
    static Op none() { return Op{EMPTY_OP, nullptr, 0, 0}; }
    static Instruction *makeInstruction(uint8_t opcode, const std::vector<Op> &ops)
    {
        Instruction *ins = newInstruction();
        ins->opcode = opcode;
        if (ops.size() > static_cast<std::size_t>(kInstructionOperands))
            ADD_FAILURE() << "an instruction takes at most " << kInstructionOperands << " operands";
        int i = 0;
        for (const Op &op : ops) {
            if (i == kInstructionOperands)
                break;
            Operand &o = ins->operand[i++];
            o.type = op.type;
            if (op.type == LITERAL_OP) {
                o.value = op.value;
            } else if (op.type == SYMBOL_OP) {
                o.symbol = op.symbol;
                o.offset = op.value;
                o.relocType = op.reloc;
            }
        }
        return ins;
    }

    // Initial data: constant bytes, then address items.
    static IData *bytes(std::initializer_list<int> values)
    {
        IData *first = nullptr, *last = nullptr;
        for (int v : values) {
            IData *item = newIData();
            item->type = VALUE_INITIALIZER;
            item->value = static_cast<uint8_t>(v);
            (last != nullptr ? last->next : first) = item;
            last = item;
        }
        return first;
    }
    static IData *address(SymtblEntry *sym, int32_t offset, int32_t selector, IData *next = nullptr)
    {
        IData *item = newIData();
        item->type = ADDRESS_INITIALIZER;
        item->sym = sym;
        item->offset = offset;
        item->selector = selector;
        item->next = next;
        return item;
    }

    // Runs the action with the standard output captured into `output`;
    // returns the number of the diagnostic that ended it, or 0.
    template <class Action>
    unsigned capture(Action action)
    {
        unsigned ended = 0;
        captureStdout();
        try {
            action();
        } catch (const ErrorJump &jump) {
            ended = jump.number;
        }
        std::fflush(stdout);
        output = capturedStdout();
        return ended;
    }

    // The records of the open list from the head, as kinds.
    static std::vector<int> kinds()
    {
        std::vector<int> result;
        for (const OCode *r = ocListHead(); r != nullptr; r = r->next)
            result.push_back(r->type);
        return result;
    }

    static std::vector<unsigned char> fileBytes(const std::string &name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static uint32_t u32(const std::vector<unsigned char> &b, size_t at)
    {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    }
    static uint16_t u16(const std::vector<unsigned char> &b, size_t at)
    {
        return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
    }

    std::string dir;
    std::string output;
};

#endif
