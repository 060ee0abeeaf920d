// The built-in texts, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "assets/texts.h"

namespace {

// Compares the title, the roster and the credits with literals, so that a changed space, letter
// case or line break fails a test.
TEST(BuiltInTexts, TitleAndRosterAsTheyAreShown)
{
    EXPECT_EQ(std::string(TitleText), "-=ZORV-1996=-");
    // The adjacent literals join into one string, with the runs of spaces kept.
    EXPECT_EQ(std::string(RosterText),
              "-=zORV-1996=-               President: *Vorn-Q*     Vice-President: *Z3K*     "
              "Senior Courier: *MirGoLaN*     Council: Ostrel Fenn, Plinko, Grain Wick, Bov, and "
              "Quellan      Head Coder: *KarN*");
}

TEST(BuiltInTexts, CreditsInTheirOrder)
{
    const char* const expected[] = {
        "Tune by Ulm\n",       "Music code by Gravik\n", "Logo by Dorvatel\n",
        "Font by Stemmar\n\n", "Loader coded by KarN\n", "   -=zORV-1995=-   \n",
    };
    // Must stop the test on a mismatch: a larger count would read past the six expected lines.
    ASSERT_EQ(kCreditCount, 6);
    for (int i = 0; i < kCreditCount; ++i) {
        EXPECT_EQ(std::string(CreditTexts[i]), expected[i]) << "credit " << i;
    }
}

} // namespace
