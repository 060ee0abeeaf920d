// The effects tick by tick: a one-channel song, and the channel's sounding period and volume
// after each tick of the rows a case looks at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song_fixture.h"
#include "sound/kit_player.h"

using fixture::Event;
using fixture::RowEvents;

namespace {

struct EffectCase {
    const char* name;
    std::vector<RowEvents> rows;
    int firstTick; // ticks played before the ones compared (a row is 6 ticks)
    std::vector<int> periods;
    std::vector<int> volumes;
};

// Instrument 1 plays at the standard rate at volume 64, instrument 2 at volume 20, and
// instrument 3 an octave up (twice the rate). Note 37 has period 856, note 49 period 428.
Event Note(uint8_t note, int command = -1, uint8_t parameter = 0, int volume = -1)
{
    return Event{0, note, 1, volume, command, parameter};
}
Event Command(int command, uint8_t parameter)
{
    return Event{0, 0, 0, -1, command, parameter};
}

const EffectCase kCases[] = {
    {"SlideUp",
     {{0, {Note(49, 0x1, 4)}}},
     0,
     {428, 424, 420, 416, 412, 408},
     {64, 64, 64, 64, 64, 64}},
    {"SlideUpStopsAtTheHighestPitch",
     {{0, {Note(96, 0x1, 0x10)}}},
     0,
     {28, 28, 28, 28, 28, 28},
     {64, 64, 64, 64, 64, 64}},
    {"SlideDown",
     {{0, {Note(49, 0x2, 8)}}},
     0,
     {428, 436, 444, 452, 460, 468},
     {64, 64, 64, 64, 64, 64}},
    {"SlideDownStopsAtTheLowestPitch",
     {{0, {Note(1, 0x2, 0xFF)}}},
     0,
     {6848, 6848, 6848, 6848, 6848, 6848},
     {64, 64, 64, 64, 64, 64}},
    // The next row without an event keeps the slid period: the effect has ended.
    {"EffectEndsWithItsRow",
     {{0, {Note(49, 0x1, 4)}}},
     6,
     {408, 408, 408, 408, 408, 408},
     {64, 64, 64, 64, 64, 64}},
    // The note of a tone portamento is its target and does not restart the sound.
    {"TonePortamentoDown",
     {{0, {Note(49)}}, {1, {Note(37, 0x3, 100)}}},
     6,
     {428, 528, 628, 728, 828, 856},
     {64, 64, 64, 64, 64, 64}},
    {"TonePortamentoUp",
     {{0, {Note(37)}}, {1, {Note(49, 0x3, 200)}}},
     6,
     {856, 656, 456, 428, 428, 428},
     {64, 64, 64, 64, 64, 64}},
    // Without a parameter the last speed goes on, toward the last note.
    {"TonePortamentoKeepsSpeedAndTarget",
     {{0, {Note(49)}}, {1, {Note(37, 0x3, 0x40)}}, {2, {Command(0x3, 0)}}},
     6,
     {428, 492, 556, 620, 684, 748, 748, 812, 856, 856, 856, 856},
     {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}},
    // Without a note the target is the channel's last note, here the one slid away from.
    {"TonePortamentoWithoutNoteReturnsToTheLastNote",
     {{0, {Note(49, 0x2, 0x10)}}, {1, {Command(0x3, 0x20)}}},
     6,
     {508, 476, 444, 428, 428, 428},
     {64, 64, 64, 64, 64, 64}},
    {"PortamentoWithVolumeSlide",
     {{0, {Note(49)}}, {1, {Note(37, 0x3, 0x40)}}, {2, {Command(0x5, 0x02)}}},
     12,
     {748, 812, 856, 856, 856, 856},
     {64, 62, 60, 58, 56, 54}},
    // Vibrato: the first tick sounds the stored period; the steps walk 0, 4, 8, ...
    {"Vibrato",
     {{0, {Note(49, 0x4, 0x48)}}},
     0,
     {428, 428, 434, 439, 442, 443},
     {64, 64, 64, 64, 64, 64}},
    {"VibratoSecondHalfIsNegative",
     {{0, {Note(49, 0x4, 0xCF)}}},
     0,
     {428, 428, 455, 449, 417, 399},
     {64, 64, 64, 64, 64, 64}},
    // 400 keeps speed and depth and the step goes on from 20 where the row left it.
    {"VibratoKeepsItsValuesAndStep",
     {{0, {Note(49, 0x4, 0x48)}}, {1, {Command(0x4, 0)}}},
     6,
     {428, 442, 439, 434, 428, 422},
     {64, 64, 64, 64, 64, 64}},
    // A new note starts the cycle again from step 0, with the kept speed and depth.
    {"NoteStartsTheVibratoCycleAgain",
     {{0, {Note(49, 0x4, 0x48)}}, {1, {Note(49, 0x4, 0)}}},
     6,
     {428, 428, 434, 439, 442, 443},
     {64, 64, 64, 64, 64, 64}},
    {"VibratoWithVolumeSlide",
     {{0, {Note(49, 0x4, 0x48)}}, {1, {Command(0x6, 0x02)}}},
     6,
     {428, 442, 439, 434, 428, 422},
     {64, 62, 60, 58, 56, 54}},
    {"Tremolo",
     {{0, {Note(49, 0x7, 0x48, 32)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {32, 32, 44, 54, 61, 63}},
    // 700 keeps speed and depth and the step goes on from 20: past 32 the offset is negative.
    {"TremoloKeepsItsValuesAndStep",
     {{0, {Note(49, 0x7, 0x48, 32)}}, {1, {Command(0x7, 0)}}},
     6,
     {428, 428, 428, 428, 428, 428},
     {32, 61, 54, 44, 32, 20}},
    {"NoteStartsTheTremoloCycleAgain",
     {{0, {Note(49, 0x7, 0x48, 32)}}, {1, {Note(49, 0x7, 0, 32)}}},
     6,
     {428, 428, 428, 428, 428, 428},
     {32, 32, 44, 54, 61, 63}},
    {"TremoloHeldAtFullVolume",
     {{0, {Note(49, 0x7, 0x48, 48)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {48, 48, 60, 64, 64, 64}},
    {"Arpeggio",
     {{0, {Note(49, 0x0, 0x47)}}},
     0,
     {428, 339, 285, 428, 339, 285},
     {64, 64, 64, 64, 64, 64}},
    // The chord is built on the pitch that sounds: a slide leaves 408 between notes 49 and
    // 50, and the steps go up from note 50 (404), the nearest note at or above that pitch.
    {"ArpeggioAfterSlideUp",
     {{0, {Note(49, 0x1, 4)}}, {1, {Command(0x0, 0x47)}}},
     6,
     {408, 320, 269, 408, 320, 269},
     {64, 64, 64, 64, 64, 64}},
    // 468 lies between notes 47 (480) and 48 (453).
    {"ArpeggioAfterSlideDown",
     {{0, {Note(49, 0x2, 8)}}, {1, {Command(0x0, 0x47)}}},
     6,
     {468, 360, 302, 468, 360, 302},
     {64, 64, 64, 64, 64, 64}},
    // Halfway through a tone portamento toward note 37 the chord stands on the pitch reached,
    // not on the slide's target.
    {"ArpeggioAfterTonePortamento",
     {{0, {Note(49)}}, {1, {Note(37, 0x3, 8)}}, {2, {Command(0x0, 0x47)}}},
     12,
     {468, 360, 302, 468, 360, 302},
     {64, 64, 64, 64, 64, 64}},
    {"ArpeggioStopsAtTheHighestNote",
     {{0, {Note(94, 0x0, 0x5F)}}},
     0,
     {31, 28, 28, 31, 28, 28},
     {64, 64, 64, 64, 64, 64}},
    {"ArpeggioWithoutParameterDoesNothing",
     {{0, {Note(49, 0x0, 0x00)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {64, 64, 64, 64, 64, 64}},
    {"VolumeSlideUp",
     {{0, {Note(49, 0xA, 0x40, 32)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {32, 36, 40, 44, 48, 52}},
    {"VolumeSlideDown",
     {{0, {Note(49, 0xA, 0x05)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {64, 59, 54, 49, 44, 39}},
    {"VolumeSlideUpWinsOverDown",
     {{0, {Note(49, 0xA, 0x12, 10)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {10, 11, 12, 13, 14, 15}},
    {"VolumeSlideHeldAtZero",
     {{0, {Note(49, 0xA, 0x0F, 20)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {20, 5, 0, 0, 0, 0}},
    {"VolumeSlideHeldAtFull",
     {{0, {Note(49, 0xA, 0xF0, 60)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {60, 64, 64, 64, 64, 64}},
    {"SetVolume",
     {{0, {Note(49, 0xC, 0x20)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {32, 32, 32, 32, 32, 32}},
    // The volume kept is 64, so the slide of the next row starts from there.
    {"SetVolumeAbove64CountsAs64",
     {{0, {Note(49, 0xC, 0x50, 10)}}, {1, {Command(0xA, 0x01)}}},
     0,
     {428, 428, 428, 428, 428, 428, 428, 428, 428, 428, 428, 428},
     {64, 64, 64, 64, 64, 64, 64, 63, 62, 61, 60, 59}},
    {"VolumeFieldAbove64CountsAs64",
     {{0, {Note(49, -1, 0, 99)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {64, 64, 64, 64, 64, 64}},
    {"FineSlideUpOnFirstTickOnly",
     {{0, {Note(49, 0xE, 0x14)}}},
     0,
     {424, 424, 424, 424, 424, 424},
     {64, 64, 64, 64, 64, 64}},
    {"FineSlideDown",
     {{0, {Note(49, 0xE, 0x23)}}},
     0,
     {431, 431, 431, 431, 431, 431},
     {64, 64, 64, 64, 64, 64}},
    {"FineSlideUpStopsAtTheHighestPitch",
     {{0, {Note(96, 0xE, 0x1F)}}},
     0,
     {28, 28, 28, 28, 28, 28},
     {64, 64, 64, 64, 64, 64}},
    {"FineVolumeUp",
     {{0, {Note(49, 0xE, 0xA8, 60)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {64, 64, 64, 64, 64, 64}},
    {"FineVolumeDown",
     {{0, {Note(49, 0xE, 0xB5)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {59, 59, 59, 59, 59, 59}},
    {"FineVolumeDownHeldAtZero",
     {{0, {Note(49, 0xE, 0xBF, 10)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {0, 0, 0, 0, 0, 0}},
    {"NoteCutOnTick3",
     {{0, {Note(49, 0xE, 0xC3)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {64, 64, 64, 0, 0, 0}},
    {"NoteCutAtOnce",
     {{0, {Note(49, 0xE, 0xC0)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {0, 0, 0, 0, 0, 0}},
    {"NoteDelay",
     {{0, {Note(37)}}, {1, {Note(49, 0xE, 0xD2)}}},
     6,
     {856, 856, 428, 428, 428, 428},
     {64, 64, 64, 64, 64, 64}},
    {"NoteDelayPastTheRowNeverStarts",
     {{0, {Note(37)}}, {1, {Note(49, 0xE, 0xD9)}}},
     6,
     {856, 856, 856, 856, 856, 856},
     {64, 64, 64, 64, 64, 64}},
    // Finetune 8 is the rate 7894: 428 x 8363 / 7894; finetune 7 is 8797.
    {"FinetuneDown",
     {{0, {Note(49, 0xE, 0x58)}}},
     0,
     {453, 453, 453, 453, 453, 453},
     {64, 64, 64, 64, 64, 64}},
    {"FinetuneUp",
     {{0, {Note(49, 0xE, 0x57)}}},
     0,
     {406, 406, 406, 406, 406, 406},
     {64, 64, 64, 64, 64, 64}},
    {"FinetuneZeroGivesTheInstrumentsRate",
     {{0, {Note(49, 0xE, 0x57)}}, {1, {Command(0xE, 0x50)}}},
     6,
     {428, 428, 428, 428, 428, 428},
     {64, 64, 64, 64, 64, 64}},
    // Mid-slide the pitch that sounds is re-pitched, keeping its place between the notes:
    // 468 x 8363 / 7894.
    {"FinetuneDuringASlide",
     {{0, {Note(49, 0x2, 8)}}, {1, {Command(0xE, 0x58)}}},
     6,
     {495, 495, 495, 495, 495, 495},
     {64, 64, 64, 64, 64, 64}},
    {"FinetuneDuringATonePortamento",
     {{0, {Note(49)}}, {1, {Note(37, 0x3, 8)}}, {2, {Command(0xE, 0x58)}}},
     12,
     {495, 495, 495, 495, 495, 495},
     {64, 64, 64, 64, 64, 64}},
    // Before any note there is no pitch to move: the finetune only tunes the notes to come.
    {"FinetuneBeforeTheFirstNote",
     {{0, {Event{0, 0, 1, -1, 0xE, 0x58}}}, {1, {Event{0, 49, 0}}}},
     6,
     {453, 453, 453, 453, 453, 453},
     {64, 64, 64, 64, 64, 64}},
    {"UnknownExtendedCommandIgnored",
     {{0, {Note(49, 0xE, 0x37)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {64, 64, 64, 64, 64, 64}},
    // An instrument alone sets volume and rate but leaves the sound and its period alone.
    {"InstrumentWithoutNote",
     {{0, {Note(49)}}, {1, {Event{0, 0, 2}}}},
     6,
     {428, 428, 428, 428, 428, 428},
     {20, 20, 20, 20, 20, 20}},
    // Instrument 3 without a note gives the channel its rate: the next note without an
    // instrument plays at twice the rate, an octave up.
    {"InstrumentWithoutNoteSetsTheRate",
     {{0, {Note(49)}}, {1, {Event{0, 0, 3}}}, {2, {Event{0, 49, 0}}}},
     6,
     {428, 428, 428, 428, 428, 428, 214, 214, 214, 214, 214, 214},
     {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}},
    {"InstrumentRateSetsThePeriod",
     {{0, {Event{0, 49, 3}}}},
     0,
     {214, 214, 214, 214, 214, 214},
     {64, 64, 64, 64, 64, 64}},
    {"VolumeFieldZeroSilences",
     {{0, {Note(49, -1, 0, 0)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {0, 0, 0, 0, 0, 0}},
    {"VolumeFieldOverridesInstrumentVolume",
     {{0, {Note(49, -1, 0, 40)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {40, 40, 40, 40, 40, 40}},
    // The second event for the channel replaces the first whole, its command too.
    {"LaterEventReplacesEarlier",
     {{0, {Note(49, 0xC, 0x10), Note(37)}}},
     0,
     {856, 856, 856, 856, 856, 856},
     {64, 64, 64, 64, 64, 64}},
    // Channel 5 is above the song's four channels: read and ignored.
    {"EventAboveChannelCountIgnored",
     {{0, {Event{5, 37, 1, 10}, Note(49)}}},
     0,
     {428, 428, 428, 428, 428, 428},
     {64, 64, 64, 64, 64, 64}},
    // Speed F03 makes the row three ticks: tick 3 already sounds the next row's note.
    {"SpeedActsOnItsOwnRow",
     {{0, {Note(49, 0xF, 0x03)}}, {1, {Note(37)}}},
     0,
     {428, 428, 428, 856, 856, 856},
     {64, 64, 64, 64, 64, 64}},
};

class PlayerEffects : public testing::TestWithParam<EffectCase> {};

TEST_P(PlayerEffects, PeriodAndVolumeAfterEachTick)
{
    const EffectCase& c = GetParam();
    fixture::SongBuilder builder;
    const std::vector<int8_t> samples(32, 10);
    builder.AddInstrument(1, samples, 64, 8363)
        .AddInstrument(2, samples, 20, 8363)
        .AddInstrument(3, samples, 64, 16726)
        .Orders({0})
        .AddPattern(0, c.rows);
    KitPlayer player;
    KitPlayerStart(&player, builder.Get());
    for (int i = 0; i < c.firstTick; ++i)
        KitPlayerTick(&player, nullptr, 22050);
    std::vector<int> periods, volumes;
    for (size_t i = 0; i < c.periods.size(); ++i) {
        KitPlayerTick(&player, nullptr, 22050);
        periods.push_back(player.channels[0].soundPeriod);
        volumes.push_back(player.channels[0].soundVolume);
    }
    EXPECT_EQ(periods, c.periods);
    EXPECT_EQ(volumes, c.volumes);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerEffects, testing::ValuesIn(kCases), fixture::CaseName());

// When the sound restarts: after each tick, the byte the voice starts from, or -1 when it
// plays on.
struct RestartCase {
    const char* name;
    std::vector<RowEvents> rows;
    int firstTick;
    std::vector<int> starts;
};

const RestartCase kRestartCases[] = {
    {"NoteStartsOnTheFirstTick", {{0, {Note(49)}}}, 0, {0, -1, -1, -1, -1, -1}},
    {"SampleOffset", {{0, {Note(49, 0x9, 0x02)}}}, 0, {512, -1, -1, -1, -1, -1}},
    {"SampleOffsetWithoutNoteDoesNothing",
     {{0, {Note(49)}}, {1, {Command(0x9, 0x02)}}},
     6,
     {-1, -1, -1, -1, -1, -1}},
    {"RetriggerOnTick3", {{0, {Note(49, 0xE, 0x93)}}}, 0, {0, -1, -1, 0, -1, -1}},
    {"RetriggerWithoutNoteRestartsTheCurrentSound",
     {{0, {Note(49)}}, {1, {Command(0xE, 0x92)}}},
     6,
     {0, -1, 0, -1, -1, -1}},
    {"NoteDelayStartsOnItsTick", {{0, {Note(49, 0xE, 0xD2)}}}, 0, {-1, -1, 0, -1, -1, -1}},
    {"DelayedNoteThatNeverStartedIsDropped",
     {{0, {Note(49, 0xE, 0xD9)}}, {1, {Command(0xE, 0xD2)}}},
     6,
     {-1, -1, -1, -1, -1, -1}},
    {"NoteDelayZeroStartsAtOnce", {{0, {Note(49, 0xE, 0xD0)}}}, 0, {0, -1, -1, -1, -1, -1}},
    {"TonePortamentoNoteDoesNotRestart",
     {{0, {Note(49)}}, {1, {Note(37, 0x3, 0x10)}}},
     6,
     {-1, -1, -1, -1, -1, -1}},
    {"InstrumentAloneDoesNotRestart",
     {{0, {Note(49)}}, {1, {Event{0, 0, 2}}}},
     6,
     {-1, -1, -1, -1, -1, -1}},
};

class PlayerRestarts : public testing::TestWithParam<RestartCase> {};

TEST_P(PlayerRestarts, SoundStartsOnTheTicksItShould)
{
    const RestartCase& c = GetParam();
    fixture::SongBuilder builder;
    builder.AddInstrument(1, std::vector<int8_t>(2000, 10), 64, 8363, true, 0, 2000)
        .AddInstrument(2, std::vector<int8_t>(2000, 10), 20, 8363, true, 0, 2000)
        .Orders({0})
        .AddPattern(0, c.rows);
    KitPlayer player;
    KitPlayerStart(&player, builder.Get());
    KitMixer mixer;
    KitMixerInit(&mixer, 22050);
    std::vector<int16_t> frames(2 * 441);
    for (int i = 0; i < c.firstTick; ++i) {
        KitPlayerTick(&player, &mixer, 22050);
        KitMixerMix(&mixer, frames.data(), 441);
    }
    // Before each tick the voice is moved to a byte no restart starts from; a restart puts it
    // where the sound starts.
    const uint32_t kNowhere = 1999;
    std::vector<int> starts, voiceStarts;
    for (size_t i = 0; i < c.starts.size(); ++i) {
        mixer.voices[0].index = kNowhere;
        KitPlayerTick(&player, &mixer, 22050);
        const KitChannel& channel = player.channels[0];
        starts.push_back(channel.restart ? static_cast<int>(channel.startOffset) : -1);
        const uint32_t index = mixer.voices[0].index;
        voiceStarts.push_back(index != kNowhere ? static_cast<int>(index) : -1);
        KitMixerMix(&mixer, frames.data(), 441);
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(voiceStarts, c.starts);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerRestarts, testing::ValuesIn(kRestartCases),
                         fixture::CaseName());

// The header's panning, then 8xx: the channel keeps the value after its row, and the voice
// plays at it.
TEST(PlayerPanning, HeaderPanningThenTheSetPanningCommand)
{
    fixture::SongBuilder builder;
    builder.Header().channelPan[0] = 0x10;
    builder.AddInstrument(1, std::vector<int8_t>(2000, 10), 64, 8363, true, 0, 2000)
        .Orders({0})
        .AddPattern(0, {{0, {Note(49)}}, {1, {Command(0x8, 0xA0)}}});
    KitPlayer player;
    KitPlayerStart(&player, builder.Get());
    KitMixer mixer;
    KitMixerInit(&mixer, 22050);
    std::vector<int> pans;
    for (int tick = 0; tick < 18; tick += 6) {
        for (int i = 0; i < 6; ++i)
            KitPlayerTick(&player, &mixer, 22050);
        pans.push_back(mixer.voices[0].pan);
    }
    EXPECT_EQ(pans, (std::vector<int>{0x10, 0xA0, 0xA0}));
}

} // namespace
