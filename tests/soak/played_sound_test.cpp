// A long run forgets the sound it has compared: the capture then holds only what came
// after, and the frames stay where the run's clock puts them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/delay.h"
#include "platform/host/machine/machine.h"
#include "platform/sound_output.h"

namespace {

class DropPlayedSoundTest : public testing::Test {
  protected:
    void SetUp() override
    {
        host::MachineConfig config;
        config.echoConsole = false;
        host::ResetMachine(config);
    }
    void TearDown() override { host::ResetMachine(); }
};

// Frame i of a run holds (i, -i) where the driver wrote it.
void WriteNumberedFrames(uint16_t first, uint16_t count)
{
    std::vector<int16_t> frames;
    for (uint16_t i = first; i < first + count; ++i)
        frames.insert(frames.end(), {static_cast<int16_t>(i), static_cast<int16_t>(-i)});
    SoundOutputWrite(frames.data(), count);
}

TEST_F(DropPlayedSoundTest, WhatFollowsADropKeepsItsPlaceInTheRun)
{
    ASSERT_TRUE(SoundOutputStart(0x220, 5, 1, 22050));
    WriteNumberedFrames(0, 100);
    DelayMilliseconds(1); // frames 0 to 21 played
    host::DropPlayedSound();
    EXPECT_TRUE(host::PlayedSound().empty());
    EXPECT_EQ(host::PlayedSoundStart(), 22u);

    DelayMilliseconds(1); // frames 22 to 43
    const std::vector<int16_t> played = host::PlayedSound();
    ASSERT_EQ(played.size(), 2u * 22);
    for (int i = 0; i < 22; ++i)
        ASSERT_EQ(played[2 * i], 22 + i) << "frame " << i;
}

// While the card is stopped the capture is padded with silence up to the run's clock: from
// where the drop left it, not from the run's start.
TEST_F(DropPlayedSoundTest, SilenceAfterADropFillsOnlyTheTimeSince)
{
    DelayMilliseconds(2); // 44 frames of silence without a card
    host::DropPlayedSound();
    EXPECT_EQ(host::PlayedSoundStart(), 44u);
    DelayMilliseconds(1);
    EXPECT_EQ(host::PlayedSound().size(), 2u * (66 - 44));

    ASSERT_TRUE(SoundOutputStart(0x220, 5, 1, 22050));
    WriteNumberedFrames(0, 50);
    DelayMilliseconds(1);
    SoundOutputStop();
    host::DropPlayedSound();
    EXPECT_EQ(host::PlayedSoundStart(), 88u);
    DelayMilliseconds(1);
    EXPECT_EQ(host::PlayedSound().size(), 2u * 22);
}

} // namespace
