// The C grammar: the trees it builds, what it accepts and what it refuses.
#include "frontend_fixture.h"

namespace {

// Runs C texts through the parser and checks the tree, the console output and often the error
// count. The return value of parse tells three outcomes apart: 0 when the text was parsed to its
// end, even if errors were reported on the way, 1 after a syntax error, and -1 when an ErrorJump
// ended the parse. Most tests compare the compact strings of renderTree and renderSpecs, and the
// two helpers walk to the statement or declaration of interest. Tests that parse several faulty
// texts and count errors call resetDiagnostics between them.
class ParserTest : public FrontEndTest {
protected:
    // The tree of the only statement of "void t(void) { <body> }".
    const HlNode *statementTree(const std::string &body)
    {
        EXPECT_EQ(parse("void t(void) {\n" + body + "\n}\n"), 0) << body << "\n" << output;
        const HlNode *root = getParseTree();
        if (!root || root->opcode != H_DEFLST)
            return nullptr;
        // The left child of H_CSTMT holds the declarations of the block and the right child its
        // statements. A single statement stands there without a list node.
        return root->right->right->right;  // H_FUNCT -> H_CSTMT -> statements
    }

    // The specifier list of the declaration of the last declared object.
    std::string declaredList(const std::string &text)
    {
        EXPECT_EQ(parse(text), 0) << text << "\n" << output;
        const HlNode *n = getParseTree();
        // File-level lists grow to the left, so the newest entry is the right child. A loop is
        // needed because that entry can itself be an H_DEFLST, as for a function definition.
        while (n && n->opcode == H_DEFLST)
            n = n->right;
        // The declarators of one declaration form a left-deep list of their own: for "int a, b;"
        // this ends on b.
        while (n && n->opcode == H_DECLLST)
            n = n->right;
        return n && n->opcode == H_DECL ? renderSpecs(n->data.decl.list) : "no declaration";
    }
};

TEST_F(ParserTest, FunctionDefinitionTree)
{
    ASSERT_EQ(parse("int f(int a) { return a + 1; }\n"), 0) << output;
    HlNode *root = getParseTree();
    // One definition yields two entries, the declaration of f and the H_FUNCT with its body. The
    // parameter occurs twice as well: as an H_DECL below H_FUNCT, and as an HlParam on the
    // D_FUNCTION specifier, which is checked next.
    EXPECT_EQ(renderTree(root),
              "H_DEFLST(H_DECL(H_IDENT f,H_NOP),H_FUNCT f(H_DECL(H_IDENT a,H_NOP),"
              "H_CSTMT(H_NOP,H_RETURN(H_ADD(H_IDENT a,H_CNST 1),null))))");
    HlNode *decl = root->left;
    // Lists read from the name outwards: f is a function returning int. The parameters therefore
    // hang on the head of the list.
    EXPECT_EQ(renderSpecs(decl->data.decl.list), "D_FUNCTION D_INT");
    HlParam *param = decl->data.decl.list->head->data.function.params;
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(renderSpecs(param->typehl), "D_INT");
    EXPECT_STREQ(param->decl->data.ident.name, "a");
    EXPECT_EQ(param->next, nullptr);
    EXPECT_EQ(decl->data.decl.list->head->data.function.prototype, 1);
    EXPECT_EQ(renderSpecs(root->right->left->data.decl.list), "D_INT");
    EXPECT_EQ(output, "");
}

TEST_F(ParserTest, PrintedTreeOfAFunction)
{
    ASSERT_EQ(parse("int f(int a) { return a + 1; }\n"), 0) << output;
    StdoutCapture capture;
    // The printer indents by four spaces a level and skips null children, so the empty right side
    // of H_RETURN leaves no line while an H_NOP does. Names and constants are not printed.
    printHlTree(getParseTree());
    EXPECT_EQ(capture.finish(),
              "H_DEFLST\n"
              "    H_DECL\n"
              "        H_IDENT\n"
              "        H_NOP\n"
              "    H_FUNCT\n"
              "        H_DECL\n"
              "            H_IDENT\n"
              "            H_NOP\n"
              "        H_CSTMT\n"
              "            H_NOP\n"
              "            H_RETURN\n"
              "                H_ADD\n"
              "                    H_IDENT\n"
              "                    H_CNST\n");
}

TEST_F(ParserTest, FileLevelListsAreLeftDeep)
{
    // Each new entry makes the list so far its left child, which is why the last declaration is
    // found on the right of the root. A lone entry has no list node around it.
    ASSERT_EQ(parse("int a; int b; int c;"), 0) << output;
    EXPECT_EQ(renderTree(getParseTree()),
              "H_DEFLST(H_DEFLST(H_DECL(H_IDENT a,H_NOP),H_DECL(H_IDENT b,H_NOP)),"
              "H_DECL(H_IDENT c,H_NOP))");
    ASSERT_EQ(parse("int a, b = 2;"), 0) << output;
    EXPECT_EQ(renderTree(getParseTree()),
              "H_DECLLST(H_DECL(H_IDENT a,H_NOP),H_DECL(H_IDENT b,H_CNST 2))");
}

// A function body for statementTree and the renderTree string expected for its statement.
struct StatementCase {
    const char *body;
    const char *tree;
};

TEST_F(ParserTest, StatementTrees)
{
    // The rows fix grouping as well as node shapes. An else belongs to the nearest if: the inner
    // one becomes H_IFE with an H_ELSE pair, the outer one stays H_IF. Assignments group to the
    // right and shifts to the left, so a << 1 >> 2 is H_SHR over H_SHL. Both while and do keep the
    // condition on the left. An empty expression or statement is H_NOP, whereas the unused side of
    // a unary node is null. The constant 1.5 shows as 1 because renderTree prints through
    // const_int_value.
    const StatementCase cases[] = {
        {"if (a) if (b) x(); else y();",
         "H_IF(H_IDENT a,H_IFE(H_IDENT b,H_ELSE(H_CALL(H_IDENT x,H_NOP),H_CALL(H_IDENT y,H_NOP))))"},
        {"while (a) a--;", "H_WHILE(H_IDENT a,H_PSTDEC(H_IDENT a,null))"},
        {"do ++a; while (a < 3);", "H_DO(H_LT(H_IDENT a,H_CNST 3),H_PREINC(H_IDENT a,null))"},
        {"for (;;) ;", "H_FORPRE(H_NOP,H_FORCOND(H_NOP,H_FORPOST(H_NOP,H_NOP)))"},
        {"for (i = 0; i < 2; i += 1) break;",
         "H_FORPRE(H_ASSIGN(H_IDENT i,H_CNST 0),H_FORCOND(H_LT(H_IDENT i,H_CNST 2),"
         "H_FORPOST(H_ADDA(H_IDENT i,H_CNST 1),H_BREAK)))"},
        {"switch (c) { case 1: default: continue; }",
         "H_SWITCH(H_IDENT c,H_CSTMT(H_NOP,H_CASE(H_CNST 1,H_DEFAULT(H_CONTINUE,null))))"},
        {"lbl: goto lbl;", "H_LABEL lbl(H_JMP(H_IDENT lbl,null),null)"},
        {"return;", "H_RETURN(H_NOP,null)"},
        {"f(a, b, c);",
         "H_CALL(H_IDENT f,H_ARG(H_IDENT a,H_ARG(H_IDENT b,H_ARG(H_IDENT c,H_NOP))))"},
        {"(*p)();", "H_CALL(H_INDIR(H_IDENT p,null),H_NOP)"},
        {"s = \"ab\" \"cd\";", "H_ASSIGN(H_IDENT s,H_STRING \"abcd\")"},
        {"a = b ? c : d, e;",
         "H_COMMA(H_ASSIGN(H_IDENT a,H_COND(H_IDENT b,H_CONDSEP(H_IDENT c,H_IDENT d))),H_IDENT e)"},
        {"x = s.m + p->n[2];",
         "H_ASSIGN(H_IDENT x,H_ADD(H_MEMBER m(H_IDENT s,null),H_INDEX(H_MEMBER n(H_IDENT p,null),H_CNST 2)))"},
        {"x = sizeof a + sizeof(int) + (char)-y;",
         "H_ASSIGN(H_IDENT x,H_ADD(H_ADD(H_SIZEOFEXPR(H_IDENT a,null),H_SIZEOFTYPE),"
         "H_CAST(H_MINUS(H_IDENT y,null),null)))"},
        {"x = !a && ~b || &c == *d;",
         "H_ASSIGN(H_IDENT x,H_LOR(H_LAND(H_LNOT(H_IDENT a,null),H_BNOT(H_IDENT b,null)),"
         "H_EQ(H_REF(H_IDENT c,null),H_INDIR(H_IDENT d,null))))"},
        {"x = a << 1 >> 2 | b & c ^ d;",
         "H_ASSIGN(H_IDENT x,H_BOR(H_SHR(H_SHL(H_IDENT a,H_CNST 1),H_CNST 2),"
         "H_BXOR(H_BAND(H_IDENT b,H_IDENT c),H_IDENT d)))"},
        {"a *= b /= c %= d -= e <<= f >>= g &= h ^= i |= j;",
         "H_MULA(H_IDENT a,H_DIVA(H_IDENT b,H_MODA(H_IDENT c,H_SUBA(H_IDENT d,H_SHLA(H_IDENT e,"
         "H_SHRA(H_IDENT f,H_ANDA(H_IDENT g,H_XORA(H_IDENT h,H_ORA(H_IDENT i,H_IDENT j)))))))))"},
        {"x = a <= b != c >= d > e % f / g * +h;",
         "H_ASSIGN(H_IDENT x,H_NE(H_LTE(H_IDENT a,H_IDENT b),H_GT(H_GTE(H_IDENT c,H_IDENT d),"
         "H_MUL(H_DIV(H_MOD(H_IDENT e,H_IDENT f),H_IDENT g),H_PLUS(H_IDENT h,null)))))"},
        {"{ a; b; c; }",
         "H_CSTMT(H_NOP,H_STMTLST(H_STMTLST(H_IDENT a,H_IDENT b),H_IDENT c))"},
        {"_asm _endasm", "H_NOP"},
        {"x = y = 1.5;", "H_ASSIGN(H_IDENT x,H_ASSIGN(H_IDENT y,H_CNST 1))"},
    };
    for (const StatementCase &c : cases) {
        // If the text fails to parse, the helper gives null, which renders as "null" and shows up
        // as a mismatch with the row's text.
        const HlNode *n = statementTree(c.body);
        EXPECT_EQ(renderTree(n), c.tree) << c.body;
    }
}

TEST_F(ParserTest, CallMarksTheCalledIdentifier)
{
    // The call sets the mark on the identifier node in front of the parentheses. The same name
    // used as a plain value, as in g = f, stays at 0.
    const HlNode *call = statementTree("f();");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->left->data.ident.isCalled, 1);
    const HlNode *other = statementTree("g = f;");
    EXPECT_EQ(other->right->data.ident.isCalled, 0);
    // Both member operators build H_MEMBER, so isDot is what tells s.m from p->m, and renderTree
    // does not show it.
    const HlNode *member = statementTree("s.m = 1;");
    EXPECT_EQ(member->left->data.member.isDot, 1);
    const HlNode *arrow = statementTree("p->m = 1;");
    EXPECT_EQ(arrow->left->data.member.isDot, 0);
}

