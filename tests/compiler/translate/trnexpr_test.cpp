// The translation of expressions: identifiers and values of lvalues,
// conversions, casts, sizeof, the unary and binary operators with their
// simplifications, pointer scaling, comparisons and the logical operators.
#include <functional>
#include <string>
#include <vector>

#include "statement_fixture.h"

namespace {

// One expression case: what to translate, its rendering, its type and the
// diagnostic it draws (empty for none).
struct ExprCase {
    const char *name;
    // The case holds a callable rather than a finished tree so that the translation runs inside
    // captured() in runCases(), where its diagnostics can be tied to this case. The returned tree
    // belongs to runCases(), which frees it.
    std::function<PcodellNode *()> translate;
    // Compared whole with render(), so operand order, inserted conversions, step sizes and the "u"
    // on unsigned constants all count. Where an operator rejects its operands, this is the plain
    // operand that comes back instead of an operator node.
    std::string expected;
    // The name kind() gives the type of the result. It is checked apart from the rendering because
    // two results can render alike and differ in type: read("i") is "int", but i & 0xFFFF gives
    // the same tree as "uint".
    std::string type;
    // Searched for as a substring of the captured output, so the position in front of the message
    // need not be spelled out. An empty string is the stricter case: it demands no output at all.
    std::string diagnostic;
};

// The fixture declares one set of variables for every test, and the cases refer to them by name
// through lvalue() and read(). A changed type here alters the expected renderings of many cases at
// once.
class ExpressionTest : public StatementTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the declarations, and TearDown() mirrors this by calling the
        // base last.
        StatementTest::SetUp();
        variable("c", nearChar());
        variable("c2", nearChar());
        variable("uc", nearChar(false));
        variable("i", intOfSize(2, true));
        variable("j", intOfSize(2, true));
        variable("u", intOfSize(2, false));
        variable("l", intOfSize(4, true));
        variable("f", floatType());
        // Volatile, so reading it counts as an effect: v * 0 and v << 0 must keep the read, where
        // the plain i lets the operator disappear.
        variable("v", volatileOf(intOfSize(2, true)));
        // p and q point to a four-byte long, which makes pointer scaling visible: p + 1 adds 4,
        // and p - q divides the byte difference by 4.
        variable("p", pointerTo(intOfSize(4, true)));
        variable("q", pointerTo(intOfSize(4, true)));
        // The one-byte target makes cp incompatible with p, which the cases for p - cp and p < cp
        // rely on.
        variable("cp", pointerTo(intOfSize(1, true)));
        // A void pointer may not be dereferenced, but p == vp is accepted without a diagnostic.
        variable("vp", pointerTo(basic(BT_VOID, 0)));
        variable("pv", pointerTo(volatileOf(intOfSize(2, true))));
        variable("s", structType());
        // 300 elements of one byte are more than an unsigned char can count, so sizeof has to give
        // a 16-bit constant, where sizeof c fits in I_CNST8.
        variable("arr", arrayOf(intOfSize(1, true), 300));
        // Ten bytes as an array but two as a pointer, so a sizeof result tells which of the two
        // was measured.
        variable("arr10", arrayOf(intOfSize(1, true), 10));
        variable("fn", functionReturning(intOfSize(2, true)));
    }

    void TearDown() override
    {
        // Two tests switch integer promotion on by passing 0. It is put back here, whatever the
        // outcome of the test, because the other tests expect chars to stay chars.
        setNoIntegerPromotion(1);
        StatementTest::TearDown();
    }

    // A struct with a layout of four bytes but no members. The cases use it as an operand that is
    // not scalar; its size shows in the 32-bit indirection I_IND32RAM16 and its type is reported
    // as "other".
    static Type *structType()
    {
        Type *type = newType();
        type->type = SUE_TYPE;
        TagLayout *layout = newTagLayout();
        layout->type = STRUCT_TAG;
        layout->size = 4;
        type->data.sue.type = layout;
        return placed(type, RAM_LOC, FAR_RANGE);
    }

    // A pointer to a struct whose tag S has no members yet.
    static Type *incompletePointer()
    {
        Type *type = newType();
        type->type = SUE_TYPE;
        // Only the tag is linked, and no layout is set as structType() does. The pointed-to size
        // is therefore unknown, and the diagnostic expected for ++ps names this S.
        type->data.sue.tag = insertTag("S", STRUCT_TAG);
        return pointerTo(placed(type, RAM_LOC, FAR_RANGE));
    }

    // Runs the cases in order against the same symbol table, so a declaration made by one case is
    // visible to later ones. The checks are EXPECTs, so a failed case does not stop those after
    // it.
    void runCases(const std::vector<ExprCase> &cases)
    {
        for (const ExprCase &c : cases) {
            // Adds the case name to each failure below, which would otherwise point to the same
            // lines for every case.
            SCOPED_TRACE(c.name);
            // Set from inside the lambda, because captured() returns the printed text and not the
            // tree.
            PcodellNode *result = nullptr;
            std::string out = captured([&] { result = c.translate(); });
            EXPECT_EQ(render(result), c.expected);
            // A null result has no type to read, so null is handed to kind() instead of being
            // dereferenced here.
            EXPECT_EQ(kind(result != nullptr ? result->type : nullptr), c.type);
            if (c.diagnostic.empty())
                EXPECT_EQ(out, "");
            else
                EXPECT_NE(out.find(c.diagnostic), std::string::npos) << out;
            // Comes last because render() and the type check still read the tree.
            freePcodellTree(result);
        }
    }

    // Adds the source position for operators of the form (a, b, position), so the tables can name
    // the operator as a plain function. translateAdd() does not fit this signature, as it takes a
    // scaling flag before the position, and is called directly.
    static PcodellNode *at(PcodellNode *(*op)(PcodellNode *, PcodellNode *, SourcePos),
                           PcodellNode *a, PcodellNode *b)
    {
        return op(a, b, here());
    }

    // A one-bit bit-field value.
    static PcodellNode *bitfield(bool isSigned)
    {
        Type *type = intOfSize(1, isSigned);
        type->data.basic.isBitfield = 1;
        // With one bit the signedness decides which values exist: unsigned holds 0 or 1, signed in
        // two's complement 0 or -1. Hence "== 1" is the field itself when unsigned but has to stay
        // a comparison when signed.
        type->data.basic.bitWidth = 1;
        // The operand has no variable behind it and renders as I_NOP, so the expected trees show
        // just what the operator adds around it.
        return value(type);
    }
};

