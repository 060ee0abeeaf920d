/*
 * Checks the song compiler from source text to finished file. One small source is compiled and its
 * settings, cells and synthesised samples are compared with values worked out by hand; a table of
 * faulty sources then checks that each is refused with a message naming the mistake. The last two
 * tests take the real song through CompileSong and EncodeDsmf, first twice over to compare the
 * bytes, then against the music file in the assets. That file therefore has to be rebuilt whenever
 * a change to the source, the compiler or the writer alters the bytes.
 */
#include "tools/song_compiler/song_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "lib/dsmf/dsmf_writer.h"
#include "tests/whole_file.h"

namespace {

// Each oddity here has a check below: instrument 2 is missing, pattern 01 stands before pattern
// 00, rows are left out, and one cell is blank. Changing a number means changing the expectations
// worked out from it.
const char* const kSmallSource = R"(# a comment line
song tiny tune
channels 3
speed 4
tempo 150
master 40
pan 20 60 C0
order 01 00 255

instrument 01 beep
    rate 8000 volume 50 length 0.01
    square level 1 pitch 1000 decay 0.005
end

instrument 03 drone  # instrument 2 is left empty
    rate 16000 cycle 32 lead 2 loop 8 attack 0.001 sustain 0.5 lowpass 3000
    sine level 1
    triangle level 0.5 detune 1
end

instrument 04 buzz
    rate 8000 cycle 16 lead 0 loop 4
    pulse level 1 width 0.2
end

pattern 01
00 | C-4 01 .. ... | C#5 03 64 A0F
05 | ... .. 12 ... |               | B-7 .. .. E93
63 | ... .. .. B00
end
pattern 00
end
)";

// Reports a failed compile without ending the test, since a helper that returns a value cannot use
// ASSERT. The checks that follow then run on an incomplete song.
DsmfSong Compile(const std::string& source)
{
    DsmfSong song;
    std::string error;
    EXPECT_TRUE(CompileSong(source, song, error)) << error;
    return song;
}

TEST(SongCompiler, ReadsSettingsOrdersAndCells)
{
    DsmfSong song = Compile(kSmallSource);
    EXPECT_EQ(song.name, "tiny tune");
    EXPECT_EQ(song.channelCount, 3);
    EXPECT_EQ(song.initialSpeed, 4);
    EXPECT_EQ(song.initialTempo, 150);
    EXPECT_EQ(song.masterVolume, 40);
    // Pannings in the source are hexadecimal, while the volumes and order numbers below are
    // decimal.
    EXPECT_EQ(song.channelPan[0], 0x20);
    EXPECT_EQ(song.channelPan[2], 0xC0);
    EXPECT_EQ(song.channelPan[3], 0x40); // unnamed channels start in the centre
    EXPECT_EQ(song.orderList, (std::vector<uint8_t>{1, 0, 255}));
    ASSERT_EQ(song.patterns.size(), 2u);

    // Patterns are found by their number and not by their place in the source, where 01 comes
    // first.
    const DsmfPattern& pattern = song.patterns[1];
    const DsmfEvent& first = pattern.rows[0][0];
    EXPECT_EQ(first.note, 49); // C-4 plays a sample at its rate
    EXPECT_EQ(first.instrument, 1);
    EXPECT_FALSE(first.volume);
    EXPECT_FALSE(first.effect);
    const DsmfEvent& sharp = pattern.rows[0][1];
    // Notes count semitones from C-4 at 49: C#5 is an octave and one more, 49 + 12 + 1 = 62. B-7
    // is three octaves and eleven more, 49 + 36 + 11 = 96.
    EXPECT_EQ(sharp.note, 62);
    EXPECT_EQ(sharp.instrument, 3);
    EXPECT_EQ(sharp.volume, 64);
    ASSERT_TRUE(sharp.effect);
    EXPECT_EQ(sharp.effect->command, 0xA);
    EXPECT_EQ(sharp.effect->parameter, 0x0F);
    EXPECT_EQ(pattern.rows[5][0].volume, 12);
    EXPECT_TRUE(pattern.rows[5][1].Empty()); // a blank cell
    EXPECT_EQ(pattern.rows[5][2].note, 96);  // B-7, the highest note
    // The first digit of E93 is the command, the other two are the parameter.
    EXPECT_EQ(pattern.rows[5][2].effect->command, 0xE);
    EXPECT_EQ(pattern.rows[5][2].effect->parameter, 0x93);
    EXPECT_EQ(pattern.rows[63][0].effect->command, 0xB);
    for (int row : {1, 2, 3, 4, 6, 62})
        for (const DsmfEvent& event : pattern.rows[row])
            EXPECT_TRUE(event.Empty()) << "row " << row;
}

