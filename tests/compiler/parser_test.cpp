// The C grammar: the trees it builds, what it accepts and what it refuses.
#include "frontend_fixture.h"

namespace {

// Parses a one-line function and checks its tree first as rendered text and then field by field,
// because the rendering shows neither the type specifiers nor the prototype mark.
class ParserTest : public FrontEndTest {};

TEST_F(ParserTest, FunctionDefinitionTree)
{
    ASSERT_EQ(parse("int f(int a) { return a + 1; }\n"), 0) << output;
    HlNode *root = getParseTree();
    EXPECT_EQ(renderTree(root),
              "H_DEFLST(H_DECL(H_IDENT f,H_NOP),H_FUNCT f(H_DECL(H_IDENT a,H_NOP),"
              "H_CSTMT(H_NOP,H_RETURN(H_ADD(H_IDENT a,H_CNST 1),null))))");
    HlNode *decl = root->left;
    EXPECT_EQ(renderSpecs(decl->data.decl.list), "D_FUNCTION D_INT");
    HlParam *param = decl->data.decl.list->head->data.function.params;
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(renderSpecs(param->typehl), "D_INT");
    EXPECT_STREQ(param->decl->data.ident.name, "a");
    EXPECT_EQ(decl->data.decl.list->head->data.function.prototype, 1);
    // The parameter appears twice, in the function specifier's list and under H_FUNCT, and both
    // must say int.
    EXPECT_EQ(renderSpecs(root->right->left->data.decl.list), "D_INT");
    EXPECT_EQ(output, "");
}

}  // namespace
