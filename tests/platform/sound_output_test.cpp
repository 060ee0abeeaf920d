// The sound card's output in virtual time, as the kit's driver and the WAV capture see it.
#include <vector>

#include "platform/delay.h"
#include "platform/sound_output.h"
#include "tests/platform/machine_fixture.h"

namespace {

using SoundOutputTest = MachineTest;

// Builds interleaved stereo, left counting up from first and right its negative: Frames(2, 100) is
// 100, -100, 101, -101. Each frame is different, so a shifted position or swapped channels cannot
// pass unnoticed.
std::vector<int16_t> Frames(int count, int16_t first)
{
    std::vector<int16_t> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(static_cast<int16_t>(first + i));
        frames.push_back(static_cast<int16_t>(-(first + i)));
    }
    return frames;
}

TEST_F(SoundOutputTest, OnlyTheCardAtPort220AnswersAtTheRateAsked)
{
    // Zero means no card answered; otherwise the result is the rate in use.
    EXPECT_EQ(SoundOutputStart(0x240, 7, 1, 22050), 0);
    EXPECT_EQ(SoundOutputStart(0x220, 7, 1, 22050), 22050);
    SoundOutputStop();
    EXPECT_EQ(SoundOutputStart(0x220, 7, 1, 11025), 11025);
    SoundOutputStop();
    host::MachineConfig config = Config();
    config.soundCard = false;
    host::ResetMachine(config);
    EXPECT_EQ(SoundOutputStart(0x220, 7, 1, 22050), 0);
}

TEST_F(SoundOutputTest, ACardOffTheRateAskedPlaysAndCapturesAtItsOwn)
{
    host::MachineConfig config = Config();
    config.soundCardRate = 21739;
    host::ResetMachine(config);
    EXPECT_EQ(SoundOutputStart(0x220, 7, 1, 22050), 21739);
    DelayMilliseconds(1000);
    // One second at the card's own 21739, not at the 22050 asked for; the capture takes the same
    // rate.
    EXPECT_EQ(SoundOutputPlayedFrames(), 21739u);
    EXPECT_EQ(host::PlayedSoundRate(), 21739u);
}

TEST_F(SoundOutputTest, PlayPositionIsTheElapsedTimeTimesTheRate)
{
    // Time before the start must not count: the position is 0 right after it.
    DelayMilliseconds(7);
    ASSERT_TRUE(SoundOutputStart(0x220, 7, 1, 22050));
    EXPECT_EQ(SoundOutputPlayedFrames(), 0u);
    // Uneven steps that add up to a second. Rounding down after each one would give 22 + 198 +
    // 21829 = 22049, one frame short, so the position has to come from the whole elapsed time.
    for (const uint16_t ms : {1, 9, 990})
        DelayMilliseconds(ms);
    EXPECT_EQ(SoundOutputPlayedFrames(), 22050u);
    DelayMilliseconds(1);
    EXPECT_EQ(SoundOutputPlayedFrames(), 22072u); // floor(1.001 * 22050)
}

TEST_F(SoundOutputTest, CapturePlaysWhatWasWrittenAndSilenceElsewhere)
{
    DelayMilliseconds(1); // 22 frames of silence before the card starts
    ASSERT_TRUE(SoundOutputStart(0x220, 7, 1, 22050));
    const std::vector<int16_t> ahead = Frames(10, 100);
    SoundOutputWrite(ahead.data(), 10);
    DelayMilliseconds(1); // 22 frames played: the 10 written, then 12 silent
    const std::vector<int16_t> late = Frames(30, 500);
    // These frames follow the first ten, so position 22, the next to be played, holds 512. The
    // values 500 to 511 are never heard.
    SoundOutputWrite(late.data(), 30); // positions 10 to 39: 10 to 21 were played already
    DelayMilliseconds(1);
    // The card stops at position 44, four frames after the last one written, and the final
    // millisecond is captured without it.
    SoundOutputStop();
    DelayMilliseconds(1);

    const std::vector<int16_t>& played = host::PlayedSound();
    EXPECT_EQ(host::PlayedSoundRate(), 22050u);
    ASSERT_EQ(played.size(), 2u * 88); // the whole 4 ms at 22050 frames a second
    for (int frame = 0; frame < 88; ++frame) {
        int16_t expected = 0;
        // The capture starts with the machine, 22 frames before the card, so capture frame 44 is
        // position 22 and should hold 512.
        const int position = frame - 22;
        if (position >= 0 && position < 10)
            expected = static_cast<int16_t>(100 + position);
        else if (position >= 22 && position < 40)
            expected = static_cast<int16_t>(500 + position - 10);
        ASSERT_EQ(played[frame * 2], expected) << "frame " << frame;
        ASSERT_EQ(played[frame * 2 + 1], -expected) << "frame " << frame;
    }
}

TEST_F(SoundOutputTest, CaptureWithoutACardIsSilenceAtTheDefaultRate)
{
    DelayMilliseconds(1000);
    EXPECT_EQ(host::PlayedSoundRate(), 22050u);
    // The size counts samples, two to a frame, and time passes into the capture even though no
    // output was ever started.
    EXPECT_EQ(host::PlayedSound().size(), 2u * 22050);
}

} // namespace