// Renderings of variables as they are read: the outer indirection loads the value from the address
// the inner node names. c is a near char and has an 8-bit address, the others a 16-bit one.
const char *const C = "I_IND8RAM8(I_IDRAM8 c)";
const char *const I = "I_IND16RAM16(I_IDRAM16 i)";
const char *const P = "I_IND16RAM16(I_IDRAM16 p)";
const char *const Q = "I_IND16RAM16(I_IDRAM16 q)";
// Looks just like the rendering of a plain int, since the volatile qualifier is not shown. A case
// can detect it only by the read still being in the tree.
const char *const V = "I_IND16RAM16(I_IDRAM16 v)";

// Turns a literal into a std::string so that + can join it with the constants above; two char
// pointers cannot be added.
std::string s(const char *text)
{
    return text;
}

TEST_F(ExpressionTest, Identifiers)
{
    // The symbol gets no type of its own. The type of the translated constant comes from enumValue
    // below, which is why the case expects "char" and an 8-bit constant.
    SymtblEntry *enumerator = variable("RED", nullptr);
    enumerator->isEnumConst = 1;
    enumerator->enumValue = makeConstValue(CHAR_TYPE, 3);
    variable("local", intOfSize(2, true), STORAGE_AUTO);
    SymtblEntry *i = lookupSymbol("i", LOOKUP_ALL);
    // Remembered before the cases run, so the later check depends on the increase and not on how
    // many references the set-up left behind.
    const uint32_t uses = i->refCount;

    // The two undefined names differ only in the flag passed to translateIdentifier(). Without it
    // the name draws error 1105 and __VoidSym takes its place with type char, so translation can
    // go on. With the flag set to 1, as for a name followed by a call, it is accepted silently and
    // becomes a function in ROM.
    runCases({
        {"a variable is read through its address", [] { return lvalue("i"); }, I, "int", ""},
        {"a near char", [] { return lvalue("c"); }, C, "char", ""},
        {"an automatic variable is on the stack", [] { return lvalue("local"); },
         "I_IND16RAM16(I_IDSTK local)", "int", ""},
        {"an enumeration constant is its value", [] { return lvalue("RED"); }, "I_CNST8 3", "char", ""},
        {"an undefined name", [] { return lvalue("nothing"); }, "I_IDRAM16 __VoidSym", "char",
         "Error [1105] symbol 'nothing' has not been defined"},
        {"an undefined name that is called", [] { return translateIdentifier("later", 1, here()); },
         "I_IDROM16 later", "other", ""},
    });
    // Just one of the cases translates i, so its count must have grown by exactly one.
    EXPECT_EQ(i->refCount, uses + 1);
    // The called name must have left a declaration behind: the lookup finds an extern symbol of
    // function type, though nothing here declared it.
    SymtblEntry *later = lookupSymbol("later", LOOKUP_ALL);
    // Fatal, unlike the checks around it, because the next lines dereference the symbol.
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->storage, STORAGE_EXTERN);
    EXPECT_TRUE(isTypeFunction(later->data.var.type));
}

TEST_F(ExpressionTest, ValuesOfLvalues)
{
    // An array is not loaded: its value is its address, so no indirection appears and the type is
    // a pointer. The array type survives in lvalueType. The sizeof cases in CastsAndSizeof show
    // the same distinction: 300 for arr itself, but 2 for arr10 after a comma operator.
    PcodellNode *array = read("arr10");
    EXPECT_EQ(render(array), "I_IDRAM16 arr10");
    EXPECT_EQ(kind(array->type), "ptr");
    EXPECT_EQ(array->fromLvalue, 1);
    EXPECT_EQ(array->lvalueType->type, ARRAY_TYPE);
    freePcodellTree(array);

    // A function likewise becomes a pointer to itself without a load, and its address node is a
    // ROM one.
    PcodellNode *function = read("fn");
    EXPECT_EQ(render(function), "I_IDROM16 fn");
    ASSERT_TRUE(isPointerType(function->type));
    EXPECT_TRUE(isTypeFunction(function->type->next));
    freePcodellTree(function);

    // A constant was never an lvalue, so translateRvalue() must not mark it as coming from one.
    PcodellNode *constant = translateRvalue(cnst(CHAR_TYPE, 4), here());
    EXPECT_EQ(constant->fromLvalue, 0);
    freePcodellTree(constant);

    // Chars stay chars unless integer promotion is on.
    EXPECT_EQ(take(read("c")), C);
    // Now reading c wraps the load in a widening to int. The node type becomes int while
    // lvalueType keeps char, so the type of the object read is still known after promotion.
    setNoIntegerPromotion(0);
    PcodellNode *promoted = read("c");
    EXPECT_EQ(render(promoted), s("I_C8TO16S(") + C + ")");
    EXPECT_EQ(kind(promoted->type), "int");
    EXPECT_EQ(kind(promoted->lvalueType), "char");
    freePcodellTree(promoted);
}

