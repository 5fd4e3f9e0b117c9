// Declarations of names: frame offsets of parameters and locals, the frame
// limits, redeclarations, the places an object may not live, and the lists
// of declared functions.
#include "objects_fixture.h"

namespace {

// Drives declarations through hand-set translation state: declare() works from sInFunction and
// sInBody, so the same call makes a file-scope name before beginFunction(), a parameter after it
// and a local after beginBody(). The helpers must run in that order, and a test that wants
// file-scope names calls neither.
class DeclTest : public ObjectsTest {
protected:
    // Enters a function's parameter list, as the translation of a function
    // definition does.
    void beginFunction(SymtblEntry *function = nullptr)
    {
        enterFunctionScope();
        sInFunction = 1;
        sInBody = 0;
        sCurrentFunctionSym = function;
    }
    // Call after the parameters are declared. It opens no new scope; it only flips sInBody and
    // starts the local count at zero, so the first local lands at offset 0. The parameter count in
    // sParamBytes is not touched.
    void beginBody()
    {
        sInBody = 1;
        sLocalBytes = 0;
    }

    // Builds a function type whose return type hangs on next. With prototype false the flags are
    // 0, which stands for an empty list as in int f(). No parameters are attached here; a test
    // that needs them sets data.func.params afterwards.
    static Type *functionType(Type *returned, bool prototype)
    {
        Type *f = newType();
        f->type = FUNCTION_TYPE;
        f->location = ROM_LOC;
        f->range = NEAR_RANGE;
        f->data.func.flags = prototype ? static_cast<uint32_t>(FF_PROTOTYPE) : 0u;
        f->next = returned;
        return f;
    }
    static TypeParam *param(Type *type, uint8_t storage, TypeParam *next = nullptr)
    {
        TypeParam *p = newTypeParam();
        p->type = type;
        p->storage = storage;
        p->next = next;
        return p;
    }
};

TEST_F(DeclTest, ParametersLieBelowTheFrame)
{
    struct Case {
        int largeStack;
        int32_t first;
        int32_t second;
    };
    // An int takes 2 bytes, so the second parameter lies 2 below the first: -3 then -5. The large
    // stack setting moves both one byte further down, to -4 and -6, but leaves the byte count at
    // 4.
    for (const Case &c : {Case{0, -3, -5}, Case{1, -4, -6}}) {
        setLargeStack(c.largeStack);
        // Both passes expect 4 bytes and index 2, so the counts have to start afresh; carried
        // over, the second pass would end at 8 and 4.
        resetFunctionState();
        beginFunction();
        SymtblEntry *a = declare("a", intType(), nullptr);
        SymtblEntry *b = declare("b", intType(), nullptr);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->storage, STORAGE_AUTO);
        EXPECT_EQ(a->frameOffset, c.first) << "large stack " << c.largeStack;
        EXPECT_EQ(b->frameOffset, c.second) << "large stack " << c.largeStack;
        EXPECT_EQ(sParamBytes, 4);
        EXPECT_EQ(sParamIndex, 2);
        // Closes the scope so that the next pass declares new symbols a and b instead of
        // redeclaring these.
        leaveFunctionScope();
    }
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

TEST_F(DeclTest, LocalsLieAboveTheFrameInDeclarationOrder)
{
    beginFunction();
    beginBody();
    SymtblEntry *a = declare("a", intType(), nullptr);
    // Declared between two automatic locals to show that a static takes no frame space: a fills
    // bytes 0 and 1, b starts right behind it at 2 and fills 4 bytes, c follows at 6, and the
    // total is 7.
    SymtblEntry *s = declare("s", intType(), nullptr, STORAGE_STATIC);
    SymtblEntry *b = declare("b", intOfSize(4, true), nullptr);
    SymtblEntry *c = declare("c", charType(), nullptr);
    EXPECT_EQ(a->frameOffset, 0);
    EXPECT_EQ(b->frameOffset, 2);
    EXPECT_EQ(c->frameOffset, 6);
    EXPECT_EQ(s->storage, STORAGE_STATIC);
    EXPECT_EQ(sLocalBytes, 7);
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

TEST_F(DeclTest, FramesAreLimitedTo120Bytes)
{
    beginFunction();
    declare("p", arrayOf(charType(), 0), nullptr);  // a pointer: 2 bytes
    declare("q", intOfSize(4, true), nullptr);
    EXPECT_EQ(sParamBytes, 6);
    EXPECT_EQ(getErrorCount(), 0u) << output;
    beginBody();
    // Exactly 120 bytes still fits. The 6 parameter bytes are not added to it, or this declaration
    // would already reach 126 and fail.
    declare("big", arrayOf(charType(), 120), nullptr);
    EXPECT_EQ(getErrorCount(), 0u) << output;
    // 121 bytes, then 123: each declaration that ends above the limit.
    declare("one", charType(), nullptr);
    declare("two", intType(), nullptr);
    EXPECT_EQ(count("Error [1300] stack frame too large"), 2) << output;
    leaveFunctionScope();

    resetDiagnostics();
    output.clear();
    resetFunctionState();
    beginFunction();
    // Passed by value this array would be 120 bytes. Counted as a pointer it leaves room for most
    // of the loop below.
    declare("x", arrayOf(arrayOf(charType(), 60), 2), nullptr);  // decays to a 2-byte pointer
    // Starting from 2 bytes, the 29th long brings the total to 2 + 29 * 4 = 118, still allowed,
    // and the 30th to 122. Only that last one crosses the limit, hence a single error, and the
    // count keeps the bytes of the parameter that was refused.
    for (int i = 0; i < 30; ++i)
        declare(("l" + std::to_string(i)).c_str(), intOfSize(4, true), nullptr);
    EXPECT_EQ(sParamBytes, 122);
    EXPECT_EQ(count("Error [1301] parameter frame too large"), 1) << output;
}

TEST_F(DeclTest, ParametersDeclaredAsArraysOrFunctionsArePointers)
{
    beginFunction();
    SymtblEntry *a = declare("a", arrayOf(charType(), 0), nullptr);
    ASSERT_EQ(a->data.var.type->type, POINTER_TYPE);
    // The pointer must not be const: in C a parameter written as an array can be assigned to,
    // unlike a real array.
    EXPECT_EQ(a->data.var.type->qualifiers & Q_CONST, 0u);
    EXPECT_EQ(a->data.var.type->next->type, BASIC_TYPE);

    // An array of program-memory characters: a pointer into program memory,
    // itself a parameter in data memory.
    SymtblEntry *r = declare("r", arrayOf(placed(charType(), ROM_LOC, NEAR_RANGE), 0), nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->data.var.type->type, POINTER_TYPE);
    EXPECT_EQ(r->data.var.type->location, RAM_LOC);
    EXPECT_EQ(r->data.var.type->next->location, ROM_LOC);

    SymtblEntry *f = declare("f", functionType(intType(), true), nullptr);
    ASSERT_EQ(f->data.var.type->type, POINTER_TYPE);
    // functionType() places the function itself in ROM_LOC, but the pointer made from it is an
    // ordinary parameter and has to be in data memory.
    EXPECT_EQ(f->data.var.type->location, RAM_LOC);
    EXPECT_EQ(f->data.var.type->next->type, FUNCTION_TYPE);
    EXPECT_EQ(f->storage, STORAGE_AUTO);
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

TEST_F(DeclTest, ObjectsThatMayNotLiveInProgramMemory)
{
    beginFunction();
    // A refused declaration yields a null entry as well as the message, so callers have to check
    // the result before using it.
    EXPECT_EQ(declare("p", placed(charType(), ROM_LOC, NEAR_RANGE), nullptr), nullptr);
    EXPECT_TRUE(printed("Error [1173] cannot locate a parameter in program memory, 'p'")) << output;
    beginBody();
    EXPECT_EQ(declare("l", placed(intType(), ROM_LOC, NEAR_RANGE), nullptr), nullptr);
    EXPECT_TRUE(printed("Error [1174] local 'l' in program memory not 'static'")) << output;
    EXPECT_EQ(getErrorCount(), 2u);
    // Static and external objects may, and so may a function declared here.
    EXPECT_NE(declare("t", placed(intType(), ROM_LOC, NEAR_RANGE), nullptr, STORAGE_STATIC), nullptr);
    EXPECT_NE(declare("e", placed(intType(), ROM_LOC, NEAR_RANGE), nullptr, STORAGE_EXTERN), nullptr);
    // Inside a body a function type is not turned into a pointer as it is for a parameter. With no
    // storage class given it becomes an extern declaration, which is why its ROM_LOC placement
    // raises no error.
    SymtblEntry *g = declare("g", functionType(intType(), true), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->storage, STORAGE_EXTERN);
    EXPECT_EQ(getErrorCount(), 2u) << output;
}

TEST_F(DeclTest, AutoOutsideFunctions)
{
    declare("a", intType(), nullptr, STORAGE_AUTO);
    EXPECT_TRUE(printed("Error [1110] 'auto' symbol 'a' not in function scope")) << output;
}

TEST_F(DeclTest, Redeclarations)
{
    // extern int x; static int x;
    SymtblEntry *x = declare("x", intType(), nullptr, STORAGE_EXTERN);
    EXPECT_EQ(x->storage, STORAGE_EXTERN);
    // The mismatch is only a warning. The existing entry is returned and updated in place, so
    // pointers to it held elsewhere see the new storage class and the internal linkage.
    EXPECT_EQ(declare("x", intType(), nullptr, STORAGE_STATIC), x);
    EXPECT_TRUE(printed("Warning [2051] storage class mismatch in redeclaration of 'x'")) << output;
    EXPECT_EQ(x->storage, STORAGE_STATIC);
    EXPECT_EQ(x->data.var.linkage, INTERNAL);

    // extern int y; int y; makes a definition; static int z; int z; warns.
    resetDiagnostics();
    output.clear();
    SymtblEntry *y = declare("y", intType(), nullptr, STORAGE_EXTERN);
    declare("y", intType(), nullptr);
    // The plain declaration replaces STORAGE_EXTERN with STORAGE_NONE while the linkage stays
    // external.
    EXPECT_EQ(y->storage, STORAGE_NONE);
    EXPECT_EQ(y->data.var.linkage, EXTERNAL);
    declare("z", intType(), nullptr, STORAGE_STATIC);
    declare("z", intType(), nullptr);
    // The one warning comes from z; going from extern to a plain definition, as y does, is silent.
    EXPECT_EQ(count("[2051]"), 1) << output;
    EXPECT_EQ(getErrorCount(), 0u);

    // A different type is an error and leaves the first declaration alone.
    SymtblEntry *w = declare("w", intType(), nullptr);
    // Even after the error the old entry comes back, not null. Its size of 2 below shows that it
    // is still the int.
    EXPECT_EQ(declare("w", charType(), nullptr), w);
    EXPECT_TRUE(printed("Error [1109] type mismatch in redeclaration of 'w'")) << output;
    EXPECT_EQ(sizeofType(w->data.var.type), 2u);

    // An array of unknown length takes the later length.
    SymtblEntry *a = declare("a", arrayOf(intType(), 0), nullptr, STORAGE_EXTERN);
    declare("a", arrayOf(intType(), 5), nullptr);
    EXPECT_EQ(a->data.var.type->data.array.count, 5u);
}

TEST_F(DeclTest, FunctionsLearnTheirPrototypeFromALaterDeclaration)
{
    SymtblEntry *f = declare("f", functionType(intType(), false), nullptr);
    EXPECT_EQ(f->storage, STORAGE_EXTERN);
    EXPECT_EQ(f->data.var.linkage, EXTERNAL);
    // int f(); again teaches nothing.
    declare("f", functionType(intType(), false), nullptr);
    EXPECT_EQ(f->data.var.type->data.func.flags & FF_PROTOTYPE, 0u);
    Type *prototyped = functionType(intType(), true);
    // An int parameter is unchanged by C's default promotions, so this prototype is compatible
    // with the earlier empty list.
    prototyped->data.func.params = param(intType(), STORAGE_AUTO);
    declare("f", prototyped, nullptr);
    EXPECT_EQ(f->data.var.type->data.func.flags, static_cast<uint32_t>(FF_PROTOTYPE));
    // Compares pointers: the entry refers to the very list built above, not to a copy, so that
    // list has to live as long as the symbol.
    EXPECT_EQ(f->data.var.type->data.func.params, prototyped->data.func.params);
    // int f(); again keeps the prototype.
    declare("f", functionType(intType(), false), nullptr);
    EXPECT_EQ(f->data.var.type->data.func.params, prototyped->data.func.params);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;

    // A prototype with an ellipsis meets no empty list: C's promotions
    // would not say how to pass what it leaves open.
    SymtblEntry *v = declare("v", functionType(intType(), false), nullptr);
    Type *variadic = functionType(intType(), true);
    variadic->data.func.params = param(intType(), STORAGE_AUTO);
    variadic->data.func.flags |= FF_VARIADIC;
    EXPECT_EQ(declare("v", variadic, nullptr), v);
    EXPECT_TRUE(printed("Error [1109] type mismatch in redeclaration of 'v'")) << output;
    // The rejected prototype must not leak into the entry, which keeps its empty list.
    EXPECT_EQ(v->data.var.type->data.func.flags & FF_PROTOTYPE, 0u);
}

TEST_F(DeclTest, FunctionsTheCompilerDeclaredMatchTheirDefinitions)
{
    // An interrupt pragma declares its function before the definition, and a
    // call declares an unknown function; both types are the compiler's own.
    SymtblEntry *isr = insertVariable("isr", getPredefinedType(PREDEF_INTERRUPT_FUNCTION), EXTERNAL,
                                      STORAGE_EXTERN, 1);
    SymtblEntry *g = insertVariable("g", getPredefinedType(PREDEF_IMPLICIT_FUNCTION), EXTERNAL,
                                    STORAGE_EXTERN, 1);
    TypehlSpec *voidList = spec(D_FUNCTION);
    voidList->data.function.prototype = 1;
    // The specifier list runs from the outside in: the function first, then what it returns. This
    // one is a prototyped function returning void, with no parameters attached.
    Type *definition = run([&] { return typeFromSpecifiers(list({voidList, spec(D_VOID)})); });
    EXPECT_EQ(declare("isr", definition, nullptr), isr);
    TypehlSpec *intList = spec(D_FUNCTION);
    intList->data.function.prototype = 1;
    Type *returnsInt = run([&] { return typeFromSpecifiers(list({intList, spec(D_INT)})); });
    EXPECT_EQ(declare("g", returnsInt, nullptr), g);
    EXPECT_EQ(getErrorCount(), 0u) << output;
    EXPECT_EQ(isr->data.var.type->data.func.flags & FF_PROTOTYPE, FF_PROTOTYPE);
    // A different return type is still a different function.
    TypehlSpec *other = spec(D_FUNCTION);
    other->data.function.prototype = 1;
    declare("g", run([&] { return typeFromSpecifiers(list({other, spec(D_LONG)})); }), nullptr);
    EXPECT_TRUE(printed("Error [1109] type mismatch in redeclaration of 'g'")) << output;
}

TEST_F(DeclTest, DeclaredFunctionsAreListedOnceByLinkage)
{
    SymtblEntry *s = declare("s", functionType(intType(), true), nullptr, STORAGE_STATIC);
    SymtblEntry *g = declare("g", functionType(intType(), true), nullptr);
    declare("g", functionType(intType(), true), nullptr);
    SymtblEntry *h = declare("h", functionType(intType(), true), nullptr, STORAGE_EXTERN);
    declare("v", intType(), nullptr);
    EXPECT_EQ(s->data.var.linkage, INTERNAL);
    EXPECT_EQ(staticFunctions(), (std::vector<SymtblEntry *>{s}));
    // The second declaration of g adds no second item, the order is that of first declaration, and
    // the int v appears in neither list.
    EXPECT_EQ(otherFunctions(), (std::vector<SymtblEntry *>{g, h}));
    resetNameDeclarations();
    EXPECT_TRUE(staticFunctions().empty());
    EXPECT_TRUE(otherFunctions().empty());
}

TEST_F(DeclTest, TheDeclarationNodeOfAnExternObjectReservesNothing)
{
    declare("e", intType(), nullptr, STORAGE_EXTERN);
    ASSERT_NE(trees, nullptr);
    EXPECT_EQ(trees->tree->opcode, I_DECL);
    EXPECT_EQ(trees->tree->data.decl.flags & DECL_EXTERN, DECL_EXTERN);
    declare("d", intType(), nullptr);
    EXPECT_EQ(trees->tree->data.decl.flags & DECL_EXTERN, 0);
    // With next null, trees now leads to the node of d alone. The node of e therefore has to be
    // examined before the next declare() call, as is done above.
    EXPECT_EQ(trees->next, nullptr);
}

} // namespace
