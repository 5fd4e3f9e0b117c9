// Assignment and the compound assignments: accepted operand pairs, the
// conversion of the value, the simplifications with constant operands, and
// the diagnostics.
#include "objects_fixture.h"

namespace {

// Applies plain and compound assignments to named variables, members and pointer targets and reads
// the translator's choice from the node that comes back. That choice is a move, an operation that
// updates the target in place, or the bare target when nothing is left to do. The compound helper
// boils the result down to one number and keeps the node in last for closer checks. Most cases sit
// in tables whose loops declare fresh variables under numbered names and, where diagnostics are
// judged row by row, clear them first.
class AssignTest : public ObjectsTest {
protected:
    // The ten compound translators share this signature, so tables and loops can treat them alike.
    // Plain assignment takes one more argument and is called directly.
    typedef PcodellNode *(*Compound)(PcodellNode *, PcodellNode *, SourcePos);

    SymtblEntry *var(const char *name, Type *type) { return fileVariable(name, type); }

    // The operation code of t op= v, or 0 when the result is the target
    // itself (an indirection of the variable).
    int compound(Compound op, SymtblEntry *target, PcodellNode *value)
    {
        PcodellNode *result = run([&] { return op(lvalue(target), value, here()); });
        // The target is passed in as an indirection, so getting one back means that no operation
        // was built. A simplified operator and a refused one both give 0, and the tests tell them
        // apart by the diagnostics.
        int code = isPcodellIndirection(result) ? 0 : result->opcode;
        last = result;
        return code;
    }

