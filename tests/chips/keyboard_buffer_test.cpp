// The keyboard buffer's ring of codes: an extended key as two, and what it refuses.
#include "platform/host/chips/keyboard_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Drain(host::KeyboardBuffer& buffer)
{
    std::vector<int> codes;
    while (!host::KeyboardBufferEmpty(buffer))
        codes.push_back(host::KeyboardBufferPop(buffer));
    return codes;
}

TEST(KeyboardBuffer, ExtendedKeysTakeTwoCodesZeroThenTheScanCode)
{
    host::KeyboardBuffer buffer;
    EXPECT_TRUE(host::KeyboardBufferEmpty(buffer));
    EXPECT_TRUE(host::KeyboardBufferPush(buffer, 'a'));
    EXPECT_TRUE(host::KeyboardBufferPush(buffer, 256 + 72));
    EXPECT_TRUE(host::KeyboardBufferPush(buffer, 255));
    EXPECT_TRUE(host::KeyboardBufferPush(buffer, 256 + 255));
    EXPECT_EQ(Drain(buffer), (std::vector<int>{'a', 0, 72, 255, 0, 255}));
}

TEST(KeyboardBuffer, RefusesValuesThatAreNoKey)
{
    host::KeyboardBuffer buffer;
    EXPECT_FALSE(host::KeyboardBufferPush(buffer, 0));
    EXPECT_FALSE(host::KeyboardBufferPush(buffer, 512));
    EXPECT_TRUE(host::KeyboardBufferEmpty(buffer));
}

// A full buffer drops a key whole, and a key split across the ring's end comes out whole.
TEST(KeyboardBuffer, DropsWhatDoesNotFitAndWrapsAroundTheRing)
{
    host::KeyboardBuffer buffer;
    for (uint32_t i = 0; i + 1 < host::kKeyboardBufferCodes; ++i)
        ASSERT_TRUE(host::KeyboardBufferPush(buffer, 'x'));
    EXPECT_FALSE(host::KeyboardBufferPush(buffer, 256 + 80)); // one place left, two needed
    EXPECT_TRUE(host::KeyboardBufferPush(buffer, 'y'));
    EXPECT_FALSE(host::KeyboardBufferPush(buffer, 'z'));
    for (uint32_t i = 0; i + 1 < host::kKeyboardBufferCodes; ++i)
        ASSERT_EQ(host::KeyboardBufferPop(buffer), 'x');
    EXPECT_TRUE(host::KeyboardBufferPush(buffer, 256 + 80));
    EXPECT_EQ(Drain(buffer), (std::vector<int>{'y', 0, 80}));
}

} // namespace
