// Shared helpers of the front-end tests: run the scanner or the parser over a
// C text and render trees and specifier lists as compact strings.
#ifndef FRONTEND_FIXTURE_H
#define FRONTEND_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "cerror.h"
#include "cparse.h"
#include "cparse.hpp"
#include "driver.h"
#include "hlalloc.h"
#include "interhl.h"
#include "optvarlocate.h"
#include "pcodell.h"
#include "scanner.h"
#include "sourcelines.h"

// Captures what the code under test prints on the standard output.
class StdoutCapture {
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(fileno(stdout));
        dup2(fileno(file_), fileno(stdout));
    }
    ~StdoutCapture() { finish(); }
    std::string finish()
    {
        if (!file_)
            return text_;
        std::fflush(stdout);
        dup2(saved_, fileno(stdout));
        close(saved_);
        std::rewind(file_);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            text_.append(buffer, n);
        std::fclose(file_);
        file_ = nullptr;
        return text_;
    }

private:
    std::FILE *file_ = nullptr;
    int saved_ = -1;
    std::string text_;
};

// Resets every piece of compiler state the front end touches and feeds the
// text to the scanner as the preprocessed file "f.c".
class FrontEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetDiagnostics();
        resetDriverState();
        freeSourceLines();
        freeVarlocateList();
    }
    void TearDown() override
    {
        parserFinish();
        if (scannerInput) {
            std::fclose(scannerInput);
            scannerInput = nullptr;
        }
        freeSourceLines();
        freeVarlocateList();
        hlReleaseAll();
        resetDiagnostics();
    }

    // Opens the text as the scanner's input, line 1 of f.c.
    void feed(const std::string &text)
    {
        if (scannerInput)
            std::fclose(scannerInput);
        scannerInput = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), scannerInput);
        std::rewind(scannerInput);
        currentLine = 1;
        std::strcpy(currentFileName, "f.c");
        ASSERT_EQ(parserInit(), 0);
    }

    // Parses the text; the console output lands in `output`.
    int parse(const std::string &text)
    {
        feed(text);
        StdoutCapture capture;
        int rc = 1;
        try {
            rc = yyparse();
        } catch (const ErrorJump &) {
            rc = -1;
        }
        output = capture.finish();
        return rc;
    }

    // The tokens of the text up to the end of the input.
    std::vector<int> tokens(const std::string &text)
    {
        feed(text);
        StdoutCapture capture;
        std::vector<int> result;
        for (int t; (t = yylex()) != 0;)
            result.push_back(t);
        output = capture.finish();
        return result;
    }

    std::string output;
};

// "H_ADD(H_IDENT a,H_CNST 1)": the opcode name without its prefix's kids when
// a node has none; identifiers, strings and constants show their payload.
inline std::string renderTree(const HlNode *n)
{
    if (!n)
        return "null";
    std::string s = hlOpcodeName(n->opcode) ? hlOpcodeName(n->opcode) : "?";
    if (n->opcode == H_IDENT)
        s += std::string(" ") + n->data.ident.name;
    else if (n->opcode == H_STRING)
        s += " \"" + std::string(n->data.string.text, n->data.string.length) + "\"";
    else if (n->opcode == H_CNST)
        s += " " + std::to_string(const_int_value(n->data.cnst.value));
    else if (n->opcode == H_MEMBER)
        s += std::string(" ") + n->data.member.name;
    else if (n->opcode == H_LABEL)
        s += std::string(" ") + n->data.label;
    else if (n->opcode == H_FUNCT)
        s += std::string(" ") + n->data.funct;
    if (n->left || n->right)
        s += "(" + renderTree(n->left) + "," + renderTree(n->right) + ")";
    return s;
}

inline const char *specName(int code)
{
    static const char *const names[] = {
        "D_CHAR", "D_INT", "D_FLOAT", "D_DOUBLE", "D_VOID", "D_UNSIGNED", "D_SIGNED",
        "D_SHORT", "D_LONG", "D_CONST", "D_VOLATILE", "D_ROM", "D_RAM", "D_NEAR", "D_FAR",
        "D_EXTERN", "D_STATIC", "D_REGISTER", "D_TYPEDEF", "D_AUTO", "D_POINTER", "D_ARRAY",
        "D_FUNCTION", "D_STRUCT", "D_UNION", "D_ENUM", "D_MEMBER",
    };
    return code >= 0 && code <= D_MEMBER ? names[code] : "?";
}

// "D_ARRAY D_POINTER D_INT": the codes in list order.
inline std::string renderSpecs(const typehl *list)
{
    std::string s;
    if (!list)
        return "null";
    for (const TypehlSpec *t = list->head; t; t = t->next) {
        if (!s.empty())
            s += " ";
        s += specName(t->code);
    }
    return s;
}

#endif
