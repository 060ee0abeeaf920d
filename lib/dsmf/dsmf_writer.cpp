/*
 * Checks a song in memory against the limits of the format and lays it out as the bytes of a file.
 * EncodeDsmf runs CheckDsmfSong first, and the payload builders lean on that: they copy, divide by
 * the rate and narrow sizes without testing again. Payloads are built in vectors of their own, so
 * AppendChunk knows their size when it writes the chunk header. The size of the whole form is
 * filled in last, once the file has its full length.
 */
#include "lib/dsmf/dsmf_writer.h"

#include "sound/music_records.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kClockRate = 3579364; // period x rate of note 49 at its own rate
// Names go where the player reads nothing, with room for a closing NUL so that a reader may
// take them as C strings.
constexpr size_t kSongNameRoom = 35;
constexpr size_t kInstrumentNameRoom = 12;

enum EventFlags : uint8_t {
    kHasNote = 0x80,
    kHasInstrument = 0x40,
    kHasVolume = 0x20,
    kHasEffect = 0x10
};

// Overwrites two bytes that must already exist, low byte first; it does not grow the vector.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

// The size field counts the payload without the 8 bytes of id and size. The id is copied as four
// bare characters, without the literal's closing NUL.
void AppendChunk(std::vector<uint8_t>& file, const char id[4], const std::vector<uint8_t>& payload)
{
    size_t at = file.size();
    file.resize(at + 8);
    std::memcpy(&file[at], id, 4);
    Put32(file, at + 4, static_cast<uint32_t>(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
}

// The song and instrument headers are the player's own records, which hold their fields in
// the file's byte order.
static_assert(std::endian::native == std::endian::little, "the records are little-endian");

// Copies the record's memory as it lies, so its layout, padding included, becomes the layout in
// the file.
template <typename Record> std::vector<uint8_t> RecordBytes(const Record& record)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof record);
}

std::vector<uint8_t> SongPayload(const DsmfSong& song)
{
    return RecordBytes(DsmfSongHeader(song));
}

// The header record comes first and the sample bytes follow it directly; header.length tells how
// many there are.
std::vector<uint8_t> InstrumentPayload(const DsmfInstrument& instrument)
{
    // Zeroing the record leaves NULs behind a short name and zero loop bounds for an instrument
    // without a loop.
    InstrumentHeader header{};
    std::memcpy(header.unused0, instrument.name.data(),
                std::min(instrument.name.size(), kInstrumentNameRoom));
    header.flags = kInstrumentSigned | (instrument.loop ? kInstrumentLooped : 0);
    header.volume = instrument.volume;
    header.length = static_cast<uint32_t>(instrument.samples.size());
    if (instrument.loop) {
        header.loopStart = instrument.loop->start;
        header.loopEnd = instrument.loop->end;
    }
    header.rate = instrument.rate;
    // At rate 8363 this gives 3579364 / 8363 = 428, the base period of note 49. CheckInstrument
    // has refused rate 0 before the division is reached.
    header.period = static_cast<uint16_t>(kClockRate / instrument.rate);
    std::vector<uint8_t> payload = RecordBytes(header);
    // The cast keeps the bit pattern of the signed samples, so -1 is stored as 0xFF;
    // kInstrumentSigned in the flags goes with that.
    const auto* data = reinterpret_cast<const uint8_t*>(instrument.samples.data());
    payload.insert(payload.end(), data, data + instrument.samples.size());
    return payload;
}

