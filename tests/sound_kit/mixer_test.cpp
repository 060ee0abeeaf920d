// The mixer: levels, panning, the loop seam, the end of a sample and saturation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "song_fixture.h"
#include "sound/kit_mixer.h"
#include "sound/kit_tables.h"

namespace {

// One sample buffer of exactly its size, so a read past its end shows under the sanitizer.
class Samples {
  public:
    // The loop bounds go into the header unchecked, so a test can pass a loop that is empty or
    // ends past the data, as 2 to 500 over 8 bytes, and see what the mixer makes of it.
    explicit Samples(const std::vector<int8_t>& values, bool looped = false, uint32_t loopStart = 0,
                     uint32_t loopEnd = 0)
        : data_(std::make_unique<int8_t[]>(values.size()))
    {
        std::memcpy(data_.get(), values.data(), values.size());
        // Zeroed first, so that the header fields not set below hold a known value.
        std::memset(&instrument_, 0, sizeof instrument_);
        instrument_.header.flags = kInstrumentSigned | (looped ? kInstrumentLooped : 0);
        instrument_.header.length = static_cast<uint32_t>(values.size());
        instrument_.header.loopStart = loopStart;
        instrument_.header.loopEnd = loopEnd;
        instrument_.data = data_.get();
    }
    const Instrument* Get() const { return &instrument_; }

  private:
    // Owns the bytes that instrument_.data points to, so a Samples must outlive the mixing of any
    // voice started on it.
    std::unique_ptr<int8_t[]> data_;
    Instrument instrument_;
};

struct MixerFixture : testing::Test {
    // Tests call KitMixerSetup themselves, since the voice count and amplification differ from one
    // to the next. The music volume stands at 255 until a test sets it.
    MixerFixture() { KitMixerInit(&mixer, 22050); }

    // The defaults are full volume, centre pan and period 428, about 0.38 samples a frame at
    // 22050. A test that wants an exact step writes it after this call, because the period set
    // here decides the step.
    void Play(uint8_t voice, const Samples& samples, uint8_t volume = 64, uint8_t pan = 0x40,
              uint16_t period = 428)
    {
        KitVoiceStart(&mixer, voice, samples.Get(), 0);
        KitVoiceSetPeriod(&mixer, voice, period);
        KitVoiceSetVolume(&mixer, voice, volume, pan);
    }

    // Frames are interleaved: frame n has its left side at 2n and its right side at 2n + 1.
    std::vector<int16_t> Mix(uint32_t frameCount)
    {
        std::vector<int16_t> frames(2 * frameCount);
        KitMixerMix(&mixer, frames.data(), frameCount);
        return frames;
    }

    KitMixer mixer;
};

// Every sample is equal and the loop spans them all, so interpolation and the seam leave the level
// alone and any frame can be compared.
const Samples kConstant100(std::vector<int8_t>(64, 100), true, 0, 64);

// A full voice of sample value v, music volume m and amplification a comes out at
// v x 256 x (m / 256) x (a / 256): at 255 and 64, 100 gives 6375.
TEST_F(MixerFixture, ConstantSampleGivesItsLevelOnBothSides)
{
    KitMixerSetup(&mixer, 4, 64);
    Play(0, kConstant100);
    std::vector<int16_t> frames = Mix(300);
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], 6375) << "sample " << i;
}

struct PanCase {
    const char* name;
    uint8_t pan;
    int left, right;
};

// A side away from the pan falls off in 64ths: at 0x20 the right side gets 32/64 of 6375, 3187.5,
// cut to 3187. From 0x81 up both sides are at full level with the right one negated.
const PanCase kPanCases[] = {
    {"FullyLeft", 0x00, 6375, 0},        {"QuarterFromLeft", 0x20, 6375, 3187},
    {"Centre", 0x40, 6375, 6375},        {"QuarterFromRight", 0x60, 3187, 6375},
    {"FullyRight", 0x80, 0, 6375},       {"SurroundInvertsTheRightSide", 0x81, 6375, -6375},
    {"SurroundHigh", 0xA4, 6375, -6375},
};

class MixerPanning : public MixerFixture, public testing::WithParamInterface<PanCase> {};

