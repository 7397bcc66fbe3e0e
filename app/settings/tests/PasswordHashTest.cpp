/*
 * Checks the stored form of a secret through three calls: HashSecret makes one text that carries
 * its own parameters, IsHashedSecret judges only the form of a text, and VerifySecret compares it
 * with a candidate. Freshly made hashes are checked first, then hand-written texts. Form and match
 * are tested apart, because a text can be well formed and still match the candidate it is given.
 */
#include "PasswordHash.h"

#include <gtest/gtest.h>

namespace {

using namespace kivora::settings;

TEST(PasswordHash, HashesVerifyOnlyTheirSecret)
{
    const auto stored = HashSecret("58396", 1000);
    ASSERT_TRUE(stored);
    // The iteration count travels inside the text, so VerifySecret needs no other input to repeat
    // the calculation. Searching backwards from position 0 can only match at the very start.
    EXPECT_EQ(stored->rfind("$pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(IsHashedSecret(*stored));
    EXPECT_TRUE(VerifySecret(*stored, "58396"));
    EXPECT_FALSE(VerifySecret(*stored, "58397"));
    EXPECT_FALSE(VerifySecret(*stored, ""));
    EXPECT_NE(*HashSecret("58396", 1000), *stored); // salted
}

TEST(PasswordHash, DefaultStrength)
{
    const auto stored = HashSecret("x");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rfind("$pbkdf2-sha256$600000$", 0), 0u);
    EXPECT_TRUE(VerifySecret(*stored, "x"));
}

// A damaged or tampered stored value is never taken as a hash and matches nothing.
class PasswordHashDamaged : public ::testing::TestWithParam<const char*> {};

TEST_P(PasswordHashDamaged, MatchesNothing)
{
    EXPECT_FALSE(IsHashedSecret(GetParam()));
    EXPECT_FALSE(VerifySecret(GetParam(), ""));
    EXPECT_FALSE(VerifySecret(GetParam(), "58396"));
}

// After the first three rows, a row spoils one part of a complete text: a missing hash, a count of
// zero, below zero, too large or with a trailing letter, a short hash, a bad salt, an extra field
// or another algorithm name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordHashDamaged,
    ::testing::Values("", "58396", "$pbkdf2-sha256$", "$pbkdf2-sha256$1000$c2FsdHNhbHQ",
                      "$pbkdf2-sha256$0$c2FsdHNhbHQ$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                      "$pbkdf2-sha256$-5$c2FsdHNhbHQ$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                      "$pbkdf2-sha256$99999999999$c2FsdHNhbHQ$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                      "$pbkdf2-sha256$1000x$c2FsdHNhbHQ$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                      "$pbkdf2-sha256$1000$c2FsdHNhbHQ$AAAA",                                // short hash
                      "$pbkdf2-sha256$1000$!!!$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", // not base64
                      "$pbkdf2-sha256$1000$c2FsdHNhbHQ$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA$x",
                      "$pbkdf2-sha1$1000$c2FsdHNhbHQ$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));

TEST(PasswordHash, AWellFormedForeignHashIsAHashButMatchesNothing)
{
    const char* stored = "$pbkdf2-sha256$1000$c2FsdHNhbHQ$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    EXPECT_TRUE(IsHashedSecret(stored));
    EXPECT_FALSE(VerifySecret(stored, "58396"));
}

} // namespace