TEST_F(ParserTest, StatementPositions)
{
    const HlNode *n = statementTree("if (a)\n  x();\nelse\n\n  y();");
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->opcode, H_IFE);
    EXPECT_EQ(n->pos.line, 2);          // the condition's position
    EXPECT_EQ(n->right->pos.line, 4);   // the line of 'else'
    EXPECT_STREQ(n->pos.file, "f.c");

    ASSERT_EQ(parse("void t(void)\n{\n  x;\n}\n"), 0) << output;
    // From the H_DEFLST to the H_FUNCT, and from there to its H_CSTMT.
    const HlNode *body = getParseTree()->right->right;
    ASSERT_EQ(body->opcode, H_CSTMT);
    EXPECT_EQ(body->data.block.line, 2);  // the line of '{'
    EXPECT_STREQ(body->data.block.file, "f.c");

    // An expression ending a line is on that line, though the scanner has
    // read the newline behind its ';' and the next line may be blank.
    const HlNode *assign = statementTree("y = x;\n\n");
    ASSERT_NE(assign, nullptr);
    ASSERT_EQ(assign->opcode, H_ASSIGN);
    EXPECT_EQ(assign->pos.line, 2);
}

TEST_F(ParserTest, InitializerLists)
{
    ASSERT_EQ(parse("int x[] = {1, {2, 3}};"), 0) << output;
    const HlNode *decl = getParseTree();
    const HlNode *init = decl->right;
    // An initializer list is left-deep: the innermost node holds the first element and H_NOP, and
    // each further node has the earlier elements on the left and the next one on the right.
    EXPECT_EQ(renderTree(init),
              "H_ILIST(H_ILIST(H_CNST 1,H_NOP),H_ILIST(H_ILIST(H_CNST 2,H_NOP),H_CNST 3))");
    // The low bit marks the node that closes a pair of braces. Nodes that merely continue a chain
    // have it clear; without it, a nested {2, 3} could not be told from a chain by the opcode.
    EXPECT_EQ(init->data.ilist & 1, 1);
    EXPECT_EQ(init->left->data.ilist & 1, 0);
    EXPECT_EQ(init->right->data.ilist & 1, 1);
    EXPECT_EQ(init->right->left->data.ilist & 1, 0);
    EXPECT_EQ(renderSpecs(decl->data.decl.list), "D_ARRAY D_INT");

    // The comma before the closing brace adds no element: {5,} gives the same shape as a list of
    // one.
    ASSERT_EQ(parse("int y = 4; int z[] = {5,};"), 0) << output;
    EXPECT_EQ(renderTree(getParseTree()),
              "H_DEFLST(H_DECL(H_IDENT y,H_CNST 4),H_DECL(H_IDENT z,H_ILIST(H_CNST 5,H_NOP)))");
}

