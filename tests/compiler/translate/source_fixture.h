// A fixture that translates whole C texts: the front end parses the text
// (as the preprocessed file "f.c") and the tree translation turns the tree
// into p-code, as tqcc -x does, but the trees are rendered one per line with
// what the -x dump leaves out: label names, case tables, frame offsets and
// the constant bytes that automatic initialisations copy.
#ifndef SOURCE_FIXTURE_H
#define SOURCE_FIXTURE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend_fixture.h"
#include "translation_fixture.h"
#include "cparse.h"
#include "trnswitch.h"

class SourceTest : public TranslationTest {
protected:
    void TearDown() override
    {
        finishText();
        TranslationTest::TearDown();
    }

    // Releases what the last text left: its trees, the parser and its input.
    void finishText()
    {
        freePcodellList(unit);
        unit = nullptr;
        if (scannerInput == nullptr)
            return;
        freeHlTree(getParseTree());
        parserFinish();
        std::fclose(scannerInput);
        scannerInput = nullptr;
        freeSourceLines();
        freeVarlocateList();
        hlReleaseAll();
    }

    // Parses and translates the text; the console output lands in `output`
    // and the unit's trees, rendered, in the result.
    std::vector<std::string> translate(const std::string &text)
    {
        translateUnit(text);
        std::vector<std::string> lines;
        for (const PcodellList *item = unit; item != nullptr; item = item->next)
            lines.push_back(render(item->tree));
        return lines;
    }

    // Parses and translates the text into `unit` (its trees are not
    // rendered: they may be deeper than rendering them would recurse); the
    // console output lands in `output`.
    void translateUnit(const std::string &text)
    {
        finishText();
        scannerInput = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), scannerInput);
        std::rewind(scannerInput);
        currentLine = 1;
        std::strcpy(currentFileName, "f.c");
        EXPECT_EQ(parserInit(), 0);
        StdoutCapture capture;
        try {
            yyparse();
            if (getErrorCount() == 0) {
                // The translation starts the symbol table and the types itself.
                releaseSymbolTable();
                releaseTypes();
                unit = translateProgram(getParseTree());
            }
        } catch (const ErrorJump &) {
        }
        output = capture.finish();
    }

    // The trees of the text's functions alone, without the blocks' begin
    // and end, the declarations outside functions and the empty statements
    // that the grammar leaves between them.
    std::vector<std::string> body(const std::string &text)
    {
        std::vector<std::string> result;
        for (const std::string &line : translate(text)) {
            if (line == "I_BBLOCK" || line == "I_EBLOCK" || line == "I_NOP" ||
                line.compare(0, 6, "I_DECL") == 0)
                continue;
            result.push_back(line);
        }
        return result;
    }

    bool printed(const std::string &text) const { return output.find(text) != std::string::npos; }

    // One tree on one line: NAME detail(left, right).
    static std::string render(const PcodellNode *node)
    {
        if (node == nullptr)
            return "-";
        const char *name = lookupOpcodeName(node->opcode);
        std::string text = name != nullptr ? name : "?";
        const SymtblEntry *sym = renderedSymbol(node);
        if (sym != nullptr)
            text += std::string(" ") + sym->name;
        if (node->opcode == I_DECL && sym->storage == STORAGE_AUTO)
            text += " @" + std::to_string(sym->frameOffset);
        if (node->opcode == I_BFUNCT || node->opcode == I_EFUNCT) {
            text += " " + std::string(node->data.funct.sym->name) + " params " +
                    std::to_string(node->data.funct.paramBytes) + " locals " +
                    std::to_string(node->data.funct.localBytes);
        }
        if (node->opcode == I_CONDSEP) {
            text += std::string(" ") + node->data.expr.cond.falseLabel->name + " " +
                    node->data.expr.cond.endLabel->name;
        }
        if (node->opcode >= I_SWITCH8 && node->opcode <= I_SWITCH32) {
            const auto *table = static_cast<const SwitchRecord *>(node->data.sw.table);
            text += " [";
            for (const CaseEntry *c = table->cases; c != nullptr; c = c->next)
                text += std::to_string(c->value) + ":" + c->label->name + " ";
            text += std::string("default:") +
                    (table->defaultLabel != nullptr ? table->defaultLabel->name : "-") +
                    " exit:" + table->exitLabel->name + "]";
        }
        if (node->opcode == I_INITX)
            text += " " + bytes(node->data.expr.init);
        if (isPcodellConstant(node))
            text += renderedConstant(node);
        if (node->left != nullptr || node->right != nullptr) {
            text += "(" + render(node->left);
            if (node->right != nullptr)
                text += ", " + render(node->right);
            text += ")";
        }
        return text;
    }

    // Constant bytes as two hexadecimal digits each; an address byte as
    // symbol+offset/selector.
    static std::string bytes(const IData *items)
    {
        std::string text;
        for (const IData *item = items; item != nullptr; item = item->next) {
            char buffer[64];
            if (item->type == VALUE_INITIALIZER)
                std::snprintf(buffer, sizeof buffer, "%02x", item->value);
            else if (item->type == ADDRESS_INITIALIZER)
                std::snprintf(buffer, sizeof buffer, "%s+%d/%d", item->sym->name, item->offset,
                              item->selector);
            else
                std::snprintf(buffer, sizeof buffer, "tree");
            if (!text.empty())
                text += " ";
            text += buffer;
        }
        return text;
    }

    // The initial bytes of a file-scope object after the translation.
    static std::string initialBytes(const char *name)
    {
        const SymtblEntry *sym = lookupSymbol(name, LOOKUP_ALL);
        return sym != nullptr ? bytes(sym->idata) : "(no symbol)";
    }

    PcodellList *unit = nullptr;
    std::string output;
};

#endif
