// Member access, subscripts, the conditional operator, calls and their
// arguments.
#include "objects_fixture.h"

namespace {

// Builds small operand trees over file-scope variables, passes them to the translators for
// members, subscripts, ?:, arguments and calls, and checks the opcode, type and children of the
// node that comes back. The helpers below make the struct, function and parameter types that these
// operands need. Diagnostics pile up in shared counters and in the output text, so a test that
// wants to judge one case alone resets both first. An argument is translated before its call, and
// its left child must be filled in before the call is translated.
class AccessTest : public ObjectsTest {
protected:
    // struct P { char a; int b; unsigned f:3; char arr[2]; }
    Type *pairType()
    {
        // The third value of an entry is a bit-field width, with -1 for a plain member. Members
        // are packed without padding: a takes byte 0, b takes bytes 1 and 2, and f starts in byte
        // 3. The offsets checked in the tests depend on this order.
        return aggregateType(D_STRUCT, "P",
                             {{"a", {D_CHAR}, -1}, {"b", {D_INT}, -1}, {"f", {D_UNSIGNED}, 3}});
    }
    // Pass 1 for isDot to translate object.name and 0 for object->name. The object must already be
    // an operand node, since the choice between lvalue and rvalue is left to the test.
    PcodellNode *access(PcodellNode *object, const char *name, int isDot)
    {
        return run([&] { return translateMember(object, name, isDot, here()); });
    }
    // The returned type hangs on next, the same link that leads from an array type to its element
    // type. A call on such a function takes its result size from there.
    static Type *functionType(Type *returned, bool prototype, TypeParam *params = nullptr)
    {
        Type *f = newType();
        f->type = FUNCTION_TYPE;
        f->location = ROM_LOC;
        f->range = NEAR_RANGE;
        // The flag is kept apart from the parameter list because a null list does not tell an
        // empty prototype from a declaration that says nothing about parameters. Without the flag,
        // a call gives warning 2058.
        f->data.func.flags = prototype ? static_cast<uint32_t>(FF_PROTOTYPE) : 0u;
        f->data.func.params = params;
        f->next = returned;
        return f;
    }
    // Lists are built from the back: the following parameter has to exist before it can be passed
    // as next. Storage starts as auto, and a test for static parameters overwrites it before the
    // function is declared.
    static TypeParam *param(Type *type, TypeParam *next = nullptr)
    {
        TypeParam *p = newTypeParam();
        p->type = type;
        p->storage = STORAGE_AUTO;
        p->next = next;
        return p;
    }
    // The address of a function, as a call's operand.
    static PcodellNode *functionAddress(SymtblEntry *function)
    {
        PcodellNode *id = trnIdentifier(function, here());
        // The identifier node is retyped as a pointer to the function type, because a call expects
        // the address of a function and finds the return type and prototype flag through that
        // pointer.
        id->type = newPointerType(copyType(function->data.var.type));
        return id;
    }
};

TEST_F(AccessTest, MembersAreReadThroughTheirAddress)
{
    SymtblEntry *s = fileVariable("s", pairType());
    PcodellNode *b = access(lvalue(s), "b", 1);
    ASSERT_EQ(b->opcode, I_IND16RAM16);
    EXPECT_EQ(b->size, 2);
    // Reading a member takes two nodes: the inner one computes the member's address and so has a
    // pointer type, and the outer indirection loads the value. The address node keeps the object's
    // own indirection as its left child.
    ASSERT_EQ(b->left->opcode, I_MEMBERRAM16);
    EXPECT_EQ(b->left->data.expr.member.offset, 1);
    EXPECT_EQ(b->left->type->type, POINTER_TYPE);
    EXPECT_TRUE(isPcodellIndirection(b->left->left));
    EXPECT_EQ(b->type->type, BASIC_TYPE);
    EXPECT_EQ(sizeofType(b->type), 2u);

    PcodellNode *f = access(lvalue(s), "f", 1);
    // The field is declared unsigned, a two-byte type, but its 3 bits fit in one byte, so the load
    // is 8 bits wide.
    ASSERT_EQ(f->opcode, I_IND8RAM16);
    ASSERT_EQ(f->left->opcode, I_BITFRAM16);
    // The char takes 1 byte and the int 2, so the field's byte is at 1 + 2 = 3 and its bits start
    // at 0.
    EXPECT_EQ(f->left->data.expr.member.offset, 3);
    EXPECT_EQ(f->left->data.expr.member.bitOffset, 0);
    EXPECT_EQ(f->left->data.expr.member.bitWidth, 3);
    EXPECT_EQ(f->left->data.expr.member.isSigned, 0);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AccessTest, MembersLiveWhereTheirObjectLives)
{
    // far rom struct Q { char a; char arr[2][3]; } q: the member and its
    // elements, level by level, are in far program memory.
    TypehlSpec *two = spec(D_ARRAY);
    two->data.array.size = hlConst(UCHAR_TYPE, 2);
    TypehlSpec *three = spec(D_ARRAY);
    three->data.array.size = hlConst(UCHAR_TYPE, 3);
    // The list runs from the outermost dimension inwards: array of 2, array of 3, char.
    TypehlSpec *arr = member("arr", list({two, three, spec(D_CHAR)}));
    typehl *members = list({member("a", codes({D_CHAR})), arr});
    Type *q = run([&] { return typeFromSpecifiers(list({aggregate(D_STRUCT, "Q", members)})); });
    // Only the type of the whole object is placed in far program memory. The member's type was
    // built before that, so its place has to be worked out when the member is accessed.
    SymtblEntry *sym = fileVariable("q", placed(q, ROM_LOC, FAR_RANGE));
    PcodellNode *node = access(lvalue(sym), "arr", 1);
    ASSERT_EQ(node->left->opcode, I_MEMBERROM24);
    // An array member is not loaded as a value. The outer node is an index form, which leaves the
    // array ready for further subscripts.
    EXPECT_EQ(node->opcode, I_INDXROM24);
    // The walk follows next through the array of 2, the array of 3 and the char. One level left in
    // data memory would make a later subscript use the wrong kind of access.
    for (const Type *level = node->type; level != nullptr; level = level->next) {
        EXPECT_EQ(level->location, ROM_LOC);
        EXPECT_EQ(level->range, FAR_RANGE);
    }
    EXPECT_EQ(sizeofType(node->type), 6u);
}

TEST_F(AccessTest, DotAndArrow)
{
    SymtblEntry *s = fileVariable("s", pairType());
    SymtblEntry *p = fileVariable("p", ptr(pairType()));
    // The dump of the correct p->b is the reference. Warnings are checked before the wrong
    // spelling is tried, so the zero belongs to this access alone.
    const std::string arrow = dumpOf(access(rvalue(p), "b", 0));
    EXPECT_EQ(getWarningCount(), 0u) << output;
    // p.b on a pointer warns and is p->b.
    EXPECT_EQ(dumpOf(access(rvalue(p), "b", 1)), arrow);
    EXPECT_TRUE(printed("Warning [2062] '->' operator expected, not '.'")) << output;
    // s->b on a structure warns and is s.b.
    access(lvalue(s), "b", 0);
    EXPECT_TRUE(printed("Warning [2063] '.' operator expected, not '->'")) << output;
    EXPECT_EQ(getErrorCount(), 0u);
}

TEST_F(AccessTest, MembersThatCannotBeFound)
{
    struct Case {
        const char *what;
        Type *type;
        const char *name;
        const char *error;
    };
    // The tag is entered by name but gets no members, which is what makes the type incomplete. It
    // is built by hand because the struct helpers take a member list.
    Type *incomplete = newType();
    incomplete->type = SUE_TYPE;
    placed(incomplete, RAM_LOC, FAR_RANGE);
    incomplete->data.sue.tag = insertTag("later", STRUCT_TAG);
    Type *untagged = run([&] {
        return typeFromSpecifiers(list({aggregate(D_STRUCT, nullptr, list({member("m", codes({D_INT}))}))}));
    });
    const Case cases[] = {
        {"x.a on an int", intType(), "a", "Error [1151] struct or union object designator expected"},
        {"unknown member", pairType(), "zz", "Error [1205] unknown member 'zz' in 'P'"},
        {"unknown member of an untagged type", untagged, "zz", "Error [1206] unknown member 'zz'"},
        {"incomplete tag", incomplete, "a", "Error [1207] tag 'later' is incomplete"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Counters and text are cleared for each case. Otherwise the count of exactly one error
        // would fail from the second case on, and an old message could satisfy the search.
        resetDiagnostics();
        output.clear();
        PcodellNode *object = lvalue(fileVariable(("v" + std::to_string(n++)).c_str(), c.type));
        // On failure the object node itself comes back, so the caller still has a usable operand
        // and a single mistake gives a single error.
        EXPECT_EQ(access(object, c.name, 1), object) << c.what;
        EXPECT_TRUE(printed(c.error)) << c.what << ": " << output;
        EXPECT_EQ(getErrorCount(), 1u) << c.what;
    }
}

TEST_F(AccessTest, SubscriptsNeedAPointerAndAnInteger)
{
    SymtblEntry *s = fileVariable("s", pairType());
    PcodellNode *object = lvalue(s);
    // A structure is neither a pointer nor an array, so there is no address to add the index to.
    // The refused subscript yields its first operand unchanged.
    EXPECT_EQ(run([&] { return translateSubscript(object, intConstant(1), here()); }), object);
    EXPECT_TRUE(printed("Error [1129] [] operator requires a pointer and an integer as operands")) << output;
}

TEST_F(AccessTest, ConditionalsWithConstantConditionsChooseAValue)
{
    SymtblEntry *p = fileVariable("p", ptr(placed(charType(), ROM_LOC, FAR_RANGE)));
    // 1 ? p : 0 is p; 0 ? p : 0 is a null pointer of p's size.
    PcodellNode *chosen = run([&] { return translateConditional(intConstant(1), rvalue(p), intConstant(0), here()); });
    // With a constant condition no branch is built: the chosen operand, here the indirection of p,
    // is the result.
    EXPECT_TRUE(isPcodellIndirection(chosen));
    EXPECT_EQ(chosen->type->type, POINTER_TYPE);
    PcodellNode *zero = run([&] { return translateConditional(intConstant(0), rvalue(p), intConstant(0), here()); });
    ASSERT_TRUE(isPcodellConstant(zero));
    // A far program memory pointer takes 3 bytes, so the plain 0 becomes a 24-bit constant.
    // Leaving it at its own size would give the expression a different width depending on which
    // side was chosen.
    EXPECT_EQ(zero->opcode, I_CNST24);
    EXPECT_EQ(zero->type->type, POINTER_TYPE);
    // The result's pointer carries the qualifiers of both.
    SymtblEntry *q = fileVariable("q", qualified(ptr(placed(charType(), ROM_LOC, FAR_RANGE)), Q_VOLATILE));
    PcodellNode *both = run([&] { return translateConditional(intConstant(0), rvalue(p), rvalue(q), here()); });
    EXPECT_EQ(both->type->qualifiers & Q_VOLATILE, Q_VOLATILE);
    // Two compatible structures.
    SymtblEntry *s = fileVariable("s", pairType());
    // A copy gives t a type object of its own, so the operands have to be accepted as compatible
    // structures rather than as one shared pointer.
    SymtblEntry *t = fileVariable("t", copyType(s->data.var.type));
    PcodellNode *structure = run([&] { return translateConditional(intConstant(0), rvalue(s), rvalue(t), here()); });
    ASSERT_NE(structure->left, nullptr);
    // Condition 0 selects the third operand, and the symbol below the indirection proves that it
    // is t and not s.
    EXPECT_EQ(structure->left->data.expr.sym, t);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AccessTest, ConditionalOperandErrors)
{
    SymtblEntry *s = fileVariable("s", pairType());
    SymtblEntry *p = fileVariable("p", ptr(charType()));
    SymtblEntry *x = fileVariable("x", intType());
    PcodellNode *first = rvalue(x);
    // A structure cannot be tested for zero. The refused operator yields its second operand,
    // whichever operand was at fault.
    EXPECT_EQ(run([&] { return translateConditional(rvalue(s), first, rvalue(x), here()); }), first);
    EXPECT_TRUE(printed("Error [1121] scalar type expected in '?:' expression")) << output;
    first = rvalue(p);
    // Only a constant 0 can stand for a null pointer, so the 2 here does not match the pointer in
    // the other branch.
    EXPECT_EQ(run([&] { return translateConditional(rvalue(x), first, intConstant(2), here()); }), first);
    EXPECT_TRUE(printed("Error [1127] operand type mismatch in '?:' operator")) << output;
    EXPECT_EQ(getErrorCount(), 2u);
}

TEST_F(AccessTest, Calls)
{
    SymtblEntry *x = fileVariable("x", intType());
    PcodellNode *notFunction = rvalue(x);
    // A nop node stands for an empty argument list.
    PcodellNode *call = run([&] { return translateCall(notFunction, trnNop(here()), here()); });
    EXPECT_EQ(call, notFunction);
    EXPECT_TRUE(printed("Error [1202] call of non-function")) << output;

    // The failed call above left an error behind. Clearing it lets the warning check after the
    // call of g speak for that call only.
    resetDiagnostics();
    output.clear();
    SymtblEntry *old = fileVariable("old", functionType(intOfSize(4, true), false), STORAGE_EXTERN);
    SymtblEntry *g = fileVariable("g", functionType(intType(), true, param(intType())), STORAGE_EXTERN);
    PcodellNode *argument = run([&] {
        return translateArgument(intConstant(7), g->data.var.type->data.func.params, nullptr, 1, 0, here());
    });
    // The left child of an argument links to the rest of the list, and a nop ends it.
    // translateArgument is not given that link, so it must be set before the call walks the list.
    argument->left = trnNop(here());
    call = run([&] { return translateCall(functionAddress(g), argument, here()); });
    ASSERT_EQ(call->opcode, I_CALL16);
    // The constant 7 is passed as the int parameter's type, so it counts 2 bytes whatever the
    // constant's own size.
    EXPECT_EQ(call->data.expr.call.argBytes, 2);
    EXPECT_EQ(sizeofType(call->type), 2u);
    EXPECT_EQ(getWarningCount(), 0u) << output;
    call = run([&] { return translateCall(functionAddress(old), trnNop(here()), here()); });
    // The number in a call's opcode is the width of the returned value: 32 for this 4-byte result,
    // 16 for the int that g returns.
    EXPECT_EQ(call->opcode, I_CALL32);
    EXPECT_TRUE(printed("Warning [2058] call of function without prototype")) << output;
}

TEST_F(AccessTest, ArgumentsMeetTheirParameters)
{
    struct Case {
        const char *what;
        Type *parameter;
        Type *argument;   // null: the constant 0
        const char *diagnostic;
        int code;         // the argument node's operation
    };
    Type *pair = pairType();
    // An accepted argument has the parameter's width, so a char passed to an int is I_ARG16. A
    // refused one keeps its own: the structure takes 1 + 2 + 1 = 4 bytes and gives I_ARG32
    // although the parameter is an int. The constant 0 becomes a far null pointer silently, while
    // an int variable passed to a pointer is converted with a warning.
    const Case cases[] = {
        {"char to int", intType(), charType(), nullptr, I_ARG16},
        {"int to long", intOfSize(4, true), intType(), nullptr, I_ARG32},
        {"int to float", floatType(), intType(), nullptr, I_ARG32},
        {"char * to const char *", ptr(qualified(charType(), Q_CONST)), ptr(charType()), nullptr, I_ARG16},
        {"const char * to char *", ptr(charType()), ptr(qualified(charType(), Q_CONST)),
         "Warning [2067] type qualifier mismatch in argument 1", I_ARG16},
        {"0 to a far pointer", ptr(placed(charType(), ROM_LOC, FAR_RANGE)), nullptr, nullptr, I_ARG24},
        {"int to a pointer", ptr(charType()), intType(), "Warning [2054] suspicious pointer conversion", I_ARG16},
        {"struct to int", intType(), pair, "Error [1146] type mismatch in argument 1", I_ARG32},
        {"float to a pointer", ptr(charType()), floatType(), "Error [1146]", I_ARG32},
        {"struct to struct", copyType(pair), pair, nullptr, I_ARG32},
    };
    int n = 0;
    for (const Case &c : cases) {
        resetDiagnostics();
        output.clear();
        PcodellNode *value = c.argument != nullptr ? rvalue(fileVariable(("a" + std::to_string(n++)).c_str(), c.argument))
                                                   : intConstant(0);
        // The fourth argument is the position counted from 1, the number that shows up in the
        // messages as "argument 1".
        PcodellNode *node = run([&] { return translateArgument(value, param(c.parameter), nullptr, 1, 0, here()); });
        EXPECT_EQ(node->opcode, c.code) << c.what;
        if (c.diagnostic != nullptr) {
            EXPECT_TRUE(printed(c.diagnostic)) << c.what << ": " << output;
            EXPECT_EQ(getErrorCount() + getWarningCount(), 1u) << c.what << ": " << output;
        } else {
            EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << c.what << ": " << output;
        }
    }
}

TEST_F(AccessTest, ArgumentsThatCannotBePassed)
{
    // One too many for a prototype.
    PcodellNode *node = run([&] { return translateArgument(intConstant(1), nullptr, nullptr, 2, 0, here()); });
    // The null parameter means that the prototype's list has run out, and the 0 as fifth argument
    // says that this is to be checked. The surplus value is dropped and a nop takes its place.
    EXPECT_EQ(node->opcode, I_NOP);
    EXPECT_TRUE(printed("Error [1204] too many arguments in function call")) << output;
    // A value of no size.
    resetDiagnostics();
    output.clear();
    SymtblEntry *v = fileVariable("v", basic(BT_CHAR, 0));
    PcodellNode *nothing = rvalue(v);
    // The variable is declared as char and only the operand node is retyped to void, which gives a
    // value without a size to pass.
    nothing->type = basic(BT_VOID, 0);
    node = run([&] { return translateArgument(nothing, param(intType()), nullptr, 3, 0, here()); });
    EXPECT_EQ(node->opcode, I_NOP);
    EXPECT_TRUE(printed("Error [1146] type mismatch in argument 3")) << output;
    EXPECT_EQ(getErrorCount(), 1u);
}

} // namespace

namespace {

TEST_F(AccessTest, ConditionalsBranchAroundTheirValues)
{
    SymtblEntry *c = fileVariable("c", intType());
    // c ? 1 : 2.0 has the float type.
    PcodellNode *node = run([&] { return translateConditional(rvalue(c), intConstant(1), floatConstant(2.0f), here()); });
    // The int and the float meet at float, 4 bytes wide, which sets the width of the conditional.
    // The test of c keeps the width of c itself, 16 bits.
    ASSERT_EQ(node->opcode, I_COND32);
    EXPECT_EQ(node->type->data.basic.base, BT_FLOAT);
    EXPECT_EQ(node->left->opcode, I_TST16);
    // COND(c, LEFT(CONDSEP(x, RIGHT(LABEL false, y)), LABEL end)); the end
    // label is made first.
    const PcodellNode *pair = node->right;
    ASSERT_EQ(pair->opcode, I_LEFT);
    const PcodellNode *separator = pair->left;
    ASSERT_EQ(separator->opcode, I_CONDSEP);
    // The integer 1 has already been turned into a float constant, so no conversion is left for
    // run time and both branches deliver the same type.
    EXPECT_EQ(separator->left->opcode, I_CNSTF);
    EXPECT_EQ(separator->right->right->opcode, I_CNSTF);
    // The label nodes must carry the very symbols stored in the separator, otherwise a branch
    // would aim at a label that is not placed in this tree.
    EXPECT_EQ(pair->right->data.label.sym, separator->data.expr.cond.endLabel);
    EXPECT_EQ(separator->right->left->data.label.sym, separator->data.expr.cond.falseLabel);
    const std::string end = separator->data.expr.cond.endLabel->name;
    const std::string otherwise = separator->data.expr.cond.falseLabel->name;
    EXPECT_EQ(end.substr(0, 8), "#?:_lbl0");
    // The names are compared as text. After the common prefix the digits decide, so the label made
    // first must sort first.
    EXPECT_LT(end, otherwise);

    // c ? p : 0 has p's pointer type, and the zero is a pointer of its size.
    SymtblEntry *p = fileVariable("p", ptr(placed(charType(), ROM_LOC, FAR_RANGE)));
    node = run([&] { return translateConditional(rvalue(c), rvalue(p), intConstant(0), here()); });
    ASSERT_EQ(node->opcode, I_COND24);
    EXPECT_EQ(node->type->type, POINTER_TYPE);
    // The path goes through LEFT, then CONDSEP, then RIGHT, to the value after the false label.
    EXPECT_EQ(node->right->left->right->right->opcode, I_CNST24);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AccessTest, SubscriptsAreIndirectionsOfSums)
{
    SymtblEntry *a = fileVariable("a", arrayOf(intType(), 4));
    SymtblEntry *i = fileVariable("i", charType());
    // a[i] and i[a] read the same element.
    const std::string forward = dumpOf(run([&] { return translateSubscript(lvalue(a), rvalue(i), here()); }));
    // The trees may differ in operand order, so the two dumps are not compared whole. Both must
    // contain the 16-bit load of an int element.
    const std::string backward = dumpOf(run([&] { return translateSubscript(rvalue(i), lvalue(a), here()); }));
    EXPECT_NE(forward.find("I_IND16RAM16"), std::string::npos) << forward;
    EXPECT_NE(forward.find("I_ADD16"), std::string::npos) << forward;
    EXPECT_NE(backward.find("I_IND16RAM16"), std::string::npos) << backward;
    EXPECT_EQ(getErrorCount(), 0u) << output;
}

TEST_F(AccessTest, StaticParametersArePassedThroughTheirAlias)
{
    // void g(char a, int b) with static parameters: the second is "#g:1".
    TypeParam *second = param(intType());
    TypeParam *first = param(charType(), second);
    // The storage has to be changed before the declaration, because translateDeclaration creates
    // the aliases checked below.
    first->storage = second->storage = STORAGE_STATIC;
    SymtblEntry *g = run([&] {
        return translateDeclaration("g", functionType(basic(BT_VOID, 0), true, first), 0, 0, here());
    });
    ASSERT_NE(second->alias, nullptr);
    // Alias names count parameters from 0 while translateArgument counts from 1, so argument 2 of
    // g goes to "#g:1".
    EXPECT_STREQ(second->alias->name, "#g:1");
    EXPECT_STREQ(first->alias->name, "#g:0");
    EXPECT_EQ(second->alias->isAlias & 1, 1u);
    PcodellNode *node = run([&] { return translateArgument(intConstant(300), second, functionAddress(g), 2, 0, here()); });
    // The argument node pushes nothing. Its right child is a move that stores the value in the
    // alias, 16 bits wide because the second parameter is an int.
    ASSERT_EQ(node->opcode, I_ARGNOP);
    ASSERT_EQ(node->right->opcode, I_MOV16);
    EXPECT_EQ(node->right->left->left->data.expr.sym, second->alias);
    // Nothing is pushed for it.
    node->left = trnNop(here());
    PcodellNode *call = run([&] { return translateCall(functionAddress(g), node, here()); });
    // The same kind of int argument counted 2 bytes when it was pushed. Here the count must stay
    // 0, or the caller would remove bytes from the stack that were never put there.
    EXPECT_EQ(call->data.expr.call.argBytes, 0);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AccessTest, WithStaticLocalsUncheckedArgumentsUseAliasesToo)
{
    // This setting is what turns unchecked arguments from pushes into alias stores, so it must be
    // made before the first argument is translated.
    setDefaultLocalStorage(STORAGE_STATIC);
    SymtblEntry *old = fileVariable("old", functionType(intType(), false), STORAGE_EXTERN);
    // A null parameter with 1 as the last flag means that there is no prototype to check against.
    // With 0 the same null parameter would be reported as one argument too many.
    PcodellNode *node = run([&] { return translateArgument(intConstant(5), nullptr, functionAddress(old), 1, 1, here()); });
    ASSERT_EQ(node->opcode, I_ARGNOP);
    // No parameter declares this symbol, so it is entered while the argument is translated. Its
    // name comes from the callee and the position: old and 1 - 1 = 0.
    SymtblEntry *alias = lookupSymbol("#old:0", LOOKUP_ALL);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->data.var.type->location, RAM_LOC);
    // Without a callee that names a function, the value is pushed.
    node = run([&] { return translateArgument(intConstant(5), nullptr, nullptr, 1, 1, here()); });
    // No callee means no name to build an alias from. No parameter type is there to widen the 5
    // either, so it goes as a single byte.
    EXPECT_EQ(node->opcode, I_ARG8);
}

} // namespace
