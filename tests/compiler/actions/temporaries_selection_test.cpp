// How many temporary bytes long expressions take through the real selector:
// a temporary is free again once the operation that reads it has run, so a
// chain of operations needs the temporaries of its widest point at any
// length, in both typings. (Whether the values stay right is the runs'
// business: tests/runtime/differential_longexpr_test.cpp.)
#include "reduce_fixture.h"

#include "trnlayer.h"

namespace {

class TemporariesSelectionTest : public ReduceTest {
protected:
    // The file-wide temporary block's size after compiling the text.
    uint32_t temporaryBytes(const std::string &text)
    {
        const Reduction r = compile(text);
        EXPECT_EQ(r.fatal, 0u) << r.printed;
        return tempGetFileHighWater();
    }
};

// r = (v[0] & v[1]) ^ (v[1] & v[2]) ^ ... over `terms` terms of the type.
std::string andXorChain(const std::string &type, int terms)
{
    std::string text = type + " v[" + std::to_string(terms + 1) + "], r;\nvoid f(void) {\n  r = ";
    for (int i = 0; i < terms; ++i) {
        text += i > 0 ? " ^ " : "";
        text += "(v[" + std::to_string(i) + "] & v[" + std::to_string(i + 1) + "])";
    }
    return text + ";\n}\n";
}

// r = a[0] * b[0] + a[1] * b[1] + ..., each product its own value.
std::string sumOfProducts(const std::string &type, int terms)
{
    std::string text = type + " a[" + std::to_string(terms) + "], b[" + std::to_string(terms) + "], r;\n" +
                       "void f(void) {\n  r = ";
    for (int i = 0; i < terms; ++i)
        text += (i > 0 ? " + " : "") + std::string("a[") + std::to_string(i) + "] * b[" + std::to_string(i) + "]";
    return text + ";\n}\n";
}

// r = (((v[0] < v[1]) ^ v[1]) < v[2]) ^ v[2] ...: each comparison's truth
// is widened straight into the temporary of the operation above it.
std::string comparisonChain(const std::string &type, int terms)
{
    std::string value = "v[0]";
    for (int i = 1; i <= terms; ++i)
        value = "((" + value + ") < v[" + std::to_string(i) + "]) ^ v[" + std::to_string(i) + "]";
    return type + " v[" + std::to_string(terms + 1) + "], r;\nvoid f(void) {\n  r = " + value + ";\n}\n";
}

} // namespace

TEST_F(TemporariesSelectionTest, AChainNeedsTheSameTemporariesAtAnyLength)
{
    struct Shape {
        const char *type;
        std::string (*text)(const std::string &, int);
        uint32_t most;      // bytes the chain may take at any length (chars promoted: ints)
    };
    const Shape shapes[] = {
        {"unsigned long", andXorChain, 12},
        {"unsigned char", andXorChain, 8},
        {"int", andXorChain, 6},
        {"short long", andXorChain, 9},
        {"long", sumOfProducts, 12},
        {"unsigned int", sumOfProducts, 6},
        {"unsigned long", comparisonChain, 8},
        {"short long", comparisonChain, 6},
    };
    for (int promote : {0, 1}) {
        setNoIntegerPromotion(promote != 0 ? 0 : 1);
        for (const Shape &s : shapes) {
            const uint32_t four = temporaryBytes(s.text(s.type, 4));
            EXPECT_LE(four, s.most) << s.type << ", promotion " << promote;
            for (int terms : {8, 16})
                EXPECT_EQ(temporaryBytes(s.text(s.type, terms)), four)
                    << s.type << ", " << terms << " terms, promotion " << promote;
        }
    }
    setNoIntegerPromotion(1);
}
