// A fixture that compiles whole C texts in this process, as tqcc does after
// the preprocessor: the text is the preprocessed file of "f.c", and the
// driver's phases (parse, translate, code generation, optimizer, object
// writer) run over it, each only while no error is counted. Every compilation
// starts from the state a new tqcc process has, so one test can compile
// hundreds of texts for the price of a few processes.
#ifndef COMPILE_FIXTURE_H
#define COMPILE_FIXTURE_H

#include <cstdio>
#include <string>
#include <vector>

#include "cparse.h"
#include "frontend_fixture.h"
#include "genlayer.h"
#include "ocode_fixture.h"
#include "phases.h"
#include "scanner.h"
#include "trndecl.h"
#include "trnfuncstate.h"
#include "trninit.h"
#include "trnlayer.h"

// One diagnostic as tqcc prints it: "f.c:LINE:Severity [NUMBER] text", or the
// free-text form "f.c:LINE:Error: text" (number 0).
struct Diagnostic {
    std::string severity;
    uint32_t number = 0;
    long line = 0;
    std::string text;
};

// What one compilation showed.
struct Compilation {
    std::string output;                   // the standard output, whole
    std::vector<Diagnostic> diagnostics;  // its diagnostic lines
    std::vector<std::string> otherLines;  // lines that are no diagnostic
    uint32_t errors = 0;
    uint32_t warnings = 0;
    bool object = false;                  // the object file was written
};

// The options that change how tqcc types a program.
struct Typing {
    bool promote = false;       // -Oi+: C's integer promotions
    bool unsignedChar = false;  // -k: plain char is unsigned
    bool staticLocals = false;  // -Ol+: parameters and locals static by default
};

class CompileTest : public OcodeTest {
protected:
    // The typing of the compilations that follow (tqcc's defaults first).
    Typing typing;

    // Compiles the text (lines numbered from 1 in "f.c") and reports what
    // tqcc would have shown; the compiler's state is fresh before and after.
    Compilation compile(const std::string &text)
    {
        restart();
        setNoIntegerPromotion(typing.promote ? 0 : 1);
        setPlainCharSigned(typing.unsignedChar ? 0 : 1);
        setDefaultLocalStorage(typing.staticLocals ? STORAGE_STATIC : STORAGE_AUTO);
        const std::string object = path("f.o");
        std::remove(object.c_str());
        EXPECT_EQ(setupFileNames(path("f.c").c_str(), nullptr, object.c_str(), dalvoDevice()), 0);
        scannerInput = std::tmpfile();
        const std::string file = "#line 1 \"f.c\"\n" + text;
        std::fwrite(file.data(), 1, file.size(), scannerInput);
        std::rewind(scannerInput);
        Compilation result;
        {
            StdoutCapture capture;
            if (runParserInit() == 0) {
                runPhasesAsTheDriver();
                runParserFinish();
            }
            result.output = capture.finish();
        }
        std::fclose(scannerInput);
        scannerInput = nullptr;
        result.errors = getErrorCount();
        result.warnings = getWarningCount();
        if (std::FILE *probe = std::fopen(object.c_str(), "rb")) {
            result.object = true;
            std::fclose(probe);
        }
        split(result);
        restart();
        setNoIntegerPromotion(1);
        return result;
    }

private:
    // The driver's sequence: each phase only while no error is counted; a
    // fatal diagnostic or the error limit abandons the rest.
    static void runPhasesAsTheDriver()
    {
        try {
            if (getErrorCount() == 0)
                runParsePhase();
            if (getErrorCount() == 0)
                runTranslatePhase();
            if (getErrorCount() == 0)
                runCodePhases();
        } catch (const ErrorJump &) {
        }
        releasePhaseProducts();
    }

    // Everything a compilation leaves goes, and the settings are a new
    // process's.
    void restart()
    {
        freeSourceLines();
        freeVarlocateList();
        hlReleaseAll();
        resetFunctionState();
        resetNameDeclarations();
        resetStringLiterals();
        ocFreeList();
        objFinish();
        releaseCodeGenerator();
        TranslationTest::TearDown();
        TranslationTest::SetUp();
        // The translation starts the symbol table and the types itself.
        releaseSymbolTable();
        releaseTypes();
    }

    static void split(Compilation &result)
    {
        size_t start = 0;
        while (start < result.output.size()) {
            size_t end = result.output.find('\n', start);
            if (end == std::string::npos)
                end = result.output.size();
            const std::string line = result.output.substr(start, end - start);
            start = end + 1;
            Diagnostic d;
            if (parse(line, d))
                result.diagnostics.push_back(d);
            else
                result.otherLines.push_back(line);
        }
    }

    static bool parse(const std::string &line, Diagnostic &d)
    {
        if (line.compare(0, 4, "f.c:") != 0)
            return false;
        char *end = nullptr;
        d.line = std::strtol(line.c_str() + 4, &end, 10);
        if (end == line.c_str() + 4 || *end != ':')
            return false;
        std::string rest(end + 1);
        const size_t space = rest.find_first_of(" :");
        if (space == std::string::npos)
            return false;
        d.severity = rest.substr(0, space);
        if (rest.compare(space, 2, " [") == 0) {
            d.number = static_cast<uint32_t>(std::strtoul(rest.c_str() + space + 2, &end, 10));
            const size_t close = rest.find("] ", space);
            d.text = close == std::string::npos ? "" : rest.substr(close + 2);
        } else {
            d.text = rest.substr(space + 1);
            if (!d.text.empty() && d.text[0] == ' ')
                d.text.erase(0, 1);
        }
        return d.severity == "Fatal" || d.severity == "Error" || d.severity == "Warning" ||
               d.severity == "Message";
    }
};

#endif