    // Holds the node of the latest compound call only, so it must be read before the next one.
    PcodellNode *last = nullptr;
};

TEST_F(AssignTest, AssignmentConvertsTheValueToTheTarget)
{
    SymtblEntry *x = var("x", intType());
    // The 1 asks for the check against const targets, and 0 leaves that check out.
    PcodellNode *node = run([&] { return translateAssign(lvalue(x), intConstant(5), 1, here()); });
    ASSERT_EQ(node->opcode, I_MOV16);
    EXPECT_EQ(node->size, 2);
    EXPECT_EQ(node->data.expr.size, 2);
    // A constant is converted on the spot: the right side is already a 16-bit constant, not a
    // conversion node around a smaller one.
    EXPECT_EQ(node->right->opcode, I_CNST16);
    EXPECT_EQ(sizeofType(node->type), 2u);

    SymtblEntry *c = var("c", charType());
    node = run([&] { return translateAssign(lvalue(c), rvalue(x), 1, here()); });
    ASSERT_EQ(node->opcode, I_MOV8);
    // The value is brought to the target's width before the move, so an int stored in a char
    // passes through an explicit cut from 16 to 8 bits.
    EXPECT_EQ(node->right->opcode, I_C16TO8);

    SymtblEntry *f = var("f", floatType());
    node = run([&] { return translateAssign(lvalue(f), rvalue(c), 1, here()); });
    ASSERT_EQ(node->opcode, I_MOV32);
    // Plain char counts as signed here, which is why the signed conversion from 8 bits to float is
    // expected.
    EXPECT_EQ(node->right->opcode, I_C8STOF);

    // Structures move whole, without a conversion.
    Type *pair = aggregateType(D_STRUCT, "P", {{"a", {D_CHAR}, -1}, {"b", {D_LONG}, -1}});
    SymtblEntry *s = var("s", pair);
    SymtblEntry *t = var("t", copyType(pair));
    node = run([&] { return translateAssign(lvalue(s), rvalue(t), 1, here()); });
    ASSERT_EQ(node->opcode, I_MOVX);
    // The structure takes 1 + 4 = 5 bytes. The opcode for block moves does not tell the width, so
    // the node's size has to.
    EXPECT_EQ(node->size, 5);
    EXPECT_TRUE(isPcodellIndirection(node->right));
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AssignTest, PointerAssignments)
{
    struct Case {
        const char *what;
        Type *target;
        Type *value;   // null: the constant 0
        const char *diagnostic;  // null: none
    };
    // This program memory char type is shared by the rows that mix memories. It is near, so
    // pointers to it differ from data pointers by memory and not by the far range.
    Type *rc = placed(charType(), ROM_LOC, NEAR_RANGE);
    const Case cases[] = {
        {"char * = char *", ptr(charType()), ptr(charType()), nullptr},
        // The target's pointed-to type must have every qualifier of the
        // value's; adding one is silent.
        {"char * = const char *", ptr(charType()), ptr(qualified(charType(), Q_CONST)),
         "Warning [2066] type qualifier mismatch in assignment"},
        {"char * = volatile char *", ptr(charType()), ptr(qualified(charType(), Q_VOLATILE)),
         "Warning [2066]"},
        {"const char * = char *", ptr(qualified(charType(), Q_CONST)), ptr(charType()), nullptr},
        {"void * = char *", ptr(basic(BT_VOID, 0)), ptr(charType()), nullptr},
        {"char * = void *", ptr(charType()), ptr(basic(BT_VOID, 0)), nullptr},
        {"const char * = void *", ptr(qualified(charType(), Q_CONST)), ptr(basic(BT_VOID, 0)), nullptr},
        {"const void * = char *", ptr(qualified(basic(BT_VOID, 0), Q_CONST)), ptr(charType()), nullptr},
        {"void * = const char *", ptr(basic(BT_VOID, 0)), ptr(qualified(charType(), Q_CONST)),
         "Warning [2066]"},
        // A pointer into the other memory reads the other memory: warned
        // either way; a pointer to void must agree in memory.
        {"char * = rom char *", ptr(charType()), ptr(rc), "Warning [2066]"},
        {"rom char * = char *", ptr(rc), ptr(charType()), "Warning [2066]"},
        {"void * = rom char *", ptr(basic(BT_VOID, 0)), ptr(rc), "Error [1131]"},
        {"char * = 0", ptr(charType()), nullptr, nullptr},
        {"int * = char *", ptr(intType()), ptr(charType()), "Error [1131]"},
        {"int = char *", intType(), ptr(charType()), "Error [1131]"},
    };
    int n = 0;
    // Target and value of a row share the number n in their names, and n moves on once both exist,
    // also for rows whose value is the constant 0 and needs no variable.
    for (const Case &c : cases) {
        resetDiagnostics();
        output.clear();
        SymtblEntry *t = var(("t" + std::to_string(n)).c_str(), c.target);
        PcodellNode *value = c.value != nullptr ? rvalue(var(("v" + std::to_string(n)).c_str(), c.value))
                                                : intConstant(0);
        ++n;
        PcodellNode *node = run([&] { return translateAssign(lvalue(t), value, 1, here()); });
        if (c.diagnostic == nullptr) {
            EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << c.what << ": " << output;
            // A silent row must also produce a move. Without this check an assignment that was
            // dropped without a message would pass.
            EXPECT_TRUE(isPcodellMove(node)) << c.what;
        } else {
            EXPECT_TRUE(printed(c.diagnostic)) << c.what << ": " << output;
            // Exactly one diagnostic is expected, so a refused pair may not add a qualifier
            // warning to its error.
            EXPECT_EQ(getErrorCount() + getWarningCount(), 1u) << c.what << ": " << output;
            // A refused assignment stands for its value.
            if (getErrorCount() != 0) {
                // Returning the value node gives the surrounding expression an operand to go on
                // with. Rows that only warn still perform the assignment and are not held to this.
                EXPECT_EQ(node, value) << c.what;
            }
        }
    }
}

TEST_F(AssignTest, ConstAndArrayTargets)
{
    SymtblEntry *k = var("k", qualified(intType(), Q_CONST));
    run([&] { return translateAssign(lvalue(k), intConstant(1), 1, here()); });
    EXPECT_TRUE(printed("Error [1102] cannot assign to 'const' modified object")) << output;
    // Initialising or passing through a static parameter is no assignment to a const.
    resetDiagnostics();
    output.clear();
    // Same target and value as before, but with the const check switched off: the store must now
    // go through as an ordinary 16-bit move.
    PcodellNode *node = run([&] { return translateAssign(lvalue(k), intConstant(1), 0, here()); });
    EXPECT_EQ(getErrorCount(), 0u) << output;
    EXPECT_EQ(node->opcode, I_MOV16);

    SymtblEntry *a = var("a", arrayOf(intType(), 2));
    SymtblEntry *b = var("b", arrayOf(intType(), 2));
    // The source array is turned into its address first, so the value is an ordinary pointer and
    // the refusal comes from the array on the left.
    run([&] { return translateAssign(lvalue(a), addressOfArray(lvalue(b)), 1, here()); });
    EXPECT_TRUE(printed("Error [1153] cannot assign array type objects")) << output;

    // Every compound assignment refuses a const target too.
    SymtblEntry *c = var("c", qualified(intType(), Q_CONST));
    const Compound ops[] = {translateAddAssign, translateSubAssign, translateMulAssign,
                            translateDivAssign, translateModAssign, translateShiftLeftAssign,
                            translateShiftRightAssign, translateBitAndAssign, translateBitOrAssign,
                            translateBitXorAssign};
    for (Compound op : ops) {
        resetDiagnostics();
        output.clear();
        // The value 3 is used because 0 and 1 can make an operator vanish, and then the const
        // check might not be put to the test for the operator itself.
        compound(op, c, intConstant(3));
        // The count must be exactly one: a const target may be neither missed nor reported twice
        // on the way through one operator.
        EXPECT_EQ(count("[1102]"), 1) << output;
    }
}

TEST_F(AssignTest, CompoundAssignmentsChooseTheirForm)
{
    struct Case {
        const char *what;
        Compound op;
        Type *target;
        int code;
    };
    // The number in an opcode is the target's width. Multiplication, division and modulus also
    // carry S or U, since their forms depend on the sign, while sums, differences and bitwise
    // results have the same bits either way. A data pointer is 16 bits wide and its char elements
    // are 1 byte, so += 3 on it is a plain 16-bit addition.
    const Case cases[] = {
        {"int += 3", translateAddAssign, intType(), I_ADD16A},
        {"char -= 3", translateSubAssign, charType(), I_SUB8A},
        {"int *= 3", translateMulAssign, intType(), I_MUL16AS},
        {"unsigned char *= 3", translateMulAssign, ucharType(), I_MUL8AU},
        {"long /= 3", translateDivAssign, intOfSize(4, true), I_DIV32AS},
        {"float /= 3", translateDivAssign, floatType(), I_DIVFA},
        {"int %= 3", translateModAssign, intType(), I_MOD16AS},
        {"int <<= 3", translateShiftLeftAssign, intType(), I_SHL16A},
        {"short long >>= 3", translateShiftRightAssign, intOfSize(3, false), I_SHR24A},
        {"int &= 3", translateBitAndAssign, intType(), I_BAND16A},
        {"int |= 3", translateBitOrAssign, intType(), I_BOR16A},
        {"int ^= 3", translateBitXorAssign, intType(), I_BXOR16A},
        {"char * += 3", translateAddAssign, ptr(charType()), I_ADD16A},
        {"char * -= 3", translateSubAssign, ptr(charType()), I_SUB16A},
    };
    int n = 0;
    for (const Case &c : cases) {
        SymtblEntry *t = var(("t" + std::to_string(n++)).c_str(), c.target);
        // With 3 as the value no simplification applies, so the compound form itself is visible.
        EXPECT_EQ(compound(c.op, t, intConstant(3)), c.code) << c.what;
        // The result has the type of the target, not that of the constant or of a wider type used
        // in between.
        EXPECT_EQ(sizeofType(last->type), sizeofType(c.target)) << c.what;
    }
    // A shift count is an unsigned char.
    SymtblEntry *x = var("x", intType());
    compound(translateShiftLeftAssign, x, intConstant(300));
    // 300 does not fit in 8 bits, so an 8-bit constant here shows that the count was converted to
    // unsigned char instead of following the 16-bit target.
    EXPECT_EQ(last->right->opcode, I_CNST8);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AssignTest, ConstantOperandsSimplify)
{
    struct Case {
        const char *what;
        Compound op;
        PcodellNode *value;
        bool isVolatile;
        int code;            // 0: the target itself
        const char *warning; // null: none
    };
    // An operation that leaves x as it is can be dropped, giving 0. On a volatile target the read
    // and the write count as effects of their own, so those rows keep the full operation.
    // Multiplying by 0 does change x but does not need its old value, hence a move. Division by 0
    // is kept and only warned about.
    const Case cases[] = {
        {"x += 0", translateAddAssign, intConstant(0), false, 0, nullptr},
        {"volatile x += 0", translateAddAssign, intConstant(0), true, I_ADD16A, nullptr},
        {"x -= 0", translateSubAssign, intConstant(0), false, 0, nullptr},
        {"volatile x -= 0 still writes", translateSubAssign, intConstant(0), true, I_SUB16A, nullptr},
        {"x *= 1", translateMulAssign, intConstant(1), false, 0, nullptr},
        {"x *= 0 is a move of 0", translateMulAssign, intConstant(0), false, I_MOV16, nullptr},
        {"volatile x *= 0 reads and writes", translateMulAssign, intConstant(0), true, I_MUL16AS, nullptr},
        {"volatile x *= 1 reads and writes", translateMulAssign, intConstant(1), true, I_MUL16AS, nullptr},
        {"x /= 1", translateDivAssign, intConstant(1), false, 0, nullptr},
        {"x /= 0", translateDivAssign, intConstant(0), false, I_DIV16AS,
         "Warning [2071] possible division by zero in a constant expression"},
        {"x <<= 0", translateShiftLeftAssign, intConstant(0), false, 0,
         "Warning [2060] shift expression has no effect"},
        {"volatile x >>= 0", translateShiftRightAssign, intConstant(0), true, I_SHR16A, nullptr},
        {"x ^= 0", translateBitXorAssign, intConstant(0), false, 0, nullptr},
        {"volatile x ^= 0", translateBitXorAssign, intConstant(0), true, I_BXOR16A, nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        resetDiagnostics();
        output.clear();
        Type *type = intType();
        // The returned pointer is not used, so this relies on qualified changing the type in
        // place.
        if (c.isVolatile)
            qualified(type, Q_VOLATILE);
        SymtblEntry *t = var(("t" + std::to_string(n++)).c_str(), type);
        EXPECT_EQ(compound(c.op, t, c.value), c.code) << c.what;
        if (c.warning != nullptr) {
            EXPECT_TRUE(printed(c.warning)) << c.what << ": " << output;
        }
        // Rows without a warning are counted as well, which shows that a volatile shift by 0 stays
        // silent while the plain one warns.
        EXPECT_EQ(getErrorCount() + getWarningCount(), c.warning != nullptr ? 1u : 0u) << c.what << ": "
                                                                                    << output;
    }

    // Floats: *= 1.0 and /= 1.0 are the target; /= 0.0 warns.
    SymtblEntry *f = var("f", floatType());
    // Multiplying or dividing by 1.0 gives back the same float, signed zeros included, so the
    // operation can go.
    EXPECT_EQ(compound(translateMulAssign, f, floatConstant(1.0f)), 0);
    EXPECT_EQ(compound(translateDivAssign, f, floatConstant(1.0f)), 0);
    resetDiagnostics();
    output.clear();
    // The warning does not stop the translation: the division stays in the tree for run time.
    EXPECT_EQ(compound(translateDivAssign, f, floatConstant(0.0f)), I_DIVFA);
    EXPECT_TRUE(printed("[2071]")) << output;
    // A float zero goes only where it changes no value: f += -0.0 and
    // f -= 0.0; f += 0.0 turns -0.0 into 0.0, f *= 0.0 makes -0.0 of a
    // negative f and NaN of an infinity.
    EXPECT_EQ(compound(translateAddAssign, f, floatConstant(-0.0f)), 0);
    EXPECT_EQ(compound(translateSubAssign, f, floatConstant(0.0f)), 0);
    // Take f = -0.0: adding 0.0 gives 0.0, so the sign changes and the addition must stay.
    // Subtracting -0.0 is the same sum and stays too.
    EXPECT_EQ(compound(translateAddAssign, f, floatConstant(0.0f)), I_ADDFA);
    EXPECT_EQ(compound(translateSubAssign, f, floatConstant(-0.0f)), I_SUBFA);
    EXPECT_EQ(compound(translateMulAssign, f, floatConstant(0.0f)), I_MULFA);
    // The integer 0 becomes 0.0 for a float target, so it falls under the float rule and not under
    // the integer one that makes a move.
    EXPECT_EQ(compound(translateMulAssign, f, intConstant(0)), I_MULFA);

    // x *= 0 through a pointer is a multiplication, not a move.
    SymtblEntry *p = var("p", ptr(intType()));
    // The indirection gets only a size and a place, so its type is set by hand afterwards. Without
    // the type the operator could not tell that the target is an int.
    PcodellNode *through = trnIndirect(rvalue(p), 2, RAM_LOC, FAR_RANGE, here());
    through->type = intType();
    PcodellNode *node = run([&] { return translateMulAssign(through, intConstant(0), here()); });
    EXPECT_EQ(node->opcode, I_MUL16AS);
}

// A named integer target with a float value, or divided by a value its type
// cannot hold, is assigned t op v computed at the common type: a move of the
// converted result. Every other compound assignment keeps its compound form
// with the value converted to the target's type.
TEST_F(AssignTest, CompoundAssignmentsAtTheCommonType)
{
    SymtblEntry *a = var("a", intType());
    // With a = 3 the result is 3.0 * 0.5 = 1.5, stored as 1. Converting 0.5 to int first would
    // multiply by 0 instead.
    PcodellNode *node = run([&] { return translateMulAssign(lvalue(a), floatConstant(0.5f), here()); });
    ASSERT_EQ(node->opcode, I_MOV16);
    EXPECT_TRUE(isPcodellIdentifier(node->left->left));
    // From the outside in: the cut back to int, the float multiplication, and the widened target
    // beside the constant. The target therefore occurs twice in the tree, once to be read and once
    // to be stored.
    ASSERT_EQ(node->right->opcode, I_CFTO16);
    ASSERT_EQ(node->right->left->opcode, I_MULF);
    EXPECT_EQ(node->right->left->left->opcode, I_C16STOF);
    EXPECT_EQ(node->right->left->right->opcode, I_CNSTF);
    EXPECT_EQ(sizeofType(node->type), 2u);

    // 300 is not cut to the byte's 44: the byte is widened, divided, cut.
    SymtblEntry *e = var("e", charType());
    // With e = 100 the quotient 100 / 300 is 0, while dividing by 44 would give 2.
    node = run([&] { return translateDivAssign(lvalue(e), intConstant(300), here()); });
    ASSERT_EQ(node->opcode, I_MOV8);
    ASSERT_EQ(node->right->opcode, I_C16TO8);
    EXPECT_EQ(node->right->left->opcode, I_DIV16S);
    EXPECT_EQ(sizeofType(node->type), 1u);

    // A member of a named structure is read twice as well.
    Type *pair = aggregateType(D_STRUCT, "Q", {{"c", {D_CHAR}, -1}, {"i", {D_INT}, -1}});
    SymtblEntry *s = var("s", pair);
    // For a member holding -3 the sum is -2.5, which is stored as -2. An increment cut to 0 would
    // leave -3.
    node = run([&] {
        return translateAddAssign(translateMember(rvalue(s), "i", 1, here()), floatConstant(0.5f), here());
    });
    EXPECT_EQ(node->opcode, I_MOV16);

    struct Case {
        const char *what;
        Compound op;
        Type *target;
        PcodellNode *value;
        int code;
    };
    SymtblEntry *w = var("w", intType());
    // These rows keep the compound form because converting the value first loses nothing. 200 fits
    // an unsigned char though not a signed one. For the product only the low byte is stored: 3 *
    // 300 = 900 and 3 * 44 = 132 both leave 132 there.
    const Case kept[] = {
        {"char /= 3 (the byte holds 3)", translateDivAssign, charType(), intConstant(3), I_DIV8AS},
        {"unsigned char /= 200", translateDivAssign, ucharType(), intConstant(200), I_DIV8AU},
        {"unsigned int /= int: the common type is unsigned int", translateDivAssign,
         intOfSize(2, false), rvalue(w), I_DIV16AU},
        {"char *= 300 (same low bits)", translateMulAssign, charType(), intConstant(300), I_MUL8AS},
        {"float *= 0.5", translateMulAssign, floatType(), floatConstant(0.5f), I_MULFA},
    };
    int n = 0;
    // Diagnostics are not cleared between the rows. The count at the end of the test covers them
    // together with the other assignments here.
    for (const Case &c : kept) {
        SymtblEntry *t = var(("k" + std::to_string(n++)).c_str(), c.target);
        EXPECT_EQ(compound(c.op, t, c.value), c.code) << c.what;
    }

    // Through a named pointer too (its address has no side effect): the
    // target is read, multiplied as a float and stored.
    SymtblEntry *p = var("p", ptr(intType()));
    PcodellNode *through = trnIndirect(rvalue(p), 2, RAM_LOC, FAR_RANGE, here());
    through->type = intType();
    // The address is just the value of p, so the target can be named twice, for the read and for
    // the store, without repeating a side effect.
    node = run([&] { return translateMulAssign(through, floatConstant(0.5f), here()); });
    EXPECT_EQ(node->opcode, I_MOV16);
    EXPECT_EQ(getErrorCount() + getWarningCount(), 0u) << output;
}

TEST_F(AssignTest, OperandsOfTheWrongKind)
{
    struct Case {
        const char *what;
        Compound op;
        Type *target;
        Type *value;
        const char *error;
    };
    Type *pair = aggregateType(D_STRUCT, "P", {{"a", {D_CHAR}, -1}});
    // The kind of message depends on the operator. Addition reports one general mismatch for two
    // pointers as well as for a structure, while subtraction tells a bad right operand from a bad
    // target. Multiplication and division accept floats and refuse pointers; modulus, shifts and
    // bitwise operators refuse floats too.
    const Case cases[] = {
        {"p += q", translateAddAssign, ptr(charType()), ptr(charType()), "Error [1131] type mismatch in assignment"},
        {"s += 1", translateAddAssign, pair, intType(), "Error [1131]"},
        {"p -= q", translateSubAssign, ptr(charType()), ptr(charType()),
         "Error [1132] integer type expected for right hand operand of '-=' operator"},
        {"s -= 1", translateSubAssign, pair, intType(), "Error [1133] type mismatch in '-=' operator"},
        {"p *= 2", translateMulAssign, ptr(charType()), intType(),
         "Error [1134] arithmetic operands required for multiplication operator"},
        {"p /= 2", translateDivAssign, ptr(charType()), intType(),
         "Error [1134] arithmetic operands required for division operator"},
        {"x %= f", translateModAssign, intType(), floatType(),
         "Error [1135] integer operands required for modulus operator"},
        {"f <<= 1", translateShiftLeftAssign, floatType(), intType(),
         "Error [1136] integer operands required for shift operator"},
        {"x &= f", translateBitAndAssign, intType(), floatType(),
         "Error [1137] integer types required for bitwise AND operator"},
        {"x |= p", translateBitOrAssign, intType(), ptr(charType()),
         "Error [1138] integer types required for bitwise OR operator"},
        {"x ^= f", translateBitXorAssign, intType(), floatType(),
         "Error [1139] integer types required for bitwise XOR operator"},
    };
    int n = 0;
    for (const Case &c : cases) {
        resetDiagnostics();
        output.clear();
        // Target and value are separate variables, so the 0 expected below comes from the target's
        // indirection and not from a value folded away.
        SymtblEntry *t = var(("t" + std::to_string(n)).c_str(), c.target);
        SymtblEntry *v = var(("v" + std::to_string(n)).c_str(), c.value);
        ++n;
        // The target stands for the refused operator.
        EXPECT_EQ(compound(c.op, t, rvalue(v)), 0) << c.what;
        EXPECT_TRUE(printed(c.error)) << c.what << ": " << output;
        // One error per refusal: the mismatched operand must not go on to a conversion that would
        // complain again.
        EXPECT_EQ(getErrorCount(), 1u) << c.what << ": " << output;
    }
}

} // namespace
