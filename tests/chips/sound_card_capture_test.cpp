// The card's sound in virtual time: what it plays by when, kept whole for the recording.
#include "platform/host/chips/sound_card.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The machine's time, in nanoseconds, after this many milliseconds.
constexpr uint64_t AfterMilliseconds(uint64_t milliseconds)
{
    return milliseconds * 1'000'000;
}

// Frame i of the run holds first + i and its negation.
std::vector<int16_t> FramesFrom(int16_t first, int count)
{
    std::vector<int16_t> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(static_cast<int16_t>(first + i));
        frames.push_back(static_cast<int16_t>(-(first + i)));
    }
    return frames;
}

class SoundCardCaptureTest : public testing::Test {
  protected:
    void SetUp() override
    {
        card_ = std::make_unique<host::SoundCard>();
        host::SoundCardInit(*card_, {host::SoundCardOutput::kCapture});
    }

    void Write(const std::vector<int16_t>& frames, uint64_t now)
    {
        host::SoundCardWrite(*card_, frames.data(), static_cast<uint32_t>(frames.size() / 2), now);
    }

    std::unique_ptr<host::SoundCard> card_;
};

TEST_F(SoundCardCaptureTest, PlayPositionIsTheElapsedTimeTimesTheRate)
{
    host::SoundCardStart(*card_, 22050, AfterMilliseconds(7));
    EXPECT_EQ(host::SoundCardPlayedBy(*card_, AfterMilliseconds(7)), 0u);
    EXPECT_EQ(host::SoundCardPlayedBy(*card_, AfterMilliseconds(1007)), 22050u);
    EXPECT_EQ(host::SoundCardPlayedBy(*card_, AfterMilliseconds(1008)),
              22072u); // floor(1.001 * 22050)
}

TEST_F(SoundCardCaptureTest, CapturePlaysWhatWasWrittenAndSilenceElsewhere)
{
    host::SoundCardStart(*card_, 22050, AfterMilliseconds(1)); // 22 frames of silence before it
    Write(FramesFrom(100, 10), AfterMilliseconds(1));
    Write(FramesFrom(500, 30),
          AfterMilliseconds(2)); // positions 10 to 39: 10 to 21 were played already
    host::SoundCardStop(*card_, AfterMilliseconds(3));
    Write(FramesFrom(900, 5), AfterMilliseconds(3)); // a stopped card takes nothing
    host::SoundCardCatchUp(*card_, AfterMilliseconds(4));

    EXPECT_EQ(card_->captureRate, 22050u);
    ASSERT_EQ(card_->capture.size(), 2u * 88); // the whole 4 ms at 22050 frames a second
    for (int frame = 0; frame < 88; ++frame) {
        int16_t expected = 0;
        const int position = frame - 22;
        if (position >= 0 && position < 10)
            expected = static_cast<int16_t>(100 + position);
        else if (position >= 22 && position < 40)
            expected = static_cast<int16_t>(500 + position - 10);
        ASSERT_EQ(card_->capture[frame * 2], expected) << "frame " << frame;
        ASSERT_EQ(card_->capture[frame * 2 + 1], -expected) << "frame " << frame;
    }
}

TEST_F(SoundCardCaptureTest, TheFirstStartsRateIsTheCapturesAndADropKeepsCount)
{
    host::SoundCardCatchUp(*card_, AfterMilliseconds(1000));
    EXPECT_EQ(card_->capture.size(), 2u * host::kCaptureDefaultRate); // silence, no card yet
    host::SoundCardInit(*card_, {host::SoundCardOutput::kCapture});
    host::SoundCardStart(*card_, 11025, 0);
    host::SoundCardStop(*card_, 0);
    host::SoundCardStart(*card_, 22050, 0);
    host::SoundCardDropCapture(*card_, AfterMilliseconds(1000));
    EXPECT_EQ(card_->captureRate, 11025u);
    EXPECT_TRUE(card_->capture.empty());
    EXPECT_EQ(card_->captureStart, 22050u); // what the card played since its start
}

} // namespace
