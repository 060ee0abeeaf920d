// The card's sound on its way to the audio device in real time: the device gets what the
// card played, in order, after a lead in hand; silence when it runs short; and only the
// newest lead when it took nothing for long.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host/chips/sound_card.h"

namespace {

constexpr uint32_t kRate = 22050;

// The moment the card has played this many frames since its start at 0.
uint64_t TimeOfFrame(uint64_t frame)
{
    return (frame * 1'000'000'000 + kRate - 1) / kRate;
}

// Frame i holds i and -i (each modulo 2^15).
class SpeakerQueueTest : public testing::Test {
  protected:
    void SetUp() override
    {
        card_ = std::make_unique<host::SoundCard>();
        host::SoundCardInit(*card_, {host::SoundCardOutput::kSpeaker});
        host::SoundCardStart(*card_, kRate, 0);
    }

    // The driver writes the frames [from, to) when the card has played atFrame.
    void Write(uint64_t from, uint64_t to, uint64_t atFrame)
    {
        std::vector<int16_t> frames;
        for (uint64_t i = from; i < to; ++i) {
            frames.push_back(static_cast<int16_t>(i % 32768));
            frames.push_back(static_cast<int16_t>(-static_cast<int64_t>(i % 32768)));
        }
        host::SoundCardWrite(*card_, frames.data(), static_cast<uint32_t>(to - from),
                             TimeOfFrame(atFrame));
    }

    std::vector<int16_t> Pull(uint32_t frames, uint64_t atFrame)
    {
        std::vector<int16_t> pulled(frames * 2, 7);
        host::SoundCardPull(*card_, pulled.data(), frames, TimeOfFrame(atFrame));
        return pulled;
    }

    std::unique_ptr<host::SoundCard> card_;
};

// The device pulls each time the card has played as many more, the driver writing ahead of
// the card as the kit does. A pull that does not divide the ring splits at its end.
TEST_F(SpeakerQueueTest, DeviceGetsEveryFrameInOrderAroundTheRing)
{
    constexpr uint32_t kPull = 500;
    // Far more than the ring holds, so that the frames wrap around it several times.
    constexpr uint64_t kFrames = 6 * host::kSpeakerMostFrames;
    Write(0, 4096, 0);
    uint64_t next = 0;
    bool primed = false;
    uint64_t firstServed = 0;
    uint64_t lastAt = 0;
    for (uint64_t at = kPull; at <= kFrames; at += kPull) {
        lastAt = at;
        Write(at + 4096 - kPull, at + 4096, at);
        const std::vector<int16_t> pulled = Pull(kPull, at);
        if (!primed && pulled[0] == 0 && pulled[2 * kPull - 2] == 0) {
            continue; // the lead is still gathering
        }
        if (!primed) {
            firstServed = at;
        }
        primed = true;
        for (uint32_t i = 0; i < kPull; ++i, ++next) {
            ASSERT_EQ(pulled[i * 2], static_cast<int16_t>(next % 32768)) << "frame " << next;
            ASSERT_EQ(pulled[i * 2 + 1], static_cast<int16_t>(-static_cast<int64_t>(next % 32768)));
        }
    }
    // The device started once the pull and the lead were in hand (1012 frames, at the third
    // pull), and then got all in turn.
    EXPECT_EQ(firstServed, 3 * kPull);
    EXPECT_EQ(next, lastAt - 2 * kPull);
}

TEST_F(SpeakerQueueTest, RunningShortGivesSilenceAndGathersTheLeadAgain)
{
    Write(0, 2048, 0);
    Pull(256, 1024); // 1024 in hand: primed, 256 taken
    // 768 left; 1024 wanted: the 768, then silence.
    const std::vector<int16_t> short_ = Pull(1024, 1024);
    EXPECT_EQ(short_[0], 256);
    EXPECT_EQ(short_[767 * 2], 1023);
    EXPECT_EQ(short_[768 * 2], 0);
    EXPECT_EQ(short_[1023 * 2 + 1], 0);
    // Until 256 + the lead are in hand again, nothing comes.
    EXPECT_EQ(Pull(256, 1024 + 767)[0], 0);
    EXPECT_EQ(Pull(256, 1024 + 768)[0], 1024);
}

// A device that took nothing while the card played more than the queue holds gets the newest
// lead, whether the queue overflowed a frame at a time or all at once.
struct SlowDeviceCase {
    const char* name;
    uint64_t firstLook; // when the card caught up once before the pull (0: never)
    uint64_t played;    // what the card played by the pull
};

class SlowDeviceTest : public SpeakerQueueTest,
                       public testing::WithParamInterface<SlowDeviceCase> {};

TEST_P(SlowDeviceTest, KeepsOnlyTheNewestLead)
{
    const uint64_t played = GetParam().played;
    Write(0, 8000, 0);
    if (GetParam().firstLook != 0) {
        // The queue fills up to the brim first, then the rest comes.
        host::SoundCardCatchUp(*card_, TimeOfFrame(GetParam().firstLook));
    }
    Write(8000, played, 7999);
    const std::vector<int16_t> pulled = Pull(host::kSpeakerLeadFrames, played);
    // The lead is all that is in hand: not enough to start yet; one more lead played, and
    // the device gets the frames from the newest lead on.
    EXPECT_EQ(pulled[0], 0);
    Write(played, played + host::kSpeakerLeadFrames, played);
    const std::vector<int16_t> later =
        Pull(host::kSpeakerLeadFrames, played + host::kSpeakerLeadFrames);
    EXPECT_EQ(later[0], static_cast<int16_t>(played - host::kSpeakerLeadFrames));
    EXPECT_EQ(later[(host::kSpeakerLeadFrames - 1) * 2], static_cast<int16_t>(played - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Overflow, SlowDeviceTest,
    testing::Values(SlowDeviceCase{"AllAtOnce", 0, host::kSpeakerMostFrames + 3000},
                    SlowDeviceCase{"AfterTheBrim", host::kSpeakerMostFrames,
                                   host::kSpeakerMostFrames + 3000},
                    // Fewer come than the lead: the newest of the queue stay with them.
                    SlowDeviceCase{"AFewOverTheBrim", host::kSpeakerMostFrames - 50,
                                   host::kSpeakerMostFrames + 50}),
    [](const testing::TestParamInfo<SlowDeviceCase>& one) { return one.param.name; });

} // namespace
