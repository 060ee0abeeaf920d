// The mixer frame for frame against a plain reference that works out every frame on its
// own, with 64-bit sums and no runs: the shipped song at the rates a card plays, and voices
// set at random to every extreme the mixer takes, in both forms of the mix. Any change to
// the frames shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/host/machine/machine.h"
#include "song_fixture.h"
#include "sound/kit_mixer.h"
#include "sound/kit_player.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"

namespace {

// A side's gain: volume x music volume x side x amplification / 2^16, the side being 64
// less the distance of the pan from it, and the right side turned over in surround.
void ReferenceGains(const KitMixer& mixer, const KitVoice& voice, int64_t& left, int64_t& right)
{
    const int64_t base = int64_t{voice.volume} * mixer.musicVolume * mixer.amplification;
    const int64_t full = base * 64 >> 16;
    left = right = full;
    if (voice.pan >= 0x81)
        right = -full;
    else if (voice.pan < 0x40)
        right = base * voice.pan >> 16;
    else
        left = base * (0x80 - voice.pan) >> 16;
}

// The sample at the voice's place, drawn toward the next one by the fraction; after the
// last sample comes the loop's first, or silence.
int64_t ReferenceSample(const KitVoice& voice)
{
    const int64_t first = voice.data[voice.index];
    const int64_t next = voice.index + 1 < voice.end ? voice.data[voice.index + 1]
                         : voice.loopLength != 0     ? voice.data[voice.loopStart]
                                                     : 0;
    return first * 256 + ((next - first) * voice.fraction >> 8);
}

// Mixes frameCount frames from the mixer's state, which moves on as the mixer's would.
std::vector<int16_t> ReferenceMix(KitMixer& mixer, uint32_t frameCount)
{
    int64_t gains[kKitMaxVoices][2];
    for (uint16_t i = 0; i < mixer.voiceCount; ++i)
        ReferenceGains(mixer, mixer.voices[i], gains[i][0], gains[i][1]);
    std::vector<int16_t> frames;
    frames.reserve(2 * frameCount);
    for (uint32_t frame = 0; frame < frameCount; ++frame) {
        int64_t sums[2] = {0, 0};
        for (uint16_t i = 0; i < mixer.voiceCount; ++i) {
            KitVoice& voice = mixer.voices[i];
            if (voice.data != nullptr && voice.index >= voice.end) {
                if (voice.loopLength == 0)
                    voice.data = nullptr;
                else
                    voice.index = voice.loopStart + (voice.index - voice.end) % voice.loopLength;
            }
            if (voice.data == nullptr)
                continue;
            const int64_t sample = ReferenceSample(voice);
            for (int side = 0; side < 2; ++side)
                sums[side] += sample * gains[i][side];
            const uint32_t position = voice.fraction + voice.step;
            voice.index += position >> 16;
            voice.fraction = static_cast<uint16_t>(position);
        }
        for (int64_t sum : sums) {
            const int64_t level = sum >> 12;
            frames.push_back(static_cast<int16_t>(level > 32767    ? 32767
                                                  : level < -32768 ? -32768
                                                                   : level));
        }
    }
    return frames;
}

// Mixes frameCount frames with the mixer and with the reference from the same state;
// false, with the first difference reported, unless the frames and the voices' places agree.
testing::AssertionResult MixesAsTheReference(KitMixer* mixer, uint32_t frameCount)
{
    auto reference = std::make_unique<KitMixer>(*mixer);
    const std::vector<int16_t> expected = ReferenceMix(*reference, frameCount);
    std::vector<int16_t> frames(2 * frameCount);
    KitMixerMix(mixer, frames.data(), frameCount);
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] != expected[i])
            return testing::AssertionFailure()
                   << "frame " << i / 2 << (i % 2 ? " right: " : " left: ") << frames[i]
                   << ", the reference " << expected[i];
    }
    for (uint16_t i = 0; i < mixer->voiceCount; ++i) {
        const KitVoice& a = mixer->voices[i];
        const KitVoice& b = reference->voices[i];
        if (a.data != b.data ||
            (a.data != nullptr && (a.index != b.index || a.fraction != b.fraction)))
            return testing::AssertionFailure()
                   << "voice " << i << " at " << a.index << "+" << a.fraction
                   << ", the reference at " << b.index << "+" << b.fraction;
    }
    return testing::AssertionSuccess();
}

struct SongCase {
    const char* name;
    uint16_t rate;
    KitMixForm form;
};

const SongCase kSongCases[] = {
    {"Vectors22050", 22050, kKitMixVectors},
    {"Scalar22050", 22050, kKitMixScalar},
    {"ScalarSoundBlasterPro21739", 21739, kKitMixScalar},
    {"VectorsLowest4000", 4000, kKitMixVectors},
    {"ScalarLowest4000", 4000, kKitMixScalar},
};

