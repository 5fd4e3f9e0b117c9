// The mutants: the same generator seed gives the same mutant, and the
// tokens keep what stands between them (line breaks, directive lines).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mutator.h"

namespace {

const char kProgram[] = "#pragma udata names\n"
                        "int a[1 && 1]; /* c */\n"
                        "struct S { unsigned f : 3; } s;\n"
                        "void g(void) { s.f = 1.5 + 'x' + sizeof \"st\"; }\n";

TEST(TqccmutateMutator, TokensKeepTheSource)
{
    const std::vector<tqccmutate::Token> tokens = tqccmutate::tokenize(kProgram);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens[0].text, "#pragma udata names");
    EXPECT_EQ(tqccmutate::render(tokens), kProgram);
    std::set<std::string> texts;
    for (const tqccmutate::Token &token : tokens)
        texts.insert(token.text);
    for (const char *expected : {"&&", "1.5", "'x'", "\"st\"", "sizeof", "}"})
        EXPECT_EQ(texts.count(expected), 1u) << expected;
}

TEST(TqccmutateMutator, MutantsFollowFromTheSeed)
{
    std::set<std::string> mutants;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        tqccmutate::Random first(seed), second(seed);
        std::string edits, again;
        const std::string mutant = tqccmutate::mutate(kProgram, first, edits);
        EXPECT_EQ(tqccmutate::mutate(kProgram, second, again), mutant) << seed;
        EXPECT_EQ(again, edits) << seed;
        EXPECT_FALSE(edits.empty()) << seed;
        mutants.insert(mutant);
    }
    // Different seeds give different mutants (nearly always).
    EXPECT_GT(mutants.size(), 15u);
}

} // namespace