// A text and the specifier list expected for the object it declares last.
struct ListCase {
    const char *text;
    const char *list;
};

TEST_F(ParserTest, DeclaratorSpecifierLists)
{
    // Lists start at the name and go outwards. In int *a[3] the brackets bind first, giving array,
    // pointer, int; the parentheses of int (*a)[3] turn the first two round. A qualifier written
    // after a star comes before that D_POINTER, while the specifiers in front of the declarator
    // follow at the end in written order. A typedef name is replaced by its list, so const P y[2]
    // becomes array, const, pointer, int. For static x no D_INT is added.
    const ListCase cases[] = {
        {"int rom * near p;", "D_NEAR D_POINTER D_INT D_ROM"},
        {"static int * const p[4];", "D_ARRAY D_CONST D_POINTER D_STATIC D_INT"},
        {"int *a[3];", "D_ARRAY D_POINTER D_INT"},
        {"int (*a)[3];", "D_POINTER D_ARRAY D_INT"},
        {"int *f(void);", "D_FUNCTION D_POINTER D_INT"},
        {"int (*f)(void);", "D_POINTER D_FUNCTION D_INT"},
        {"char a[2][3];", "D_ARRAY D_ARRAY D_CHAR"},
        {"static x = 3;", "D_STATIC"},
        {"const volatile unsigned long far *ram q;",
         "D_RAM D_POINTER D_CONST D_VOLATILE D_UNSIGNED D_LONG D_FAR"},
        {"extern int ((a));", "D_EXTERN D_INT"},
        {"typedef int T; T y;", "D_INT"},
        {"typedef int *P; const P y[2];", "D_ARRAY D_CONST D_POINTER D_INT"},
        {"struct s { int a; } v;", "D_STRUCT"},
        {"enum e { A } w;", "D_ENUM"},
        {"int (*fp(int))(char);", "D_FUNCTION D_POINTER D_FUNCTION D_INT"},
    };
    for (const ListCase &c : cases)
        EXPECT_EQ(declaredList(c.text), c.list) << c.text;

    // Array sizes keep source order.
    ASSERT_EQ(parse("char a[2][3];"), 0);
    // The head is the leftmost bracket pair, so the walk along next meets 2 before 3.
    const TypehlSpec *first = getParseTree()->data.decl.list->head;
    EXPECT_EQ(const_int_value(first->data.array.size->data.cnst.value), 2);
    EXPECT_EQ(const_int_value(first->next->data.array.size->data.cnst.value), 3);
}

TEST_F(ParserTest, AcceptedWithoutATypeWritten)
{
    // A missing type is accepted silently; the second check is needed because some errors are
    // reported while parse still returns 0.
    for (const char *text : {"static x = 3;", "f() { }", "const y;", "register r(void) { return 0; }"}) {
        EXPECT_EQ(parse(text), 0) << text << "\n" << output;
        EXPECT_EQ(output, "") << text;
    }
}

TEST_F(ParserTest, FunctionParameters)
{
    ASSERT_EQ(parse("int f(char *p, int (*g)(void), ...);"), 0) << output;
    const TypehlSpec *fn = getParseTree()->data.decl.list->head;
    ASSERT_EQ(fn->code, D_FUNCTION);
    const HlParam *p = fn->data.function.params;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(renderSpecs(p->typehl), "D_POINTER D_CHAR");
    EXPECT_STREQ(p->decl->data.ident.name, "p");
    p = p->next;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(renderSpecs(p->typehl), "D_POINTER D_FUNCTION D_INT");
    // The head of g's list is D_POINTER and the next link D_FUNCTION. A (void) leaves no
    // parameters but sets prototype, which is how it differs from the empty parentheses of g()
    // below.
    EXPECT_EQ(p->typehl->head->next->data.function.params, nullptr);  // (void)
    EXPECT_EQ(p->typehl->head->next->data.function.prototype, 1);
    p = p->next;
    ASSERT_NE(p, nullptr);
    // The ellipsis is a parameter entry of its own with neither declaration nor type, so code that
    // walks the chain has to test isEllipsis before it uses typehl.
    EXPECT_EQ(p->isEllipsis, 1);
    EXPECT_EQ(p->decl, nullptr);
    EXPECT_EQ(p->typehl, nullptr);

    // Three declarations nest as a list of g and h on the left with k on the right, which explains
    // the paths taken below.
    ASSERT_EQ(parse("int g(); int h(void x); int k(unsigned, char[]);"), 0) << output;
    const HlNode *root = getParseTree();
    const TypehlSpec *g = root->left->left->data.decl.list->head;
    EXPECT_EQ(g->data.function.prototype, 0);
    EXPECT_EQ(g->data.function.params, nullptr);
    // A lone named void stays a parameter, for the translation to refuse.
    const TypehlSpec *h = root->left->right->data.decl.list->head;
    ASSERT_NE(h->data.function.params, nullptr);
    EXPECT_EQ(renderSpecs(h->data.function.params->typehl), "D_VOID");
    const TypehlSpec *k = root->right->data.decl.list->head;
    ASSERT_NE(k->data.function.params, nullptr);
    // The parameters of k are unnamed and still get a full list each. A bare unsigned is left
    // without a D_INT.
    EXPECT_EQ(renderSpecs(k->data.function.params->typehl), "D_UNSIGNED");
    EXPECT_EQ(renderSpecs(k->data.function.params->next->typehl), "D_ARRAY D_CHAR");
}

