/*
 * Turns a module's bytes into a song once its layout is known. ReadModule checks the order list
 * and the room for the patterns before it touches the song, then reads the header fields, the
 * pattern blocks and the samples. The samples have no stored addresses: each begins where the one
 * before it ended, so they must be read in order, and one running offset is handed from call to
 * call.
 */
#include "lib/module_conversion/module_reading.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "lib/dsmf/dsmf_pitch.h"

namespace {

constexpr size_t kCellSize = 4;

// The Amiga's hard left-right-right-left, brought halfway toward the centre.
constexpr uint8_t kLeft = 0x20;
constexpr uint8_t kRight = 0x60;
constexpr uint8_t kClassicPan[4] = {kLeft, kRight, kRight, kLeft};

// A voice at full volume peaks at amplification / 256 of full scale; the voices of a song
// seldom peak together, so the sum may exceed full scale on paper.
uint8_t Amplification(int channels)
{
    // Four voices at 64 / 256 add up to exactly full scale. Eight at 40 / 256 could reach 1.25
    // times full scale, and sixteen at 32 / 256 twice.
    return channels <= 4 ? 64 : channels <= 6 ? 48 : channels <= 8 ? 40 : 32;
}

uint32_t ReadBig16(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::string TextAt(const std::vector<uint8_t>& bytes, size_t at, size_t size)
{
    // A name may fill its whole field with no zero byte, so the full width is copied first and
    // then cut at the first zero, if there is one.
    std::string text(reinterpret_cast<const char*>(&bytes[at]), size);
    text.resize(std::strlen(text.c_str()));
    return text;
}

DsmfInstrument ReadInstrumentHeader(const std::vector<uint8_t>& module, size_t number,
                                    uint32_t& storedLength)
{
    size_t at = kSampleHeadersAt + number * kSampleHeaderSize;
    DsmfInstrument instrument;
    instrument.name = TextAt(module, at, 22);
    // Lengths and repeats are stored as a count of 16-bit words, high byte first, so a sample can
    // claim up to 131070 bytes.
    storedLength = ReadBig16(module, at + 22) * 2;
    instrument.rate = DsmfFinetuneRate(module[at + 24] & 15);
    instrument.volume = std::min<uint8_t>(module[at + 25], kDsmfMaxVolume);
    uint32_t repeatStart = ReadBig16(module, at + 26) * 2;
    uint32_t repeatLength = ReadBig16(module, at + 28) * 2;
    // The loop's end is the byte after its last. It is taken as stored here, and ReadSampleData
    // fits it to the data that is really there.
    if (repeatLength > 2) // a repeat of one word means no loop
        instrument.loop = DsmfLoop{repeatStart, repeatStart + repeatLength};
    return instrument;
}

// The sample data after the patterns; what the file or the format cannot hold is cut off.
void ReadSampleData(const std::vector<uint8_t>& module, size_t& at, uint32_t storedLength,
                    DsmfInstrument& instrument, int number, FindingTally& tally)
{
    // The offset must not lie past the end of the file, or the subtraction would wrap. ReadModule
    // has checked the patterns' end, and each call moves the offset on by no more than what is
    // left.
    uint32_t available = static_cast<uint32_t>(std::min<size_t>(storedLength, module.size() - at));
    if (available < storedLength)
        tally.Note("sample " + std::to_string(number) + ": the file ends " +
                       std::to_string(storedLength - available) + " bytes short",
                   false);
    uint32_t kept = std::min(available, kDsmfMaxSampleLength);
    if (kept < available)
        tally.Note("sample " + std::to_string(number) + ": cut from " + std::to_string(available) +
                       " to 65534 bytes",
                   false);
    const auto* data = reinterpret_cast<const int8_t*>(module.data() + at);
    instrument.samples.assign(data, data + kept);
    // The offset moves by what the file holds, not by what was kept, or the sample after a cut one
    // would begin inside the part cut off.
    at += available;
    // With 250 bytes kept, a loop from 200 to 300 becomes 200 to 250. With 200 or fewer kept
    // nothing of it remains, and the sample plays without a loop.
    if (instrument.loop) {
        instrument.loop->end = std::min(instrument.loop->end, kept);
        if (instrument.loop->start >= instrument.loop->end)
            instrument.loop.reset();
    }
}

// A cell holds 12 bits of period: the nearest note of each, worked out once, as a module
// holds thousands of cells.
uint8_t NoteForCellPeriod(unsigned period)
{
    static const std::array<uint8_t, 4096> kNotes = [] {
        std::array<uint8_t, 4096> notes{};
        for (unsigned p = 0; p < notes.size(); ++p)
            notes[p] = static_cast<uint8_t>(DsmfNoteForPeriod(p));
        return notes;
    }();
    return kNotes[period & 0xFFF];
}

DsmfEvent ReadCell(const uint8_t* cell, int sampleCount)
{
    DsmfEvent event;
    // The sample number is split over two bytes: 0x10 in the first and 0x2C in the third give
    // sample 0x12, or 18, and command 0xC.
    int sample = (cell[0] & 0xF0) | cell[2] >> 4;
    // A number beyond the layout's samples is dropped, so that no cell names an instrument the
    // song lacks.
    if (sample <= sampleCount)
        event.instrument = static_cast<uint8_t>(sample);
    event.note = NoteForCellPeriod((cell[0] & 0x0F) << 8 | cell[1]);
    uint8_t command = cell[2] & 0x0F;
    uint8_t parameter = cell[3];
    // Command 0 with a parameter is an arpeggio, so only a zero in both means that the cell has no
    // effect.
    if (command != 0 || parameter != 0)
        event.effect = DsmfEffect{command, parameter};
    return event;
}

// One pattern as stored: rows of `width` cells, the first at channel `firstChannel`.
void ReadBlock(const uint8_t* block, int width, int firstChannel, int sampleCount,
               DsmfPattern& pattern)
{
    for (int row = 0; row < kDsmfRows; ++row) {
        for (int channel = 0; channel < width; ++channel) {
            const uint8_t* cell = block + (row * width + channel) * kCellSize;
            pattern.rows[row][firstChannel + channel] = ReadCell(cell, sampleCount);
        }
    }
}

} // namespace

bool ReadModule(const std::vector<uint8_t>& module, const ModuleLayout& layout, DsmfSong& song,
                std::string& error, FindingTally& tally)
{
    int songLength = module[layout.songLengthAt];
    if (songLength < 1 || songLength > kDsmfMaxOrders) {
        error = "song length " + std::to_string(songLength) + " (1 to 128 in a module)";
        return false;
    }
    // Every entry of the table counts for the stored patterns, the unused ones too.
    int highest = 0;
    for (int position = 0; position < kDsmfMaxOrders; ++position) {
        int entry = module[layout.orderTableAt + position];
        if (entry >= kDsmfMaxPatterns) {
            // A number too high is an error only where the song plays it. In the unused rest of
            // the table it is passed over and does not count toward the stored patterns.
            if (position < songLength) {
                error = "order position " + std::to_string(position) + " names pattern " +
                        std::to_string(entry);
                return false;
            }
            continue;
        }
        highest = std::max(highest, entry);
    }
    // With halves, the order table numbers the 4-channel blocks, two to a pattern: a highest entry
    // of 6 means 6 / 2 + 1 = 4 patterns in 8 blocks.
    int patternCount = layout.halves ? highest / 2 + 1 : highest + 1;
    int blockWidth = layout.halves ? 4 : layout.channels;
    size_t blockSize = static_cast<size_t>(kDsmfRows) * blockWidth * kCellSize;
    size_t blocks = layout.halves ? 2 * patternCount : patternCount;
    // This must come before the blocks are read, as ReadBlock follows a bare pointer with no check
    // of its own.
    if (module.size() < layout.patternDataAt + blocks * blockSize) {
        error = "the file ends inside its " + std::to_string(patternCount) + " patterns";
        return false;
    }

    song = DsmfSong{};
    song.name = TextAt(module, 0, 20);
    song.channelCount = static_cast<uint8_t>(layout.channels);
    song.masterVolume = Amplification(layout.channels);
    song.initialSpeed = 6;
    song.initialTempo = 125;
    // The channels that the module does not use stay at 0x40, midway between kLeft and kRight.
    song.channelPan.fill(0x40);
    for (int channel = 0; channel < layout.channels; ++channel)
        song.channelPan[channel] = kClassicPan[channel % 4];
    for (int position = 0; position < songLength; ++position) {
        int entry = module[layout.orderTableAt + position];
        song.orderList.push_back(static_cast<uint8_t>(layout.halves ? entry / 2 : entry));
    }

    song.patterns.resize(patternCount);
    const uint8_t* blockData = module.data() + layout.patternDataAt;
    for (size_t block = 0; block < blocks; ++block) {
        // With halves, blocks 6 and 7 both belong to pattern 3: the even one fills channels 1 to
        // 4, the odd one channels 5 to 8.
        size_t pattern = layout.halves ? block / 2 : block;
        int firstChannel = layout.halves && block % 2 ? 4 : 0;
        ReadBlock(blockData + block * blockSize, blockWidth, firstChannel, layout.sampleCount,
                  song.patterns[pattern]);
    }

    // The samples follow the last stored pattern, played or not. A wrong pattern count would shift
    // every sample.
    size_t sampleData = layout.patternDataAt + blocks * blockSize;
    for (int number = 0; number < layout.sampleCount; ++number) {
        uint32_t storedLength = 0;
        song.instruments.push_back(ReadInstrumentHeader(module, number, storedLength));
        ReadSampleData(module, sampleData, storedLength, song.instruments.back(), number + 1,
                       tally);
    }
    return true;
}