// A format may use fewer than three numbers, since snprintf ignores surplus arguments. Text beyond
// 159 characters is cut off.
std::string Describe(const char* format, int a, int b = 0, int c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string CheckInstrument(const DsmfInstrument& instrument, int number)
{
    if (instrument.volume > kDsmfMaxVolume)
        return Describe("instrument %d: volume %d is above 64", number, instrument.volume);
    if (instrument.rate == 0)
        return Describe("instrument %d: rate 0", number);
    if (instrument.samples.size() > kDsmfMaxSampleLength)
        return Describe("instrument %d: %d sample bytes, at most 65534 fit", number,
                        static_cast<int>(instrument.samples.size()));
    // The end is exclusive and may equal the sample's size: in 100 bytes a loop from 0 to 100
    // passes, while 50 to 50 is refused as empty.
    if (instrument.loop && (instrument.loop->start >= instrument.loop->end ||
                            instrument.loop->end > instrument.samples.size()))
        return Describe("instrument %d: loop %d to %d does not lie inside the sample", number,
                        static_cast<int>(instrument.loop->start),
                        static_cast<int>(instrument.loop->end));
    return {};
}

std::string CheckEvent(const DsmfSong& song, const DsmfEvent& event, int channel)
{
    // Empty cells pass in whatever channel they stand, so a song of 4 channels may leave the other
    // 12 columns of its patterns untouched.
    if (event.Empty())
        return {};
    // Channels count from 0 here, so with 4 channels the highest that may hold an event is 3.
    if (channel >= song.channelCount)
        return Describe("channel %d is used, but the song has %d channels", channel,
                        song.channelCount);
    if (event.note > kDsmfMaxNote)
        return Describe("channel %d: note %d is above 96", channel, event.note);
    // Instruments count from 1, so a number equal to the size names the last one, and 0 for none
    // passes.
    if (event.instrument > song.instruments.size())
        return Describe("channel %d: instrument %d does not exist", channel, event.instrument);
    if (event.volume && *event.volume > kDsmfMaxVolume)
        return Describe("channel %d: volume %d is above 64", channel, *event.volume);
    if (event.effect && event.effect->command > 15)
        return Describe("channel %d: command %d is above 15", channel, event.effect->command);
    return {};
}

std::string CheckPattern(const DsmfSong& song, const DsmfPattern& pattern, int number)
{
    for (int row = 0; row < kDsmfRows; ++row) {
        // Looks at all 16 columns and not just the song's own, because PackPattern writes every
        // non-empty cell it finds.
        for (int channel = 0; channel < kDsmfChannels; ++channel) {
            std::string problem = CheckEvent(song, pattern.rows[row][channel], channel);
            if (!problem.empty())
                return Describe("pattern %d, row %d: ", number, row) + problem;
        }
    }
    return {};
}

} // namespace

// Tests nothing itself: the order list is copied at its full length, so a caller must have held it
// to 128 entries, as CheckDsmfSong does. The count includes entries of 128 and above.
SongHeader DsmfSongHeader(const DsmfSong& song)
{
    SongHeader header{};
    std::memcpy(header.unused0, song.name.data(), std::min(song.name.size(), kSongNameRoom));
    header.orderCount = static_cast<uint16_t>(song.orderList.size());
    header.channelCount = song.channelCount;
    header.masterVolume = song.masterVolume;
    header.initialSpeed = song.initialSpeed;
    header.initialTempo = song.initialTempo;
    std::copy(song.channelPan.begin(), song.channelPan.end(), header.channelPan);
    std::copy(song.orderList.begin(), song.orderList.end(), header.orderList);
    return header;
}

