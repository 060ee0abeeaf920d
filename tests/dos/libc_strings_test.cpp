// The DOS build's string functions and toupper, against the host's C library.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/dos/libc/libc.h"

namespace {

// Compares the DOS build's memory and string functions with the host's on the same input. Sign
// reduces a memcmp result to -1, 0 or 1, because the C standard fixes only its sign, not its size.
// The copying and filling functions work on buffers larger than the range they are given, and the
// whole buffers are compared, so stray writes on either side show.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

struct CompareCase {
    const char* name;
    std::string left;
    std::string right;
};

class MemcmpTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(MemcmpTest, OrdersAsTheHostDoesOverEveryPrefix)
{
    const CompareCase& c = GetParam();
    const size_t longest = std::min(c.left.size(), c.right.size());
    // Count 0 must give equal whatever the bytes. "abcd" and "abce" stay equal up to count 3 and
    // differ at 4.
    for (size_t count = 0; count <= longest; ++count) {
        EXPECT_EQ(Sign(doslibc_memcmp(c.left.data(), c.right.data(), count)),
                  Sign(std::memcmp(c.left.data(), c.right.data(), count)))
            << "count " << count;
    }
}

// The strings with a NUL inside are built with their length, since a plain literal would end at
// the NUL.
INSTANTIATE_TEST_SUITE_P(Cases, MemcmpTest,
                         ::testing::Values(CompareCase{"Equal", "zORV-1996", "zORV-1996"},
                                           CompareCase{"FirstByteDiffers", "abc", "bbc"},
                                           CompareCase{"LastByteDiffers", "abcd", "abce"},
                                           // Bytes compare as unsigned: 0x80 is above 0x7F.
                                           CompareCase{"HighBitIsLarger", std::string("a\x80", 2),
                                                       std::string("a\x7f", 2)},
                                           CompareCase{"NulIsAByteLikeAnyOther",
                                                       std::string("a\0b", 3),
                                                       std::string("a\0c", 3)}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(LibcStringsTest, MemcpyAndMemsetTouchExactlyTheirBytes)
{
    for (size_t count : {0u, 1u, 7u, 64u}) {
        unsigned char source[80];
        // None of these values is 0xEE, the fill of the targets, so a byte left uncopied cannot
        // pass for a copied one.
        for (size_t i = 0; i < sizeof source; ++i)
            source[i] = static_cast<unsigned char>(i * 7 + 1);
        unsigned char ours[80];
        unsigned char hosts[80];
        std::memset(ours, 0xEE, sizeof ours);
        std::memset(hosts, 0xEE, sizeof hosts);
        EXPECT_EQ(doslibc_memcpy(ours + 3, source, count), ours + 3);
        std::memcpy(hosts + 3, source, count);
        EXPECT_EQ(std::memcmp(ours, hosts, sizeof ours), 0) << "memcpy of " << count;

        // Only the low byte of the value counts: 0x1A5 must fill with 0xA5.
        EXPECT_EQ(doslibc_memset(ours + 5, 0x1A5, count), ours + 5);
        std::memset(hosts + 5, 0x1A5, count);
        EXPECT_EQ(std::memcmp(ours, hosts, sizeof ours), 0) << "memset of " << count;
    }
}

TEST(LibcStringsTest, StrlenAndStrpbrkAgreeWithTheHost)
{
    struct Case {
        const char* text;
        const char* accept;
    };
    // strpbrk answers the first match in the text, not in the accepted set: "x:y\z" gives the
    // colon, though the backslash comes earlier in the set. An empty set matches nothing and gives
    // null.
    const Case cases[] = {
        {"", "/\\"}, {"plain", "/\\:*?\"<>"}, {"a/b", "/\\"},  {"x:y\\z", "/\\:"},
        {"abc", ""}, {"aaab", "b"},           {"?first", "?"}, {"last>", "<>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doslibc_strlen(c.text), std::strlen(c.text)) << c.text;
        EXPECT_EQ(doslibc_strpbrk(c.text, c.accept), std::strpbrk(c.text, c.accept))
            << c.text << " in " << c.accept;
    }
}

TEST(LibcStringsTest, ToupperChangesTheAsciiLettersOnly)
{
    // The range is what toupper is defined for: the unsigned char values, and EOF, which is -1 on
    // the usual hosts.
    for (int c = -1; c < 256; ++c)
        EXPECT_EQ(doslibc_toupper(c), std::toupper(c)) << c;
}

} // namespace