TEST_F(ParserTest, StructUnionAndEnumSpecifiers)
{
    // A tag alone declares no object, hence the H_NOP in place of a name. The null mlist shows
    // that no members were written.
    ASSERT_EQ(parse("struct s;"), 0) << output;
    const HlNode *d = getParseTree();
    EXPECT_EQ(renderTree(d), "H_DECL(H_NOP,null)");
    EXPECT_EQ(renderSpecs(d->data.decl.list), "D_STRUCT");
    const TypehlSpec *s = d->data.decl.list->head;
    EXPECT_STREQ(s->data.sue.tag, "s");
    EXPECT_EQ(s->data.sue.base, nullptr);
    EXPECT_EQ(s->data.sue.mlist, nullptr);

    // The storage class is gone from the list because a declaration without an object starts at
    // its tag specifier.
    ASSERT_EQ(parse("static struct s { int a; } ;"), 0) << output;
    EXPECT_EQ(renderSpecs(getParseTree()->data.decl.list), "D_STRUCT");

    // The members are D_MEMBER links in one list, each with a specifier list of its own. The
    // declaration of a makes two of them, the second a bit field without a name; struct t without
    // a declarator is a nameless member too, and const d is accepted without a type.
    ASSERT_EQ(parse("union u { int a : 3, : 2; char *b[2]; struct t { char c; }; const d; };"), 0)
        << output;
    const TypehlSpec *u = getParseTree()->data.decl.list->head;
    ASSERT_EQ(u->code, D_UNION);
    std::vector<std::string> members;
    for (const TypehlSpec *m = u->data.sue.mlist->head; m; m = m->next) {
        ASSERT_EQ(m->code, D_MEMBER);
        // Each member becomes name:list, with "-" for a null name and ":w" when a width is
        // present. The first one gives "a:D_INT:w".
        members.push_back(std::string(m->data.member.name ? m->data.member.name : "-") + ":" +
                          renderSpecs(m->data.member.list) +
                          (m->data.member.width ? ":w" : ""));
    }
    EXPECT_EQ(members, (std::vector<std::string>{"a:D_INT:w", "-:D_INT:w", "b:D_ARRAY D_POINTER D_CHAR",
                                                 "-:D_STRUCT", "d:D_CONST"}));

    ASSERT_EQ(parse("enum e { A, B = 4, C } x;"), 0) << output;
    const TypehlSpec *e = getParseTree()->data.decl.list->tail;
    ASSERT_EQ(e->code, D_ENUM);
    EXPECT_STREQ(e->data.enumeration.tag, "e");
    const HlEnumerator *en = e->data.enumeration.list;
    ASSERT_NE(en, nullptr);
    EXPECT_STREQ(en->name, "A");
    // Just the values written in the source are stored. A null value means that none was given, so
    // the number of A or C cannot be read from the tree.
    EXPECT_EQ(en->value, nullptr);
    EXPECT_STREQ(en->next->name, "B");
    EXPECT_EQ(const_int_value(en->next->value->data.cnst.value), 4);
    EXPECT_STREQ(en->next->next->name, "C");
}

TEST_F(ParserTest, EnumeratorListEndingInAComma)
{
    // The last comma is accepted after a tagged enum and refused without a tag. Since the first
    // text parses, the message below comes from the second alone.
    EXPECT_EQ(parse("enum e {A,B,};"), 0) << output;
    EXPECT_EQ(parse("enum {A,B,};"), 1);
    EXPECT_EQ(output, "f.c:1:Error: syntax error at '}'\n");
}

TEST_F(ParserTest, StructBase)
{
    // The base may be written as a specifier in parentheses or, as in the second text, as a
    // typedef name. Either way it is stored in sue.base of the derived struct, here the right
    // child of the root.
    ASSERT_EQ(parse("struct b { int x; }; struct d : (struct b) { int y; };"), 0) << output;
    const TypehlSpec *d = getParseTree()->right->data.decl.list->head;
    ASSERT_NE(d->data.sue.base, nullptr);
    EXPECT_EQ(renderSpecs(d->data.sue.base), "D_STRUCT");
    ASSERT_EQ(parse("typedef struct b B; struct d : B { int y; };"), 0) << output;
    EXPECT_NE(getParseTree()->right->data.decl.list->head->data.sue.base, nullptr);
}

TEST_F(ParserTest, TypedefNames)
{
    ASSERT_EQ(parse("typedef int T, *PT; PT p; T t;"), 0) << output;
    // File-level names can still be looked up after the parse has returned, which the other
    // typedef tests rely on as well.
    ASSERT_NE(findTypedefName("T"), nullptr);
    ASSERT_NE(findTypedefName("PT"), nullptr);
    EXPECT_EQ(renderSpecs(findTypedefName("PT")->typehl), "D_POINTER D_INT");
    // The typedef declarations themselves are H_DECL(NOP, null).
    EXPECT_EQ(renderTree(getParseTree()->left->left),
              "H_DECLLST(H_DECL(H_NOP,null),H_DECL(H_NOP,null))");

    // Unlike an object declared without a type, a typedef without one has D_INT filled in.
    ASSERT_EQ(parse("typedef x;"), 0) << output;
    EXPECT_EQ(renderSpecs(findTypedefName("x")->typehl), "D_INT");

    // The later declaration in the same scope wins the lookup; the parser itself raises no syntax
    // error for it.
    ASSERT_EQ(parse("typedef int T; typedef char T; T c;"), 0) << output;
    EXPECT_EQ(renderSpecs(findTypedefName("T")->typehl), "D_CHAR");

    // A typedef of a block ends with the block.
    EXPECT_EQ(parse("void f(void) { typedef int L; L a; } L b;"), 1);
    // After the block L is an ordinary identifier again. It may begin a declaration without a
    // type, so the error falls on b, the name after it.
    EXPECT_EQ(output, "f.c:1:Error: syntax error at 'b'\n");

    // Labels, goto targets, members and tags may be typedef names.
    EXPECT_EQ(parse("typedef int T;\nstruct T { int T; } s;\n"
                    "void f(void) { T: goto T; s.T = 1; }"),
              0)
        << output;
}

TEST_F(ParserTest, StorageClassBesideTypedefIsRefused)
{
    // The storage class is reported and kept out of the name's list, so it
    // never reaches an object declared with the name.
    const struct {
        // A declaration of T and the list that T has to end up with.
        const char *text;
        const char *list;
    } cases[] = {
        {"static typedef int T;", "D_INT"},
        {"typedef extern char T;", "D_CHAR"},
        {"typedef typedef int T;", "D_INT"},
        {"register typedef short T;", "D_SHORT"},
    };
    for (const auto &c : cases) {
        // A conflict is reported but does not stop the parse, so the return value stays 0 and the
        // name is still entered.
        ASSERT_EQ(parse(c.text), 0) << c.text << "\n" << output;
        EXPECT_EQ(output, "f.c:1:Error [1160] conflicting storage classes specified\n") << c.text;
        ASSERT_NE(findTypedefName("T"), nullptr) << c.text;
        EXPECT_EQ(renderSpecs(findTypedefName("T")->typehl), c.list) << c.text;
    }
    // Uses the name after the faulty declaration: v gets int and no D_STATIC.
    EXPECT_EQ(declaredList("static typedef int T; T v;"), "D_INT");
}

TEST_F(ParserTest, AnObjectHidesATypedefNameOfAnOuterScope)
{
    // In its scope the name is the object's, an expression; after the scope
    // it names the type again. A definition's parameters hide it in the body.
    const char *valid[] = {
        "typedef int T; void f(void) { int T; T = 1; }",
        "typedef int T; void f(void) { { int T; T = 2; } { T y; y = 1; } }",
        "typedef int T; int f(int T) { return T + 1; } T after;",
        "typedef int T; int g(int T); T z;",
        "typedef int T; void f(void) { T T; T = 3; }",
        "typedef int T; void f(void) { enum { T = 7 }; int a = T; { enum { B = T }; } }",
        "typedef int T; void f(void) { int y; { enum { T }; } y = sizeof(T); }",
    };
    for (const char *text : valid) {
        EXPECT_EQ(parse(text), 0) << text << "\n" << output;
        EXPECT_EQ(output, "") << text;
    }
    // The parameter T is an object throughout the body. T x is then an expression followed by a
    // stray identifier instead of a declaration.
    EXPECT_EQ(parse("typedef int T; int f(int T) { T x; return 0; }"), 1);
    EXPECT_NE(output.find("syntax error"), std::string::npos);
}

