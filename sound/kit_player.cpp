#include "sound/kit_player.h"

#include <string.h>

#include "sound/kit_tables.h"
#include "sound/music_commands.h"

// The classic trackers' defaults, for a header that gives no speed or tempo.
static const uint8_t kDefaultSpeed = 6;
static const uint8_t kDefaultTempo = 125;
static const uint8_t kLowestSetTempo = 32;
static const uint8_t kPassedOverEntry = 128;
static const uint8_t kNoVolume = 0xFF;

enum EventFlags : uint8_t {
    kHasNote = 0x80,
    kHasInstrument = 0x40,
    kHasVolume = 0x20,
    kHasCommand = 0x10,
    kChannelBits = 0x0F,
};

struct RowEvent {
    bool present;
    uint8_t note, instrument, volume, command, parameter;
};

static uint8_t High(uint8_t parameter)
{
    return parameter >> 4;
}
static uint8_t Low(uint8_t parameter)
{
    return parameter & 0x0F;
}

static uint16_t HoldPeriod(int32_t period)
{
    if (period < kKitMinPeriod)
        return kKitMinPeriod;
    if (period > kKitMaxPeriod)
        return kKitMaxPeriod;
    return static_cast<uint16_t>(period);
}

static uint8_t HoldVolume(int32_t volume)
{
    if (volume < 0)
        return 0;
    if (volume > kKitFullVolume)
        return kKitFullVolume;
    return static_cast<uint8_t>(volume);
}

static bool RowPlayed(const KitPlayer* player, uint16_t index)
{
    return (player->playedRows[index >> 3] >> (index & 7)) & 1;
}

// The next row's events, one per channel; a later event for a channel replaces an earlier
// one. A pattern that ends inside an event or before its last row reads as empty from there.
static void ReadRow(KitPlayer* player, RowEvent* events)
{
    const uint8_t* at = player->rowData;
    const uint8_t* end = player->patternEnd;
    while (at < end) {
        uint8_t flags = *at++;
        if (flags == 0)
            break;
        uint8_t size = ((flags & kHasNote) != 0) + ((flags & kHasInstrument) != 0) +
                       ((flags & kHasVolume) != 0) + 2 * ((flags & kHasCommand) != 0);
        if (end - at < size) {
            at = end;
            break;
        }
        RowEvent event = {true, 0, 0, kNoVolume, 0, 0};
        if (flags & kHasNote)
            event.note = *at++;
        if (flags & kHasInstrument)
            event.instrument = *at++;
        if (flags & kHasVolume)
            event.volume = *at++;
        if (flags & kHasCommand) {
            event.command = *at++;
            event.parameter = *at++;
        }
        uint8_t channel = flags & kChannelBits;
        if (events != nullptr && channel < player->channelCount)
            events[channel] = event;
    }
    player->rowData = at;
}

// Moves playback to a row of an order position, passing over entries of 128 or more and
// wrapping past the used entries. When no entry names a pattern, no rows play any more.
static void EnterPosition(KitPlayer* player, uint16_t position, uint8_t row)
{
    const SongHeader& header = player->song->header;
    if (position >= player->orderCount)
        position = 0;
    bool found = false;
    for (uint8_t tries = 0; tries < player->orderCount && !found; ++tries) {
        found = header.orderList[position] < kPassedOverEntry;
        if (!found && ++position >= player->orderCount)
            position = 0;
    }
    if (!found) {
        player->stalled = true;
        ++player->passes;
        return;
    }
    player->position = static_cast<uint8_t>(position);
    player->row = row;
    // An entry that names no loaded pattern plays as an empty one.
    const Pattern* pattern = player->song->patterns[header.orderList[position]];
    player->rowData = nullptr;
    player->patternEnd = nullptr;
    if (pattern != nullptr && pattern->length > sizeof(uint16_t)) {
        player->rowData = PatternRows(pattern);
        player->patternEnd = reinterpret_cast<const uint8_t*>(pattern) + pattern->length;
    }
    for (uint8_t skipped = 0; skipped < row; ++skipped)
        ReadRow(player, nullptr);
}

static void SetTempo(KitPlayer* player, uint8_t tempo)
{
    // The frame fraction is counted in 1 / (2 x tempo): carry it over to the new unit.
    player->frameFraction =
        static_cast<uint16_t>(static_cast<uint32_t>(player->frameFraction) * tempo / player->tempo);
    player->tempo = tempo;
}

static void StartNote(KitChannel* channel, uint8_t note, uint32_t offset)
{
    channel->note = note;
    channel->period = KitNotePeriod(note, channel->rate);
    channel->vibratoStep = 0;
    channel->tremoloStep = 0;
    channel->restart = true;
    channel->startOffset = offset;
}