TEST_F(ExpressionTest, UsualArithmeticConversions)
{
    struct Case {
        const char *name;
        Type *a;
        Type *b;
        // The renderings expected after conversion. I_NOP alone means the operand was left as it
        // was; a conversion node around it shows which side was widened.
        const char *renderA;
        const char *renderB;
        const char *type;
    };
    // The widening follows the signedness of the operand, not that of the common type. A signed
    // char joined with an unsigned int uses I_C8TO16S, so -1 becomes 65535 and not 255. An
    // unsigned char joined with an int uses I_C8TO16U, and the result stays int because all values
    // from 0 to 255 fit. With equal sizes only the type changes and no node is added.
    const std::vector<Case> cases = {
        {"the smaller of one signedness widens", intOfSize(1, true), intOfSize(2, true),
         "I_C8TO16S(I_NOP)", "I_NOP", "int"},
        {"a smaller unsigned fits the signed type", intOfSize(1, false), intOfSize(2, true),
         "I_C8TO16U(I_NOP)", "I_NOP", "int"},
        {"a signed operand becomes unsigned", intOfSize(1, true), intOfSize(2, false),
         "I_C8TO16S(I_NOP)", "I_NOP", "uint"},
        {"equal sizes, mixed signedness: unsigned", intOfSize(2, true), intOfSize(2, false),
         "I_NOP", "I_NOP", "uint"},
        {"an unsigned int joins a long", intOfSize(4, true), intOfSize(2, false), "I_NOP",
         "I_C16TO32U(I_NOP)", "long"},
        {"an int joins a float", floatType(), intOfSize(2, true), "I_NOP", "I_C16STOF(I_NOP)",
         "float"},
        {"equal types stay", intOfSize(3, true), intOfSize(3, true), "I_NOP", "I_NOP", "slong"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PcodellNode *a = value(c.a);
        PcodellNode *b = value(c.b);
        // Takes the addresses of both pointers because either operand may be replaced by a
        // conversion node wrapped around it. The variables must be used afterwards, also for
        // freeing.
        usualArithmeticConversions(&a, &b, here());
        EXPECT_EQ(render(a), c.renderA);
        EXPECT_EQ(render(b), c.renderB);
        // Both sides have to end with the same type, whichever of them was converted.
        EXPECT_EQ(kind(a->type), c.type);
        EXPECT_EQ(kind(b->type), c.type);
        freePcodellTree(a);
        freePcodellTree(b);
    }
}

TEST_F(ExpressionTest, CastsAndSizeof)
{
    // The char constant 0xFF is -1 as a signed char, so the cast to unsigned int gives 65535u
    // directly, with no conversion node. A refused cast returns its operand with the old type.
    // sizeof of an expression takes the smallest unsigned constant that fits, uchar for 1 and uint
    // for 300, whereas sizeof of a type is a uint even for 1. For an incomplete struct the error
    // comes with a size of 1, so the caller still gets a constant.
    runCases({
        {"to void", [] { return translateCast(read("i"), basic(BT_VOID, 0), here()); }, I, "void", ""},
        {"char to int", [] { return translateCast(read("c"), intOfSize(2, true), here()); },
         s("I_C8TO16S(") + C + ")", "int", ""},
        {"a constant is converted in place", [] { return translateCast(cnst(CHAR_TYPE, 0xFF), intOfSize(2, false), here()); },
         "I_CNST16 65535u", "uint", ""},
        {"a struct is no scalar", [] { return translateCast(read("s"), intOfSize(2, true), here()); },
         "I_IND32RAM16(I_IDRAM16 s)", "other", "Error [1152] scalar or void type expected for cast"},
        {"a pointer has no float value", [] { return translateCast(read("p"), floatType(), here()); },
         P, "ptr", "Error [1152] scalar or void type expected for cast"},
        {"sizeof a char is an unsigned char constant", [] { return translateSizeofExpr(read("c"), here()); },
         "I_CNST8 1u", "uchar", ""},
        {"sizeof an array measures the array", [] { return translateSizeofExpr(read("arr"), here()); },
         "I_CNST16 300u", "uint", ""},
        {"sizeof (0, array) measures a pointer",
         [] { return translateSizeofExpr(translateComma(cnst(CHAR_TYPE, 0), read("arr10"), here()), here()); },
         "I_CNST8 2u", "uchar", ""},
        {"sizeof a type is an unsigned int constant",
         [this] { return translateSizeofType(codes({D_CHAR}), here()); }, "I_CNST16 1u", "uint", ""},
        {"sizeof an incomplete struct",
         [this] { return translateSizeofType(list({aggregate(D_STRUCT, "T", nullptr)}), here()); },
         "I_CNST16 1u", "uint", "Error [1165] reference to incomplete tag 'T'"},
    });
}

TEST_F(ExpressionTest, UnaryOperators)
{
    // A rejected operand comes back unwrapped, so later translation has a tree to work with.
    // Constants fold: ~0x00F0 is ~240, that is -241. Negating the unsigned 40000 gives -40000,
    // which is below the 16-bit minimum of -32768, so the result widens to a 24-bit slong.
    // Negating a variable multiplies by -1 in its own type; for u that is 65535u, and 1 * 65535 is
    // indeed -1 modulo 65536, with a warning since the result is never negative.
    runCases({
        {"&i", [] { return translateAddressOf(lvalue("i"), here()); }, "I_IDRAM16 i", "ptr", ""},
        {"& of a bit-field", [] { return translateAddressOf(bitfield(false), here()); }, "I_NOP", "uchar",
         "Error [1200] cannot reference the address of a bitfield"},
        {"*p reads a long", [] { return translateIndirection(read("p"), here()); },
         s("I_IND32RAM16(") + P + ")", "long", ""},
        {"* of an int", [] { return translateIndirection(read("i"), here()); }, I, "int",
         "Error [1130] pointer operand required for '*' operator"},
        {"* of a void pointer", [] { return translateIndirection(read("vp"), here()); },
         "I_IND16RAM16(I_IDRAM16 vp)", "ptr", "Error [1201] cannot dereference a pointer to 'void' type"},
        {"!0", [] { return translateLogicalNot(cnst(CHAR_TYPE, 0), here()); }, "I_CNST8 1", "char", ""},
        {"!5", [] { return translateLogicalNot(cnst(INT_TYPE, 5), here()); }, "I_CNST8 0", "char", ""},
        {"!c", [] { return translateLogicalNot(read("c"), here()); }, s("I_LNOT(I_TST8(") + C + "))", "char", ""},
        {"! of a struct", [] { return translateLogicalNot(read("s"), here()); }, "I_IND32RAM16(I_IDRAM16 s)",
         "other", "Error [1122] scalar operand expected for '!' operator"},
        {"the truth of an assignment",
         [] {
             // Builds the tree for c = 1, the assignment whose value is then tested as a
             // condition.
             PcodellNode *move = trnMove(lvalue("c"), cnst(CHAR_TYPE, 1), 1, here());
             // Gives the assignment the type of its target, so that the truth test sees an 8-bit
             // scalar and uses I_TST8.
             move->type = nearChar();
             // The result is the complete test: the warning about the assignment does not replace
             // or shorten the tree.
             return translateTruthValue(move, here());
         },
         s("I_TST8(I_MOV8(") + C + ", I_CNST8 1))", "char", "Warning [2057] possibly incorrect test of assignment"},
        {"~c", [] { return translateComplement(read("c"), here()); }, s("I_COM8(") + C + ")", "char", ""},
        {"~ of a constant", [] { return translateComplement(cnst(INT_TYPE, 0x00F0), here()); }, "I_CNST16 -241", "int", ""},
        {"~ of a float", [] { return translateComplement(read("f"), here()); }, "I_IND32RAM16(I_IDRAM16 f)", "float",
         "Error [1140] integer type required for bitwise NOT operator"},
        {"+f", [] { return translateUnaryPlus(read("f"), here()); }, "I_IND32RAM16(I_IDRAM16 f)", "float", ""},
        {"+p", [] { return translateUnaryPlus(read("p"), here()); }, P, "ptr",
         "Error [1149] arithmetic type expected for unary plus"},
        {"-5", [] { return translateUnaryMinus(cnst(CHAR_TYPE, 5), here()); }, "I_CNST8 -5", "char", ""},
        {"-2.5", [] { return translateUnaryMinus(floatConstant(2.5f), here()); }, "I_CNSTF -2.5", "float", ""},
        {"- of the unsigned constant 40000",
         [] { return translateUnaryMinus(cnst(UINT_TYPE, 40000), here()); }, "I_CNST24 -40000", "slong", ""},
        {"-i multiplies by -1", [] { return translateUnaryMinus(read("i"), here()); },
         s("I_MUL16S(") + I + ", I_CNST16 -1)", "int", ""},
        {"-u of an unsigned int",
         [] { return translateUnaryMinus(read("u"), here()); },
         "I_MUL16U(I_IND16RAM16(I_IDRAM16 u), I_CNST16 65535u)", "uint",
         "Warning [2059] unary minus of unsigned value"},
        {"- of a pointer", [] { return translateUnaryMinus(read("p"), here()); }, P, "ptr",
         "Error [1150] arithmetic type expected for unary minus"},
    });
}

TEST_F(ExpressionTest, IncrementsAndDecrements)
{
    // Declared here because it is needed in this test alone.
    variable("ps", incompletePointer());
    // The operand is an lvalue, since the operator has to store the new value back. The node name
    // carries the operand's width (16, 8 or F for float) and the step the amount added: 4 for a
    // pointer to long, 1 for numbers. A pointer to an incomplete struct has no known step, so it
    // is refused and returned unchanged. Increment and decrement have separate messages for a
    // non-scalar operand.
    runCases({
        {"++p steps by the long's size", [] { return translatePreIncrement(lvalue("p"), here()); },
         s("I_PREINC16RAM step 4(") + P + ")", "ptr", ""},
        {"i++", [] { return translatePostIncrement(lvalue("i"), here()); },
         s("I_PSTINC16RAM step 1(") + I + ")", "int", ""},
        {"--c", [] { return translatePreDecrement(lvalue("c"), here()); },
         s("I_PREDEC8RAM step 1(") + C + ")", "char", ""},
        {"f--", [] { return translatePostDecrement(lvalue("f"), here()); },
         "I_PSTDECFRAM step 1(I_IND32RAM16(I_IDRAM16 f))", "float", ""},
        {"++ of a struct", [] { return translatePreIncrement(lvalue("s"), here()); },
         "I_IND32RAM16(I_IDRAM16 s)", "other", "Error [1147] scalar type expected for increment operator"},
        {"-- of a struct", [] { return translatePostDecrement(lvalue("s"), here()); },
         "I_IND32RAM16(I_IDRAM16 s)", "other", "Error [1148] scalar type expected for decrement operator"},
        {"++ of a pointer to an incomplete struct", [] { return translatePreIncrement(lvalue("ps"), here()); },
         "I_IND16RAM16(I_IDRAM16 ps)", "ptr", "Error [1207] tag 'S' is incomplete"},
    });
}

TEST_F(ExpressionTest, AdditionAndSubtraction)
{
    // The third argument of translateAdd() asks for pointer scaling. With 1, a constant is scaled
    // at once (1 * 4 = 4) and a variable gets a multiplication node; with 0 it is added as it is.
    // Scaling works with the pointer on either side. A pointer difference is taken in bytes and
    // then divided: addresses 8 apart are 2 longs apart. Adding or subtracting a zero integer
    // leaves the other operand alone, and 0 - i turns into i * -1. Mismatched operands give back
    // the left one.
    runCases({
        {"p + 1 adds 4", [] { return translateAdd(read("p"), cnst(CHAR_TYPE, 1), 1, here()); },
         s("I_ADD16(") + P + ", I_CNST16 4)", "ptr", ""},
        {"1 + p adds 4", [] { return translateAdd(cnst(CHAR_TYPE, 1), read("p"), 1, here()); },
         s("I_ADD16(I_CNST16 4, ") + P + ")", "ptr", ""},
        {"p + i scales i", [] { return translateAdd(read("p"), read("i"), 1, here()); },
         s("I_ADD16(") + P + ", I_MUL16S(" + I + ", I_CNST16 4))", "ptr", ""},
        {"unscaled from constant expressions", [] { return translateAdd(read("p"), cnst(CHAR_TYPE, 1), 0, here()); },
         s("I_ADD16(") + P + ", I_CNST16 1)", "ptr", ""},
        {"p + 0 is p", [] { return translateAdd(read("p"), cnst(CHAR_TYPE, 0), 1, here()); }, P, "ptr", ""},
        {"0 + i is i", [] { return translateAdd(cnst(INT_TYPE, 0), read("i"), 1, here()); }, I, "int", ""},
        {"c + i widens c", [] { return translateAdd(read("c"), read("i"), 1, here()); },
         s("I_ADD16(I_C8TO16S(") + C + "), " + I + ")", "int", ""},
        {"2 + 3 folds", [] { return translateAdd(cnst(CHAR_TYPE, 2), cnst(CHAR_TYPE, 3), 1, here()); },
         "I_CNST8 5", "char", ""},
        {"p + q", [] { return translateAdd(read("p"), read("q"), 1, here()); }, P, "ptr",
         "Error [1141] integer type expected for pointer addition"},
        {"s + i", [] { return translateAdd(read("s"), read("i"), 1, here()); }, "I_IND32RAM16(I_IDRAM16 s)",
         "other", "Error [1142] type mismatch in '+' operator"},
        {"p - q divides by 4", [] { return translateSubtract(read("p"), read("q"), here()); },
         s("I_DIV16S(I_SUB16(") + P + ", " + Q + "), I_CNST16 4)", "int", ""},
        {"p - 1 subtracts 4", [] { return translateSubtract(read("p"), cnst(CHAR_TYPE, 1), here()); },
         s("I_SUB16(") + P + ", I_CNST16 4)", "ptr", ""},
        {"0 - i negates", [] { return translateSubtract(cnst(INT_TYPE, 0), read("i"), here()); },
         s("I_MUL16S(") + I + ", I_CNST16 -1)", "int", ""},
        {"i - 0 is i", [] { return translateSubtract(read("i"), cnst(CHAR_TYPE, 0), here()); }, I, "int", ""},
        {"p - cp is one error", [] { return translateSubtract(read("p"), read("cp"), here()); }, P, "ptr",
         "Error [1143] pointer difference requires pointers to compatible types\n"},
        {"p - f", [] { return translateSubtract(read("p"), read("f"), here()); }, P, "ptr",
         "Error [1144] integer type required for pointer subtraction"},
        {"i - p", [] { return translateSubtract(read("i"), read("p"), here()); }, I, "int",
         "Error [1145] arithmetic type expected for subtraction operator"},
    });
}

TEST_F(ExpressionTest, MultiplicationDivisionAndRemainder)
{
    // Multiplying by 0 gives a constant only if dropping the other operand loses no effect. A
    // plain load such as i or *p can go, but a volatile read, i++ or --i must still be evaluated,
    // so the multiplication stays, with 0 on either side. The constant is converted to the common
    // type first: a char 0 becomes I_CNST16 0 beside an int, and 2 becomes 2u beside u. Division
    // by a constant 0 is still translated and only draws a warning.
    runCases({
        {"i * 1 is i", [] { return at(translateMultiply, read("i"), cnst(CHAR_TYPE, 1)); }, I, "int", ""},
        {"1 * i is i", [] { return at(translateMultiply, cnst(CHAR_TYPE, 1), read("i")); }, I, "int", ""},
        {"f * 1.0 is f", [] { return at(translateMultiply, read("f"), floatConstant(1.0f)); },
         "I_IND32RAM16(I_IDRAM16 f)", "float", ""},
        {"i * 0 is 0", [] { return at(translateMultiply, read("i"), cnst(CHAR_TYPE, 0)); }, "I_CNST16 0", "int", ""},
        {"0 * *p is 0", [] { return at(translateMultiply, cnst(LONG_TYPE, 0), translateRvalue(translateIndirection(read("p"), here()), here())); },
         "I_CNST32 0", "long", ""},
        {"0 * v reads the volatile v", [] { return at(translateMultiply, cnst(CHAR_TYPE, 0), read("v")); },
         s("I_MUL16S(I_CNST16 0, ") + V + ")", "int", ""},
        {"v * 0 reads the volatile v", [] { return at(translateMultiply, read("v"), cnst(CHAR_TYPE, 0)); },
         s("I_MUL16S(") + V + ", I_CNST16 0)", "int", ""},
        {"0 * *pv reads the volatile object",
         [] { return at(translateMultiply, cnst(INT_TYPE, 0), translateRvalue(translateIndirection(read("pv"), here()), here())); },
         "I_MUL16S(I_CNST16 0, I_IND16RAM16(I_IND16RAM16(I_IDRAM16 pv)))", "int", ""},
        {"i++ * 0 still increments i", [] { return at(translateMultiply, translatePostIncrement(lvalue("i"), here()), cnst(CHAR_TYPE, 0)); },
         s("I_MUL16S(I_PSTINC16RAM step 1(") + I + "), I_CNST16 0)", "int", ""},
        {"0 * --i still decrements i", [] { return at(translateMultiply, cnst(INT_TYPE, 0), translatePreDecrement(lvalue("i"), here())); },
         s("I_MUL16S(I_CNST16 0, I_PREDEC16RAM step 1(") + I + "))", "int", ""},
        {"i * j", [] { return at(translateMultiply, read("i"), read("j")); },
         s("I_MUL16S(") + I + ", I_IND16RAM16(I_IDRAM16 j))", "int", ""},
        {"s * i", [] { return at(translateMultiply, read("s"), read("i")); }, "I_IND32RAM16(I_IDRAM16 s)", "other",
         "Error [1134] arithmetic operands required for multiplication operator"},
        {"i / 1 is i", [] { return at(translateDivide, read("i"), cnst(CHAR_TYPE, 1)); }, I, "int", ""},
        {"i / 0", [] { return at(translateDivide, read("i"), cnst(CHAR_TYPE, 0)); },
         s("I_DIV16S(") + I + ", I_CNST16 0)", "int", "Warning [2071] possible division by zero in a constant expression"},
        {"u / 2", [] { return at(translateDivide, read("u"), cnst(CHAR_TYPE, 2)); },
         "I_DIV16U(I_IND16RAM16(I_IDRAM16 u), I_CNST16 2u)", "uint", ""},
        {"s / i", [] { return at(translateDivide, read("s"), read("i")); }, "I_IND32RAM16(I_IDRAM16 s)", "other",
         "Error [1134] arithmetic operands required for division operator"},
        {"i % j", [] { return at(translateModulus, read("i"), read("j")); },
         s("I_MOD16S(") + I + ", I_IND16RAM16(I_IDRAM16 j))", "int", ""},
        {"i % f", [] { return at(translateModulus, read("i"), read("f")); }, I, "int",
         "Error [1135] integer operands required for modulus operator"},
    });
}

// A float operation with a constant 0.0, -0.0 or 1.0 goes only where the
// result is the same for every value: -0.0 + 0.0 is +0.0, -1.0 * 0.0 is
// -0.0, an infinity or a NaN times 0.0 is NaN, 0.0 - 0.0 is +0.0.
TEST_F(ExpressionTest, FloatConstantOperandsGoOnlyWhereExact)
{
    // Appears in the expected strings alone, outside the lambdas, so none of them has to capture
    // it.
    const std::string f = "I_IND32RAM16(I_IDRAM16 f)";
    // The sign of zero decides each case. Subtracting 0.0 keeps f even when f is -0.0, but -0.0 -
    // (-0.0) is +0.0, so subtracting -0.0 has to stay. For f = 0.0, -0.0 - f is -0.0, the same as
    // f * -1, while 0.0 - f is +0.0 and cannot become a negation. An integer 0 converts to +0.0
    // and is treated like it. The rendering prints the sign, so "0" and "-0" are different
    // expectations.
    runCases({
        {"f + -0.0 is f", [] { return translateAdd(read("f"), floatConstant(-0.0f), 1, here()); }, f, "float", ""},
        {"-0.0 + f is f", [] { return translateAdd(floatConstant(-0.0f), read("f"), 1, here()); }, f, "float", ""},
        {"f + 0.0 adds", [] { return translateAdd(read("f"), floatConstant(0.0f), 1, here()); },
         "I_ADDF(" + f + ", I_CNSTF 0)", "float", ""},
        {"0 + f adds the converted 0", [] { return translateAdd(cnst(INT_TYPE, 0), read("f"), 1, here()); },
         "I_ADDF(I_CNSTF 0, " + f + ")", "float", ""},
        {"f - 0.0 is f", [] { return translateSubtract(read("f"), floatConstant(0.0f), here()); }, f, "float", ""},
        {"f - -0.0 subtracts", [] { return translateSubtract(read("f"), floatConstant(-0.0f), here()); },
         "I_SUBF(" + f + ", I_CNSTF -0)", "float", ""},
        {"-0.0 - f negates", [] { return translateSubtract(floatConstant(-0.0f), read("f"), here()); },
         "I_MULF(" + f + ", I_CNSTF -1)", "float", ""},
        {"0.0 - f subtracts", [] { return translateSubtract(floatConstant(0.0f), read("f"), here()); },
         "I_SUBF(I_CNSTF 0, " + f + ")", "float", ""},
        {"f * 0.0 multiplies", [] { return at(translateMultiply, read("f"), floatConstant(0.0f)); },
         "I_MULF(" + f + ", I_CNSTF 0)", "float", ""},
        {"0 * f multiplies", [] { return at(translateMultiply, cnst(CHAR_TYPE, 0), read("f")); },
         "I_MULF(I_CNSTF 0, " + f + ")", "float", ""},
        {"0.0 * -0.0 folds to -0.0", [] { return at(translateMultiply, floatConstant(0.0f), floatConstant(-0.0f)); },
         "I_CNSTF -0", "float", ""},
        {"1.0 * f is f", [] { return at(translateMultiply, floatConstant(1.0f), read("f")); }, f, "float", ""},
        {"f / 1.0 is f", [] { return at(translateDivide, read("f"), floatConstant(1.0f)); }, f, "float", ""},
    });
}

TEST_F(ExpressionTest, ShiftsAndBitwiseOperators)
{
    // A shift does not bring its operands to a common type: the result has the type of the left
    // operand, and the count becomes an unsigned char, so the constant 0 shows as "0u" and c needs
    // no widening. The bitwise operators do convert, so i & 0xFFFF drops the mask, with all 16
    // bits set, yet yields an unsigned int. A zero shift of i disappears with a warning, while
    // that of the volatile v is kept without one.
    runCases({
        {"i << 0 is i", [] { return at(translateShiftLeft, read("i"), cnst(CHAR_TYPE, 0)); }, I, "int",
         "Warning [2060] shift expression has no effect"},
        {"v << 0 still shifts the volatile v", [] { return at(translateShiftLeft, read("v"), cnst(CHAR_TYPE, 0)); },
         s("I_SHL16(") + V + ", I_CNST8 0u)", "int", ""},
        {"i >> c counts in an unsigned char", [] { return at(translateShiftRight, read("i"), read("c")); },
         s("I_SHR16(") + I + ", " + C + ")", "int", ""},
        {"1 << 3 folds", [] { return at(translateShiftLeft, cnst(INT_TYPE, 1), cnst(CHAR_TYPE, 3)); }, "I_CNST16 8", "int", ""},
        {"i << f", [] { return at(translateShiftLeft, read("i"), read("f")); }, I, "int",
         "Error [1136] integer operands required for shift operator"},
        {"i & 0xFFFF is i", [] { return at(translateBitAnd, read("i"), cnst(UINT_TYPE, 0xFFFF)); },
         "I_IND16RAM16(I_IDRAM16 i)", "uint", ""},
        {"0xFF & uc is uc", [] { return at(translateBitAnd, cnst(UCHAR_TYPE, 0xFF), read("uc")); },
         "I_IND8RAM8(I_IDRAM8 uc)", "uchar", ""},
        {"i & 15", [] { return at(translateBitAnd, read("i"), cnst(CHAR_TYPE, 15)); },
         s("I_BAND16(") + I + ", I_CNST16 15)", "int", ""},
        {"i | j", [] { return at(translateBitOr, read("i"), read("j")); },
         s("I_BOR16(") + I + ", I_IND16RAM16(I_IDRAM16 j))", "int", ""},
        {"c ^ i", [] { return at(translateBitXor, read("c"), read("i")); },
         s("I_BXOR16(I_C8TO16S(") + C + "), " + I + ")", "int", ""},
        {"i & f", [] { return at(translateBitAnd, read("i"), read("f")); }, I, "int",
         "Error [1137] integer types required for bitwise AND operator"},
        {"i | f", [] { return at(translateBitOr, read("i"), read("f")); }, I, "int",
         "Error [1138] integer types required for bitwise OR operator"},
        {"i ^ f", [] { return at(translateBitXor, read("i"), read("f")); }, I, "int",
         "Error [1139] integer types required for bitwise XOR operator"},
    });
}

TEST_F(ExpressionTest, Comparisons)
{
    // Raised so that message 3002 on mixed signedness gets through. The comparison of u with the
    // constant 10 must stay silent at this same level, which shows that a non-negative constant is
    // exempt.
    setWarningLevel(3);
    // Integer <=, >= and != are built as the negation of >, < and ==, with a truth test under the
    // I_LNOT. Mixed signedness compares unsigned: for u = 1 and i = -1, u > i asks whether 1 >
    // 65535 and is false. Equality with 0 needs no comparison, only a negated test, and -0.0
    // qualifies because it equals 0.0. f == f is not folded to 1, since a NaN differs from itself.
    runCases({
        {"c < c2 is a char", [] { return at(translateLess, read("c"), read("c2")); },
         s("I_LT8S(") + C + ", I_IND8RAM8(I_IDRAM8 c2))", "char", ""},
        {"i <= j negates i > j", [] { return at(translateLessEqual, read("i"), read("j")); },
         s("I_LNOT(I_TST8(I_GT16S(") + I + ", I_IND16RAM16(I_IDRAM16 j))))", "char", ""},
        {"i >= j negates i < j", [] { return at(translateGreaterEqual, read("i"), read("j")); },
         s("I_LNOT(I_TST8(I_LT16S(") + I + ", I_IND16RAM16(I_IDRAM16 j))))", "char", ""},
        {"3 < 5 folds", [] { return at(translateLess, cnst(CHAR_TYPE, 3), cnst(CHAR_TYPE, 5)); }, "I_CNST8 1", "char", ""},
        {"u > i mixes signedness", [] { return at(translateGreater, read("u"), read("i")); },
         s("I_GT16U(I_IND16RAM16(I_IDRAM16 u), ") + I + ")", "char",
         "Message [3002] comparison of a signed integer to an unsigned integer detected"},
        {"u > 10 is a safe constant", [] { return at(translateGreater, read("u"), cnst(CHAR_TYPE, 10)); },
         "I_GT16U(I_IND16RAM16(I_IDRAM16 u), I_CNST16 10u)", "char", ""},
        {"p < q compares pointers", [] { return at(translateLess, read("p"), read("q")); },
         s("I_LT16U(") + P + ", " + Q + ")", "char", ""},
        {"p < cp", [] { return at(translateLess, read("p"), read("cp")); }, P, "ptr",
         "Error [1128] compatible scalar operands required for comparison"},
        {"p == 0 tests p", [] { return at(translateEqual, read("p"), cnst(CHAR_TYPE, 0)); },
         s("I_LNOT(I_TST16(") + P + "))", "char", ""},
        {"0 == p tests p", [] { return at(translateEqual, cnst(CHAR_TYPE, 0), read("p")); },
         s("I_LNOT(I_TST16(") + P + "))", "char", ""},
        {"p == vp", [] { return at(translateEqual, read("p"), read("vp")); },
         s("I_EQ16(") + P + ", I_IND16RAM16(I_IDRAM16 vp))", "char", ""},
        {"i != j negates i == j", [] { return at(translateNotEqual, read("i"), read("j")); },
         s("I_LNOT(I_TST8(I_EQ16(") + I + ", I_IND16RAM16(I_IDRAM16 j))))", "char", ""},
        {"1 == a one-bit unsigned bit-field is the bit-field",
         [this] { return at(translateEqual, cnst(CHAR_TYPE, 1), bitfield(false)); }, "I_NOP", "char", ""},
        {"a signed one-bit bit-field is compared",
         [this] { return at(translateEqual, bitfield(true), cnst(CHAR_TYPE, 1)); }, "I_EQ8(I_NOP, I_CNST8 1)", "char", ""},
        {"s == i", [] { return at(translateEqual, read("s"), read("i")); }, "I_IND32RAM16(I_IDRAM16 s)", "other",
         "Error [1128] compatible scalar operands required for comparison"},
        // Floats: <= and >= are their own operations (with a NaN no relation
        // holds); == compares numbers (I_EQF), != negates it.
        {"f <= i is I_LTEF", [] { return at(translateLessEqual, read("f"), read("i")); },
         s("I_LTEF(I_IND32RAM16(I_IDRAM16 f), I_C16STOF(") + I + "))", "char", ""},
        {"i >= f is I_GTEF", [] { return at(translateGreaterEqual, read("i"), read("f")); },
         s("I_GTEF(I_C16STOF(") + I + "), I_IND32RAM16(I_IDRAM16 f))", "char", ""},
        {"f == f is I_EQF", [] { return at(translateEqual, read("f"), read("f")); },
         "I_EQF(I_IND32RAM16(I_IDRAM16 f), I_IND32RAM16(I_IDRAM16 f))", "char", ""},
        {"f != 1.0 negates I_EQF", [] { return at(translateNotEqual, read("f"), floatConstant(1.0f)); },
         "I_LNOT(I_TST8(I_EQF(I_IND32RAM16(I_IDRAM16 f), I_CNSTF 1)))", "char", ""},
        {"f == -0.0 tests f", [] { return at(translateEqual, read("f"), floatConstant(-0.0f)); },
         "I_LNOT(I_TSTF(I_IND32RAM16(I_IDRAM16 f)))", "char", ""},
        {"1.0 >= 2.0 folds", [] { return at(translateGreaterEqual, floatConstant(1.0f), floatConstant(2.0f)); },
         "I_CNST8 0", "char", ""},
    });
}

TEST_F(ExpressionTest, TruthTypeFollowsIntegerPromotion)
{
    // With promotion on, a truth value is an int and not a char, and char operands are widened
    // before they are compared. TearDown() switches it off again.
    setNoIntegerPromotion(0);
    // The && node carries a numbered label. The case is the only one in this test to build such a
    // node, so it expects number 00000; another one placed before it could shift the number.
    runCases({
        {"c < c2 is an int", [] { return at(translateLess, read("c"), read("c2")); },
         s("I_LT16S(I_C8TO16S(") + C + "), I_C8TO16S(I_IND8RAM8(I_IDRAM8 c2)))", "int", ""},
        {"!0 is an int constant", [] { return translateLogicalNot(cnst(CHAR_TYPE, 0), here()); }, "I_CNST16 1", "int", ""},
        {"i && j", [] { return at(translateLogicalAnd, read("i"), read("j")); },
         s("I_LAND #&&_lbl00000(I_TST16(") + I + "), I_TST16(I_IND16RAM16(I_IDRAM16 j)))", "int", ""},
    });
}

TEST_F(ExpressionTest, LogicalOperatorsAndComma)
{
    // A constant on the left can decide the result, and C then never evaluates the right side, so
    // "0 && call" drops the call. A constant on the right comes too late: the left side has
    // already run, so I_RIGHT evaluates it and then yields the constant. This holds even for a
    // plain read of c. The bare value() operand plays the call and renders as I_NOP. In c || i
    // each side is tested at its own width, 8 and 16 bits, without a common type. The comma
    // operator drops a constant left side and otherwise also uses I_RIGHT.
    runCases({
        {"c || 0 is the truth of c", [] { return at(translateLogicalOr, read("c"), cnst(CHAR_TYPE, 0)); },
         s("I_TST8(") + C + ")", "char", ""},
        {"0 || c is the truth of c", [] { return at(translateLogicalOr, cnst(CHAR_TYPE, 0), read("c")); },
         s("I_TST8(") + C + ")", "char", ""},
        {"1 || c is 1", [] { return at(translateLogicalOr, cnst(CHAR_TYPE, 1), read("c")); }, "I_CNST8 1", "char", ""},
        {"a call || 1 still calls", [] { return at(translateLogicalOr, value(intOfSize(2, true)), cnst(CHAR_TYPE, 1)); },
         "I_RIGHT(I_NOP, I_CNST8 1)", "char", ""},
        {"0 && a call is 0", [] { return at(translateLogicalAnd, cnst(CHAR_TYPE, 0), value(intOfSize(2, true))); },
         "I_CNST8 0", "char", ""},
        {"c && 0 still reads c", [] { return at(translateLogicalAnd, read("c"), cnst(CHAR_TYPE, 0)); },
         s("I_RIGHT(") + C + ", I_CNST8 0)", "char", ""},
        {"1 && c is the truth of c", [] { return at(translateLogicalAnd, cnst(CHAR_TYPE, 1), read("c")); },
         s("I_TST8(") + C + ")", "char", ""},
        {"c || i", [] { return at(translateLogicalOr, read("c"), read("i")); },
         s("I_LOR #||_lbl00000(I_TST8(") + C + "), I_TST16(" + I + "))", "char", ""},
        {"s || i", [] { return at(translateLogicalOr, read("s"), read("i")); }, "I_IND32RAM16(I_IDRAM16 s)", "other",
         "Error [1123] scalar operands expected for '||' operator"},
        {"s && i", [] { return at(translateLogicalAnd, read("s"), read("i")); }, "I_IND32RAM16(I_IDRAM16 s)", "other",
         "Error [1124] scalar operands expected for '&&' operator"},
        {"0, i is i", [] { return at(translateComma, cnst(CHAR_TYPE, 0), read("i")); }, I, "int", ""},
        {"c, i evaluates both", [] { return at(translateComma, read("c"), read("i")); },
         s("I_RIGHT(") + C + ", " + I + ")", "int", ""},
    });
}

TEST_F(ExpressionTest, OnlyConstantsAreNotModifiable)
{
    // A null node counts as modifiable and must not be dereferenced.
    EXPECT_EQ(checkModifiable(nullptr), 1);
    PcodellNode *variableNode = lvalue("i");
    EXPECT_EQ(checkModifiable(variableNode), 1);
    freePcodellTree(variableNode);
    PcodellNode *constant = cnst(CHAR_TYPE, 1);
    // The check sits inside the lambda so that a single call supplies both the return value and
    // the captured message.
    std::string out = captured([&] { EXPECT_EQ(checkModifiable(constant), 0); });
    // Compared whole, unlike the substring search in runCases(), so the file and line in front are
    // checked too and a second message would fail the test.
    EXPECT_EQ(out, "unit.c:7:Error [1102] cannot assign to 'const' modified object\n");
    freePcodellTree(constant);
}

} // namespace