std::string CheckDsmfSong(const DsmfSong& song)
{
    if (song.channelCount < 1 || song.channelCount > kDsmfChannels)
        return Describe("%d channels; a song has 1 to 16", song.channelCount);
    if (song.initialSpeed == 0)
        return "the initial speed is 0";
    if (song.initialTempo == 0)
        return "the initial tempo is 0";
    if (song.orderList.empty() || song.orderList.size() > kDsmfMaxOrders)
        return Describe("%d order entries; a song has 1 to 128",
                        static_cast<int>(song.orderList.size()));
    if (song.instruments.size() > kDsmfMaxInstruments)
        return Describe("%d instruments; a song has at most 100",
                        static_cast<int>(song.instruments.size()));
    if (song.patterns.size() > kDsmfMaxPatterns)
        return Describe("%d patterns; a song has at most 128",
                        static_cast<int>(song.patterns.size()));
    // A list such as {254, 255} has entries but no pattern to play, so at least one entry below
    // 128 must name an existing pattern.
    bool plays = false;
    for (size_t position = 0; position < song.orderList.size(); ++position) {
        uint8_t entry = song.orderList[position];
        if (entry >= 128)
            continue;
        // Patterns count from 0: with 3 patterns, entry 2 is the last that passes.
        if (entry >= song.patterns.size())
            return Describe("order position %d names pattern %d, which does not exist",
                            static_cast<int>(position), entry);
        plays = true;
    }
    if (!plays)
        return "no order entry names a pattern";
    for (size_t i = 0; i < song.instruments.size(); ++i) {
        // Messages number instruments from 1, as events do, while patterns are numbered from 0, as
        // in the order list.
        std::string problem = CheckInstrument(song.instruments[i], static_cast<int>(i) + 1);
        if (!problem.empty())
            return problem;
    }
    for (size_t i = 0; i < song.patterns.size(); ++i) {
        std::string problem = CheckPattern(song, song.patterns[i], static_cast<int>(i));
        if (!problem.empty())
            return problem;
    }
    return {};
}

std::vector<uint8_t> PackPattern(const DsmfPattern& pattern)
{
    // Holds the place of the length, which is known once all rows are packed.
    std::vector<uint8_t> payload(2, 0);
    for (const DsmfRow& row : pattern.rows) {
        for (int channel = 0; channel < kDsmfChannels; ++channel) {
            const DsmfEvent& event = row[channel];
            if (event.Empty())
                continue;
            // The low four bits carry the channel and the high four say which fields follow.
            // Channel 3 with a note and a volume gives 0x80 | 0x20 | 3 = 0xA3, then the note and
            // the volume. A non-empty cell sets at least one flag, so even on channel 0 this byte
            // differs from the 0 that closes a row.
            uint8_t flags = static_cast<uint8_t>(channel);
            flags |= event.note ? kHasNote : 0;
            flags |= event.instrument ? kHasInstrument : 0;
            flags |= event.volume ? kHasVolume : 0;
            flags |= event.effect ? kHasEffect : 0;
            payload.push_back(flags);
            if (event.note)
                payload.push_back(event.note);
            if (event.instrument)
                payload.push_back(event.instrument);
            // Presence is tested and not the value, so volume 0 is written as a volume; likewise
            // command 0 with parameter 0 below.
            if (event.volume)
                payload.push_back(*event.volume);
            if (event.effect) {
                payload.push_back(event.effect->command);
                payload.push_back(event.effect->parameter);
            }
        }
        payload.push_back(0);
    }
    // The length counts its own two bytes: an empty pattern gives 2 + 64 = 66. A full one gives 2
    // + 64 x (16 x 6 + 1) = 6210, well within 16 bits.
    Put16(payload, 0, static_cast<uint32_t>(payload.size()));
    return payload;
}

bool EncodeDsmf(const DsmfSong& song, std::vector<uint8_t>& bytes, std::string& error)
{
    error = CheckDsmfSong(song);
    if (!error.empty())
        return false;
    // The four zeros keep the place of the form's size until the chunks are in.
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'D', 'S', 'M', 'F'};
    AppendChunk(file, "SONG", SongPayload(song));
    for (const DsmfInstrument& instrument : song.instruments)
        AppendChunk(file, "INST", InstrumentPayload(instrument));
    for (const DsmfPattern& pattern : song.patterns)
        AppendChunk(file, "PATT", PackPattern(pattern));
    // The size leaves out the 8 bytes of "RIFF" and itself but counts "DSMF".
    Put32(file, 4, static_cast<uint32_t>(file.size() - 8));
    bytes = std::move(file);
    return true;
}
