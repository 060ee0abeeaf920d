/*
 * Plays the song's rows in a tracker's order, without sound, and lists them until a row comes
 * round again. For each row the speed and tempo are set first, then the cells are played channel
 * by channel; they change the channel states and leave their wishes for what comes next in a
 * RowFlow. Only after the whole row does Walk act on those wishes. A single PlayedRow is carried
 * through the walk, so speed and tempo last until a command changes them.
 */
#include "lib/module_conversion/module_walk.h"

#include <cmath>

#include "sound/music_commands.h"

namespace {

// More rows than 128 positions of 64, each looped in full 16 times over: loops that never end.
constexpr size_t kMostRows = size_t{kDsmfMaxOrders} * kDsmfRows * 16;

// The commands that go on moving something on the ticks after a row's first.
constexpr bool kSlides[16] = {false, true,  true, true,  true,  true,  true,  true,
                              false, false, true, false, false, false, false, false};

// What a channel remembers from row to row. A zero in lastOffset or instrument means that none has
// been named yet.
struct ChannelState {
    uint8_t loopStart = 0;
    uint8_t loopCount = 0;
    uint8_t lastOffset = 0;
    uint8_t instrument = 0;
    bool sounding = false;
};

// Gathered from all channels of one row, a later channel overwriting an earlier one; -1 means that
// no cell asked for it.
struct RowFlow {
    int delay = 0;
    int loopRow = -1;
    int jumpPosition = -1;
    int breakRow = -1;
};

class Walker {
  public:
    Walker(const DsmfSong& song, FindingTally& tally) : song_(song), tally_(tally) {}

    ModuleWalk Walk();

  private:
    void SetSpeedAndTempo(const DsmfRow& cells, PlayedRow& played);
    void PlayCell(const DsmfEvent& event, ModulePlace place, PlayedRow& played, RowFlow& flow);
    void PlayExtended(uint8_t x, uint8_t y, ModulePlace place, const PlayedRow& played,
                      RowFlow& flow);
    // The instrument must not be 0, as numbers count from 1; PlayCell tests for that first.
    bool HasSamples(uint8_t instrument) const
    {
        return instrument <= song_.instruments.size() &&
               !song_.instruments[instrument - 1].samples.empty();
    }