TEST_F(ParserTest, TypedefNameHiddenByAnInnerDeclaration)
{
    // An object, function, parameter or enumeration constant of an inner
    // scope hides the typedef name of an enclosing one until the scope ends:
    // the name is then an expression, and a type again after the scope.
    const char *valid[] = {
        "typedef int T; void f(void) { int T; T = 1; }",
        "typedef int T; void f(void) { long T = 1; { T++; } }",
        "typedef int T; void f(void) { T x; { char *T; T = 0; } x = 1; }",
        "typedef int T; void f(void) { { int T; T = 2; } { T y; y = 3; } } T z;",
        "typedef int T; int f(int T) { return T + 1; } T g(T x) { return x; }",
        "typedef int T; int (*pick(int T))(int) { return T ? 0 : 0; } T after;",
        "typedef int T; void f(void) { enum { T = 5, U = T + 1 }; int v = T; }",
        "typedef int T; void f(void) { int g(void), T(void); T(); }",
        "typedef int T; void f(void) { int T; { typedef char T; T c; } T = 4; }",
    };
    for (const char *text : valid)
        EXPECT_EQ(parse(text), 0) << text << "\n" << output;
    // A prototype's parameter names end with the prototype; a scope's own
    // typedef name stays a type (declaring it again is the translation's
    // conflict to report).
    EXPECT_EQ(parse("typedef int T; int f(int T); T v; void g(void) { typedef int L; T L; }"), 0)
        << output;
    // The reverse case: the object T ended with the body of f, so in g the name is a type again
    // and cannot be assigned to.
    EXPECT_EQ(parse("typedef int T; void f(void) { int T; } T v; void g(void) { T = 1; }"), 1);
    EXPECT_NE(output.find("syntax error"), std::string::npos);
}

TEST_F(ParserTest, ANameOfItsScopeDeclaredAgainAsATypedefOrBesideOneIsMarked)
{
    // The translation reports the mark (1179); a name declared twice as an
    // object is the translation's to judge, unmarked.
    const struct {
        const char *text;
        // The name expected in data.decl.redeclared of the last declaration; null where there must
        // be no mark.
        const char *redeclared;
    } cases[] = {
        {"typedef int T; typedef char T;", "T"},
        {"typedef int T; int T;", "T"},
        {"int T; typedef int T;", "T"},
        {"typedef int T; void f(void) { typedef char T; }", nullptr},
        {"int x; int x;", nullptr},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(parse(c.text), 0) << c.text << "\n" << output;
        const HlNode *n = getParseTree();
        // Goes to the last entry, since the mark sits on the later of the two declarations. In the
        // row with a function that entry is the H_FUNCT, and the inner typedef has to be looked up
        // in its body.
        while (n->opcode == H_DEFLST)
            n = n->right;
        if (n->opcode == H_FUNCT)
            n = n->right->left;  // the body's declarations
        while (n->opcode == H_DECLLST)
            n = n->right;
        ASSERT_EQ(n->opcode, H_DECL) << c.text;
        if (c.redeclared == nullptr) {
            EXPECT_EQ(n->data.decl.redeclared, nullptr) << c.text;
        } else {
            EXPECT_STREQ(n->data.decl.redeclared, c.redeclared) << c.text;
        }
    }
}

TEST_F(ParserTest, InitializerOnATypedef)
{
    ASSERT_EQ(parse("typedef int T = 5;"), 0) << output;
    // The initializer is dropped with an error, while the typedef itself takes effect: T can be
    // found and the declaration looks like that of any other typedef.
    EXPECT_EQ(output, "f.c:1:Error [1220] initializer detected in typedef declaration of 'T'\n");
    EXPECT_NE(findTypedefName("T"), nullptr);
    EXPECT_EQ(renderTree(getParseTree()), "H_DECL(H_NOP,null)");
}

