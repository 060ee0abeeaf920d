// The ten kit operations on the virtual PC: before and after KitStartDevice, the sample
// decoding of the upload, and KitPoll feeding the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/delay.h"
#include "platform/host/machine/machine.h"
#include "platform/ports.h"
#include "platform/sound_output.h"
#include "song_fixture.h"
#include "sound/kit_render.h"
#include "sound/music_file.h"
#include "sound/sound_kit.h"

using fixture::Event;

namespace {

// The settings most tests start with. The virtual card answers at port 0x220; the start table
// below shows that 0x240 finds nothing.
const SoundCardSettings kBlasterPro = {kCardSoundBlasterPro, 0, 0x220, 5, 1, 22050};

// Two channels on a looped ramp, so that any frame out of place shows.
fixture::SongBuilder RampSong()
{
    fixture::SongBuilder builder;
    // The ramp climbs from -100 to 99, one step a sample, so a frame dropped, repeated or shifted
    // changes the values. A constant level would hide it.
    std::vector<int8_t> ramp(200);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int8_t>(i - 100);
    builder.AddInstrument(1, ramp, 64, 8363, true, 0, 200).Orders({0});
    // The second channel joins at row 3 with another note, volume and effect, so the comparison
    // also covers a change in the middle of the song.
    builder.AddPattern(0, {{0, {Event{0, 49, 1}}}, {3, {Event{1, 37, 1, 40, 0x4, 0x46}}}});
    builder.Header().channelCount = 2;
    return builder;
}

// The kit's state is global and outlives a test. Song and device are therefore stopped on both
// sides of each one; a device left running would make the next KitStartDevice answer -1.
class KitOperations : public testing::Test {
  protected:
    void SetUp() override { Reset(true); }
    void TearDown() override
    {
        KitStopSong();
        KitStopDevice();
    }

    // cardRate 0: the card plays the rate asked.
    static void Reset(bool soundCard, uint16_t cardRate = 0)
    {
        // The stops come before the machine is reset, so the kit lets go of the old card while
        // that card still exists. Both calls are harmless when nothing was started.
        KitStopSong();
        KitStopDevice();
        host::MachineConfig config;
        config.echoConsole = false;
        config.soundCard = soundCard;
        config.soundCardRate = cardRate;
        host::ResetMachine(config);
    }

    // Starts the card and plays the ramp song on two voices.
    bool PlayRamp()
    {
        // The order matters: the device first, since without it KitPlaySong fails, then the
        // voices, then the song.
        if (KitStartDevice(&kBlasterPro) != 0)
            return false;
        // Reference takes the channel count and master volume from the song's header. These two
        // values must agree with it, or the comparisons fail for no fault of the kit.
        KitSetupVoices(2, 64);
        return KitPlaySong(ramp.Get()) == 0;
    }