static void Restart(KitChannel* channel)
{
    if (channel->period == 0)
        return;
    channel->restart = true;
    channel->startOffset = 0;
}

// Slides have nothing to move before the channel's first note.
static void SlidePeriod(KitChannel* channel, int32_t delta)
{
    if (channel->period != 0)
        channel->period = HoldPeriod(channel->period + delta);
}

static void SlideVolume(KitChannel* channel, uint8_t parameter)
{
    int32_t delta = High(parameter) != 0 ? High(parameter) : -Low(parameter);
    channel->volume = HoldVolume(channel->volume + delta);
}

static void SlideToTarget(KitChannel* channel)
{
    if (channel->period == 0 || channel->targetPeriod == 0)
        return;
    uint16_t speed = channel->portamentoSpeed;
    if (channel->period < channel->targetPeriod) {
        uint32_t up = static_cast<uint32_t>(channel->period) + speed;
        channel->period = up < channel->targetPeriod ? up : channel->targetPeriod;
    } else if (channel->period > channel->targetPeriod) {
        channel->period = channel->period - channel->targetPeriod > speed ? channel->period - speed
                                                                          : channel->targetPeriod;
    }
}

// One step of the sine cycle: positive for the first 32 steps, negative for the next 32.
static int32_t Wave(uint8_t step, uint8_t depth, uint8_t divisor)
{
    int32_t offset = static_cast<int32_t>(kKitVibratoTable[step & 31]) * depth / divisor;
    return step < 32 ? offset : -offset;
}