// A syntax error names the token met, the end of the file, or a pragma line;
// a long token is cut.
TEST_F(ParserTest, SyntaxErrors)
{
    // With its quotes the literal is 52 characters long, more than a message shows, so the
    // expected text breaks off and ends in three dots.
    const std::string longString = "\"" + std::string(50, 's') + "\"";
    const struct {
        std::string text;
        const char *message;
    } cases[] = {
        {"", "f.c:1:Error: syntax error at end of file\n"},
        {"\n\n", "f.c:3:Error: syntax error at end of file\n"},
        {"int x\n", "f.c:2:Error: syntax error at end of file\n"},
        {"void f(void) { int a; a = 1; int b; }", "f.c:1:Error: syntax error at 'int'\n"},
        {"int x =\n#pragma list\n1;", "f.c:2:Error: syntax error at '#pragma'\n"},
        {"int ::a;", "f.c:1:Error: syntax error at '::'\n"},
        {"int;", "f.c:1:Error: syntax error at ';'\n"},
        {"void f(void) { int x = $; }", "f.c:1:Error: syntax error at '$'\n"},
        {"_asm nop _endasm", "f.c:1:Error: syntax error at '_asm'\n"},
        {"void f(void) {\n_asm\nMOVLW ,\n_endasm\n}", "f.c:3:Error: syntax error at ','\n"},
        {"int f(a, b);", "f.c:1:Error: syntax error at ';'\n"},
        {"int x = 'a' 'b';", "f.c:1:Error: syntax error at ''b''\n"},
        {"int " + longString + ";",
         "f.c:1:Error: syntax error at '\"sssssssssssssssssssssssssssssssssssssss...'\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parse(c.text), 1) << c.text;
        EXPECT_EQ(output, c.message) << c.text;
        EXPECT_EQ(getErrorCount(), 1u) << c.text;
        // Starts the next row from zero, as each row expects a count of exactly one.
        resetDiagnostics();
    }
    EXPECT_EQ(parse(""), 1);
    // A failed parse leaves no tree, so callers have to expect null here.
    EXPECT_EQ(getParseTree(), nullptr);
}

// A pragma line in a block is a statement: it ends the block's declarations.
// A declaration right after the pragma lines that did so is error 1055 (list,
// nolist: move the pragma below the declarations) or 1056 (a section or
// interrupt pragma, which no function may hold); every other syntax error
// stays as it was, and so does what is accepted.
TEST_F(ParserTest, DeclarationAfterAPragmaThatEndsTheDeclarations)
{
    const std::string moveBelow =
        "' ends the declarations of its block; move the pragma below the declarations\n";
    const std::string moveOut =
        "' ends the declarations of its block and is not allowed inside a function; move the pragma in "
        "front of the function\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"void f(void) {\n#pragma list\nint b; }", "f.c:3:Error [1055] syntax error at 'int': '#pragma list" + moveBelow},
        {"void f(void) { int a;\n#pragma nolist\nunsigned b; }",
         "f.c:3:Error [1055] syntax error at 'unsigned': '#pragma nolist" + moveBelow},
        // The last of several pragma lines is named.
        {"void f(void) {\n#pragma list\n#pragma nolist\nchar c; }",
         "f.c:4:Error [1055] syntax error at 'char': '#pragma nolist" + moveBelow},
        {"void f(void) { { int a;\n#pragma list\nlong b; } }",
         "f.c:3:Error [1055] syntax error at 'long': '#pragma list" + moveBelow},
        // A typedef name may begin a label: the error comes after it.
        {"typedef int T;\nvoid f(void) {\n#pragma list\nT x; }",
         "f.c:4:Error [1055] syntax error at 'x': '#pragma list" + moveBelow},
        {"typedef int T;\nvoid f(void) {\n#pragma list\nT *p; }",
         "f.c:4:Error [1055] syntax error at '*': '#pragma list" + moveBelow},
        {"typedef int T;\nvoid f(void) {\n#pragma list\nT = 1; }", "f.c:4:Error: syntax error at '='\n"},
        {"void f(void) {\n#pragma list\nrom const char *p; }",
         "f.c:3:Error [1055] syntax error at 'rom': '#pragma list" + moveBelow},
        {"void f(void) {\n#pragma list\nstatic struct s *p; }",
         "f.c:3:Error [1055] syntax error at 'static': '#pragma list" + moveBelow},
        {"void f(void) {\n#pragma list\nvolatile near x; }",
         "f.c:3:Error [1055] syntax error at 'volatile': '#pragma list" + moveBelow},
        {"void f(void) {\n#pragma udata\nunsigned char b; }",
         "f.c:3:Error [1056] syntax error at 'unsigned': '#pragma udata" + moveOut},
        {"void f(void) {\n#pragma code fast\nint b; }", "f.c:3:Error [1056] syntax error at 'int': '#pragma code" + moveOut},
        {"void f(void) {\n#pragma idata access d\nint b; }",
         "f.c:3:Error [1056] syntax error at 'int': '#pragma idata" + moveOut},
        {"void f(void) {\n#pragma romdata\nint b; }", "f.c:3:Error [1056] syntax error at 'int': '#pragma romdata" + moveOut},
        {"void f(void) {\n#pragma interrupt isr\nint b; }",
         "f.c:3:Error [1056] syntax error at 'int': '#pragma interrupt" + moveOut},
        {"void f(void) {\n#pragma interruptlow isr\nint b; }",
         "f.c:3:Error [1056] syntax error at 'int': '#pragma interruptlow" + moveOut},
        // Other statements, or the pragma not one of the block's own.
        {"void f(void) {\n#pragma list\nf(); int b; }", "f.c:3:Error: syntax error at 'int'\n"},
        {"void f(void) { f();\n#pragma list\nint b; }", "f.c:3:Error: syntax error at 'int'\n"},
        {"void f(void) { if (1)\n#pragma list\nint b; }", "f.c:3:Error: syntax error at 'int'\n"},
        {"void f(void) { {\n#pragma list\n} int b; }", "f.c:3:Error: syntax error at 'int'\n"},
        {"void f(void) { while (1) {\n#pragma list\n}\n#pragma list\nint b; }",
         "f.c:5:Error: syntax error at 'int'\n"},
        {"void f(void) {\n#pragma list\n= 1; }", "f.c:3:Error: syntax error at '='\n"},
        {"void f(void) {\n#pragma list\nf(int); }", "f.c:3:Error: syntax error at 'int'\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parse(c.text), 1) << c.text;
        EXPECT_EQ(output, c.message) << c.text;
        EXPECT_EQ(getErrorCount(), 1u) << c.text;
        resetDiagnostics();
    }
    // Accepted as before: a pragma line among a block's statements, after
    // its declarations.
    for (const char *text : {"void f(void) { int a;\n#pragma list\na = 1;\n#pragma nolist\n}",
                             "void f(void) {\n#pragma list\n{ int a; a = 2; } }"}) {
        // Nothing may be reported here, not even an error that lets the parse go on, so the output
        // is checked along with the return value.
        EXPECT_EQ(parse(text), 0) << text;
        EXPECT_EQ(output, "") << text;
        resetDiagnostics();
    }
}

TEST_F(ParserTest, EmptyInitializerList)
{
    // An empty list is an error that does not stop the parse. ErrorLimitEndsTheParse uses this to
    // collect many errors from one text.
    EXPECT_EQ(parse("int x = {};"), 0);
    EXPECT_EQ(output, "f.c:1:Error [1221] empty initializer list detected\n");
    EXPECT_EQ(getErrorCount(), 1u);
}

TEST_F(ParserTest, OldStyleDefinitionsAreRefused)
{
    // The whole old-style definition is read and reported once, so neither the parameter
    // declarations nor the body cause further messages. The second text shows that names without
    // any declarations are treated alike.
    EXPECT_EQ(parse("int f(a, b) int a; int b; { return a; }"), 0);
    EXPECT_EQ(output, "f.c:1:Error [1302] old style function declarations not supported\n");
    EXPECT_EQ(parse("g(a) { }"), 0);
    EXPECT_EQ(output, "f.c:1:Error [1302] old style function declarations not supported\n");
}

TEST_F(ParserTest, DefinitionThatIsNoFunction)
{
    EXPECT_EQ(parse("int x { }"), 0);
    EXPECT_EQ(output, "f.c:1:Error [1100] syntax error\n");
    // The faulty definition leaves an H_NOP in the tree, so the root is not null although nothing
    // was defined.
    EXPECT_EQ(renderTree(getParseTree()), "H_NOP");
}

TEST_F(ParserTest, UnnamedParameterInADefinitionIsReported)
{
    EXPECT_EQ(parse("int f(int) {}"), 0);
    // Parameters are numbered from 1. In the second text the named a counts, which makes the char
    // pointer number 2, and the ellipsis is not reported for having no name.
    EXPECT_EQ(output, "f.c:1:Error [1000] parameter 1 of 'f' has no name\n");
    EXPECT_EQ(getErrorCount(), 1u);
    EXPECT_EQ(parse("int g(int a, char *, ...) { return a; }"), 0);
    EXPECT_EQ(output, "f.c:1:Error [1000] parameter 2 of 'g' has no name\n");
}

TEST_F(ParserTest, PragmaLines)
{
    ASSERT_EQ(parse("#pragma code\nint a;\nvoid f(void) {\n#pragma nolist\n}\n"), 0) << output;
    const HlNode *root = getParseTree();
    EXPECT_EQ(renderTree(root),
              "H_DEFLST(H_DEFLST(H_PRAGMA,H_DECL(H_IDENT a,H_NOP)),"
              "H_DEFLST(H_DECL(H_IDENT f,H_NOP),H_FUNCT f(H_NOP,H_CSTMT(H_NOP,H_PRAGMA))))");
    EXPECT_EQ(root->left->left->data.pragma.kind, PRAGMA_SECTION);
    EXPECT_EQ(root->right->right->right->right->data.pragma.kind, PRAGMA_NOLIST);
}

TEST_F(ParserTest, InlineAssembly)
{
    const HlNode *n = statementTree("_asm\n MOVLW 5\n lbl:\n MOVWF x + 2, 0\n _endasm");
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->opcode, H_ASM);
    const HInst *i = n->data.asmList;
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->type, INST_HINST);
    EXPECT_STREQ(i->name, "MOVLW");
    EXPECT_EQ(i->pos.line, 3);
    ASSERT_NE(i->operands, nullptr);
    // An operand is an optional symbol plus a number. A plain constant has no name, and x + 2 is
    // one operand with the name x and the value 2; the comma starts the next one.
    EXPECT_EQ(i->operands->name, nullptr);
    EXPECT_EQ(i->operands->value, 5);
    EXPECT_EQ(i->operands->next, nullptr);
    i = i->next;
    ASSERT_NE(i, nullptr);
    // A label is an entry of its own in the chain, ahead of the instruction it stands before.
    EXPECT_EQ(i->type, LABEL_HINST);
    EXPECT_STREQ(i->name, "lbl");
    i = i->next;
    ASSERT_NE(i, nullptr);
    EXPECT_STREQ(i->name, "MOVWF");
    ASSERT_NE(i->operands, nullptr);
    EXPECT_STREQ(i->operands->name, "x");
    EXPECT_EQ(i->operands->value, 2);
    ASSERT_NE(i->operands->next, nullptr);
    EXPECT_EQ(i->operands->next->value, 0);
    EXPECT_EQ(i->next, nullptr);
}

