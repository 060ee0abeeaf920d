// The song that ships in assets/zorv.dat: what an intro's music needs, and how it sounds
// through the kit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "tests/whole_file.h"
#include "tools/song_compiler/song_source.h"
#include "tools/zorv_render/kit_session.h"

namespace {

const std::string kAssets = std::string(ZORV_SOURCE_DIR) + "/assets/";

// EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. After a
// failed compile the caller still gets the song, in whatever state it was left.
DsmfSong CompiledSong()
{
    DsmfSong song;
    std::string error;
    EXPECT_TRUE(CompileSong(ReadWholeFile(kAssets + "zorv_song.txt"), song, error)) << error;
    return song;
}

TEST(ShippedSong, HasTheVoicesAndEffectsOfAnIntroTune)
{
    DsmfSong song = CompiledSong();
    EXPECT_GE(song.channelCount, 8);
    // Command 0 with parameter 0 does nothing and is not collected, so finding 0x0 in the set
    // means a real arpeggio.
    std::set<int> commands;
    for (const DsmfPattern& pattern : song.patterns)
        for (const DsmfRow& row : pattern.rows)
            for (const DsmfEvent& event : row)
                if (event.effect && (event.effect->command != 0 || event.effect->parameter != 0))
                    commands.insert(event.effect->command);
    for (int command : {0x0, 0x1, 0x2, 0x3, 0x4, 0xA})
        EXPECT_TRUE(commands.count(command)) << "command " << command << " unused";
    EXPECT_TRUE(commands.count(0xB) || commands.count(0xD)) << "no pattern jump";
    for (const DsmfInstrument& instrument : song.instruments) {
        EXPECT_GE(instrument.rate, 8363) << instrument.name;
        EXPECT_LE(instrument.rate, 16000) << instrument.name;
    }
    // The checks above look at the freshly compiled source; this one measures the music file
    // itself.
    EXPECT_LE(std::filesystem::file_size(kAssets + "zorv.dat"), 300u * 1024);
}

TEST(ShippedSong, PlaysOverAMinuteNeverSilentNeverClipped)
{
    KitSession session(kAssets + "zorv.dat");
    ASSERT_NE(session.Song(), nullptr) << session.Error();
    // The argument is the most frames to look through, so a result below it means that the pass
    // came to its end.
    uint32_t frames = session.PassFrames(10 * 60 * kRenderRate);
    EXPECT_GE(frames, 60u * kRenderRate);
    EXPECT_LT(frames, 10u * 60 * kRenderRate); // the pass ends: the song loops
    std::vector<int16_t> samples = session.Render(frames);

    // Every stretch of four seconds has something to hear; nothing reaches the rails.
    const size_t window = 2 * 4 * kRenderRate;
    double sum = 0;
    int peak = 0;
    // Left and right samples alternate, hence the 2 in the window. A rest shorter than four
    // seconds is not measured.
    for (size_t start = 0; start + window <= samples.size(); start += window) {
        double energy = 0;
        for (size_t i = start; i < start + window; ++i) {
            energy += static_cast<double>(samples[i]) * samples[i];
            sum += samples[i];
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        }
        double rms = std::sqrt(energy / window);
        // The bound is about 655 of 32768, over both sides together.
        EXPECT_GT(rms, 32768 * 0.02) << "quiet from " << start / 2 / kRenderRate << " s";
    }
    // Widening to int before abs lets a sample of -32768 count as 32768. The peak has to lie
    // between about 9830 and 31128.
    EXPECT_LT(peak, 32767 * 0.95);
    EXPECT_GT(peak, 32767 * 0.3);
    EXPECT_LT(std::fabs(sum / samples.size()), 200) << "the output leans off its midline";
}

} // namespace
