// The module player: reads a Song's order list and patterns tick by tick, applies the
// events and effects to its channels and sets the mixer's voices from them. It runs with
// or without a mixer, so a song can be timed or stepped through without making a sound.
#pragma once
#include "sound/kit_mixer.h"
#include "sound/music_records.h"
#include <stdint.h>

const uint8_t kKitChannels = 16;
const uint8_t kKitRows = 64;
const uint8_t kKitOrderEntries = 128;

struct KitChannel {
    const Instrument* instrument; // null: no instrument, notes sound nothing
    uint16_t rate;                // samples a second at which note 49 plays
    uint16_t period;              // the stored period, 28 to 6848 (0 before the first note)
    uint16_t targetPeriod;        // where the tone portamento slides to
    uint8_t note;                 // the last note given, 0 before any
    uint8_t volume;               // 0 to 64
    uint8_t pan;
    uint8_t command; // this row's command and parameter
    uint8_t parameter;
    uint8_t portamentoSpeed;
    uint8_t vibratoSpeed, vibratoDepth, vibratoStep;
    uint8_t tremoloSpeed, tremoloDepth, tremoloStep;
    uint8_t delayedNote; // the note that a note delay holds back, 0 none
    // What this tick asks of the voice.
    bool restart;
    uint32_t startOffset;
    uint16_t soundPeriod;
    uint8_t soundVolume;
};

struct KitPlayer {
    const Song* song;
    uint8_t orderCount;   // used order entries, 0 to 128
    uint8_t channelCount; // channels that play, 0 to 16
    uint8_t speed;        // ticks a row
    uint8_t tempo;        // beats a minute; a tick lasts 5 / (2 x tempo) s
    uint8_t tick;         // within the row
    uint8_t position;     // order position of the row playing
    uint8_t row;
    bool stalled;           // no order entry names a pattern: no rows play
    const uint8_t* rowData; // the next row's events in the pattern block
    const uint8_t* patternEnd;
    int16_t jumpPosition;   // where this row's B sends playback, -1 none
    int16_t breakRow;       // where this row's D sends playback, -1 none
    uint16_t passes;        // times a row already played came round again
    uint16_t frameFraction; // frames owed to the next tick, in 1 / (2 x tempo)
    uint8_t playedRows[kKitOrderEntries * kKitRows / 8];
    KitChannel channels[kKitChannels];
};

// Starts the song at order position 0, row 0, with its header's speed, tempo and panning.
void KitPlayerStart(KitPlayer* player, const Song* song);

// Plays one tick: sets the voices of the mixer (null: none) and answers how many frames
// at this rate the tick lasts. The fraction of a frame left over is carried to the next
// tick, so the timing never drifts.
uint32_t KitPlayerTick(KitPlayer* player, KitMixer* mixer, uint16_t rate);

// Frames at this rate that one pass through the song lasts, up to the first row that
// comes round again; at most limit.
uint32_t KitSongFrames(const Song* song, uint16_t rate, uint32_t limit);