// An operand text with the symbol and number it has to reduce to; name is null when the result is
// a plain constant. The last field holds the messages expected, empty for none.
struct OperandCase {
    const char *text;
    const char *name;
    int32_t value;
    const char *output;
};

TEST_F(ParserTest, InlineAssemblyOperands)
{
    const OperandCase cases[] = {
        {"sym + 2", "sym", 2, ""},
        {"sym - 2", "sym", -2, ""},
        {"(char)5", nullptr, 5, ""},
        {"(int)sym", "sym", 0, ""},
        {"3 + sym", nullptr, 4, "f.c:4:Error [1253] constant operand expected\n"},
        {"-0x80000000 / -1", nullptr, INT32_MIN, ""},
        {"-0x80000000 % -1", nullptr, 0, ""},
        {"7 / 0", nullptr, 0, "f.c:4:Error [1104] division by zero in constant expression\n"},
        {"7 % (3 - 3)", nullptr, 0, "f.c:4:Error [1104] division by zero in constant expression\n"},
        {"1 << 33", nullptr, 2, ""},
        {"-16 >> 2", nullptr, -4, ""},
        {"0 && sym", nullptr, 0, ""},
        {"1 || sym", nullptr, 1, ""},
        {"2 && 3", nullptr, 1, ""},
        {"!0 + ~0 + (1 < 2) + (2 <= 1) + (3 > 2) + (3 >= 4) + (5 == 5) + (5 != 5)", nullptr, 3, ""},
        {"0x7fffffff + 1", nullptr, INT32_MIN, ""},
        {"sym + 0x7fffffff * 2", "sym", -2, ""},
        {"(1 ? 2 : 3)", nullptr, 1, "f.c:4:Error [1253] constant operand expected\n"},
    };
    for (const OperandCase &c : cases) {
        resetDiagnostics();
        const HlNode *n = statementTree(std::string("_asm\n MOVLW ") + c.text + "\n_endasm");
        ASSERT_NE(n, nullptr) << c.text;
        ASSERT_EQ(n->opcode, H_ASM) << c.text;
        const AsmOperand *op = n->data.asmList->operands;
        ASSERT_NE(op, nullptr) << c.text;
        // A null name needs a comparison of its own, as the rows without a symbol expect no string
        // at all.
        if (c.name)
            EXPECT_STREQ(op->name, c.name) << c.text;
        else
            EXPECT_EQ(op->name, nullptr) << c.text;
        EXPECT_EQ(op->value, c.value) << c.text;
        EXPECT_EQ(output, c.output) << c.text;
    }
}

// A token the scanner has reported draws no syntax error of its own, nor
// does the token after it; one further on does.
TEST_F(ParserTest, AFaultyTokenMakesNoSecondError)
{
    const struct {
        const char *text;
        const char *output;
    } cases[] = {
        {"int 2x;", "f.c:1:Error [1064] invalid constant '2x'\n"},
        {"char *s = \"abc;\nint y;", "f.c:1:Error [1061] unterminated string literal\n"},
        {"char c = 'a;", "f.c:1:Error [1062] unterminated character constant\n"},
        {"int x = 1 '\\q';", "f.c:1:Error [1103] unknown escape sequence '\\q'\n"},
        {"int x @ = 1;", "f.c:1:Error [1060] invalid character '@'\n"},
        {"int x = 08; int y = = 1;",
         "f.c:1:Error [1065] invalid digit in octal constant '08'\nf.c:1:Error: syntax error at '='\n"},
    };
    for (const auto &c : cases) {
        resetDiagnostics();
        // The return value is ignored on purpose of the check: what counts is the exact text
        // printed, so that a second message would show.
        parse(c.text);
        EXPECT_EQ(output, c.output) << c.text;
    }
}

// Adjacent literals join with all their characters, NULs included; wide ones
// with wide ones only.
TEST_F(ParserTest, AdjacentLiteralsJoinWholeAndOfOneKind)
{
    const struct {
        const char *body;
        // Built with an explicit length, since a string made from the bare literal would end at
        // its first NUL. A wide character takes two bytes, low byte first: L"a" is 61 00 and \x100
        // is 00 01 in hexadecimal. In the mixed row the narrow a adds one byte and the wide b two,
        // three in all.
        std::string bytes;
        bool wide;
        const char *output;
    } cases[] = {
        {"s = \"a\\0\" \"b\" \"\\x00\";", std::string("a\0b\0", 4), false, ""},
        {"s = \"\\0\";", std::string(1, '\0'), false, ""},
        {"s = L\"a\" L\"\\x100\";", std::string("a\0\0\1", 4), true, ""},
        {"s = \"a\" L\"b\";", std::string("ab\0", 3), false,
         "f.c:2:Error [1070] wide and narrow string literals joined\n"},
    };
    for (const auto &c : cases) {
        resetDiagnostics();
        const HlNode *n = statementTree(c.body);
        ASSERT_NE(n, nullptr) << c.body;
        ASSERT_EQ(n->right->opcode, H_STRING) << c.body;
        const HlString &s = n->right->data.string;
        EXPECT_EQ(std::string(s.text, s.length), c.bytes) << c.body;
        // One more NUL follows the counted bytes. It is not part of the length, so length has to
        // be used wherever the text may hold NULs.
        EXPECT_EQ(s.text[s.length], '\0') << c.body;
        EXPECT_EQ(s.wide, c.wide) << c.body;
        EXPECT_EQ(output, c.output) << c.body;
    }
}

