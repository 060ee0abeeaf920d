// A music file as the tools build it in memory before writing it: the song header's
// fields, the instruments with their signed 8-bit samples, and patterns of 64 rows with
// one cell per channel.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kDsmfRows = 64;
inline constexpr int kDsmfChannels = 16;
inline constexpr int kDsmfMaxInstruments = 100;
inline constexpr int kDsmfMaxPatterns = 128;
inline constexpr int kDsmfMaxOrders = 128;
inline constexpr uint32_t kDsmfMaxSampleLength = 65534;
inline constexpr int kDsmfMaxNote = 96;
inline constexpr int kDsmfMaxVolume = 64;

struct DsmfLoop {
    uint32_t start = 0; // first byte of the loop
    uint32_t end = 0;   // just past its last byte
};

struct DsmfInstrument {
    std::string name;                // the first 12 characters are kept
    uint8_t volume = kDsmfMaxVolume; // default volume, 0 to 64
    uint16_t rate = 8363;            // samples a second at which note 49 plays
    std::vector<int8_t> samples;     // at most 65534
    std::optional<DsmfLoop> loop;
};

struct DsmfEffect {
    uint8_t command = 0; // 0 to 15
    uint8_t parameter = 0;
};

// One channel's cell in a row; an empty cell writes nothing.
struct DsmfEvent {
    uint8_t note = 0;       // 1 to 96, 0 for none
    uint8_t instrument = 0; // 1 to 100, 0 for none
    std::optional<uint8_t> volume;
    std::optional<DsmfEffect> effect;

    bool Empty() const { return note == 0 && instrument == 0 && !volume && !effect; }
};

using DsmfRow = std::array<DsmfEvent, kDsmfChannels>;

struct DsmfPattern {
    std::array<DsmfRow, kDsmfRows> rows{};
};

struct DsmfSong {
    std::string name; // the first 35 characters are kept
    uint8_t channelCount = 4;
    uint8_t masterVolume = 32;
    uint8_t initialSpeed = 6;
    uint8_t initialTempo = 125;
    std::array<uint8_t, kDsmfChannels> channelPan{};
    std::vector<uint8_t> orderList;          // 1 to 128 entries; 128 and above are passed over
    std::vector<DsmfInstrument> instruments; // instrument n is instruments[n - 1]
    std::vector<DsmfPattern> patterns;       // pattern n is patterns[n]
};