void PrintTo(const SongCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShippedSongMix : public testing::TestWithParam<SongCase> {
  protected:
    void SetUp() override
    {
        host::ResetMachine();
        const SoundCardSettings card = {kCardSoundBlasterPro, 0, 0x220, 5, 1, 22050};
        ASSERT_EQ(KitStartDevice(&card), 0);
        song_ = LoadSong(ZORV_SOURCE_DIR "/assets/zorv.dat", 0);
        ASSERT_NE(song_, nullptr);
    }
    void TearDown() override
    {
        FreeSong(song_);
        KitStopDevice();
    }

    Song* song_ = nullptr;
};

// Each tick sets the voices; the frames up to the next tick are mixed both ways.
TEST_P(ShippedSongMix, EveryTickMixesAsTheReference)
{
    const uint16_t rate = GetParam().rate;
    auto mixer = std::make_unique<KitMixer>();
    auto player = std::make_unique<KitPlayer>();
    KitMixerInit(mixer.get(), rate);
    mixer->form = GetParam().form;
    KitMixerSetup(mixer.get(), song_->header.channelCount, song_->header.masterVolume);
    KitPlayerStart(player.get(), song_);
    const uint32_t passFrames = KitSongFrames(song_, rate, 600u * rate);
    for (uint32_t mixed = 0; mixed < passFrames;) {
        const uint32_t tickFrames = KitPlayerTick(player.get(), mixer.get(), rate);
        ASSERT_TRUE(MixesAsTheReference(mixer.get(), tickFrames)) << "at frame " << mixed;
        mixed += tickFrames;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShippedSongMix, testing::ValuesIn(kSongCases), fixture::CaseName());

struct FormCase {
    const char* name;
    KitMixForm form;
};

void PrintTo(const FormCase& c, std::ostream* out)
{
    *out << c.name;
}

// Samples of every shape a voice can meet: a full-scale square for saturation, short loops,
// loops of one sample, a sample of one byte and one as long as a position reaches; the rest
// noise.
constexpr uint32_t kSquareLength = 64;

class RandomVoices : public testing::TestWithParam<FormCase> {
  protected:
    RandomVoices()
    {
        std::uniform_int_distribution<int> value(-128, 127);
        const uint32_t lengths[] = {1, 2, 3, 17, 64, 300, 4096, 65535};
        for (uint32_t length : lengths) {
            std::vector<int8_t> data(length);
            for (uint32_t i = 0; i < length; ++i)
                data[i] = static_cast<int8_t>(length == kSquareLength ? (i % 2 ? -128 : 127)
                                                                      : value(random_));
            Add(data, false, 0, 0);
            Add(data, true, 0, length);
            Add(data, true, length - 1, length);
            Add(data, true, length / 3, length - length / 5);
        }
    }

    void Add(const std::vector<int8_t>& values, bool looped, uint32_t loopStart, uint32_t loopEnd)
    {
        samples_.push_back(std::make_unique<int8_t[]>(values.size()));
        std::memcpy(samples_.back().get(), values.data(), values.size());
        auto instrument = std::make_unique<Instrument>();
        std::memset(instrument.get(), 0, sizeof *instrument);
        instrument->header.flags = kInstrumentSigned | (looped ? kInstrumentLooped : 0);
        instrument->header.length = static_cast<uint32_t>(values.size());
        instrument->header.loopStart = loopStart;
        instrument->header.loopEnd = loopEnd;
        instrument->data = samples_.back().get();
        instruments_.push_back(std::move(instrument));
    }

    uint32_t Pick(uint32_t low, uint32_t high)
    {
        return std::uniform_int_distribution<uint32_t>(low, high)(random_);
    }

    // Starts a voice on a random instrument, pitch, volume and pan, extremes often.
    void StartRandomVoice(KitMixer* mixer, uint8_t voice)
    {
        const Instrument* instrument =
            instruments_[Pick(0, static_cast<uint32_t>(instruments_.size() - 1))].get();
        KitVoiceStart(mixer, voice, instrument,
                      Pick(0, 3) == 0 ? Pick(0, instrument->header.length) : 0);
        const uint16_t periods[] = {28, 6848, static_cast<uint16_t>(Pick(28, 6848))};
        KitVoiceSetPeriod(mixer, voice, periods[Pick(0, 2)]);
        const uint8_t volumes[] = {0, 64, 255, static_cast<uint8_t>(Pick(0, 64))};
        const uint8_t pans[] = {0x00, 0x40, 0x80, 0x81, 0xFF, static_cast<uint8_t>(Pick(0, 255))};
        KitVoiceSetVolume(mixer, voice, volumes[Pick(0, 3)], pans[Pick(0, 5)]);
    }

    std::mt19937 random_{12};
    std::vector<std::unique_ptr<int8_t[]>> samples_;
    std::vector<std::unique_ptr<Instrument>> instruments_;
};

TEST_P(RandomVoices, EveryStretchMixesAsTheReference)
{
    const uint16_t rates[] = {4000, 21739, 22050, 44100, 65535};
    auto mixer = std::make_unique<KitMixer>();
    for (int round = 0; round < 40; ++round) {
        KitMixerInit(mixer.get(), rates[round % 5]);
        mixer->form = GetParam().form;
        const uint16_t amplifications[] = {0, 64, 255, 300, static_cast<uint16_t>(Pick(16, 255))};
        KitMixerSetup(mixer.get(), static_cast<uint16_t>(Pick(1, 16)), amplifications[Pick(0, 4)]);
        for (int stretch = 0; stretch < 30; ++stretch) {
            for (uint8_t voice = 0; voice < kKitMaxVoices; ++voice) {
                if (Pick(0, 2) == 0)
                    StartRandomVoice(mixer.get(), voice);
            }
            const uint8_t musicVolumes[] = {0, 255, static_cast<uint8_t>(Pick(0, 255))};
            KitMixerSetMusicVolume(mixer.get(), musicVolumes[Pick(0, 2)]);
            const uint32_t frameCounts[] = {1, 7, kKitMixChunkFrames, kKitMixChunkFrames + 1,
                                            Pick(1, 1500)};
            ASSERT_TRUE(MixesAsTheReference(mixer.get(), frameCounts[Pick(0, 4)]))
                << "round " << round << ", stretch " << stretch;
        }
    }
}

const FormCase kFormCases[] = {{"Vectors", kKitMixVectors}, {"Scalar", kKitMixScalar}};

INSTANTIATE_TEST_SUITE_P(Forms, RandomVoices, testing::ValuesIn(kFormCases), fixture::CaseName());

} // namespace