TEST_F(ParserTest, LongRunsOfAdjacentLiteralsJoinInLinearMemory)
{
    // Each run is joined on its own; a single literal after a run keeps its text.
    const HlNode *n = statementTree("f(\"1\" \"2\", \"3\", \"4\" \"5\" \"6\");");
    EXPECT_EQ(renderTree(n), "H_CALL(H_IDENT f,H_ARG(H_STRING \"12\",H_ARG(H_STRING \"3\","
                             "H_ARG(H_STRING \"456\",H_NOP))))");

    // 20000 literals of 10 characters: copying the text joined so far at each
    // literal took about 2 GB of tree memory.
    std::string run;
    for (int i = 0; i < 20000; ++i)
        run += "\"abcdefghij\" ";
    // Taken after the source text is built and before the parse, so the difference covers all tree
    // memory of this one parse.
    const std::size_t before = hlAllocatedBytes();
    n = statementTree("s = " + run + ";");
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->opcode, H_ASSIGN);
    ASSERT_EQ(n->right->opcode, H_STRING);
    EXPECT_EQ(n->right->data.string.length, 200000u);
    EXPECT_EQ(std::string(n->right->data.string.text, 20), "abcdefghijabcdefghij");
    // 8 MiB is some 40 bytes for each of the 200000 characters: room for a node per literal, but
    // far below what repeated copying would take.
    EXPECT_LT(hlAllocatedBytes() - before, 8u << 20);
}

TEST_F(ParserTest, NestingGrowsTheStacksPastTheirFirstEntries)
{
    // The stacks grow past their first 4096 entries, and past the 10000
    // they once stopped at.
    std::string deep = "int x = " + std::string(50000, '(') + "1" + std::string(50000, ')') + ";";
    EXPECT_EQ(parse(deep), 0) << output;
    EXPECT_EQ(output, "");
    // Parentheses leave no nodes behind, so the tree is tiny and can be rendered despite the depth
    // of the source.
    EXPECT_EQ(renderTree(getParseTree()), "H_DECL(H_IDENT x,H_CNST 1)");

    // Blocks do leave nested H_CSTMT nodes. Acceptance alone is checked, as renderTree would call
    // itself for each level.
    std::string blocks = "void f(void) " + std::string(20000, '{') + "x = 1;" + std::string(20000, '}');
    EXPECT_EQ(parse(blocks), 0) << output;
}

// Returns the text repeated the given number of times, reserving the full size first so that the
// loop does not reallocate. The count must not be negative, because it is converted to an unsigned
// size; zero gives an empty string.
std::string repeatedText(const std::string &text, int times)
{
    std::string result;
    result.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

TEST_F(ParserTest, NestingLevelsAndTheirLimits)
{
    // 40000 levels are accepted, 70000 are not: what counts as a level
    // twice would pass the limit of 65535 in the accepted rows.
    const std::string over = "more than 65535 levels\n";
    struct Row {
        // Names the row in a failure through SCOPED_TRACE, as the texts are far too long to print.
        const char *what;
        std::string text;
        std::string message;  // empty: accepted
    };
    // If an accepted construct counted twice, 40000 levels would become 80000 and exceed 65535.
    // The declarator rows sit right at their limit: 256 pass and 257 fail. One level may come from
    // elsewhere: the typedef T is already a pointer, so 256 more stars make 257, and so do the
    // parameter's pointer and its 256 arrays.
    const Row rows[] = {
        {"an else-if chain is one level per if",
         "void f(void) { " + repeatedText("if (x) y = 1; else ", 40000) + "y = 2; }", ""},
        {"a chain of ?: is one level per ?", "int v = " + repeatedText("y ? 1 : ", 40000) + "0;", ""},
        {"a call is one level above its arguments",
         "int v = " + repeatedText("g(1, ", 40000) + "1" + repeatedText(")", 40000) + ";", ""},
        {"a left-grouping chain is one level however long", "int v = 1" + repeatedText(" + 1 - 1", 100000) + ";", ""},
        {"a braced list is one level", "int v = " + repeatedText("{", 40000) + "1" + repeatedText("}", 40000) + ";", ""},
        {"operators", "int v = " + repeatedText("- ", 70000) + "1;", "f.c:1:Error [1313] expressions nested too deeply: " + over},
        {"right operands", "int v = " + repeatedText("1 + (", 70000) + "1" + repeatedText(")", 70000) + ";",
         "f.c:1:Error [1313] expressions nested too deeply: " + over},
        {"statements", "void f(void) { " + repeatedText("while (x) ", 70000) + "y = 1; }",
         "f.c:1:Error [1313] blocks and statements nested too deeply: " + over},
        {"blocks", "void f(void) " + repeatedText("{", 70000) + repeatedText("}", 70000),
         "f.c:1:Error [1313] blocks and statements nested too deeply: " + over},
        {"initializer braces", "int v = " + repeatedText("{", 70000) + "1" + repeatedText("}", 70000) + ";",
         "f.c:1:Error [1313] initializer braces nested too deeply: " + over},
        {"256 declarators", "int " + repeatedText("*", 256) + "q;", ""},
        {"257 declarators", "int " + repeatedText("*", 257) + "q;",
         "f.c:1:Error [1313] declarators nested too deeply: more than 256 levels\n"},
        {"a typedef name's declarators count",
         "typedef int *T;\nT " + repeatedText("*", 256) + "q;",
         "f.c:2:Error [1313] declarators nested too deeply: more than 256 levels\n"},
        {"array and function declarators of a parameter",
         "void f(int (*p)" + repeatedText("[1]", 256) + ");",
         "f.c:1:Error [1313] declarators nested too deeply: more than 256 levels\n"},
        {"a type name", "int n = sizeof(char " + repeatedText("*", 257) + ");",
         "f.c:1:Error [1313] declarators nested too deeply: more than 256 levels\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const int rc = parse(row.text);
        EXPECT_EQ(output, row.message);
        // 1313 ends the compilation at once.
        EXPECT_EQ(rc, row.message.empty() ? 0 : -1);
        // Gives the memory of this row back before the next large text is parsed, in the same
        // order as TearDown: the parser is finished before the tree memory goes.
        parserFinish();
        hlReleaseAll();
        resetDiagnostics();
    }
}

TEST_F(ParserTest, ErrorLimitEndsTheParse)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "int x" + std::to_string(i) + " = {};\n";
    // Every line holds an empty initializer list, which on its own would let the parse return 0.
    // The -1 therefore comes from the limit, and the last five lines add nothing to the count.
    EXPECT_EQ(parse(text), -1);  // the 25th error jumps back to the driver
    EXPECT_EQ(getErrorCount(), 25u);
}

TEST_F(ParserTest, LongOperandChainsEvaluateWithoutExhaustingTheStack)
{
    // A left-deep chain of 100000 additions in one inline-assembly operand.
    std::string sum = "1";
    // The loop starts at 1 because the text already holds the first operand: 99999 times "+1"
    // behind it makes a sum of 100000.
    for (int i = 1; i < 100000; ++i)
        sum += "+1";
    const HlNode *n = statementTree("_asm\n MOVLW " + sum + "\n_endasm");
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->opcode, H_ASM);
    // The exact value shows that the whole chain was evaluated, not just that the parse survived
    // it.
    EXPECT_EQ(n->data.asmList->operands->value, 100000);
    EXPECT_EQ(output, "");
}

}  // namespace