    // A member of the fixture, so its blocks live until after TearDown has stopped the song that
    // reads them.
    fixture::SongBuilder ramp = RampSong();
};

// What the song should sound like: the renderer alone, with no device, polls or timing. The rate
// must be the one the card really plays, because the length of a tick and the pitch of a note both
// depend on it. The renderer is shared by all calls and initialised again in each.
std::vector<int16_t> Reference(const Song* song, uint32_t frameCount, uint16_t rate = 22050)
{
    static KitRenderer renderer;
    KitRendererInit(&renderer, rate);
    KitMixerSetup(&renderer.mixer, song->header.channelCount, song->header.masterVolume);
    KitRendererPlay(&renderer, song);
    std::vector<int16_t> frames(2 * frameCount);
    KitRendererMix(&renderer, frames.data(), frameCount);
    return frames;
}

TEST_F(KitOperations, BeforeTheDeviceStartsEveryOperationFailsOrDoesNothing)
{
    Instrument* instrument = ramp.Get()->instruments[0];
    std::vector<int8_t> before(instrument->data, instrument->data + 200);
    // Delta without the signed flag asks for both decoding steps. An upload that decoded first and
    // failed afterwards would alter the bytes, which the copy in `before` would show.
    instrument->header.flags = kInstrumentDelta;
    EXPECT_EQ(KitUploadSample(instrument), -1);
    EXPECT_EQ(std::vector<int8_t>(instrument->data, instrument->data + 200), before);
    EXPECT_EQ(KitSampleMemoryKind(), 0);
    EXPECT_EQ(KitPlaySong(ramp.Get()), -1);
    KitSetupVoices(4, 64);
    KitSetMusicVolume(255);
    KitReleaseSample(instrument);
    KitStopSong();
    KitPoll();
    KitStopDevice();
    // Filled with ones, so that the zeros expected below must have been written by KitRender and
    // not merely left there.
    std::vector<int16_t> frames(64, 1);
    KitRender(frames.data(), 32);
    EXPECT_EQ(frames, std::vector<int16_t>(64, 0));
}

struct StartCase {
    const char* name;
    uint8_t kind;
    uint16_t port;
    uint16_t rate;
    bool cardPresent;
    int16_t result;
};

// A start succeeds for the Pro with a card at its port, and for no card at all. The other card
// kinds are refused even when a card is present, and a rate of 1000 is refused with or without
// one.
const StartCase kStartCases[] = {
    {"BlasterProAnswers", kCardSoundBlasterPro, 0x220, 22050, true, 0},
    {"BlasterProAt11025", kCardSoundBlasterPro, 0x220, 11025, true, 0},
    {"NoCardAnswers", kCardSoundBlasterPro, 0x220, 22050, false, -1},
    {"NoCardAtThatPort", kCardSoundBlasterPro, 0x240, 22050, true, -1},
    {"RateTooLow", kCardSoundBlasterPro, 0x220, 1000, true, -1},
    // Without a card the music is timed from the BIOS ticks: no card needs to answer.
    {"KindNone", kCardNone, 0x220, 22050, true, 0},
    {"KindNoneNeedsNoCard", kCardNone, 0x000, 22050, false, 0},
    {"KindNoneRateTooLow", kCardNone, 0x220, 1000, false, -1},
    {"KindAbove5CountsAsNone", 9, 0x220, 22050, false, 0},
    {"KindSoundBlaster", kCardSoundBlaster, 0x220, 22050, true, -1},
    {"KindSoundBlaster2", kCardSoundBlaster2, 0x220, 22050, true, -1},
    {"KindSoundBlaster16", kCardSoundBlaster16, 0x220, 22050, true, -1},
    {"KindGravisUltraSound", kCardGravisUltraSound, 0x220, 22050, true, -1},
};

class KitStart : public KitOperations, public testing::WithParamInterface<StartCase> {};

TEST_P(KitStart, AnswersAsTheCardDoes)
{
    const StartCase& c = GetParam();
    Reset(c.cardPresent);
    // The second field gets 0xEE here and 0 elsewhere, and the results must not depend on it.
    SoundCardSettings settings = {c.kind, 0xEE, c.port, 5, 1, c.rate};
    EXPECT_EQ(KitStartDevice(&settings), c.result);
    // The memory kind doubles as a sign of whether the device runs: it must stay 0 after a refused
    // start.
    EXPECT_EQ(KitSampleMemoryKind(), c.result == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, KitStart, testing::ValuesIn(kStartCases), fixture::CaseName());

TEST_F(KitOperations, StartsOnceUntilStopped)
{
    EXPECT_EQ(KitStartDevice(&kBlasterPro), 0);
    // A second start is refused even with the same settings; only KitStopDevice makes way for
    // another.
    EXPECT_EQ(KitStartDevice(&kBlasterPro), -1);
    KitStopDevice();
    EXPECT_EQ(KitSampleMemoryKind(), 0);
    EXPECT_EQ(KitStartDevice(&kBlasterPro), 0);
}

struct DecodeCase {
    const char* name;
    uint16_t flags;
    std::vector<uint8_t> stored;
    std::vector<uint8_t> decoded;
};

// In DeltaSigned each byte is added to the sum so far, which wraps at 8 bits: 5, then 5 + 3 = 8,
// then 8 + 0xFE = 0x106, kept as 6, then 6 + 0x80 = 0x86.
const DecodeCase kDecodeCases[] = {
    {"SignedStaysAsItIs", kInstrumentSigned, {0x00, 0x7F, 0x80, 0xFF}, {0x00, 0x7F, 0x80, 0xFF}},
    {"UnsignedFlipsBit7", 0, {0x80, 0x00, 0xFF, 0x7F}, {0x00, 0x80, 0x7F, 0xFF}},
    {"DeltaSigned", kInstrumentDelta | kInstrumentSigned, {5, 3, 0xFE, 0x80}, {5, 8, 6, 0x86}},
    // The deltas are undone first (0x80, 0x90, 0x80, 0x7F), then bit 7 flips.
    {"DeltaUnsigned", kInstrumentDelta, {0x80, 0x10, 0xF0, 0xFF}, {0x00, 0x10, 0x00, 0xFF}},
    {"OtherBitsIgnored", 0xFFF8 | kInstrumentSigned, {1, 2}, {1, 2}},
};

class KitUpload : public KitOperations, public testing::WithParamInterface<DecodeCase> {};

TEST_P(KitUpload, DecodesInPlace)
{
    const DecodeCase& c = GetParam();
    ASSERT_EQ(KitStartDevice(&kBlasterPro), 0);
    std::vector<uint8_t> bytes = c.stored;
    Instrument instrument;
    std::memset(&instrument, 0, sizeof instrument);
    instrument.header.flags = c.flags;
    instrument.header.length = static_cast<uint32_t>(bytes.size());
    // The instrument points straight at the test's own bytes, so decoding in place shows up in the
    // vector. The last check makes sure the upload has not moved the pointer to another block.
    instrument.data = reinterpret_cast<int8_t*>(bytes.data());
    EXPECT_EQ(KitUploadSample(&instrument), 0);
    EXPECT_EQ(bytes, c.decoded);
    EXPECT_EQ(instrument.data, reinterpret_cast<int8_t*>(bytes.data()));
}

INSTANTIATE_TEST_SUITE_P(Table, KitUpload, testing::ValuesIn(kDecodeCases), fixture::CaseName());

TEST_F(KitOperations, UploadWithoutDataFails)
{
    ASSERT_EQ(KitStartDevice(&kBlasterPro), 0);
    Instrument instrument;
    // Clearing the structure leaves its data pointer null, while the length set next claims ten
    // samples.
    std::memset(&instrument, 0, sizeof instrument);
    instrument.header.length = 10;
    EXPECT_EQ(KitUploadSample(&instrument), -1);
    EXPECT_EQ(KitUploadSample(nullptr), -1);
}

TEST_F(KitOperations, OneSongAtATime)
{
    ASSERT_EQ(KitStartDevice(&kBlasterPro), 0);
    EXPECT_EQ(KitPlaySong(ramp.Get()), 0);
    // The second call must be refused although it names the same song. After KitStopSong the song
    // can be played again.
    EXPECT_EQ(KitPlaySong(ramp.Get()), -1);
    KitStopSong();
    std::vector<int16_t> frames(2 * 1000, 1);
    KitRender(frames.data(), 1000);
    EXPECT_EQ(frames, std::vector<int16_t>(2 * 1000, 0)) << "the stopped song is silent";
    EXPECT_EQ(KitPlaySong(ramp.Get()), 0);
}

TEST_F(KitOperations, PlaysAsTheRendererDoesAtTheSongsVoicesAndMusicVolume)
{
    ASSERT_TRUE(PlayRamp());
    std::vector<int16_t> frames(2 * 30000);
    KitRender(frames.data(), 30000);
    EXPECT_EQ(frames, Reference(ramp.Get(), 30000));

    KitSetMusicVolume(0x100); // the low byte: silent
    KitRender(frames.data(), 1000);
    // Only the first 2000 samples were written by the second KitRender; the rest of the buffer
    // still holds the song from before.
    EXPECT_EQ(std::vector<int16_t>(frames.begin(), frames.begin() + 2000),
              std::vector<int16_t>(2000, 0));
}

TEST_F(KitOperations, ReleasedSamplesStopSounding)
{
    ASSERT_TRUE(PlayRamp());
    std::vector<int16_t> frames(2 * 1000);
    KitRender(frames.data(), 1000);
    // The release comes while a voice is in the middle of this sample. The voice must fall silent
    // at once, as its data may be gone after this call.
    KitReleaseSample(ramp.Get()->instruments[0]);
    KitRender(frames.data(), 1000);
    EXPECT_EQ(frames, std::vector<int16_t>(2 * 1000, 0));
}

// The card plays exactly the frames the song makes, however unevenly the polls come, as
// long as no gap outlasts the lead.
TEST_F(KitOperations, PollKeepsTheCardFedAheadOfItsPlayPosition)
{
    ASSERT_TRUE(PlayRamp());
    // The gaps add up to 144 milliseconds, the longest being 30. Ten rounds make 1.44 seconds.
    const uint16_t gaps[] = {14, 3, 20, 14, 1, 30, 14, 9, 25, 14};
    for (int round = 0; round < 10; ++round) {
        for (uint16_t gap : gaps) {
            // No time passes between PlayRamp and the first poll, so the song starts on the card's
            // first frame and the recording has no silence at its head.
            KitPoll();
            DelayMilliseconds(gap);
        }
    }
    KitStopDevice();
    const std::vector<int16_t>& played = host::PlayedSound();
    // At least 1.44 seconds, 31752 frames, must have been played. Without this a short or empty
    // recording would match a reference cut to the same length.
    ASSERT_GE(played.size(), 2u * 22050 * 144 / 100);
    std::vector<int16_t> expected = Reference(ramp.Get(), played.size() / 2);
    EXPECT_EQ(played, expected);
}

// A Sound Blaster Pro asked for 22050 frames a second in stereo plays 21739: the kit mixes
// for the card's rate, so that the song keeps its pitch and tempo.
TEST_F(KitOperations, MixesForTheRateTheCardReallyPlays)
{
    // The settings still ask for 22050, but the card reports and plays 21739. A tick at tempo 125
    // is then about 434.8 frames long instead of 441.
    Reset(true, 21739);
    ASSERT_TRUE(PlayRamp());
    for (int i = 0; i < 100; ++i) {
        KitPoll();
        DelayMilliseconds(14);
    }
    KitStopDevice();
    EXPECT_EQ(host::PlayedSoundRate(), 21739u);
    const std::vector<int16_t>& played = host::PlayedSound();
    ASSERT_GE(played.size(), 2u * 21739 * 13 / 10);
    EXPECT_EQ(played, Reference(ramp.Get(), played.size() / 2, 21739));
}

// After a stall the card has played silence, and the song goes on from the frame where it
// stopped: the frames the card passed are not mixed, so nothing of the song is lost to them.
TEST_F(KitOperations, AfterAStallTheSongGoesOnWhereItStopped)
{
    ASSERT_TRUE(PlayRamp());
    for (int i = 0; i < 20; ++i) {
        KitPoll();
        // One gap of 300 milliseconds outlasts the frames mixed ahead, so the card runs dry. The
        // polls before and after it come at the usual distance.
        DelayMilliseconds(i == 10 ? 300 : 14);
    }
    KitStopDevice();
    const std::vector<int16_t>& played = host::PlayedSound();
    const std::vector<int16_t> expected = Reference(ramp.Get(), played.size() / 2);
    // In samples, at frame boundaries: where the song stopped, and where it sounds again.
    const size_t stop =
        (std::mismatch(played.begin(), played.end(), expected.begin()).first - played.begin()) &
        ~size_t{1};
    // The search starts at the stop and takes the first sample that is not zero. Clearing the
    // lowest bit moves an odd index back to the left sample of its frame, 1001 to 1000 for
    // instance, so that both sides are compared from a whole frame.
    const size_t restart =
        (std::find_if(played.begin() + stop, played.end(), [](int16_t s) { return s != 0; }) -
         played.begin()) &
        ~size_t{1};
    // The stall lasts 6615 frames, but those already mixed play first. A quarter of a second,
    // 11025 samples, is what must at least be silent.
    EXPECT_GT(restart - stop, 2u * 22050 * 25 / 100) << "the stall played silence";
    // Needed before the comparison: if the song never came back, the range would be empty and
    // std::equal would answer true.
    ASSERT_LT(restart, played.size());
    EXPECT_TRUE(std::equal(played.begin() + restart, played.end(), expected.begin() + stop))
        << "the song goes on from the frame where it stopped";
}

struct FirstPollCase {
    const char* name;
    uint16_t pauseMilliseconds; // between KitPlaySong and the first poll
};

class KitSongStart : public KitOperations, public testing::WithParamInterface<FirstPollCase> {};

// The card plays silence while the music file loads; the song then begins, from its first
// frame, at the card's play position when the first poll comes.
TEST_P(KitSongStart, BeginsAtThePlayPositionOfTheFirstPoll)
{
    ASSERT_EQ(KitStartDevice(&kBlasterPro), 0);
    // Counts the frames already recorded when the card has just started, since
    // SoundOutputPlayedFrames is added to them below.
    const size_t silenceBeforeTheCard = host::PlayedSound().size() / 2;
    DelayMilliseconds(40);
    KitSetupVoices(2, 64);
    ASSERT_EQ(KitPlaySong(ramp.Get()), 0);
    DelayMilliseconds(GetParam().pauseMilliseconds);
    // Read directly before the first poll with no delay between them, so it is the very position
    // at which that poll finds the card.
    const size_t songStart = silenceBeforeTheCard + SoundOutputPlayedFrames();
    for (int poll = 0; poll < 40; ++poll) {
        KitPoll();
        DelayMilliseconds(14);
    }
    KitStopDevice();
    const std::vector<int16_t>& played = host::PlayedSound();
    // Guards the subtraction below, which is unsigned and would wrap to a huge frame count if the
    // recording ended before the song began.
    ASSERT_GT(played.size(), 2 * songStart);
    std::vector<int16_t> expected(2 * songStart, 0);
    const std::vector<int16_t> song = Reference(ramp.Get(), played.size() / 2 - songStart);
    expected.insert(expected.end(), song.begin(), song.end());
    EXPECT_EQ(played, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, KitSongStart,
                         testing::Values(FirstPollCase{"FirstPollAtOnce", 0},
                                         FirstPollCase{"FirstPoll100MillisecondsLater", 100}),
                         fixture::CaseName());

// A long one-shot instrument of noise: any frame of it tells where in the song it stands.
fixture::SongBuilder NoiseSong()
{
    fixture::SongBuilder builder;
    std::vector<int8_t> noise(60000);
    uint32_t seed = 12345;
    for (int8_t& sample : noise) {
        // A linear congruential generator, wrapping at 32 bits. The byte is taken from the top
        // because the low bits of such a generator repeat after short periods, and a repeated
        // stretch could be mistaken for another place in the song.
        seed = seed * 1103515245 + 12345;
        sample = static_cast<int8_t>(seed >> 24);
    }
    // No loop is given: a looped sample would bring the same frames round again and the search for
    // them could stop too early.
    builder.AddInstrument(1, noise).Orders({0});
    builder.AddPattern(0, {{0, {Event{0, 49, 1}}}});
    builder.Header().channelCount = 1;
    return builder;
}

// Kind 0: no card; the song runs on, mixed into nothing, in step with the BIOS tick count.
TEST_F(KitOperations, WithoutACardTheSongKeepsTimeByTheBiosTicks)
{
    Reset(false);
    const SoundCardSettings noCard = {kCardNone, 0, 0, 0, 0, 22050};
    ASSERT_EQ(KitStartDevice(&noCard), 0);
    EXPECT_EQ(KitSampleMemoryKind(), 1);
    fixture::SongBuilder noise = NoiseSong();
    KitSetupVoices(1, 64);
    ASSERT_EQ(KitPlaySong(noise.Get()), 0);
    const uint32_t firstTick = host::BiosTicks();
    for (int poll = 0; poll < 70; ++poll) {
        KitPoll();
        DelayMilliseconds(14);
    }
    // One more poll after the last delay, so that the frames mixed cover each tick counted on the
    // next line.
    KitPoll();
    const uint32_t ticks = host::BiosTicks() - firstTick;
    // The 70 delays make 980 milliseconds, and a BIOS tick lasts about 54.9, so at least 17 must
    // have passed.
    ASSERT_GE(ticks, 17u);

    std::vector<int16_t> next(2 * 64);
    // The polls throw their frames away, so the position is found indirectly: the next 64 frames
    // are taken and looked up in the reference.
    KitRender(next.data(), 64);
    const std::vector<int16_t> song = Reference(noise.Get(), 2 * 22050);
    auto at = std::search(song.begin(), song.end(), next.begin(), next.end());
    ASSERT_NE(at, song.end()) << "the kit's frames are not the song's";
    const uint64_t framesMixed = (at - song.begin()) / 2;
    // A tick is 65536 timer counts. Seventeen ticks give 20588 frames, where rounding each tick
    // down to 1211 would give 20587, so the kit must not build up rounding errors. The product
    // passes 32 bits, hence the 64-bit arithmetic.
    EXPECT_EQ(framesMixed, uint64_t{ticks} * 22050 * 65536 / kTimerInputHz);
    EXPECT_EQ(SoundOutputPlayedFrames(), 0u) << "no card was started";
    KitStopDevice();
    EXPECT_EQ(KitSampleMemoryKind(), 0);
}

TEST_F(KitOperations, ZorvDatPlaysNeitherSilentNorClipped)
{
    ASSERT_EQ(KitStartDevice(&kBlasterPro), 0);
    Song* song = LoadSong(ZORV_SOURCE_DIR "/assets/zorv.dat", 0);
    ASSERT_NE(song, nullptr) << "loader code " << LoadError;
    KitSetupVoices(song->header.channelCount, song->header.masterVolume);
    KitSetMusicVolume(255);
    ASSERT_EQ(KitPlaySong(song), 0);
    uint32_t frameCount = KitSongFrames(song, 22050, 600 * 22050);
    std::vector<int16_t> frames(2 * static_cast<size_t>(frameCount));
    KitRender(frames.data(), frameCount);
    // The song is stopped before it is freed, because the kit plays from the song's own blocks.
    KitStopSong();
    FreeSong(song);

    int peak = 0;
    double energy = 0;
    for (int16_t s : frames) {
        peak = std::max(peak, std::abs(int(s)));
        energy += double(s) * s;
    }
    double rms = std::sqrt(energy / frames.size());
    // Clipped samples sit at 32767 or -32768, and a peak below 32767 rules out both. The other two
    // limits are a quarter of full scale for the peak and a fortieth for the average level.
    EXPECT_LT(peak, 32767) << "clipped";
    EXPECT_GT(peak, 32768 / 4) << "faint";
    EXPECT_GT(rms, 32768 / 40) << "faint on average";
}

} // namespace