TEST_P(MixerPanning, SidesFollowThePan)
{
    KitMixerSetup(&mixer, 1, 64);
    Play(0, kConstant100, 64, GetParam().pan);
    std::vector<int16_t> frames = Mix(8);
    // These are the two sides of the fourth frame.
    EXPECT_EQ(frames[6], GetParam().left);
    EXPECT_EQ(frames[7], GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(Table, MixerPanning, testing::ValuesIn(kPanCases), fixture::CaseName());

struct LevelCase {
    const char* name;
    uint8_t volume;
    uint8_t musicVolume;
    uint16_t amplification;
    int level;
};

// Halving the channel volume halves 6375 to 3187, but music volume 128 is exactly half of 256, not
// of 255, so it gives 100 x 256 x 128/256 x 64/256 = 3200. An amplification of 3 is raised to 16:
// 100 x 256 x 255/256 x 16/256 = 1593.75, cut to 1593.
const LevelCase kLevelCases[] = {
    {"HalfChannelVolume", 32, 255, 64, 3187},
    {"HalfMusicVolume", 64, 128, 64, 3200},
    {"MusicVolumeZeroIsSilent", 64, 0, 64, 0},
    {"AmplificationDoubles", 64, 255, 128, 12750},
    {"AmplificationBelow16CountsAs16", 64, 255, 3, 1593},
    {"Amplification16", 64, 255, 16, 1593},
    {"VolumeAbove64CountsAs64", 90, 255, 64, 6375},
};

class MixerLevels : public MixerFixture, public testing::WithParamInterface<LevelCase> {};

TEST_P(MixerLevels, VolumeMusicVolumeAndAmplificationScaleTheLevel)
{
    const LevelCase& c = GetParam();
    KitMixerSetup(&mixer, 1, c.amplification);
    KitMixerSetMusicVolume(&mixer, c.musicVolume);
    Play(0, kConstant100, c.volume);
    std::vector<int16_t> frames = Mix(4);
    EXPECT_EQ(frames[4], c.level);
    EXPECT_EQ(frames[5], c.level);
}

INSTANTIATE_TEST_SUITE_P(Table, MixerLevels, testing::ValuesIn(kLevelCases), fixture::CaseName());

TEST_F(MixerFixture, MusicVolumeActsOnVoicesAlreadySounding)
{
    KitMixerSetup(&mixer, 1, 64);
    Play(0, kConstant100);
    // Set after the voice has started, unlike in the table above, so a level fixed at the start of
    // the voice would still give 6375.
    KitMixerSetMusicVolume(&mixer, 128);
    EXPECT_EQ(Mix(2)[0], 3200);
}

// The level a constant sample of value v gives, as a yardstick for interpolated values.
int16_t LevelOf(int8_t value)
{
    // A mixer of its own keeps the caller's voices untouched. Its setup must match that of the
    // tests that compare with it: amplification 64, volume 64, centre pan. Those tests then check
    // only positions and interpolation, not the level formula.
    KitMixer mixer;
    KitMixerInit(&mixer, 22050);
    KitMixerSetup(&mixer, 1, 64);
    Samples samples(std::vector<int8_t>(4, value), true, 0, 4);
    KitVoiceStart(&mixer, 0, samples.Get(), 0);
    KitVoiceSetPeriod(&mixer, 0, 428);
    KitVoiceSetVolume(&mixer, 0, 64, 0x40);
    int16_t frames[2];
    KitMixerMix(&mixer, frames, 1);
    return frames[0];
}

// At half a sample a frame, every other frame lies halfway between two samples.
std::vector<int16_t> LeftSide(const std::vector<int16_t>& frames)
{
    std::vector<int16_t> left;
    // At centre pan both sides are equal, so the left one is enough.
    for (size_t i = 0; i < frames.size(); i += 2)
        left.push_back(frames[i]);
    return left;
}

TEST_F(MixerFixture, LoopSeamInterpolatesTowardTheLoopStart)
{
    // 0, 10, ... 70, looped over 40 to 70: after 70 comes 55, halfway back to 40.
    Samples ramp({0, 10, 20, 30, 40, 50, 60, 70}, true, 4, 8);
    KitMixerSetup(&mixer, 1, 64);
    Play(0, ramp);
    // A step of one sample is 1 << kKitPositionBits, so this is half a sample. It replaces the
    // step that Play derived from the period.
    mixer.voices[0].step = 1 << (kKitPositionBits - 1);
    std::vector<int16_t> expected;
    for (int8_t v : {0,  5,  10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60,
                     65, 70, 55, 40, 45, 50, 55, 60, 65, 70, 55, 40})
        expected.push_back(LevelOf(v));
    EXPECT_EQ(LeftSide(Mix(25)), expected);
}

TEST_F(MixerFixture, LoopCarriesWhatPassesItsEndIntoTheLoop)
{
    // 0, 10, ... 70, looped over 40 to 70, at one and a half samples a frame: 9 lies one past
    // the end and plays as 50, 8 plays as 40.
    Samples ramp({0, 10, 20, 30, 40, 50, 60, 70}, true, 4, 8);
    KitMixerSetup(&mixer, 1, 64);
    Play(0, ramp);
    mixer.voices[0].step = 3 << (kKitPositionBits - 1);
    std::vector<int16_t> expected;
    // The positions are 0, 1.5, 3, 4.5, 6, 7.5, then 9 - 4 = 5, 6.5, 8 - 4 = 4, 5.5, 7, 8.5 - 4 =
    // 4.5 and 6. The fraction survives the wrap too: 8.5 plays as 45, where a jump to the loop
    // start would give 40.
    for (int8_t v : {0, 15, 30, 45, 60, 55, 50, 65, 40, 55, 70, 45, 60})
        expected.push_back(LevelOf(v));
    EXPECT_EQ(LeftSide(Mix(13)), expected);
}

TEST_F(MixerFixture, SampleWithoutLoopFadesToSilenceAndEnds)
{
    Samples ramp({40, 60, 80});
    KitMixerSetup(&mixer, 1, 64);
    Play(0, ramp);
    mixer.voices[0].step = 1 << (kKitPositionBits - 1);
    std::vector<int16_t> expected;
    // Position 2.5 lies halfway from the last sample, 80, to silence and gives 40. At position 3
    // the voice has ended, and its data pointer is cleared.
    for (int8_t v : {40, 50, 60, 70, 80, 40, 0, 0, 0})
        expected.push_back(LevelOf(v));
    EXPECT_EQ(LeftSide(Mix(9)), expected);
    EXPECT_EQ(mixer.voices[0].data, nullptr);
}

TEST_F(MixerFixture, LoopEndPastTheSampleIsHeldAtItsLength)
{
    Samples samples(std::vector<int8_t>(8, 50), true, 2, 500);
    KitMixerSetup(&mixer, 1, 64);
    Play(0, samples, 64, 0x40, kKitMinPeriod); // nearly six samples a frame
    // The voice travels over 5,000 samples here, so a loop end left at 500 would read far outside
    // the 8 bytes.
    std::vector<int16_t> frames = Mix(1000);
    EXPECT_EQ(frames[1998], LevelOf(50));
}

TEST_F(MixerFixture, EmptyLoopPlaysOnce)
{
    // The loop flag is set but the loop has no length to wrap by, so it must count as no loop. A
    // hundred frames cover about 38 samples, well past the 8 there are.
    Samples samples(std::vector<int8_t>(8, 50), true, 5, 5);
    KitMixerSetup(&mixer, 1, 64);
    Play(0, samples);
    Mix(100);
    EXPECT_EQ(mixer.voices[0].data, nullptr);
}

TEST_F(MixerFixture, OneSampleLoopAtTheHighestPitchStaysInside)
{
    // Each step passes the one-sample loop several times over, so taking its length off once would
    // not bring the position back inside.
    Samples samples({10, 20, 30}, true, 2, 3);
    KitMixerSetup(&mixer, 1, 64);
    Play(0, samples, 64, 0x40, kKitMinPeriod);
    std::vector<int16_t> frames = Mix(50);
    EXPECT_EQ(frames[98], LevelOf(30));
}

// The longest sample a file holds, at the highest pitch: a run over nearly all of it must
// still be counted right, and the voice must reach its end.
TEST_F(MixerFixture, LongestSampleAtTheHighestPitchPlaysThrough)
{
    Samples samples(std::vector<int8_t>(65534, 50));
    KitMixerSetup(&mixer, 1, 64);
    Play(0, samples, 64, 0x40, kKitMinPeriod);
    std::vector<int16_t> frames = Mix(2);
    EXPECT_EQ(frames[2], LevelOf(50));
    // Dividing by 5 while the step is nearly six leaves a margin: 13,106 frames cover some 76,000
    // samples, more than the 65,534.
    Mix(65534 / 5);
    EXPECT_EQ(mixer.voices[0].data, nullptr);
}

TEST_F(MixerFixture, OffsetPastTheEnd)
{
    KitMixerSetup(&mixer, 2, 64);
    Samples once(std::vector<int8_t>(16, 50));
    // An offset equal to the length leaves nothing to play, so the voice is silent from the start,
    // before any mixing. With a loop, an offset at the loop end starts at the loop start instead.
    KitVoiceStart(&mixer, 0, once.Get(), 16);
    EXPECT_EQ(mixer.voices[0].data, nullptr);
    Samples looped(std::vector<int8_t>(16, 50), true, 4, 12);
    KitVoiceStart(&mixer, 1, looped.Get(), 12);
    EXPECT_EQ(mixer.voices[1].index, 4u);
}

TEST_F(MixerFixture, OutputSaturatesInsteadOfWrapping)
{
    KitMixerSetup(&mixer, 16, 255);
    Samples loud(std::vector<int8_t>(64, 127), true, 0, 64);
    Samples low(std::vector<int8_t>(64, -128), true, 0, 64);
    // One voice at this amplification reaches about 32,258 and still fits in 16 bits; the sum of
    // sixteen does not. Surround pan drives the left side to the upper limit and the right side to
    // the lower one in the same mix.
    for (uint8_t voice = 0; voice < 16; ++voice)
        Play(voice, loud, 64, 0x81);
    std::vector<int16_t> frames = Mix(4);
    EXPECT_EQ(frames[0], 32767);
    EXPECT_EQ(frames[1], -32768);
    for (uint8_t voice = 0; voice < 16; ++voice)
        Play(voice, low);
    frames = Mix(4);
    EXPECT_EQ(frames[0], -32768);
    EXPECT_EQ(frames[1], -32768);
}

TEST_F(MixerFixture, OnlyTheVoicesSetUpSound)
{
    KitMixerSetup(&mixer, 1, 64);
    // Voice 1 is started in full but lies beyond the voice count of 1, so it is not mixed.
    Play(1, kConstant100);
    EXPECT_EQ(Mix(2)[0], 0);
    KitMixerSetup(&mixer, 40, 64);
    EXPECT_EQ(mixer.voiceCount, kKitMaxVoices);
}

TEST_F(MixerFixture, ForgottenSamplesFallSilent)
{
    KitMixerSetup(&mixer, 2, 64);
    Samples other(std::vector<int8_t>(64, 20), true, 0, 64);
    Play(0, kConstant100);
    Play(1, other);
    // Voices are matched by the sample data they play, so voice 1, on another buffer, plays on.
    KitMixerForgetSamples(&mixer, kConstant100.Get()->data);
    EXPECT_EQ(mixer.voices[0].data, nullptr);
    EXPECT_NE(mixer.voices[1].data, nullptr);
}

TEST_F(MixerFixture, PeriodSetsThePitch)
{
    // Period 428 plays 3579364 / 428 = 8363 samples a second: 8363 / 22050 a frame.
    KitMixerSetup(&mixer, 1, 64);
    // Longer than the 8363 samples played in the second, so the voice is still running when its
    // place is read.
    Samples samples(std::vector<int8_t>(30000, 1));
    Play(0, samples);
    Mix(22050);
    const KitVoice& voice = mixer.voices[0];
    // The step is held in 65536ths of a sample, so its rounding can add up to about a third of a
    // sample over 22050 frames, within the tolerance of 1.
    EXPECT_NEAR(voice.index + voice.fraction / 65536.0, 8363, 1);
}

} // namespace
