// Writes the fuzzers' seed corpus: music files of every chunk kind, every instrument coding
// and every effect, the loader's broken-file cases and the shipped music; the BLASTER values
// the reader must tell apart; modules of every channel layout and effect; the headless
// scripts of the tests and one with every key name.
//   make_seed_corpus FOLDER MUSIC_FILE [SCRIPT...]
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doubles/dsmf_builder.h"
#include "lib/dsmf/dsmf_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Builds every seed in memory and writes it as a file of its own, in one subfolder for each kind
// of input. Songs are described as DsmfSong, turned into bytes by Encode and in some cases patched
// afterwards by Recode; broken music files are put together from raw chunks, and modules are laid
// out byte by byte. Both forms of WriteSeed end here, where the folder is made first, since
// opening a stream does not create it. The contents depend on nothing but the arguments and the
// files they name, so a second run gives the same corpus.
void WriteSeed(const fs::path& folder, const std::string& name, const std::string& bytes)
{
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

void WriteSeed(const fs::path& folder, const std::string& name, const Bytes& bytes)
{
    WriteSeed(folder, name, std::string(bytes.begin(), bytes.end()));
}

std::string ReadWhole(const fs::path& path)
{
    // Binary mode keeps line ends as stored, so the seed is a byte for byte copy on every
    // platform.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- music files -----------------------------------------------------------------------------

std::vector<int8_t> Wave(size_t length, int step)
{
    std::vector<int8_t> samples(length);
    // A ramp that wraps at eight bits: with step 7, sample 18 is 126 and sample 19 is 133, which
    // is stored as -123.
    for (size_t i = 0; i < length; ++i)
        samples[i] = static_cast<int8_t>((i * step) & 0xFF);
    return samples;
}

// Four channels, a looped and a one-shot instrument, notes on every channel of row 0.
DsmfSong BaseSong()
{
    DsmfSong song;
    song.name = "seed";
    song.channelCount = 4;
    song.channelPan = {0x00, 0x80, 0x40, 0xA4};
    song.orderList = {0};
    DsmfInstrument looped;
    looped.samples = Wave(512, 7);
    looped.loop = DsmfLoop{128, 512};
    DsmfInstrument once;
    once.samples = Wave(300, 13);
    once.rate = 22050;
    once.volume = 40;
    song.instruments = {looped, once};
    song.patterns.resize(1);
    // Channels 0 to 3 get the notes 37, 49, 61 and 73 with instruments 1, 2, 1 and 2, so both
    // instruments are in use from the first row.
    for (uint8_t channel = 0; channel < 4; ++channel)
        song.patterns[0].rows[0][channel] = {
            static_cast<uint8_t>(37 + 12 * channel), static_cast<uint8_t>(1 + channel % 2), {}, {}};
    return song;
}

// A refusal here is a mistake in the seed tables, not in the user's input, so the program ends
// with status 1 and callers can rely on getting a complete file.
Bytes Encode(const DsmfSong& song)
{
    Bytes bytes;
    std::string error;
    if (!EncodeDsmf(song, bytes, error)) {
        std::fprintf(stderr, "make_seed_corpus: a seed song breaks a rule: %s\n", error.c_str());
        std::exit(1);
    }
    return bytes;
}

// The writer stores signed samples; these recode the n-th INST chunk as unsigned or delta data.
enum class SampleCoding { kUnsigned, kDelta };

// Patches the file in place, so no chunk length changes. The index counts INST chunks from 0, and
// a file with too few of them is left as it was. It expects the writer's output: the sample count
// is the chunk length less 64, which would wrap for a shorter chunk.
void Recode(Bytes& file, int instrumentIndex, SampleCoding coding)
{
    int seen = 0;
    // The first chunk follows the 12 bytes of form id, form length and form type; each chunk then
    // has a four-byte id and a four-byte length before its data.
    for (size_t at = 12; at + 8 <= file.size();) {
        // The length is little-endian. The top byte is widened to unsigned before its shift,
        // because shifting an int by 24 could reach the sign bit.
        const uint32_t length = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 |
                                static_cast<uint32_t>(file[at + 7]) << 24;
        // The count goes up only on an INST chunk, since the right side of && is not evaluated for
        // other ids.
        if (std::string(file.begin() + at, file.begin() + at + 4) == "INST" &&
            seen++ == instrumentIndex) {
            uint8_t* header = &file[at + 8];
            uint8_t* samples = header + 64;
            const size_t count = length - 64;
            if (coding == SampleCoding::kUnsigned) {
                // The flag and the data have to change together. Flipping the top bit moves the
                // signed range onto the unsigned one: -128 becomes 0 and 0 becomes 128.
                header[13] &= ~2;
                for (size_t i = 0; i < count; ++i)
                    samples[i] ^= 0x80;
            } else {
                header[13] |= 4;
                // Holds the sample as it was before the rewrite; taking it from the buffer would
                // subtract a difference instead. The samples 0, 7, 14 become 0, 7, 7, and
                // differences wrap at eight bits.
                uint8_t previous = 0;
                for (size_t i = 0; i < count; ++i) {
                    const uint8_t value = samples[i];
                    samples[i] = static_cast<uint8_t>(value - previous);
                    previous = value;
                }
            }
            return;
        }
        at += 8 + length;
    }
}

// One effect to cover; the name becomes part of the seed's file name, so it has to be unique in
// the table.
struct EffectSeed {
    const char* name;
    uint8_t command;
    uint8_t parameter;
};

// Command 0xE packs its own effect number into the parameter's high half, so 0x13 and 0x23 are
// different effects. Command 0xF likewise appears with a small value for speed and a large one for
// tempo.
constexpr EffectSeed kEffects[] = {
    {"arpeggio", 0x0, 0x37},       {"slide_up", 0x1, 0x08},
    {"slide_down", 0x2, 0x08},     {"slide_to_note", 0x3, 0x10},
    {"vibrato", 0x4, 0x48},        {"slide_to_note_volume", 0x5, 0x02},
    {"vibrato_volume", 0x6, 0x20}, {"tremolo", 0x7, 0x6C},
    {"panning", 0x8, 0xC0},        {"sample_offset", 0x9, 0x01},
    {"volume_slide", 0xA, 0x0F},   {"order_jump", 0xB, 0x01},
    {"volume", 0xC, 0x50},         {"pattern_break", 0xD, 0x12},
    {"fine_slide_up", 0xE, 0x13},  {"fine_slide_down", 0xE, 0x23},
    {"finetune", 0xE, 0x57},       {"retrigger", 0xE, 0x92},
    {"fine_volume_up", 0xE, 0xA4}, {"fine_volume_down", 0xE, 0xB4},
    {"note_cut", 0xE, 0xC2},       {"note_delay", 0xE, 0xD3},
    {"ignored_e", 0xE, 0x61},      {"speed", 0xF, 0x03},
    {"tempo", 0xF, 0xF0},          {"nothing", 0xF, 0x00},
};

// The effect on channel 0 in every row, with a note every eight rows so that slides and
// delays have something to act on; a second pattern to jump or break to.
DsmfSong EffectSong(const EffectSeed& effect)
{
    DsmfSong song = BaseSong();
    song.orderList = {0, 1, 255, 0};
    // The added pattern starts empty, while pattern 0 keeps the base song's notes on channels 1 to
    // 3.
    song.patterns.resize(2);
    for (DsmfPattern& pattern : song.patterns) {
        for (int row = 0; row < kDsmfRows; ++row) {
            DsmfEvent& event = pattern.rows[row][0];
            // Row 0 replaces the base song's note on channel 0 with 25; row 8 then has 33 and row
            // 16 has 41.
            if (row % 8 == 0) {
                event.note = static_cast<uint8_t>(25 + row);
                event.instrument = 1;
            }
            event.effect = DsmfEffect{effect.command, effect.parameter};
        }
        // The effect also appears once on a second channel, at a row where channel 0 starts no
        // note.
        pattern.rows[5][1] = {60, 2, uint8_t(20), DsmfEffect{effect.command, effect.parameter}};
    }
    return song;
}

// Every effect at once, one row each, on sixteen channels.
DsmfSong AllEffectsSong()
{
    DsmfSong song = BaseSong();
    song.channelCount = 16;
    // Steps of 0x11 spread channels 0 to 15 evenly from 0x00 to 0xFF.
    for (int channel = 0; channel < kDsmfChannels; ++channel)
        song.channelPan[channel] = static_cast<uint8_t>(channel * 0x11);
    for (int row = 0; row < kDsmfRows; ++row) {
        // The table has 26 entries, so row 26 starts again with the arpeggio.
        const EffectSeed& effect = kEffects[row % std::size(kEffects)];
        // Every third channel is filled; as the step is odd, the instruments alternate: channel 0
        // has 1, channel 3 has 2, channel 6 has 1. The remainder keeps notes within 1 to 96.
        for (int channel = 0; channel < kDsmfChannels; channel += 3)
            song.patterns[0].rows[row][channel] = {
                static_cast<uint8_t>(1 + (row * 7 + channel) % 96),
                static_cast<uint8_t>(1 + channel % 2), uint8_t(row),
                DsmfEffect{effect.command, effect.parameter}};
    }
    return song;
}

void WriteMusicSeeds(const fs::path& folder, const fs::path& shippedMusic)
{
    WriteSeed(folder, "shipped.dat", ReadWhole(shippedMusic));
    WriteSeed(folder, "base.dat", Encode(BaseSong()));
    WriteSeed(folder, "all_effects.dat", Encode(AllEffectsSong()));
    for (const EffectSeed& effect : kEffects)
        WriteSeed(folder, std::string("effect_") + effect.name + ".dat",
                  Encode(EffectSong(effect)));

    Bytes unsignedSamples = Encode(BaseSong());
    Recode(unsignedSamples, 0, SampleCoding::kUnsigned);
    WriteSeed(folder, "unsigned_samples.dat", unsignedSamples);
    Bytes deltaSamples = Encode(BaseSong());
    Recode(deltaSamples, 0, SampleCoding::kDelta);
    // Unsigned has to come before delta. The samples 0, 13, 26 become 128, 141, 154 and then 128,
    // 13, 13; in the other order the top bit of every difference would be flipped.
    Recode(deltaSamples, 1, SampleCoding::kUnsigned);
    Recode(deltaSamples, 1, SampleCoding::kDelta);
    WriteSeed(folder, "delta_samples.dat", deltaSamples);

    // The loader's edge cases, byte by byte: what the writer would never make.
    using namespace doubles;
    // Well-formed pieces that the cases below combine with damaged ones. The song chunk has 192
    // bytes here, against 40 and 200 in the short and long cases.
    const std::string song = Chunk("SONG", std::string(192, '\1'));
    const std::string instrument = Chunk("INST", InstrumentPayload(16));
    const std::string pattern = Chunk("PATT", PatternPayload(66));
    // Chunk and Form assemble these without going through the writer, which refuses songs that
    // break its rules. The header-only case keeps 11 bytes, one short of the 12 that precede a
    // first chunk.
    const std::pair<const char*, std::string> kBroken[] = {
        {"empty_form.dat", Form("")},
        {"short_song.dat", Form(Chunk("SONG", std::string(40, '\2')))},
        {"long_song.dat", Form(Chunk("SONG", std::string(200, '\3')))},
        {"instrument_without_data.dat", Form(song + Chunk("INST", InstrumentPayload(0)))},
        {"unknown_chunk.dat", Form(song + Chunk("JUNK", "abc") + instrument + pattern)},
        {"pattern_length_0.dat", Form(song + Chunk("PATT", PatternPayload(0, 2)))},
        {"pattern_length_1.dat", Form(song + Chunk("PATT", PatternPayload(1, 2)))},
        {"pattern_length_2.dat", Form(song + Chunk("PATT", PatternPayload(2)))},
        {"chunks_in_any_order.dat", Form(pattern + instrument + song)},
        {"form_length_overrun.dat", Form(song + instrument, 0xFFFFFFF0)},
        {"other_form_type.dat", Form(song, -1, "WAVE")},
        {"header_only.dat", Form("").substr(0, 11)},
        {"sample_too_long.dat", Form(song + Chunk("INST", InstrumentPayload(65535, 4)))},
        {"instrument_cut_short.dat", Form(song + Chunk("INST", InstrumentPayload(64, 10)))},
        {"chunk_length_disagrees.dat",
         Form(song + Chunk("INST", InstrumentPayload(16), 20) + pattern)},
    };
    for (const auto& [name, bytes] : kBroken)
        WriteSeed(folder, name, bytes);
}

// --- BLASTER values ------------------------------------------------------------------------

void WriteBlasterSeeds(const fs::path& folder)
{
    // Varies case, spacing, order, missing and repeated letters, and number size. I261 is 256 + 5
    // and would pass for 5 if cut to a byte; the twenty nines overflow even 64 bits; AFFFF is a
    // port of all ones, which the reader counts as missing.
    const char* const kValues[] = {
        "A220 I5 D1 T4",
        "a220 i7 d3",
        "A220I5D1",
        "A220D1 I5",
        "A220 I5",
        "",
        "A220 I5 D1 H5 P330 T6 M220",
        "A=220 I5 D1",
        "AFFFF I5 D1",
        "A220 I5 D1 I7",
        "A220 I261 D1",
        "A0x220 I-5 D+1",
        "\tA 220\tI 5 D 1",
        "A220 I99999999999999999999 D1",
    };
    int n = 0;
    for (const char* value : kValues)
        WriteSeed(folder, "blaster_" + std::to_string(n++), std::string(value));
}

// --- modules ---------------------------------------------------------------------------------

constexpr size_t kModuleHeader = 1084;
// Title 20, fifteen sample records of 30, song length and the byte after it 2, order list 128: 600
// in all. With 31 records and a four-byte tag the same sum gives 1084.
constexpr size_t kFifteenInstrumentHeader = 600;

// A pattern has blockWidth times blocksPerPattern channels: 8 by 1 for 8CHN, 4 by 2 for FLT8.
struct ModuleLayout {
    const char* tag; // null: the 15-instrument layout, which has none
    int blockWidth;  // channels of one stored block; FLT8 stores two blocks of four
    int blocksPerPattern;
};

constexpr ModuleLayout kModuleLayouts[] = {
    {"M.K.", 4, 1},  {"M!K!", 4, 1},  {"FLT4", 4, 1}, {"4CHN", 4, 1},
    {"6CHN", 6, 1},  {"8CHN", 8, 1},  {"FLT8", 4, 2}, {"CD81", 8, 1},
    {"OCTA", 8, 1},  {"1CHN", 1, 1},  {"9CHN", 9, 1}, {"12CH", 12, 1},
    {"16CH", 16, 1}, {"32CH", 32, 1}, {"TDZ3", 3, 1}, {nullptr, 4, 1},
};

// Module files store words high byte first, so 128 becomes 0x00, 0x80. It overwrites two bytes
// that must already exist.
void PutBig16(Bytes& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<uint8_t>(value);
}

// Two patterns (of blocks), three samples (one looped, one with finetune, one empty), and
// every effect down the rows of channel 0 with notes from the period table on the others;
// the second pattern loops its first rows and delays a row.
Bytes Module(const ModuleLayout& layout)
{
    const size_t header = layout.tag ? kModuleHeader : kFifteenInstrumentHeader;
    // The song length follows the sample records: 20 + 31 * 30 = 950, or 20 + 15 * 30 = 470.
    const size_t songLengthAt = layout.tag ? 950 : 470;
    Bytes bytes(header, 0);
    std::snprintf(reinterpret_cast<char*>(bytes.data()), 20, "seed %s",
                  layout.tag ? layout.tag : "15");
    // Lengths count words of two bytes, so the samples take 256, 128 and 0 bytes.
    const uint32_t sampleWords[] = {128, 64, 0};
    for (int sample = 0; sample < 3; ++sample) {
        // Each record holds a name of 22 bytes, the length, finetune, volume, loop start and loop
        // length.
        const size_t at = 20 + sample * 30;
        std::snprintf(reinterpret_cast<char*>(&bytes[at]), 22, "sample %d", sample + 1);
        PutBig16(bytes, at + 22, sampleWords[sample]);
        bytes[at + 24] = static_cast<uint8_t>(sample == 1 ? 0x0D : 0);
        bytes[at + 25] = 64;
        // The loop of the first sample ends exactly at its last word, 16 + 112 = 128. A loop
        // length of one word is the format's way of saying no loop.
        PutBig16(bytes, at + 26, sample == 0 ? 16 : 0);
        PutBig16(bytes, at + 28, sample == 0 ? 112 : 1);
    }
    const int blocks = 2 * layout.blocksPerPattern;
    bytes[songLengthAt] = 3;
    bytes[songLengthAt + 1] = 127;
    // Orders count stored blocks, so the second pattern is number 1 in most layouts but 2 in FLT8,
    // where a pattern takes two blocks.
    const uint8_t orders[] = {0, static_cast<uint8_t>(layout.blocksPerPattern), 0};
    std::copy(std::begin(orders), std::end(orders), bytes.begin() + songLengthAt + 2);
    if (layout.tag)
        std::copy(layout.tag, layout.tag + 4, bytes.begin() + 1080);

    // Two octaves of twelve notes; an octave up halves the period, as from 856 to 428.
    constexpr uint16_t kPeriods[] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                     428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226};
    for (int block = 0; block < blocks; ++block) {
        Bytes cells(64 * layout.blockWidth * 4, 0);
        for (int row = 0; row < 64; ++row) {
            for (int channel = 0; channel < layout.blockWidth; ++channel) {
                uint8_t* cell = &cells[(row * layout.blockWidth + channel) * 4];
                const uint16_t period = row % 4 == 0 ? kPeriods[(row + channel) % 24] : 0;
                // Sample 0 means no new sample, which suits rows without a note. Notes alternate
                // between samples 1 and 2, so the empty third one is never asked for.
                const int sample = period != 0 ? 1 + (channel % 2) : 0;
                // A cycle of 32 rows goes through the sixteen commands twice: first with parameter
                // 0x23, then with 0x02, 0x12 and so on up to 0xF2. Row 19, for example, has
                // command 3 with 0x32.
                const int slot = (row + block * 64) % 32;
                uint8_t command = channel == 0 ? static_cast<uint8_t>(slot % 16) : 0;
                uint8_t parameter =
                    channel == 0 ? static_cast<uint8_t>(slot >= 16 ? 0x10 * (slot - 16) + 2 : 0x23)
                                 : 0;
                // This applies to the second pattern's blocks alone, and to no block of a single
                // channel. Row 0 marks the loop start with E60, row 2 delays with EE2 and row 4
                // loops back twice with E62.
                if (channel == 1 && block >= layout.blocksPerPattern && row < 8) {
                    constexpr uint8_t kLoopAndDelay[8] = {0x60, 0, 0xE2, 0, 0x62, 0, 0, 0};
                    command = kLoopAndDelay[row] != 0 ? 0xE : 0x9; // 900 reuses an offset
                    parameter = kLoopAndDelay[row];
                }
                // The sample number is split around the twelve-bit period: its high half goes
                // here, its low half above the command. Row 0 of channel 0, with sample 1, period
                // 856 and command 0, is stored as 03 58 10 23.
                cell[0] = static_cast<uint8_t>((sample & 0xF0) | period >> 8);
                cell[1] = static_cast<uint8_t>(period);
                cell[2] = static_cast<uint8_t>((sample & 0x0F) << 4 | command);
                cell[3] = parameter;
            }
        }
        bytes.insert(bytes.end(), cells.begin(), cells.end());
    }
    // Sample data follows the patterns in sample order, 384 bytes in all. The last 128 belong to
    // the second sample, so a file cut by 100 bytes keeps its patterns and the first sample whole.
    for (uint32_t words : sampleWords)
        for (uint32_t i = 0; i < 2 * words; ++i)
            bytes.push_back(static_cast<uint8_t>(i * 5));
    return bytes;
}

void WriteModuleSeeds(const fs::path& folder)
{
    for (const ModuleLayout& layout : kModuleLayouts) {
        std::string name = layout.tag ? layout.tag : "fifteen_instruments";
        for (char& c : name)
            if (c == '.' || c == '!')
                c = '_';
        const Bytes module = Module(layout);
        WriteSeed(folder, name + ".mod", module);
        // Sample data missing at the end of the file.
        WriteSeed(folder, name + "_cut.mod", Bytes(module.begin(), module.end() - 100));
    }
    // One byte short of the tagged header, yet longer than the 600 bytes of the 15-instrument one.
    WriteSeed(folder, "too_short.mod", Bytes(1083, 0));
}

// --- headless scripts ------------------------------------------------------------------------

void WriteScriptSeeds(const fs::path& folder, const std::vector<fs::path>& scripts)
{
    // The parent folder's name goes in front, so that scripts with the same file name in different
    // folders do not overwrite each other.
    for (const fs::path& script : scripts)
        WriteSeed(folder,
                  script.parent_path().filename().string() + "_" + script.filename().string(),
                  ReadWhole(script));
    // These first two lines end in CR LF and the rest in LF alone, which gives the parser both
    // line ends in one text.
    std::string keys = "# every key name\r\nwait 10\n";
    for (const char* name : {"esc",  "enter", "backspace", "tab", "space", "up",   "down",
                             "left", "right", "home",      "end", "pgup",  "pgdn", "ins",
                             "del",  "f1",    "f10",       "f11", "f12",   "a",    "~"})
        keys += std::string("key ") + name + "\n";
    // Adds typed text with a comma and capitals, a line of blanks, a tab before a command, a wait
    // of 0 and a wait too long for 32 bits.
    keys += "type Hello, zORV!\n  \n\twait 0\nshot a.png\ndump b.dump\nwait 999999999999\n";
    WriteSeed(folder, "every_key.script", keys);
}

} // namespace

int main(int argc, char** argv)
{
    // Scripts are optional: with exactly two arguments the range from argv + 3 is empty and only
    // the built-in script is written. Wrong usage ends with 2, a refused seed song with 1.
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_seed_corpus FOLDER MUSIC_FILE [SCRIPT...]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    WriteMusicSeeds(folder / "music_loader", argv[2]);
    WriteBlasterSeeds(folder / "blaster_settings");
    WriteModuleSeeds(folder / "module_reader");
    WriteScriptSeeds(folder / "headless_script", std::vector<fs::path>(argv + 3, argv + argc));
    return 0;
}
