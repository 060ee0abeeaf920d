// A card in real time that both feeds the audio device and keeps its sound for a recording:
// the recording gets every frame the card played, in takes, from the reset on, even those a
// slow device never got.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host/chips/sound_card.h"

namespace {

constexpr uint32_t kRecordingRate = 22050;

uint64_t RecordingTimeOfFrame(uint64_t frame)
{
    return (frame * 1'000'000'000 + kRecordingRate - 1) / kRecordingRate;
}

TEST(SoundCardRecordingTest, KeepsEveryFramePlayedBesideTheSpeaker)
{
    auto card = std::make_unique<host::SoundCard>();
    host::SoundCardInit(*card, {host::SoundCardOutput::kSpeakerAndCapture});
    // The card starts a tenth of a second after the reset: silence before.
    constexpr uint64_t kStart = kRecordingRate / 10;
    host::SoundCardStart(*card, kRecordingRate, RecordingTimeOfFrame(kStart));
    std::vector<int16_t> recorded;
    std::vector<int16_t> take;
    std::vector<int16_t> pulled(2 * 256);
    // The device pulls every 12,000 frames, more than the speaker queue holds: it drops some.
    constexpr uint64_t kStep = 4000;
    constexpr uint64_t kFrames = 6 * kStep;
    static_assert(3 * kStep > host::kSpeakerMostFrames);
    for (uint64_t written = 0; written < kFrames; written += kStep) {
        std::vector<int16_t> frames;
        for (uint64_t i = written; i < written + kStep; ++i) {
            frames.push_back(static_cast<int16_t>(i % 30000 + 1));
            frames.push_back(static_cast<int16_t>(-static_cast<int64_t>(i % 30000 + 1)));
        }
        host::SoundCardWrite(*card, frames.data(), kStep, RecordingTimeOfFrame(kStart + written));
        if (written % (3 * kStep) == 0)
            host::SoundCardPull(*card, pulled.data(), 256, RecordingTimeOfFrame(kStart + written));
        host::SoundCardTakeCapture(*card, RecordingTimeOfFrame(kStart + written + kStep / 2), take);
        recorded.insert(recorded.end(), take.begin(), take.end());
    }
    host::SoundCardTakeCapture(*card, RecordingTimeOfFrame(kStart + kFrames), take);
    recorded.insert(recorded.end(), take.begin(), take.end());
    ASSERT_EQ(recorded.size(), 2 * (kStart + kFrames));
    EXPECT_EQ(card->captureStart, kStart + kFrames);
    for (uint64_t i = 0; i < kStart; ++i)
        ASSERT_EQ(recorded[i * 2], 0) << i;
    for (uint64_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(recorded[(kStart + i) * 2], static_cast<int16_t>(i % 30000 + 1)) << i;
        ASSERT_EQ(recorded[(kStart + i) * 2 + 1], static_cast<int16_t>(-(i % 30000 + 1)));
    }
}

} // namespace