TEST(SongCompiler, SynthesisesOneShotAndSeamlessLoopedInstruments)
{
    DsmfSong song = Compile(kSmallSource);
    // Instrument n sits at index n - 1, and the gap at 2 is kept as an empty entry so that the
    // numbers in the cells still fit.
    ASSERT_EQ(song.instruments.size(), 4u);
    const DsmfInstrument& beep = song.instruments[0];
    EXPECT_EQ(beep.name, "beep");
    EXPECT_EQ(beep.volume, 50);
    EXPECT_EQ(beep.rate, 8000);
    // 0.01 seconds at a rate of 8000 are 80 samples.
    EXPECT_EQ(beep.samples.size(), 80u);
    EXPECT_FALSE(beep.loop);
    EXPECT_EQ(beep.samples.back(), 0); // faded out, no click at the end
    EXPECT_TRUE(song.instruments[1].samples.empty());

    const DsmfInstrument& drone = song.instruments[2];
    ASSERT_TRUE(drone.loop);
    // Lead and loop are counted in cycles of 32 samples: two cycles before the loop put its start
    // at 64, and eight in it put its end at 320. The end is one past the last sample.
    EXPECT_EQ(drone.loop->start, 2u * 32);
    EXPECT_EQ(drone.loop->end, 10u * 32);
    EXPECT_EQ(drone.samples.size(), drone.loop->end);
    EXPECT_EQ(drone.samples[0], 0); // the attack starts from silence
    // The step across the seam is no larger than the steps inside the loop.
    int largestStep = 0;
    // Neighbouring samples inside the loop give the measure for the seam, where the player goes
    // from sample 319 back to sample 64. A larger step there would be heard as a click in each
    // round.
    for (uint32_t i = drone.loop->start + 1; i < drone.loop->end; ++i)
        largestStep = std::max(largestStep, std::abs(drone.samples[i] - drone.samples[i - 1]));
    int seam = std::abs(drone.samples[drone.loop->start] - drone.samples[drone.loop->end - 1]);
    EXPECT_LE(seam, largestStep);

    // A narrow pulse leans to one side; the loop is brought back to the midline.
    const DsmfInstrument& buzz = song.instruments[3];
    ASSERT_TRUE(buzz.loop);
    EXPECT_EQ(buzz.loop->start, 0u);
    // The pulse is high for a fifth of its cycle, so its plain average lies far from zero. The
    // mean over the whole sample has to come within one step of it.
    double sum = 0;
    for (int8_t sample : buzz.samples)
        sum += sample;
    EXPECT_LT(std::fabs(sum / static_cast<double>(buzz.samples.size())), 1.0);
    int peak = 0;
    for (int8_t sample : drone.samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    EXPECT_GE(peak, 110); // normalised near full scale
}

TEST(SongCompiler, ReportsTheLineOfEachMistake)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // Blank lines count, as the second entry shows, and a block without an end is reported at the
    // line that opens it. Mistakes that show once a whole instrument or song is put together name
    // the instrument, pattern or order position instead of a line.
    const Case cases[] = {
        {"channels 17\n", "line 1: channels takes one number from 1 to 16"},
        {"\ntempo fast\n", "line 2: tempo takes one number"},
        {"volume 3\n", "line 1: unknown setting 'volume'"},
        {"pattern 00\n00 | H-4 .. .. ...\nend\n", "line 2: 'H-4' is not a note"},
        {"pattern 00\n00 | C-4 01 ..\nend\n",
         "line 2: a cell is note, instrument, volume and effect"},
        {"pattern 00\n00 | C-4 .. 65 ...\nend\n", "line 2: '65' is not a volume"},
        {"pattern 00\n00 | C-4 .. .. G0\nend\n", "line 2: 'G0' is not an effect"},
        {"pattern 00\n64 | C-4 .. .. ...\nend\n", "line 2: a row starts with its number"},
        {"pattern 00\n01 |\n01 |\nend\n", "line 3: row 1 comes twice"},
        {"pattern 00\n00 | C-4 .. .. ...\n", "line 1: the block has no 'end'"},
        {"pattern 00\nend\npattern 00\nend\n", "line 3: pattern 0 comes twice"},
        {"instrument 01 x\n    saw level\nend\n", "line 2: settings come in pairs"},
        {"instrument 01 x\n    saw level loud\nend\n", "line 2: 'loud' is not a number"},
        {"instrument 01 x\n    saw colour 3\nend\n", "line 2: unknown setting 'colour'"},
        {"instrument 01 x\n    cycle 2.5\nend\n", "line 2: cycle takes a whole number"},
        {"instrument 01 x\n    rate 1e20\nend\n", "line 2: rate takes a whole number"},
        {"instrument 01 x\n    gain nan\nend\n", "line 2: 'nan' is not a number"},
        {"instrument 01 x\n    loop 4 cycle 8\n    saw octave 9\nend\n",
         "instrument x: a layer's octave lies outside -8 to 8"},
        {"instrument 01 x\n    volume 65\nend\n", "line 2: the volume runs from 0 to 64"},
        {"instrument 101 x\nend\n", "line 1: instrument takes a number from 1 to 100"},
        {"instrument 01 x\n    length 0.1\nend\norder 00\npattern 00\nend\n",
         "instrument x: no layers"},
        {"instrument 01 x\n    loop 4\n    saw level 1\nend\n", "instrument x: a looped sound"},
        {"instrument 01 x\n    length 10\n    noise level 1\nend\n",
         "instrument x: the sample is longer than 65534 bytes"},
        {"instrument 01 x\n    length 0.1\n    sine level 1\nend\n",
         "instrument x: a tone without a pitch"},
        {"order 01\npattern 00\nend\n", "order position 0 names pattern 1"},
        {"channels 2\norder 00\npattern 00\n00 | | | C-4 .. .. ...\nend\n",
         "pattern 0, row 0: channel 2 is used, but the song has 2 channels"},
        {"order 00\npattern 00\n00 | C-4 02 .. ...\nend\n", "instrument 2 does not exist"},
    };
    for (const Case& c : cases) {
        // Both are new for each case, so a message left by the case before cannot pass for this
        // one's.
        DsmfSong song;
        std::string error;
        EXPECT_FALSE(CompileSong(c.source, song, error)) << c.source;
        // The expected text may be just a part of the message, which is why some entries stop
        // after its first words.
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.source << "\ngave: " << error << "\nexpected: " << c.message;
    }
}