// The note that a period stands on, or the nearest one above it in pitch (the lowest note
// whose period is not longer): a slide leaves a period between two notes.
static uint8_t NoteAtOrAbove(uint16_t period, uint16_t rate)
{
    uint8_t low = kKitLowestNote;
    uint8_t high = kKitHighestNote;
    while (low < high) {
        uint8_t middle = static_cast<uint8_t>((low + high) / 2);
        if (KitNotePeriod(middle, rate) <= period)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

static uint32_t TuningRate(uint16_t rate)
{
    return rate != 0 ? rate : kKitStandardRate;
}

// The period that sounds, played at another rate: a period on a note becomes that note's
// period at the new rate; one that a slide moved between notes keeps its place between them.
static uint16_t Repitch(uint16_t period, uint16_t oldRate, uint16_t newRate)
{
    uint8_t note = NoteAtOrAbove(period, oldRate);
    if (KitNotePeriod(note, oldRate) == period)
        return KitNotePeriod(note, newRate);
    return HoldPeriod(static_cast<int32_t>(period * TuningRate(oldRate) / TuningRate(newRate)));
}

static void Finetune(KitChannel* channel, uint8_t finetune)
{
    uint32_t base =
        channel->instrument != nullptr ? channel->instrument->header.rate : channel->rate;
    uint32_t rate = base * kKitFinetuneRates[finetune] / kKitStandardRate;
    uint16_t oldRate = channel->rate;
    channel->rate = static_cast<uint16_t>(rate < 0xFFFF ? rate : 0xFFFF);
    if (channel->period != 0)
        channel->period = Repitch(channel->period, oldRate, channel->rate);
}

// The first tick of a row on one channel: instrument, note, volume, then the command.
static void StartChannelRow(KitPlayer* player, KitChannel* channel, const RowEvent* event)
{
    channel->delayedNote = 0;
    channel->command = event->command;
    channel->parameter = event->parameter;
    if (!event->present)
        return;
    const uint8_t command = event->command;
    const uint8_t parameter = event->parameter;
    const uint8_t x = High(parameter);
    const uint8_t y = Low(parameter);

    if (event->instrument != 0) {
        // A number that names no instrument leaves the channel without one, as an empty
        // slot does in the classic trackers: its notes sound nothing.
        const Instrument* instrument = event->instrument <= kSongInstrumentSlots
                                           ? player->song->instruments[event->instrument - 1]
                                           : nullptr;
        channel->instrument = instrument;
        if (instrument != nullptr) {
            channel->volume = HoldVolume(instrument->header.volume);
            channel->rate = instrument->header.rate;
        }
    }
    // Notes outside 1 to 96 are not notes: the event has none.
    uint8_t note = event->note <= kKitHighestNote ? event->note : 0;
    if (note != 0) {
        if (command == kTonePortamento) {
            channel->note = note;
            channel->targetPeriod = KitNotePeriod(note, channel->rate);
        } else if (command == kExtended && x == kNoteDelay && y != 0) {
            channel->delayedNote = note;
        } else {
            StartNote(channel, note, command == kSampleOffset ? parameter * 256u : 0);
        }
    }
    if (event->volume != kNoVolume)
        channel->volume = HoldVolume(event->volume);

    switch (command) {
    case kTonePortamento: // the speed, and without a note the last note as the target
        if (parameter != 0)
            channel->portamentoSpeed = parameter;
        if (note == 0 && channel->note != 0)
            channel->targetPeriod = KitNotePeriod(channel->note, channel->rate);
        break;
    case kVibrato: // a 0 keeps the last speed or depth
        if (x != 0)
            channel->vibratoSpeed = x;
        if (y != 0)
            channel->vibratoDepth = y;
        break;
    case kTremolo:
        if (x != 0)
            channel->tremoloSpeed = x;
        if (y != 0)
            channel->tremoloDepth = y;
        break;
    case kSetPan:
        channel->pan = parameter;
        break;
    case kPositionJump: // 128 and above: no jump
        if (parameter < kPassedOverEntry)
            player->jumpPosition = parameter;
        break;
    case kSetVolume:
        channel->volume = HoldVolume(parameter);
        break;
    case kPatternBreak: { // a row past the pattern's last breaks to its first, as of old
        uint8_t row = static_cast<uint8_t>(x * 10 + y);
        player->breakRow = row < kKitRows ? row : 0;
        break;
    }
    case kExtended:
        switch (x) {
        case kFineSlideUp:
            SlidePeriod(channel, -y);
            break;
        case kFineSlideDown:
            SlidePeriod(channel, y);
            break;
        case kFinetune:
            Finetune(channel, y);
            break;
        case kRetrigger:
            Restart(channel);
            break;
        case kFineVolumeUp:
            channel->volume = HoldVolume(channel->volume + y);
            break;
        case kFineVolumeDown:
            channel->volume = HoldVolume(channel->volume - y);
            break;
        case kNoteCut:
            if (y == 0)
                channel->volume = 0;
            break;
        default:
            break; // other sub-commands are ignored
        }
        break;
    case kSetSpeed: // 0 nothing, below 32 the speed, from 32 the tempo
        if (parameter >= kLowestSetTempo)
            SetTempo(player, parameter);
        else if (parameter != 0)
            player->speed = parameter;
        break;
    default: // the others act on the later ticks only
        break;
    }
}

// A later tick of the row on one channel: the slides move the stored values; arpeggio,
// vibrato and tremolo answer an offset that acts on the sound only.
static void ContinueChannelRow(const KitPlayer* player, KitChannel* channel, int32_t* periodOffset,
                               int32_t* volumeOffset)
{
    const uint8_t parameter = channel->parameter;
    const uint8_t x = High(parameter);
    const uint8_t y = Low(parameter);
    switch (channel->command) {
    case kArpeggio: { // the pitch that sounds, then x and y semitones above it, in turn
        uint8_t step = player->tick % 3;
        uint8_t semitones = step == 1 ? x : step == 2 ? y : 0;
        if (parameter != 0 && channel->period != 0 && semitones != 0) {
            uint16_t note = NoteAtOrAbove(channel->period, channel->rate) + semitones;
            if (note > kKitHighestNote)
                note = kKitHighestNote;
            *periodOffset =
                KitNotePeriod(static_cast<uint8_t>(note), channel->rate) - channel->period;
        }
        break;
    }
    case kSlideUp:
        SlidePeriod(channel, -parameter);
        break;
    case kSlideDown:
        SlidePeriod(channel, parameter);
        break;
    case kTonePortamento:
        SlideToTarget(channel);
        break;
    case kPortamentoVolumeSlide:
        SlideToTarget(channel);
        SlideVolume(channel, parameter);
        break;
    case kVibratoVolumeSlide:
        SlideVolume(channel, parameter);
        [[fallthrough]];
    case kVibrato:
        *periodOffset = Wave(channel->vibratoStep, channel->vibratoDepth, 128);
        channel->vibratoStep = (channel->vibratoStep + channel->vibratoSpeed) & 63;
        break;
    case kTremolo:
        *volumeOffset = Wave(channel->tremoloStep, channel->tremoloDepth, 64);
        channel->tremoloStep = (channel->tremoloStep + channel->tremoloSpeed) & 63;
        break;
    case kVolumeSlide:
        SlideVolume(channel, parameter);
        break;
    case kExtended:
        if (y != player->tick)
            break;
        if (x == kRetrigger)
            Restart(channel);
        if (x == kNoteCut)
            channel->volume = 0;
        if (x == kNoteDelay && channel->delayedNote != 0) {
            StartNote(channel, channel->delayedNote, 0);
            channel->delayedNote = 0;
        }
        break;
    default:
        break;
    }
}

static void StartRow(KitPlayer* player)
{
    uint16_t index = static_cast<uint16_t>(player->position * kKitRows + player->row);
    if (RowPlayed(player, index)) {
        ++player->passes;
        memset(player->playedRows, 0, sizeof player->playedRows);
    }
    player->playedRows[index >> 3] |= static_cast<uint8_t>(1 << (index & 7));

    RowEvent events[kKitChannels];
    memset(events, 0, sizeof events);
    ReadRow(player, events);
    player->jumpPosition = -1;
    player->breakRow = -1;
    for (uint8_t i = 0; i < player->channelCount; ++i)
        StartChannelRow(player, &player->channels[i], &events[i]);
}

static void AdvanceRow(KitPlayer* player)
{
    if (player->jumpPosition >= 0 || player->breakRow >= 0) {
        uint16_t position = player->jumpPosition >= 0 ? player->jumpPosition : player->position + 1;
        EnterPosition(player, position, player->breakRow >= 0 ? player->breakRow : 0);
    } else if (player->row + 1 < kKitRows) {
        ++player->row;
    } else {
        EnterPosition(player, player->position + 1, 0);
    }
}

static void UpdateVoice(KitMixer* mixer, uint8_t voice, KitChannel* channel)
{
    if (channel->restart) {
        if (channel->instrument != nullptr)
            KitVoiceStart(mixer, voice, channel->instrument, channel->startOffset);
        else
            KitVoiceStop(mixer, voice);
    }
    KitVoiceSetPeriod(mixer, voice, channel->soundPeriod);
    KitVoiceSetVolume(mixer, voice, channel->soundVolume, channel->pan);
}

void KitPlayerStart(KitPlayer* player, const Song* song)
{
    memset(player, 0, sizeof *player);
    const SongHeader& header = song->header;
    player->song = song;
    uint8_t orderCount = header.orderCount & 0xFF;
    player->orderCount = orderCount < kKitOrderEntries ? orderCount : kKitOrderEntries;
    player->channelCount = header.channelCount < kKitChannels
                               ? static_cast<uint8_t>(header.channelCount)
                               : kKitChannels;
    player->speed = header.initialSpeed != 0 ? header.initialSpeed : kDefaultSpeed;
    player->tempo = header.initialTempo != 0 ? header.initialTempo : kDefaultTempo;
    for (uint8_t i = 0; i < kKitChannels; ++i)
        player->channels[i].pan = header.channelPan[i];
    player->jumpPosition = -1;
    player->breakRow = -1;
    EnterPosition(player, 0, 0);
}

uint32_t KitPlayerTick(KitPlayer* player, KitMixer* mixer, uint16_t rate)
{
    for (uint8_t i = 0; i < player->channelCount; ++i)
        player->channels[i].restart = false;
    if (player->tick == 0 && !player->stalled)
        StartRow(player);
    for (uint8_t i = 0; i < player->channelCount; ++i) {
        KitChannel* channel = &player->channels[i];
        int32_t periodOffset = 0;
        int32_t volumeOffset = 0;
        if (player->tick != 0)
            ContinueChannelRow(player, channel, &periodOffset, &volumeOffset);
        channel->soundPeriod =
            channel->period != 0 ? HoldPeriod(channel->period + periodOffset) : 0;
        channel->soundVolume = HoldVolume(channel->volume + volumeOffset);
        if (mixer != nullptr && i < mixer->voiceCount)
            UpdateVoice(mixer, i, channel);
    }

    uint32_t total = static_cast<uint32_t>(rate) * 5 + player->frameFraction;
    uint16_t divisor = 2 * static_cast<uint16_t>(player->tempo);
    player->frameFraction = static_cast<uint16_t>(total % divisor);

    if (++player->tick >= player->speed) {
        player->tick = 0;
        if (!player->stalled)
            AdvanceRow(player);
    }
    return total / divisor;
}

uint32_t KitSongFrames(const Song* song, uint16_t rate, uint32_t limit)
{
    KitPlayer player;
    KitPlayerStart(&player, song);
    uint32_t frames = 0;
    while (player.passes == 0 && frames < limit) {
        uint32_t tickFrames = KitPlayerTick(&player, nullptr, rate);
        if (player.passes == 0)
            frames += tickFrames;
    }
    return frames < limit ? frames : limit;
}
