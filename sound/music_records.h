// The loaded music: the song header, the instruments and the patterns of a "DSMF" form,
// their bytes exactly as the file stores them (little-endian, as on the PC).
#pragma once
#include <stdint.h>

#pragma pack(push, 1)

// The SONG payload, 192 bytes.
struct SongHeader {
    uint8_t unused0[36];
    uint16_t orderCount; // used entries of orderList, 1 to 128 (the low byte counts)
    uint8_t unused38[4];
    uint16_t channelCount; // channels that play, 1 to 16
    uint8_t unused44;
    uint8_t masterVolume;   // amplification of the mixed output
    uint8_t initialSpeed;   // ticks a row at the start
    uint8_t initialTempo;   // beats a minute at the start
    uint8_t channelPan[16]; // 0x00 left, 0x40 centre, 0x80 right, above 0x80 surround
    uint8_t orderList[128]; // pattern numbers in playing order; 128 and above are passed over
};

// The 64-byte head of an INST payload.
enum InstrumentFlags { kInstrumentLooped = 1, kInstrumentSigned = 2, kInstrumentDelta = 4 };
struct InstrumentHeader {
    uint8_t unused0[13];
    uint16_t flags;     // InstrumentFlags
    uint8_t volume;     // default volume, 0 to 64
    uint32_t length;    // sample bytes, 0 to 65534
    uint32_t loopStart; // first byte of the loop
    uint32_t loopEnd;   // just past the loop's last byte
    uint32_t fileData;  // whatever the file held; the native pointer lives in Instrument::data
    uint16_t rate;      // samples a second at which note 49 plays
    uint16_t period;    // 3579364 / rate; not read by the player
    uint8_t unused36[28];
};

#pragma pack(pop)

static_assert(sizeof(SongHeader) == 192, "the song header is the 192-byte SONG payload");
static_assert(sizeof(InstrumentHeader) == 64, "the instrument header is 64 bytes");

enum { kSongInstrumentSlots = 100, kSongPatternSlots = 128 };

// One instrument: the INST header as stored, and the sample data. data points at the host
// copy of the samples (null when length is 0); after KitUploadSample the kit may have put a
// handle of its own there, when KitSampleMemoryKind answers 2.
struct Instrument {
    InstrumentHeader header;
    int8_t* data;
};

// One pattern: a block of `length` bytes holding the PATT payload as stored, the 16-bit
// length first, then the 64 packed rows.
struct Pattern {
    uint16_t length;
};

inline const uint8_t* PatternRows(const Pattern* pattern)
{
    return reinterpret_cast<const uint8_t*>(pattern) + sizeof(uint16_t);
}

// The loaded song, allocated zero-filled. Slot i of instruments holds instrument number
// i + 1, slot i of patterns pattern number i; the song owns both.
struct Song {
    SongHeader header;
    Instrument* instruments[kSongInstrumentSlots];
    Pattern* patterns[kSongPatternSlots];
};