TEST(SongCompiler, TheSameSourceGivesTheSameBytes)
{
    std::string source = ReadWholeFile(std::string(ZORV_SOURCE_DIR) + "/assets/zorv_song.txt");
    std::vector<uint8_t> first, second;
    std::string error;
    // The same song object takes both compiles, so the bytes agree only if the second leaves
    // nothing of the first behind.
    DsmfSong song;
    ASSERT_TRUE(CompileSong(source, song, error)) << error;
    ASSERT_TRUE(EncodeDsmf(song, first, error)) << error;
    ASSERT_TRUE(CompileSong(source, song, error)) << error;
    ASSERT_TRUE(EncodeDsmf(song, second, error)) << error;
    EXPECT_EQ(first, second);
}

TEST(SongCompiler, CommittedMusicFileIsWhatItsSourceCompilesTo)
{
    std::string source = ReadWholeFile(std::string(ZORV_SOURCE_DIR) + "/assets/zorv_song.txt");
    std::string committed = ReadWholeFile(std::string(ZORV_SOURCE_DIR) + "/assets/zorv.dat");
    DsmfSong song;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(CompileSong(source, song, error)) << error;
    ASSERT_TRUE(EncodeDsmf(song, bytes, error)) << error;
    // Comparing inside EXPECT_TRUE keeps the two binary files out of the failure message, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == committed)
        << "assets/zorv.dat is out of date: cmake --build build --target zorv_dat";
}

} // namespace
