// What the bit-field sequence tests share: the containers (access-bank
// bytes x and y, a volatile v, banked f and g), the expected lines of the
// common read and store steps, and the assertion message of a broken
// invariant.
#ifndef BITFIELD_FIXTURE_H
#define BITFIELD_FIXTURE_H

#include <string>
#include <vector>

#include "gendalvobitfields.h"
#include "ltinstop.h"
#include "seqlines.h"
#include "sequence_fixture.h"

using seqlines::Lines;
using seqlines::cat;

// W := the 8-bit result parked in PRODL, as a 3-bit field reads it.
inline const Lines kReloadUnsigned3 = {"movf PRODL, 0, 0", "andlw 7"};
inline const Lines kReloadSigned3 = {"movf PRODL, 0, 0", "andlw 7", "btfsc WREG, 2, 0", "iorlw 248"};

inline std::string assertionOf(const std::string &expr)
{
    return seqlines::assertionOf(expr, "gendalvobitfields.cpp");
}

class BitfieldTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        x = var("x");
        y = var("y");
        v = var("v", 1, V_VOLATILE);
        f = var("f", 1, V_FAR);
        g = var("g", 1, V_FAR);
    }

    static SymOffset reg(SymtblEntry *sym) { return symAt(sym); }

    // A 3-bit field at bit 2 of c, read (signed or not) and stored from W.
    static Lines load3at2(const std::string &c, const std::string &a, bool isSigned)
    {
        Lines out = {"movf " + c + ", 0, " + a, "rrncf WREG, 1, 0", "rrncf WREG, 1, 0", "andlw 7"};
        if (isSigned)
            out.insert(out.end(), {"btfsc WREG, 2, 0", "iorlw 248"});
        return out;
    }
    static Lines storeW3at2(const std::string &c, const std::string &a = "0")
    {
        return {"andlw 7",
                "rlncf WREG, 1, 0",
                "rlncf WREG, 1, 0",
                "xorwf " + c + ", 0, " + a,
                "xorwf " + c + ", 1, " + a,
                "xorwf " + c + ", 0, " + a,
                "andlw 227",
                "iorwf " + c + ", 1, " + a};
    }
    // The same field at frame offset 0.
    static Lines frameLoad3at2(bool isSigned) { return load3at2("INDF2", "0", isSigned); }
    static Lines frameStoreW3at2()
    {
        return {"andlw 7",  "rlncf WREG, 1, 0",  "rlncf WREG, 1, 0", "movwf INDF1, 0", "movlw 0", "movf PLUSW2, 0, 0",
                "andlw 227", "iorwf INDF1, 1, 0", "movlw 0",          "movff INDF1",    "word2 PLUSW2"};
    }

    SymOffset x{}, y{}, v{}, f{}, g{};
};

#endif
