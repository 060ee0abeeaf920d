#include "tools/make_mz/mz_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint16_t Word(const uint8_t* header, int offset)
{
    return uint16_t(header[offset] | header[offset + 1] << 8);
}

struct LayoutCase {
    const char* name;
    MzLayout layout;
    uint16_t lastPageBytes;
    uint16_t pages;
    uint16_t extraParagraphs;
};

class MzHeaderTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MzHeaderTest, FieldsDescribeTheImage)
{
    const LayoutCase& c = GetParam();
    uint8_t header[kMzHeaderBytes];
    ASSERT_TRUE(MakeMzHeader(c.layout, header));
    EXPECT_EQ(header[0], 'M');
    EXPECT_EQ(header[1], 'Z');
    EXPECT_EQ(Word(header, 2), c.lastPageBytes);
    EXPECT_EQ(Word(header, 4), c.pages);
    EXPECT_EQ(Word(header, 6), 0) << "no relocations";
    EXPECT_EQ(Word(header, 8), kMzHeaderBytes / kMzParagraphBytes);
    EXPECT_EQ(Word(header, 10), c.extraParagraphs);
    EXPECT_EQ(Word(header, 12), c.extraParagraphs);
    EXPECT_EQ(Word(header, 14), 0) << "SS is the load segment";
    EXPECT_EQ(Word(header, 16), c.layout.stackTop);
    EXPECT_EQ(Word(header, 20), c.layout.entry);
    EXPECT_EQ(Word(header, 22), 0) << "CS is the load segment";
    EXPECT_EQ(Word(header, 24), 28);
    for (int i = 26; i < kMzHeaderBytes; ++i)
        EXPECT_EQ(header[i], 0) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MzHeaderTest,
    ::testing::Values(
        // The header's 32 bytes count in the pages; a last page that is full is given as 0.
        LayoutCase{"FillsItsLastPage", {480, 0, 0, 0x100}, 0, 1, 1},
        LayoutCase{"OneByteIntoANewPage", {481, 0, 0, 0x100}, 1, 2, 1},
        LayoutCase{"ProgramOfTheDosBuild", {97489, 0, 0, 0xEC60}, 97521 % 512, 191, 1},
        LayoutCase{"ExtraMemoryInParagraphsRoundedUp", {1000, 17, 4, 1017}, 1032 % 512, 3, 2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(MzHeaderRefusalTest, ImpossibleLayoutsAreRefused)
{
    const MzLayout layouts[] = {
        {0, 0, 0, 0},                // nothing to run
        {576 * 1024 + 1, 0, 0, 100}, // more than conventional memory holds
        {500 * 1024, 77 * 1024, 0, 100},
        {100, 0, 100, 50}, // the entry past the image
        {100, 16, 0, 117}, // the stack's top past the memory
    };
    for (const MzLayout& layout : layouts) {
        uint8_t header[kMzHeaderBytes];
        EXPECT_FALSE(MakeMzHeader(layout, header)) << layout.imageBytes << " " << layout.extraBytes
                                                   << " " << layout.entry << " " << layout.stackTop;
    }
}

TEST(MzHeaderLimitsTest, LayoutsAtTheLimitsAreTaken)
{
    const MzLayout layouts[] = {
        {576 * 1024, 0, 0, 100}, // all that conventional memory holds
        {500 * 1024, 76 * 1024, 0, 100},
        {100, 0, 99, 50},  // the entry on the image's last byte
        {100, 16, 0, 116}, // the stack's top at the end of the memory
    };
    for (const MzLayout& layout : layouts) {
        uint8_t header[kMzHeaderBytes];
        EXPECT_TRUE(MakeMzHeader(layout, header)) << layout.imageBytes << " " << layout.extraBytes
                                                  << " " << layout.entry << " " << layout.stackTop;
    }
}

} // namespace
