/*
 * Tests the conversion of MOD-family modules into DSMF songs, in process and through the
 * command-line tool. Most tests build a module in memory, convert it and look into the song, the
 * findings or the refusal; one goes on to render the encoded song and measure its pitch. The
 * Mod2DsmfCommand tests run the tool in a shell and check its exit status, its printed text and
 * the files it leaves. Many messages are matched word for word, so new wording in the converter or
 * the tool needs a change here. Those messages count positions and rows from 0 but channels from
 * 1, while the code here indexes channels from 0.
 */
#include "lib/module_conversion/module_conversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "lib/dsmf/dsmf_writer.h"
#include "lib/dsmf/file_bytes.h"
#include "tests/command_run.h"
#include "tests/music_tools/module_builder.h"
#include "tests/whole_file.h"
#include "tools/zorv_render/kit_session.h"

namespace {

// Converts a module that is expected to be accepted. A refusal marks the test as failed but does
// not stop it, so the caller still gets a song, perhaps an empty one, and should assert on sizes
// before it indexes. The text of each finding is appended to `notes` when that is given.
DsmfSong Convert(const std::vector<uint8_t>& module, std::vector<std::string>* notes = nullptr)
{
    ModuleConversion conversion;
    std::string error;
    EXPECT_TRUE(ConvertModule(module, conversion, error)) << error;
    if (notes)
        for (const ConversionFinding& finding : conversion.findings)
            notes->push_back(finding.what);
    return conversion.song;
}

TEST(ModuleConversion, FourChannelSongKeepsOrdersSpeedTempoAndSoftenedPanning)
{
    ModuleBuilder builder("M.K.", 4);
    // Pattern 1 is the highest one named, so two patterns have to be stored and converted, though
    // the order list has three entries.
    builder.Orders({1, 0, 1});
    DsmfSong song = Convert(builder.Build(2));
    EXPECT_EQ(song.name, "test tune");
    EXPECT_EQ(song.channelCount, 4);
    EXPECT_EQ(song.orderList, (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_EQ(song.patterns.size(), 2u);
    EXPECT_EQ(song.instruments.size(), 31u);
    EXPECT_EQ(song.initialSpeed, 6);
    EXPECT_EQ(song.initialTempo, 125);
    // Channels 0 and 3 lean to one side and 1 and 2 to the other, 0x20 away from the centre of
    // 0x40.
    EXPECT_EQ(song.channelPan[0], 0x20);
    EXPECT_EQ(song.channelPan[1], 0x60);
    EXPECT_EQ(song.channelPan[2], 0x60);
    EXPECT_EQ(song.channelPan[3], 0x20);
    std::vector<uint8_t> bytes;
    std::string error;
    // The song must also be one that the writer accepts, not just one with the right fields.
    EXPECT_TRUE(EncodeDsmf(song, bytes, error)) << error;
}

TEST(ModuleConversion, EveryTagGivesItsChannelsAndPanning)
{
    struct Case {
        const char* tag;
        int channels;
        int blockWidth;
        size_t blocks;
    };
    // FLT8 is the odd one: its eight channels are stored as two blocks four channels wide, so it
    // needs two blocks for one pattern.
    const Case cases[] = {{"M.K.", 4, 4, 1},   {"M!K!", 4, 4, 1}, {"FLT4", 4, 4, 1},
                          {"4CHN", 4, 4, 1},   {"6CHN", 6, 6, 1}, {"8CHN", 8, 8, 1},
                          {"FLT8", 8, 4, 2},   {"CD81", 8, 8, 1}, {"OCTA", 8, 8, 1},
                          {"1CHN", 1, 1, 1},   {"9CHN", 9, 9, 1}, {"10CH", 10, 10, 1},
                          {"16CH", 16, 16, 1}, {"TDZ1", 1, 1, 1}, {"TDZ3", 3, 3, 1}};
    for (const Case& c : cases) {
        ModuleBuilder builder(c.tag, c.blockWidth);
        // Marks the last channel of the last block. For FLT8 that is channel 3 of block 1, which
        // has to come out as channel 7; for 16CH it is channel 15 of block 0.
        builder.Cell(c.blocks - 1, 7, c.blockWidth - 1, 1, 428, 0, 0);
        DsmfSong song = Convert(builder.Build(c.blocks));
        EXPECT_EQ(song.channelCount, c.channels) << c.tag;
        EXPECT_EQ(song.patterns[0].rows[7][c.channels - 1].note, 49) << c.tag;
        const uint8_t classic[4] = {0x20, 0x60, 0x60, 0x20};
        // The left, right, right, left order repeats every four channels, so channel 4 is panned
        // like channel 0. Channels the module does not have stay in the centre at 0x40.
        for (int channel = 0; channel < 16; ++channel)
            EXPECT_EQ(song.channelPan[channel], channel < c.channels ? classic[channel % 4] : 0x40)
                << c.tag << " channel " << channel;
    }
}

// Each period gets a row of its own in channel 0, so one conversion covers the whole table. In a
// tracker's table notes 48, 49 and 50 have periods 453, 428 and 404. So 441 is nearer to 453 and
// gives 48, 440 is nearer to 428 and gives 49, and 416 is 12 away from both 428 and 404 and gives
// the lower note, 49. Very small periods stop at note 96, and period 0 means no note.
TEST(ModuleConversion, PeriodsBecomeTheNearestNotes)
{
    struct Case {
        int period;
        int note;
    };
    // A cell holds 12 bits of period; the nearest note wins, a tie goes to the lower note.
    const Case cases[] = {{0, 0},    {856, 37}, {428, 49},  {113, 72}, {1712, 25},
                          {57, 84},  {430, 49}, {3424, 13}, {28, 96},  {4095, 10},
                          {441, 48}, {440, 49}, {416, 49},  {1, 96}};
    ModuleBuilder builder("M.K.", 4);
    for (size_t i = 0; i < std::size(cases); ++i)
        builder.Cell(0, static_cast<int>(i), 0, 1, cases[i].period, 0, 0);
    DsmfSong song = Convert(builder.Build(1));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(song.patterns[0].rows[i][0].note, cases[i].note) << "period " << cases[i].period;
}

// Effects keep the module's own command and parameter. For the extended command 0xE the parameter
// holds both the subcommand and its value, so 0xD2 is note delay by two ticks. Command 0 with
// parameter 0 is no effect at all, while command 0 with 0x37 is an arpeggio.
TEST(ModuleConversion, CellsCarrySampleNumbersAndEffectsAsTheyAre)
{
    ModuleBuilder builder("M.K.", 4);
    builder.Cell(0, 0, 0, 1, 428, 0x0, 0x37);  // arpeggio
    // Sample 17 is 0x11, so a converter that read just one of the two nibbles would give 1 or 16
    // instead.
    builder.Cell(0, 1, 1, 17, 0, 0xE, 0xD2);   // sample number in both nibbles, note delay
    builder.Cell(0, 2, 2, 31, 214, 0xF, 0x7D); // tempo
    builder.Cell(0, 3, 3, 0, 0, 0x8, 0xA4);    // panning, surround
    builder.Cell(0, 4, 0, 0, 0, 0x0, 0x00);    // nothing at all
    builder.Cell(0, 5, 1, 2, 0, 0xC, 0x20);    // instrument and volume, no note
    DsmfSong song = Convert(builder.Build(1));
    const DsmfPattern& pattern = song.patterns[0];
    struct Expected {
        int row, channel, note, instrument, command, parameter;
        bool effect;
    };
    const Expected expected[] = {{0, 0, 49, 1, 0x0, 0x37, true},  {1, 1, 0, 17, 0xE, 0xD2, true},
                                 {2, 2, 61, 31, 0xF, 0x7D, true}, {3, 3, 0, 0, 0x8, 0xA4, true},
                                 {4, 0, 0, 0, 0, 0, false},       {5, 1, 0, 2, 0xC, 0x20, true}};
    for (const Expected& e : expected) {
        const DsmfEvent& event = pattern.rows[e.row][e.channel];
        EXPECT_EQ(event.note, e.note) << "row " << e.row;
        EXPECT_EQ(event.instrument, e.instrument) << "row " << e.row;
        EXPECT_FALSE(event.volume) << "row " << e.row; // a module has no volume column
        // This has to stop the test on a mismatch, since the effect is read through just below.
        ASSERT_EQ(event.effect.has_value(), e.effect) << "row " << e.row;
        if (e.effect) {
            EXPECT_EQ(event.effect->command, e.command) << "row " << e.row;
            EXPECT_EQ(event.effect->parameter, e.parameter) << "row " << e.row;
        }
    }
}

// Finetune is a signed nibble in eighths of a semitone and becomes the rate 8363 * 2^(n/96): 1
// gives 8424, 7 gives 8797, 8 stands for -8 and gives 7894, and 15 stands for -1 and gives 8303.
// Repeats are given in words but come out in bytes, and volumes over 64 are brought down to 64.
TEST(ModuleConversion, SamplesKeepTheirDataVolumeLoopAndFinetuneAsRate)
{
    ModuleBuilder builder("M.K.", 4);
    // A repeat length of one word is how a module says that the sample does not loop.
    builder.Sample(1, {0, 10, -10, 127, -128, 1}, 0, 64, 0, 1);    // repeat of one word
    builder.Sample(2, std::vector<int8_t>(100, 3), 1, 40, 10, 20); // loop 20 to 60
    // The loop starts at byte 80 and would run to 120, past the 100 bytes there are, so its end
    // becomes 100. Volume 70 becomes 64.
    builder.Sample(3, std::vector<int8_t>(100, 4), 7, 70, 40, 20); // loop cut at the end
    builder.Sample(4, std::vector<int8_t>(8, 5), 8, 0, 0, 4);      // loop over it all
    // The repeat starts at byte 12 of an 8-byte sample, so there is nothing to loop and the loop
    // is dropped.
    builder.Sample(5, std::vector<int8_t>(8, 6), 15, 12, 6, 2);    // starts past the end
    DsmfSong song = Convert(builder.Build(1));
    struct Expected {
        uint16_t rate;
        uint8_t volume;
        bool looped;
        uint32_t loopStart, loopEnd;
        size_t length;
    };
    const Expected expected[] = {{8363, 64, false, 0, 0, 6},
                                 {8424, 40, true, 20, 60, 100},
                                 {8797, 64, true, 80, 100, 100},
                                 {7894, 0, true, 0, 8, 8},
                                 {8303, 12, false, 0, 0, 8}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DsmfInstrument& instrument = song.instruments[i];
        const Expected& e = expected[i];
        EXPECT_EQ(instrument.name, "sample " + std::to_string(i + 1));
        EXPECT_EQ(instrument.rate, e.rate) << i;
        EXPECT_EQ(instrument.volume, e.volume) << i;
        EXPECT_EQ(instrument.samples.size(), e.length) << i;
        ASSERT_EQ(instrument.loop.has_value(), e.looped) << i;
        if (e.looped) {
            EXPECT_EQ(instrument.loop->start, e.loopStart) << i;
            EXPECT_EQ(instrument.loop->end, e.loopEnd) << i;
        }
    }
    EXPECT_EQ(song.instruments[0].samples, (std::vector<int8_t>{0, 10, -10, 127, -128, 1}));
    // A sample slot without data still gives an instrument, so that sample numbers in the cells
    // keep their meaning.
    EXPECT_TRUE(song.instruments[5].samples.empty());
}

// Sample 1 is the only one with data, so the 10 bytes taken off the end of the module are its own.
// It claims 40 bytes and keeps 30, and its loop, which covered all 40, has to end at 30 too.
// Exactly one note is expected, naming the sample.
TEST(ModuleConversion, SampleDataShortOfItsLengthIsCutWithANote)
{
    ModuleBuilder builder("M.K.", 4);
    builder.Sample(1, std::vector<int8_t>(40, 1), 0, 64, 0, 20);
    std::vector<uint8_t> module = builder.Build(1);
    module.erase(module.end() - 10, module.end());
    std::vector<std::string> notes;
    DsmfSong song = Convert(module, &notes);
    EXPECT_EQ(song.instruments[0].samples.size(), 30u);
    ASSERT_TRUE(song.instruments[0].loop);
    EXPECT_EQ(song.instruments[0].loop->end, 30u);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("sample 1"), std::string::npos) << notes[0];
}

TEST(ModuleConversion, SamplesLongerThanTheFormatHoldsAreCut)
{
    ModuleBuilder builder("M.K.", 4);
    // 70000 bytes are 35000 words, which the module's 16-bit length field can hold, but the
    // converted sample stops at 65534 bytes. The end of the loop moves with it.
    builder.Sample(1, std::vector<int8_t>(70000, 1), 0, 64, 30000, 5000); // loop 60000 to 70000
    builder.Sample(2, {9, 9}, 0, 64, 0, 0);
    std::vector<std::string> notes;
    DsmfSong song = Convert(builder.Build(1), &notes);
    EXPECT_EQ(song.instruments[0].samples.size(), 65534u);
    EXPECT_EQ(song.instruments[0].loop->end, 65534u);
    // The next sample starts after the full 70000 stored bytes. Stepping on by the shortened
    // length would read the tail of sample 1 here.
    EXPECT_EQ(song.instruments[1].samples, (std::vector<int8_t>{9, 9})); // read from its place
    EXPECT_EQ(notes.size(), 1u);
}

TEST(ModuleConversion, SixChannelCellsLandOnTheirChannels)
{
    ModuleBuilder builder("6CHN", 6);
    // Row 10, channel 5 is cell 10 * 6 + 5 = 65 of the block. Read as if four channels wide, it
    // would land on row 16, channel 1.
    builder.Cell(0, 10, 5, 3, 428, 0xA, 0x04);
    DsmfSong song = Convert(builder.Build(1));
    EXPECT_EQ(song.patterns[0].rows[10][5].note, 49);
    EXPECT_EQ(song.patterns[0].rows[10][5].instrument, 3);
}

// Blocks 2p and 2p + 1 hold channels 0 to 3 and 4 to 7 of pattern p. The order table counts
// blocks, so its entries are halved: 2, 0, 2 becomes 1, 0, 1. Four blocks therefore make two
// patterns.
TEST(ModuleConversion, Flt8JoinsPairsOfFourChannelBlocks)
{
    ModuleBuilder builder("FLT8", 4);
    builder.Orders({2, 0, 2});
    builder.Cell(0, 0, 0, 1, 428, 0, 0);       // pattern 0, channel 0
    builder.Cell(1, 0, 1, 2, 214, 0, 0);       // pattern 0, channel 5
    builder.Cell(2, 63, 3, 3, 856, 0xD, 0x00); // pattern 1, channel 3
    builder.Cell(3, 63, 3, 4, 113, 0xB, 0x00); // pattern 1, channel 7
    DsmfSong song = Convert(builder.Build(4));
    EXPECT_EQ(song.orderList, (std::vector<uint8_t>{1, 0, 1}));
    ASSERT_EQ(song.patterns.size(), 2u);
    EXPECT_EQ(song.patterns[0].rows[0][0].instrument, 1);
    EXPECT_EQ(song.patterns[0].rows[0][5].instrument, 2);
    EXPECT_EQ(song.patterns[0].rows[0][5].note, 61);
    EXPECT_EQ(song.patterns[1].rows[63][3].note, 37);
    EXPECT_EQ(song.patterns[1].rows[63][7].note, 72);
    EXPECT_EQ(song.patterns[1].rows[63][7].effect->command, 0xB);
    // Channel 4 is the first one taken from block 1, whose cell 0 was left blank; it must not pick
    // up channel 0 of block 0.
    EXPECT_TRUE(song.patterns[0].rows[0][4].Empty());
}

// Sample data begins after the stored patterns, and their count comes from the highest entry in
// all 128 order positions. Here the song plays only position 0, but entry 5 names pattern 2, so
// three patterns are stored. Counting just the played part would read sample 1 out of pattern 1.
TEST(ModuleConversion, PatternsCountFromTheWholeOrderTable)
{
    ModuleBuilder builder("M.K.", 4);
    builder.Orders({0});
    builder.bytes[952 + 5] = 2; // beyond the song's length, still stored
    builder.Sample(1, {7, 7}, 0, 64, 0, 0);
    DsmfSong song = Convert(builder.Build(3));
    EXPECT_EQ(song.orderList, (std::vector<uint8_t>{0}));
    EXPECT_EQ(song.patterns.size(), 3u);
    EXPECT_EQ(song.instruments[0].samples, (std::vector<int8_t>{7, 7}));
}

// Each case must be refused with a message that holds the given text. Where the text names a
// number, that number comes from the case itself, such as the 17 channels of tag 17CH.
TEST(ModuleConversion, RefusesWhatIsNotSuchAModule)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"short", std::vector<uint8_t>(599, 0), "too short to be a module"});
    // One byte too short to hold a tag, which ends at byte 1084, so it can only be tried as a
    // 15-instrument module. Its song length of 0 rules that out as well.
    cases.push_back({"no tag", std::vector<uint8_t>(1083, 0), "no 15-instrument module"});
    cases.push_back({"other tag", ModuleBuilder("OKTA", 4).Build(1), "none of the tags"});
    cases.push_back({"17 channels", ModuleBuilder("17CH", 17).Build(1),
                     "a module of 17 channels (tag 17CH); a music file plays at most 16"});
    cases.push_back({"32 channels", ModuleBuilder("32CH", 32).Build(1), "32 channels"});
    {
        ModuleBuilder builder("M.K.", 4);
        builder.bytes[950] = 0;
        // Build returns a copy, so the same builder can be changed afterwards and used for the
        // next case.
        cases.push_back({"song length 0", builder.Build(1), "song length 0"});
        builder.bytes[950] = 129;
        cases.push_back({"song length 129", builder.Build(1), "song length 129"});
    }
    {
        ModuleBuilder builder("M.K.", 4);
        builder.Orders({0, 130});
        cases.push_back({"order 130", builder.Build(1), "order position 1 names pattern 130"});
    }
    {
        ModuleBuilder builder("M.K.", 4);
        builder.Orders({3});
        // Order entry 3 calls for patterns 0 to 3, but three are stored.
        cases.push_back({"missing patterns", builder.Build(3), "ends inside its 4 patterns"});
    }
    {
        ModuleBuilder builder("FLT8", 4);
        // One FLT8 pattern takes two blocks, and one is there.
        cases.push_back({"half an FLT8 pattern", builder.Build(1), "ends inside its 1 patterns"});
    }
    for (const Case& c : cases) {
        ModuleConversion conversion;
        std::string error;
        EXPECT_FALSE(ConvertModule(c.bytes, conversion, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// Tries every length from 0 bytes to the whole module. Orders 0 and 2 count blocks, so two
// patterns in four blocks of 1024 bytes are needed.
TEST(ModuleConversion, EveryCutOfAModuleConvertsOrIsRefusedWithoutReadingPastIt)
{
    ModuleBuilder builder("FLT8", 4);
    builder.Orders({0, 2});
    builder.Sample(1, std::vector<int8_t>(64, 1), 0, 64, 0, 32);
    builder.Sample(31, std::vector<int8_t>(30, 2), 0, 64, 0, 0);
    builder.Cell(3, 63, 3, 31, 113, 0xF, 0x20);
    std::vector<uint8_t> module = builder.Build(4);
    for (size_t size = 0; size <= module.size(); ++size) {
        // A copy of just this size, so that the sanitizers see any read beyond it.
        std::vector<uint8_t> cut(module.begin(), module.begin() + size);
        ModuleConversion conversion;
        std::string error;
        bool converted = ConvertModule(cut, conversion, error);
        // Missing sample data is only cut, but missing pattern data is refused. So the border lies
        // at the header plus four blocks, 1084 + 4096 = 5180 bytes; the 94 bytes of samples after
        // it may be missing in part or whole.
        EXPECT_EQ(converted, size >= 1084 + 4 * 1024) << size;
        // The error text must be empty on success and filled on each refusal.
        EXPECT_EQ(converted, error.empty()) << size;
    }
}

// With 15 sample headers the order table stands at byte 472 and the patterns at 600, in place of
// 952 and 1084. Sample 15 is the last one of this layout and both patterns are stored before its
// data, so reading it rightly depends on all of these places.
TEST(ModuleConversion, FifteenInstrumentModuleReadsItsSamplesAndPatternsFromTheirPlaces)
{
    ModuleBuilder builder(nullptr, 4);
    builder.Orders({1, 0});
    builder.Sample(15, {5, 6, 7, 8}, 0, 33, 0, 0);
    builder.Cell(1, 3, 2, 15, 214, 0xC, 0x20);
    builder.Cell(1, 4, 2, 16, 214, 0, 0); // no such sample in this layout
    DsmfSong song = Convert(builder.Build(2));
    EXPECT_EQ(song.orderList, (std::vector<uint8_t>{1, 0}));
    ASSERT_EQ(song.instruments.size(), 15u);
    EXPECT_EQ(song.instruments[14].samples, (std::vector<int8_t>{5, 6, 7, 8}));
    EXPECT_EQ(song.instruments[14].volume, 33);
    EXPECT_EQ(song.patterns[1].rows[3][2].instrument, 15);
    EXPECT_EQ(song.patterns[1].rows[3][2].note, 61);
    // The cell names sample 16, which has no instrument here, so its instrument becomes 0 instead
    // of an index past the end of the list.
    EXPECT_EQ(song.patterns[1].rows[4][2].instrument, 0);
}

// This layout has no tag, so a file counts as one only if its fields hold plausible values. Each
// case starts from a fresh builder and spoils a single byte, so that no check can hide behind
// another. A new check in the converter should get a line here.
TEST(ModuleConversion, FifteenInstrumentLayoutIsKnownByWhatItHolds)
{
    // Each of these breaks one thing a module of the first trackers always keeps.
    const std::function<void(ModuleBuilder&)> breaks[] = {
        [](ModuleBuilder& b) { b.bytes[470] = 0; },                // song length 0
        [](ModuleBuilder& b) { b.bytes[470] = 129; },              // song length 129
        [](ModuleBuilder& b) { b.bytes[472 + 100] = 128; },        // a pattern number of 128
        [](ModuleBuilder& b) { b.bytes[20 + 14 * 30 + 25] = 65; }, // a volume of 65
        [](ModuleBuilder& b) { b.bytes[20 + 3 * 30 + 24] = 16; },  // a finetune of 16
        [](ModuleBuilder& b) { b.bytes[5] = 7; },                  // a bell in the song's name
        [](ModuleBuilder& b) { b.bytes[20 + 30] = 0x80; },         // a sample name past ASCII
    };
    // The failure message is the index into `breaks`, counted from 0.
    for (size_t i = 0; i < std::size(breaks); ++i) {
        ModuleBuilder builder(nullptr, 4);
        breaks[i](builder);
        ModuleConversion conversion;
        std::string error;
        EXPECT_FALSE(ConvertModule(builder.Build(1), conversion, error)) << i;
        EXPECT_NE(error.find("no 15-instrument module"), std::string::npos) << i << ": " << error;
    }
}

// In a tracker, 900 uses the channel's last offset again. The converter writes that offset out:
// row 1 gets the 0x10 set in row 0, while row 2 stands in another channel, where none was set
// before, and keeps 0x00. E90 is dropped with or without a note, and the note under it stays. None
// of this changes what is heard, so the conversion still counts as faithful.
TEST(ModuleConversion, SampleOffsetOfZeroIsWrittenOutAsTheOffsetItReuses)
{
    struct Case {
        const char* what;
        bool looped; // a loop makes the song unrolled
    };
    for (const Case c : {Case{"kept in its patterns", false}, Case{"unrolled", true}}) {
        ModuleBuilder builder("M.K.", 4);
        // Offset 0x10 means 0x10 * 256 = 4096 bytes, so the sample has to be longer than that for
        // the offset to fall inside it.
        builder.Sample(1, std::vector<int8_t>(8192, 1), 0, 64, 0, 0);
        builder.Cell(0, 0, 0, 1, 428, 0x9, 0x10);
        builder.Cell(0, 1, 0, 1, 428, 0x9, 0x00); // reuses 0x10
        builder.Cell(0, 2, 1, 1, 428, 0x9, 0x00); // nothing to reuse: from the start
        builder.Cell(0, 3, 2, 1, 428, 0xE, 0x90); // retriggers nothing, starts the note
        builder.Cell(0, 4, 3, 0, 0, 0xE, 0x90);   // would restart the sample in zORV
        // E61 on row 5 plays rows 0 to 5 once more. Written out, the first pass takes rows 0 to 5
        // and the second takes 6 to 11, so the same checks hold six rows further down.
        if (c.looped)
            builder.Cell(0, 5, 0, 0, 0, 0xE, 0x61);
        // The break ends the pattern early, so the 13 unrolled rows still fit into one pattern.
        builder.Cell(0, 6, 1, 0, 0, 0xD, 0x00);
        ModuleConversion conversion;
        std::string error;
        ASSERT_TRUE(ConvertModule(builder.Build(1), conversion, error)) << error;
        ASSERT_EQ(conversion.song.patterns.size(), 1u) << c.what;
        // Without a loop both starts are 0 and the same rows are just checked twice.
        const DsmfPattern& pattern = conversion.song.patterns[0];
        // Unrolled, the loop's second time round starts at row 6.
        for (int start : {0, c.looped ? 6 : 0}) {
            ASSERT_TRUE(pattern.rows[start + 1][0].effect) << c.what;
            EXPECT_EQ(pattern.rows[start + 1][0].effect->parameter, 0x10) << c.what;
            ASSERT_TRUE(pattern.rows[start + 2][1].effect) << c.what;
            EXPECT_EQ(pattern.rows[start + 2][1].effect->parameter, 0x00) << c.what;
            EXPECT_FALSE(pattern.rows[start + 3][2].effect) << c.what;
            EXPECT_EQ(pattern.rows[start + 3][2].note, 49) << c.what;
            EXPECT_FALSE(pattern.rows[start + 4][3].effect) << c.what;
        }
        EXPECT_TRUE(ConversionFaithful(conversion)) << c.what;
    }
}

// EE2 in channel 1 holds row 0 for two more turns. The converter writes these as rows 1 and 2, so
// row 1 of the module, with its break, ends up as row 3. In the repeats, effects that work on
// every tick or once a turn are kept, while the note, the instrument and settings that act once
// are left out.
TEST(ModuleConversion, RepeatsOfADelayedRowGoOnWithTheirSlidesWithoutTheNote)
{
    // Row 0 is delayed twice over; a tracker repeats it with its slides but not its note.
    struct Cell {
        int sample, period, command, parameter;
        bool goesOn;
    };
    const Cell cells[] = {
        {1, 428, 0x1, 0x03, true},  // slide up
        {0, 0, 0xE, 0x12, true},    // fine slide up, once more in each repeat
        {1, 428, 0xE, 0x93, false}, // a retrigger under a note: the repeat's first tick is not one
        {0, 0, 0xE, 0x93, true},    // without a note, it is
        {1, 428, 0xC, 0x20, false}, // a volume acts once
        {0, 0, 0x4, 0x37, true},    // vibrato
        {0, 0, 0x8, 0x80, false},   // panning
        {0, 0, 0xE, 0xA1, true},    // fine volume up
    };
    for (const Cell& c : cells) {
        ModuleBuilder builder("M.K.", 4);
        builder.Cell(0, 0, 0, c.sample, c.period, c.command, c.parameter);
        builder.Cell(0, 0, 1, 0, 0, 0xE, 0xE2);
        builder.Cell(0, 1, 1, 0, 0, 0xD, 0x00);
        const DsmfSong song = Convert(builder.Build(1));
        ASSERT_EQ(song.patterns.size(), 1u);
        const auto& rows = song.patterns[0].rows;
        // Row 0 itself keeps its note: period 428 is note 49, and period 0 is none.
        EXPECT_EQ(rows[0][0].note, c.period ? 49 : 0) << c.command << " " << c.parameter;
        EXPECT_EQ(rows[0][0].instrument, c.sample) << c.command << " " << c.parameter;
        // Turns 1 and 2 are the rows added by the delay; row 0 is the first turn.
        for (int repeat = 1; repeat <= 2; ++repeat) {
            const DsmfEvent& event = rows[repeat][0];
            EXPECT_EQ(event.note, 0) << repeat;
            EXPECT_EQ(event.instrument, 0) << repeat;
            ASSERT_EQ(event.effect.has_value(), c.goesOn) << c.command << " " << c.parameter;
            if (c.goesOn) {
                EXPECT_EQ(event.effect->command, c.command);
                EXPECT_EQ(event.effect->parameter, c.parameter);
            }
            EXPECT_FALSE(rows[repeat][1].effect) << "the delay itself is written out";
        }
        EXPECT_FALSE(rows[0][1].effect) << "the delay itself is written out";
        // The written pattern ends where the break stood, and the song goes back to its start,
        // from the first channel with room for the jump.
        ASSERT_TRUE(rows[3][0].effect);
        // Command 0xB with parameter 0 is a jump to order position 0, which stands in for the D00
        // of the module.
        EXPECT_EQ(rows[3][0].effect->command, 0xB);
        EXPECT_EQ(rows[3][0].effect->parameter, 0);
    }
}

// Pattern 1 is played twice. At position 1 the last offset is the 0x10 of pattern 0, but at
// position 3 it is the 0x20 of pattern 2. One written pattern can hold one of them, so the first
// is kept and the second is reported as a loss.
TEST(ModuleConversion, SampleOffsetReachedWithTwoLastOffsetsKeepsTheFirstAndSaysSo)
{
    ModuleBuilder builder("M.K.", 4);
    builder.Orders({0, 1, 2, 1});
    builder.Cell(0, 0, 0, 1, 428, 0x9, 0x10);
    // The break leaves one row in each pattern, and it stands in channel 1 to keep channel 0 free
    // for the offset.
    builder.Cell(0, 0, 1, 0, 0, 0xD, 0x00);
    builder.Cell(1, 0, 0, 1, 428, 0x9, 0x00);
    builder.Cell(1, 0, 1, 0, 0, 0xD, 0x00);
    builder.Cell(2, 0, 0, 1, 428, 0x9, 0x20);
    builder.Cell(2, 0, 1, 0, 0, 0xD, 0x00);
    ModuleConversion conversion;
    std::string error;
    ASSERT_TRUE(ConvertModule(builder.Build(3), conversion, error)) << error;
    EXPECT_EQ(conversion.song.patterns[1].rows[0][0].effect->parameter, 0x10);
    // Unlike an offset written out with a single meaning, this one sounds wrong at position 3, so
    // the song is not faithful.
    EXPECT_FALSE(ConversionFaithful(conversion));
    const std::vector<std::string> summary = ConversionSummary(conversion);
    EXPECT_EQ(summary.back(), "900 sample offset at 1 place, first at position 3 row 0 channel 1: "
                              "reached with two different last offsets; the first is written");
}

// Puts one example of each loss into four rows and compares the whole summary, so order, wording
// and counts are all fixed and an extra line fails too. After the playing time and the sample
// note, the lines follow the kinds of effect and not the places: E3x comes before E4x although E4x
// stands in an earlier channel.
TEST(ModuleConversion, SummaryNamesEachEffectTheFileCannotCarryWithItsCountAndFirstPlace)
{
    ModuleBuilder builder("M.K.", 4);
    // Both samples loop, so they are still sounding when row 1 changes the instrument; a sample
    // that had run out would not be a case of that finding.
    builder.Sample(1, std::vector<int8_t>(64, 20), 0, 64, 0, 32);
    builder.Sample(2, std::vector<int8_t>(64, -20), 0, 64, 0, 32);
    builder.Cell(0, 0, 0, 1, 428, 0xE, 0x41); // vibrato waveform
    builder.Cell(0, 0, 1, 1, 428, 0xE, 0x31); // glissando
    builder.Cell(0, 0, 2, 1, 428, 0xF, 0x06); // speed...
    // Speed 6 and tempo 125 are the values a song starts with, so these cells raise the finding
    // without changing the playing time.
    builder.Cell(0, 0, 3, 0, 0, 0xF, 0x7D);   // ...and tempo
    builder.Cell(0, 1, 0, 2, 0, 0x0, 0x00);   // another instrument, no note
    builder.Cell(0, 1, 1, 2, 214, 0x3, 0x10); // a slide to another instrument
    builder.Cell(0, 1, 2, 1, 214, 0x5, 0x01); // a note under 5xy
    builder.Cell(0, 1, 3, 0, 0, 0xE, 0x71);   // tremolo waveform
    // In a row of 6 ticks, a retrigger every 2 ticks falls on ticks 2 and 4, but the music file
    // plays only the first. Every 3 ticks falls on tick 3 alone, so the E93 on row 3 is played
    // rightly and is not counted.
    builder.Cell(0, 2, 0, 0, 0, 0xE, 0x92);   // retriggers twice in a row of 6 ticks
    builder.Cell(0, 2, 1, 0, 0, 0xE, 0x01);   // filter
    builder.Cell(0, 2, 2, 0, 0, 0xE, 0xF1);   // invert loop
    builder.Cell(0, 2, 3, 0, 0, 0xE, 0x81);
    builder.Cell(0, 3, 0, 0, 0, 0xF, 0x00); // stops the song in ProTracker
    // Two E3x cells make one line with a count of 2, and the place given is the first.
    builder.Cell(0, 3, 1, 0, 0, 0xE, 0x32); // a second glissando
    builder.Cell(0, 3, 2, 0, 0, 0xE, 0x93); // three ticks: once in a row of 6
    builder.Cell(0, 3, 3, 0, 0, 0xD, 0x00);
    std::vector<uint8_t> module = builder.Build(1);
    // Takes the end off sample 2, the last one with data, which gives the line about 10 missing
    // bytes.
    module.resize(module.size() - 10);
    ModuleConversion conversion;
    std::string error;
    ASSERT_TRUE(ConvertModule(module, conversion, error)) << error;
    const std::vector<std::string> expected = {
        "0:00.48 as a tracker plays it, 0:00.48 in zORV; then it starts again at position 0 row 0",
        "sample 2: the file ends 10 bytes short",
        "E3x glissando at 2 places, first at position 0 row 0 channel 2: not played",
        "E4x vibrato waveform at 1 place, first at position 0 row 0 channel 1: not played: the "
        "vibrato stays a sine",
        "E7x tremolo waveform at 1 place, first at position 0 row 1 channel 4: not played: the "
        "tremolo stays a sine",
        "E9x retrigger at 1 place, first at position 0 row 2 channel 1: retriggers once on tick "
        "x, where a tracker retriggers every x ticks",
        "an instrument change without a note under a sounding sample at 1 place, first at "
        "position 0 row 1 channel 1: the sounding sample goes on, where a tracker changes to the "
        "new one",
        "a note with 3xx or 5xy and a new instrument at 1 place, first at position 0 row 1 "
        "channel 2: the slide goes on with the sounding sample, where a tracker changes to the "
        "new one",
        "a note with 5xy at 1 place, first at position 0 row 1 channel 3: starts anew, where a "
        "tracker slides to it",
        "speed and tempo set on the same row at 1 place, first at position 0 row 0 channel 4: "
        "both taken, as ProTracker does",
        "F00 speed 0 at 1 place, first at position 0 row 3 channel 1: not played: ProTracker "
        "stops the song there, zORV plays on",
        "E0x filter at 1 place, first at position 0 row 2 channel 2: not played",
        "EFx invert loop at 1 place, first at position 0 row 2 channel 3: not played",
        "E8x at 1 place, first at position 0 row 2 channel 4: not played",
    };
    EXPECT_EQ(ConversionSummary(conversion), expected);
    EXPECT_FALSE(ConversionFaithful(conversion));
}

// The first E61 jumps back once and then lets the song pass with the count at 0. The second E61
// sets the count to 1 and jumps back, and the first one uses that up on the way, so the second
// finds 0 again each time. Such loops cannot be unrolled, so they are left out, and zORV plays the
// four rows once, in 0.48 seconds.
TEST(ModuleConversion, SummarySaysWhenTheLoopsNeverLetTheSongEnd)
{
    // The second E61 finds the count run out and starts it again, for ever.
    ModuleBuilder builder("M.K.", 4);
    builder.Cell(0, 1, 0, 0, 0, 0xE, 0x61);
    builder.Cell(0, 2, 0, 0, 0, 0xE, 0x61);
    builder.Cell(0, 3, 1, 0, 0, 0xD, 0x00);
    ModuleConversion conversion;
    std::string error;
    ASSERT_TRUE(ConvertModule(builder.Build(1), conversion, error)) << error;
    const std::vector<std::string> expected = {
        "endless as a tracker plays it, its pattern loops never ending; 0:00.48 in zORV",
        "E6x pattern loop at 2 places, first at position 0 row 1 channel 1: not played: they "
        "never end",
    };
    EXPECT_EQ(ConversionSummary(conversion), expected);
}

// Follows the pitch from the module through the encoded file to rendered sound, so a wrong rate,
// note or loop length shows up as a wrong frequency. One loop is one cycle of the square, so the
// frequency is the byte rate divided by 32: 3579364 / 214 / 32 is about 522.7 hertz.
TEST(ModuleConversion, ConvertedModulePlaysAtTheModulesPitch)
{
    // A looped square of 32 bytes: a period p sounds 3579364 / p bytes a second, and a
    // finetune shifts the period as a tracker's finetuned table would.
    struct Case {
        int finetune;
        int period;
        double hertz;
    };
    const Case cases[] = {{0, 214, 3579364.0 / 214 / 32},
                          {1, 214, 3579364.0 / 212 / 32},
                          {15, 428, 3579364.0 / 431 / 32},
                          {8, 856, 3579364.0 / 906 / 32}};
    std::vector<int8_t> square(32, 100);
    std::fill(square.begin() + 16, square.end(), -100);
    std::filesystem::path dir = std::filesystem::path(ZORV_BINARY_DIR) / "music_tools_pitch";
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        ModuleBuilder builder("M.K.", 4);
        // The repeat is given in words, so 16 covers all 32 bytes. A loop of another length would
        // change the pitch.
        builder.Sample(1, square, c.finetune, 64, 0, 16);
        builder.Cell(0, 0, 0, 1, c.period, 0, 0);
        // The note is on row 0 and the 64 rows last 7.68 seconds, so it is not struck again within
        // the two seconds rendered.
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(EncodeDsmf(Convert(builder.Build(1)), file, error)) << error;
        std::string path = (dir / ("finetune" + std::to_string(c.finetune) + ".dat")).string();
        ASSERT_TRUE(SaveBytes(path, file, error)) << error;

        KitSession session(path);
        ASSERT_NE(session.Song(), nullptr) << session.Error();
        std::vector<int16_t> frames = session.Render(2 * kRenderRate);
        int rising = 0;
        // Counts upward zero crossings in the second second only, leaving out the start of the
        // note. Frames are interleaved stereo, so 2 * frame picks the first channel of each. Over
        // one second the count is the frequency itself, give or take an edge at either end.
        for (size_t frame = kRenderRate + 1; frame < 2u * kRenderRate; ++frame)
            rising += frames[2 * (frame - 1)] < 0 && frames[2 * frame] >= 0;
        EXPECT_NEAR(rising, c.hertz, 1.5) << "finetune " << c.finetune; // a second of edges
    }
}

// The tool itself: what it prints and what it leaves on disk.
class Mod2DsmfCommand : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    // A folder of each test's own, since the tests may run at the same time.
    void SetUp() override
    {
        dir = std::filesystem::path(ZORV_BINARY_DIR) / "music_tools_mod2dsmf" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left, since several tests check that an output file does not
        // exist.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::string path = (dir / name).string();
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete before the tool reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    // Runs the tool with these arguments (each quoted); answers its exit status and fills
    // `output` with what it printed, on standard output alone when `errors` is false.
    int Run(const std::vector<std::string>& arguments, std::string& output, bool errors = true)
    {
        std::string command = MOD2DSMF_COMMAND;
        // The single quotes keep spaces and shell characters as they are, but an argument that
        // itself held a single quote would break the command.
        for (const std::string& argument : arguments)
            command += " '" + argument + "'";
        command += errors ? " 2>&1" : " 2>/dev/null";
        CommandRun ran = RunShellCommand(command);
        // Appends, so a test that runs the tool more than once with the same string has to clear
        // it in between.
        output += ran.output;
        return ran.status;
    }

    int Run(const std::string& in, const std::string& out, std::string& output)
    {
        return Run({in, out}, output);
    }

    // A module with one glissando, which the music file does not play.
    std::string UnfaithfulModule()
    {
        // The glissando is in channel index 1, which the tool prints as channel 2.
        ModuleBuilder builder("M.K.", 4);
        builder.Cell(0, 0, 1, 0, 0, 0xE, 0x31);
        return Write("glissando.mod", builder.Build(1));
    }
};

// The printed text is compared whole, so this also shows that a faithful song gives one line and
// no findings. The time is 64 rows * 6 ticks * 0.02 seconds = 7.68. The file must match, byte for
// byte, what the same module gives when converted and encoded in process.
TEST_F(Mod2DsmfCommand, WritesTheConvertedSong)
{
    ModuleBuilder builder("8CHN", 8);
    builder.Sample(1, std::vector<int8_t>(64, 20), 3, 50, 0, 32);
    builder.Cell(0, 0, 7, 1, 428, 0x4, 0x37);
    std::vector<uint8_t> module = builder.Build(1);
    std::string out = (dir / "song.dat").string();
    std::string output;
    const std::string in = Write("song.mod", module);
    EXPECT_EQ(Run(in, out, output), 0) << output;
    EXPECT_EQ(output, "mod2dsmf: " + in +
                          ": 0:07.68 as a tracker plays it, 0:07.68 in zORV; then it starts "
                          "again at position 0 row 0\n");

    std::vector<uint8_t> bytes = ReadWholeFile<std::vector<uint8_t>>(out);
    std::vector<uint8_t> expected;
    std::string error;
    ASSERT_TRUE(EncodeDsmf(Convert(module), expected, error)) << error;
    EXPECT_EQ(bytes, expected);
}

TEST_F(Mod2DsmfCommand, RefusesANonModuleWithAMessageAndWritesNothing)
{
    // The letter x is 120, which would pass as a song length or a pattern number but is too high
    // for a finetune or a volume, and four of them are no known tag.
    std::vector<uint8_t> text(2000, 'x');
    std::string out = (dir / "song.dat").string();
    std::string output;
    // Status 1 means that the input could not be turned into a file; wrong arguments give 2.
    EXPECT_EQ(Run(Write("notes.txt", text), out, output), 1);
    EXPECT_NE(output.find("not a module of the MOD family"), std::string::npos) << output;
    EXPECT_NE(output.find("nothing written"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(out));

    output.clear();
    EXPECT_EQ(Run((dir / "missing.mod").string(), out, output), 1);
    EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(Mod2DsmfCommand, HelpGoesToStandardOutput)
{
    std::string output;
    // Standard error is thrown away here, so help printed there would leave the output empty and
    // fail the test.
    EXPECT_EQ(Run({"--help"}, output, false), 0);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the output begins with the usage line.
    EXPECT_EQ(output.rfind("usage: mod2dsmf [--strict] [--quiet] IN.mod OUT.dat\n", 0), 0u)
        << output;
    EXPECT_NE(output.find("--strict"), std::string::npos) << output;
    EXPECT_NE(output.find("--quiet"), std::string::npos) << output;
}

// Each case must give status 2, with the complaint first and the usage after it. The first case
// also has too few files, so it shows that an unknown option is reported ahead of a wrong count.
TEST_F(Mod2DsmfCommand, WrongArgumentsAreRefusedByName)
{
    const std::string in = Write("song.mod", ModuleBuilder("M.K.", 4).Build(1));
    const std::string out = (dir / "song.dat").string();
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus", "x.dat"}, "mod2dsmf: unknown option --bogus\n"},
        {{in, out, "-q"}, "mod2dsmf: unknown option -q\n"},
        {{"--quiet", in, "--quiet", out}, "mod2dsmf: --quiet is given twice\n"},
        {{"--strict", "--strict", in, out}, "mod2dsmf: --strict is given twice\n"},
        {{in}, "mod2dsmf: an input module and an output file, please\n"},
        {{in, out, out}, "mod2dsmf: an input module and an output file, please\n"},
        {{}, "mod2dsmf: an input module and an output file, please\n"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(Run(c.arguments, output), 2) << c.message;
        EXPECT_EQ(output.rfind(c.message, 0), 0u) << output;
        EXPECT_NE(output.find("usage: mod2dsmf"), std::string::npos) << output;
    }
    // Several cases name a good input and this output, so this shows that the tool refuses them
    // before it writes.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Tries --quiet before, between and after the two file names. The empty output shows that it was
// taken as an option each time, and the files show that the names around it were still understood.
TEST_F(Mod2DsmfCommand, OptionsStandAnywhere)
{
    const std::string in = Write("song.mod", ModuleBuilder("M.K.", 4).Build(1));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--quiet", in, "a.dat"},
          std::vector<std::string>{in, "--quiet", "b.dat"},
          std::vector<std::string>{in, "c.dat", "--quiet"}}) {
        const std::string out = (dir / arguments.back()).string();
        std::vector<std::string> withPath = arguments;
        // Only the bare names a.dat, b.dat and c.dat are five characters long, so they alone get
        // the test's folder put in front; the input path and the option stay as they are.
        for (std::string& argument : withPath)
            if (argument.size() == 5 && argument.ends_with(".dat"))
                argument = (dir / argument).string();
        std::string output;
        EXPECT_EQ(Run(withPath, output), 0) << output;
        EXPECT_EQ(output, "");
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "a.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir / "b.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir / "c.dat"));
}

// A finding alone is no reason to refuse. The glissando is lost in the music file, so --strict
// stops with status 1, yet still prints what was lost. The pattern loop is reported too, but as it
// is written out in full the song sounds the same and the file is written.
TEST_F(Mod2DsmfCommand, StrictWritesOnlyWhatSoundsAsTheModuleDoes)
{
    const std::string unfaithful = UnfaithfulModule();
    const std::string out = (dir / "song.dat").string();
    std::string output;
    EXPECT_EQ(Run({"--strict", unfaithful, out}, output), 1);
    EXPECT_NE(output.find("E3x glissando at 1 place, first at position 0 row 0 channel 2: not "
                          "played\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(unfaithful + ": the music file would not sound as the module does; "
                                       "nothing written (--strict)\n"),
              std::string::npos)
        << output;
    // Also needed for the second half, where the same path must exist and so must not be left over
    // from here.
    EXPECT_FALSE(std::filesystem::exists(out));

    output.clear();
    ModuleBuilder loop("M.K.", 4);
    // E61 without a loop start goes back to row 0, so rows 0 to 3 are played twice.
    loop.Cell(0, 3, 0, 0, 0, 0xE, 0x61); // unrolled: it sounds as it does in a tracker
    EXPECT_EQ(Run({"--strict", Write("loop.mod", loop.Build(1)), out}, output), 0) << output;
    EXPECT_NE(output.find("E6x pattern loop at 1 place, first at position 0 row 3 channel 1: "
                          "unrolled into the order list\n"),
              std::string::npos)
        << output;
    EXPECT_TRUE(std::filesystem::exists(out));
}

// Quiet hides the time and the findings but does not change the result: without --strict the
// unfaithful module is still written, with status 0.
TEST_F(Mod2DsmfCommand, QuietKeepsOnlyErrors)
{
    const std::string out = (dir / "song.dat").string();
    std::string output;
    EXPECT_EQ(Run({"--quiet", UnfaithfulModule(), out}, output), 0);
    EXPECT_EQ(output, "");
    EXPECT_TRUE(std::filesystem::exists(out));

    output.clear();
    EXPECT_EQ(
        Run({"--quiet", "--strict", UnfaithfulModule(), (dir / "strict.dat").string()}, output), 1);
    // With both options, the line saying that nothing was written is an error and stays, while the
    // finding behind it is hidden.
    EXPECT_NE(output.find("nothing written (--strict)"), std::string::npos) << output;
    EXPECT_EQ(output.find("E3x"), std::string::npos) << output;

    output.clear();
    EXPECT_EQ(Run({"--quiet", (dir / "missing.mod").string(), out}, output), 1);
    EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
}

} // namespace