    const DsmfSong& song_;
    FindingTally& tally_;
    std::array<ChannelState, kDsmfChannels> channels_{};
};

// This runs before the row's cells are played, so that the retrigger test in PlayExtended sees the
// row's final speed, even when a later channel sets it.
void Walker::SetSpeedAndTempo(const DsmfRow& cells, PlayedRow& played)
{
    bool speedSet = false;
    bool tempoSet = false;
    for (int channel = 0; channel < song_.channelCount; ++channel) {
        const DsmfEvent& event = cells[channel];
        if (!event.effect || event.effect->command != kSetSpeed)
            continue;
        const ModulePlace place = {played.position, played.row, channel + 1};
        const uint8_t parameter = event.effect->parameter;
        if (parameter == 0) {
            // The speed in force stays as it was.
            tally_.Count(Finding::kSpeedZero, place);
        } else if (parameter < 32) {
            // Below 32 the parameter is a speed in ticks per row, from 32 a tempo: 0x06 sets speed
            // 6, 0x7D tempo 125.
            played.speed = parameter;
            speedSet = true;
        } else {
            played.tempo = parameter;
            tempoSet = true;
        }
        if (speedSet && tempoSet)
            tally_.Count(Finding::kSpeedAndTempo, place);
    }
}

void Walker::PlayExtended(uint8_t x, uint8_t y, ModulePlace place, const PlayedRow& played,
                          RowFlow& flow)
{
    ChannelState& state = channels_[place.channel - 1];
    switch (x) {
    case 0x0:
        tally_.Count(Finding::kFilter, place);
        break;
    case 0x3:
        if (y != 0)
            tally_.Count(Finding::kGlissando, place);
        break;
    case 0x4:
        if (y != 0)
            tally_.Count(Finding::kVibratoWaveform, place);
        break;
    case 0x6:
        if (y == 0) {
            state.loopStart = played.row;
            break;
        }
        tally_.Count(Finding::kLoopUnrolled, place);
        // With E62 the first visit sets the count to 2 and jumps, the second lowers it to 1 and
        // jumps, and the third lowers it to 0 and goes on. The rows play three times, and the
        // count is left ready for a new loop.
        if (state.loopCount == 0) {
            state.loopCount = y;
            flow.loopRow = state.loopStart;
        } else if (--state.loopCount != 0) {
            flow.loopRow = state.loopStart;
        }
        break;
    case 0x7:
        if (y != 0)
            tally_.Count(Finding::kTremoloWaveform, place);
        break;
    case 0x8:
        tally_.Count(Finding::kUnusedExtended, place);
        break;
    case 0x9:
        if (y == 0)
            tally_.Count(Finding::kRetriggerWithoutTicks, place);
        else if (played.speed > 2 * y)
            tally_.Count(Finding::kRetriggerTimed, place);
        break;
    case 0xE:
        if (y != 0)
            tally_.Count(Finding::kDelayWritten, place);
        flow.delay = y;
        break;
    case 0xF:
        tally_.Count(Finding::kInvertLoop, place);
        break;
    default:
        break;
    }
}

void Walker::PlayCell(const DsmfEvent& event, ModulePlace place, PlayedRow& played, RowFlow& flow)
{
    ChannelState& state = channels_[place.channel - 1];
    const uint8_t command = event.effect ? event.effect->command : 0;
    const uint8_t parameter = event.effect ? event.effect->parameter : 0;
    const bool slide = command == kTonePortamento || command == kPortamentoVolumeSlide;
    // This compares with the instrument from before this cell, so it must come before
    // state.instrument is updated below.
    const bool newInstrument = event.instrument != 0 && event.instrument != state.instrument;
    if (newInstrument && state.sounding && event.note == 0)
        tally_.Count(Finding::kInstrumentWithoutNote, place);
    if (newInstrument && state.sounding && event.note != 0 && slide)
        tally_.Count(Finding::kSlideToNewInstrument, place);
    if (event.note != 0 && command == kPortamentoVolumeSlide)
        tally_.Count(Finding::kNoteUnderSlideAndVolume, place);
    if (event.instrument != 0)
        state.instrument = event.instrument;
    // A note under a tone portamento is only a target to slide to and starts nothing, so it leaves
    // this flag alone. A plain note on an instrument without samples clears it.
    if (event.note != 0 && !slide && state.instrument != 0)
        state.sounding = HasSamples(state.instrument);

    switch (command) {
    case kSampleOffset:
        // After a 910, a later 900 in the same channel is noted as 0x10. A 900 with no offset
        // before it leaves the entry at 0.
        if (parameter != 0) {
            state.lastOffset = parameter;
        } else if (state.lastOffset != 0) {
            played.reusedOffset[place.channel - 1] = state.lastOffset;
            tally_.Count(Finding::kOffsetReused, place);
        }
        break;
    case kPositionJump: // past the order list, a tracker goes back to its start
        if (parameter >= kDsmfMaxOrders)
            tally_.Count(Finding::kJumpPastTheOrderList, place);
        flow.jumpPosition = parameter < song_.orderList.size() ? parameter : 0;
        break;
    case kPatternBreak: {
        // The parameter's two digits are read as decimal: 0x32 breaks to row 32. 0x64 would be row
        // 64, past the pattern, and becomes row 0.
        const int row = (parameter >> 4) * 10 + (parameter & 15);
        flow.breakRow = row < kDsmfRows ? row : 0;
        break;
    }
    case kExtended:
        PlayExtended(parameter >> 4, parameter & 15, place, played, flow);
        break;
    default:
        break;
    }
}

ModuleWalk Walker::Walk()
{
    ModuleWalk walk;
    // Loops clear marks in visited so that their rows may play again, while firstPlayed keeps the
    // index of a row's first playing for walk.again.
    std::vector<bool> visited(kDsmfMaxOrders * kDsmfRows);
    std::vector<size_t> firstPlayed(kDsmfMaxOrders * kDsmfRows, SIZE_MAX);
    const int orderCount = static_cast<int>(song_.orderList.size());
    int position = 0;
    int row = 0;
    PlayedRow played;
    played.entered = true;
    for (;;) {
        const size_t key = static_cast<size_t>(position * kDsmfRows + row);
        // The row is tested before it is played, so the row that comes round is not listed a
        // second time.
        if (visited[key]) {
            walk.again = firstPlayed[key];
            break;
        }
        if (walk.rows.size() >= kMostRows) {
            walk.endless = true;
            break;
        }
        visited[key] = true;
        if (firstPlayed[key] == SIZE_MAX)
            firstPlayed[key] = walk.rows.size();

        played.position = static_cast<uint8_t>(position);
        played.row = static_cast<uint8_t>(row);
        // Unlike speed and tempo, the reused offsets hold for one row only.
        played.reusedOffset.fill(0);
        const DsmfRow& cells = song_.patterns[song_.orderList[position]].rows[row];
        SetSpeedAndTempo(cells, played);
        RowFlow flow;
        for (int channel = 0; channel < song_.channelCount; ++channel)
            PlayCell(cells[channel], {position, row, channel + 1}, played, flow);
        if (flow.delay != 0) {
            walk.delaysRepeat = true;
            for (int channel = 0; channel < song_.channelCount; ++channel) {
                const auto& effect = cells[channel].effect;
                if (effect && kSlides[effect->command])
                    tally_.Count(Finding::kDelayUnderSlide, {position, row, channel + 1});
            }
        }
        // EE2 lists the row three times, as copies 0, 1 and 2. Only the first can carry the
        // entered mark.
        for (int copy = 0; copy <= flow.delay; ++copy) {
            played.copy = static_cast<uint8_t>(copy);
            walk.rows.push_back(played);
            played.entered = false;
        }

        // A loop jump wins over a break or position jump in the same row. The marks from the
        // loop's start to this row are cleared, or the first row played again would end the pass.
        if (flow.loopRow >= 0) {
            for (int back = flow.loopRow; back <= row; ++back)
                visited[position * kDsmfRows + back] = false;
            walk.loopsJump = true;
            row = flow.loopRow;
            continue;
        }
        if (flow.jumpPosition < 0 && flow.breakRow < 0 && row + 1 < kDsmfRows) {
            ++row;
            continue;
        }
        // A jump chooses the position and a break the row, so B05 with D10 goes to position 5, row
        // 10. A break alone goes to the next position, and past the last one the song returns to
        // its start.
        position = flow.jumpPosition >= 0 ? flow.jumpPosition : position + 1;
        row = flow.breakRow >= 0 ? flow.breakRow : 0;
        if (position >= orderCount)
            position = 0;
        played.entered = true;
        // Loop starts go back to row 0 at each new position, but a count still running is kept.
        for (ChannelState& state : channels_)
            state.loopStart = 0;
    }
    return walk;
}

} // namespace

ModuleWalk WalkModule(const DsmfSong& song, FindingTally& tally)
{
    return Walker(song, tally).Walk();
}

uint32_t WalkMilliseconds(const ModuleWalk& walk)
{
    // A tick lasts 2.5 / tempo seconds.
    double milliseconds = 0;
    // At speed 6 and tempo 125 a row lasts 6 * 2500 / 125 = 120 ms. The sum is rounded once, at
    // the end, so that errors do not add up over the rows.
    for (const PlayedRow& row : walk.rows)
        milliseconds += row.speed * 2500.0 / row.tempo;
    return static_cast<uint32_t>(std::lround(milliseconds));
}
