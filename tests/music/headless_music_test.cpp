// The whole program headless with its sound captured: the music fades in before the title
// screen shows, plays on through the title screen and the application form, and fades out
// to silence at the end. Without a card the same run shows the same screens in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "doubles/dsmf_builder.h"
#include "sound/sound_kit.h"
#include "tests/headless_run.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFadeSeconds = 256 * 0.005;
// After the fade-out's last step the card plays out what the kit mixed ahead of it.
constexpr double kFadeOutTail = kKitMixAheadMilliseconds / 1000.0;

struct Capture {
    uint32_t rate = 0;
    std::vector<int16_t> samples; // interleaved left, right

    double Seconds() const { return double(samples.size()) / 2 / rate; }

    // Root mean square of both channels between two moments, in seconds from the start.
    double Loudness(double from, double to) const
    {
        size_t first = size_t(from * rate) * 2;
        size_t last = std::min(samples.size(), size_t(to * rate) * 2);
        double sum = 0;
        for (size_t i = first; i < last; ++i) {
            sum += double(samples[i]) * samples[i];
        }
        return last > first ? std::sqrt(sum / double(last - first)) : 0;
    }
};

uint32_t Little(const std::string& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | uint8_t(bytes[at + i]);
    }
    return value;
}

// A 16-bit stereo PCM WAV file, read chunk by chunk.
Capture ReadWav(const fs::path& path)
{
    const std::string bytes = ReadWholeFile(path);
    Capture capture;
    EXPECT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t length = Little(bytes, at + 4, 4);
        const size_t payload = at + 8;
        if (id == "fmt ") {
            EXPECT_EQ(Little(bytes, payload + 2, 2), 2u) << "stereo";
            capture.rate = Little(bytes, payload + 4, 4);
            EXPECT_EQ(Little(bytes, payload + 14, 2), 16u) << "16-bit samples";
        } else if (id == "data") {
            const size_t end = std::min(bytes.size(), payload + length);
            for (size_t i = payload; i + 1 < end; i += 2) {
                capture.samples.push_back(int16_t(Little(bytes, i, 2)));
            }
        }
        at = payload + length + (length & 1);
    }
    return capture;
}

// The visit, in script time after the music has faded in: the title screen, the form with a
// nickname and every other answer left empty, the title screen again, then Esc.
const char kVisit[] = R"(wait 3000
dump title.dump
key enter
wait 500
type TESTER
key enter
)";

const char kVisitEnd[] = R"(wait 1000
dump form.dump
key space
wait 3000
dump title-again.dump
key esc
wait 6000
)";

// A song that holds one steady tone: a looped square wave at full channel volume, struck
// again at the start of every pass through its one pattern. Its loudness is the music
// volume and nothing else.
std::string SteadyToneSong()
{
    using doubles::Chunk;
    using doubles::LittleEndian16;
    using doubles::LittleEndian32;
    std::string header(192, '\0');
    header.replace(36, 2, LittleEndian16(1)); // one order position
    header.replace(42, 2, LittleEndian16(1)); // one channel
    header[45] = 64;                          // master volume
    header[46] = 6;                           // speed
    header[47] = 125;                         // tempo
    header[48] = 0x40;                        // channel 0 in the centre
    header[64] = 0;                           // pattern 0

    const uint32_t sampleLength = 64;
    std::string instrument(64, '\0');
    instrument.replace(13, 2, LittleEndian16(1 | 2)); // looped, signed
    instrument[15] = 64;
    instrument.replace(16, 4, LittleEndian32(sampleLength));
    instrument.replace(20, 4, LittleEndian32(0));
    instrument.replace(24, 4, LittleEndian32(sampleLength));
    instrument.replace(32, 2, LittleEndian16(8363));
    for (uint32_t i = 0; i < sampleLength; ++i) {
        instrument += char(i < sampleLength / 2 ? 64 : -64);
    }

    std::string rows = {char(0x80 | 0x40), char(49), char(1), char(0)}; // note 49, instrument 1
    rows += std::string(63, '\0');
    std::string pattern = LittleEndian16(uint16_t(2 + rows.size())) + rows;

    return doubles::Form(Chunk("SONG", header) + Chunk("INST", instrument) +
                         Chunk("PATT", pattern));
}

struct ZorvRun {
    fs::path folder;
    std::string console;
    Capture sound;
};

class HeadlessMusicTest : public ::testing::Test {
  protected:
    // Runs zorv headless on the visit in a scratch folder that holds the music file (none
    // when music is empty), with no data directory beneath it. With a
    // card the script first waits out the music's fade-in, which a run without one does not
    // have, so that both runs reach each screen at the same point of the visit.
    ZorvRun RunZorv(const std::string& name, const std::string& blaster, bool withFadeIn,
                    const std::string& music)
    {
        std::string script = withFadeIn ? "wait 1280\n" : "";
        script += kVisit;
        for (int answer = 1; answer < 21 + 2; ++answer) {
            script += "key enter\n";
        }
        script += kVisitEnd;

        const HeadlessRun headless =
            RunZorvHeadless(ZORV_BINARY_DIR "/zorv", {.name = "music_" + name,
                                                      .script = script,
                                                      .options = {"--wav", "sound.wav"},
                                                      .music = music,
                                                      .blaster = blaster});
        folders.push_back(headless.folder);
        EXPECT_EQ(headless.status, 0) << headless.errors;
        return {headless.folder, headless.console, ReadWav(headless.folder / "sound.wav")};
    }

    void TearDown() override
    {
        for (const fs::path& folder : folders) {
            fs::remove_all(folder);
        }
    }

    std::vector<fs::path> folders;
};

// The kit mixes a little ahead of the card, so what is heard lags the volume steps by up to
// this much.
constexpr double kMixLead = 0.05;

TEST_F(HeadlessMusicTest, ToneFadesInHoldsThroughTheVisitAndFadesOutToSilence)
{
    ZorvRun run = RunZorv("tone", "A220 I7 D1 T4", true, SteadyToneSong());
    const Capture& sound = run.sound;
    ASSERT_GT(sound.rate, 0u);
    const double end = sound.Seconds();
    ASSERT_GT(end, 10.0) << "the whole visit is heard";
    const double fadeOut = end - kFadeOutTail - kFadeSeconds;

    const double full = sound.Loudness(kFadeSeconds + kMixLead, fadeOut);
    ASSERT_GT(full, 1000.0);
    // Through the title screen, the form and the title screen again, the tone stays put.
    for (double from = kFadeSeconds + kMixLead; from + 0.1 <= fadeOut; from += 0.1) {
        EXPECT_NEAR(sound.Loudness(from, from + 0.1), full, full * 0.05) << "at " << from;
    }
    // Each eighth of a fade is heard at about the mean of its volume steps.
    const double eighth = kFadeSeconds / 8;
    for (int k = 0; k < 8; ++k) {
        const double rising = (k + 0.5) / 8 * full;
        EXPECT_NEAR(sound.Loudness(k * eighth + kMixLead, (k + 1) * eighth), rising, full * 0.08)
            << "fade-in eighth " << k;
        const double falling = (7.5 - k) / 8 * full;
        EXPECT_NEAR(sound.Loudness(fadeOut + k * eighth + kMixLead, fadeOut + (k + 1) * eighth),
                    falling, full * 0.08)
            << "fade-out eighth " << k;
    }
    EXPECT_LT(sound.Loudness(0, 0.005), full * 0.02) << "the music starts from silence";

    // The card stops only after it has played the frames mixed at volume 0: the tone dies
    // away through the fade's last steps, and the last frames are silence.
    const auto lastHeard = std::find_if(sound.samples.rbegin(), sound.samples.rend(),
                                        [](int16_t sample) { return sample != 0; });
    ASSERT_NE(lastHeard, sound.samples.rend());
    const double silentEnd = double(lastHeard - sound.samples.rbegin()) / 2 / sound.rate;
    EXPECT_GT(silentEnd, 0.002) << "the card stopped before it played volume 0";
    const double heardEnd = end - silentEnd;
    EXPECT_LT(sound.Loudness(heardEnd - 0.01, heardEnd), full * 4 / 256)
        << "the tone's last frames are louder than the fade's last steps";
}

// The real music plays through the visit. Without a card, or without the music file, the
// same visit shows the same screens and prints the same text, and nothing is heard.
TEST_F(HeadlessMusicTest, MusicFileRunAndSilentRunsShowTheSameScreens)
{
    const std::string music = ReadWholeFile(fs::path(ZORV_SOURCE_DIR) / "assets" / "zorv.dat");
    ZorvRun withCard = RunZorv("card", "A220 I7 D1 T4", true, music);
    const Capture& sound = withCard.sound;
    ASSERT_GT(sound.rate, 0u);
    const double steadyTo = sound.Seconds() - kFadeSeconds;
    const double steady = sound.Loudness(kFadeSeconds, steadyTo);
    ASSERT_GT(steady, 100.0) << "the music is heard";
    for (double from = kFadeSeconds; from + 1 <= steadyTo; from += 1) {
        EXPECT_GT(sound.Loudness(from, from + 1), steady / 10) << "a quiet second at " << from;
    }

    for (const ZorvRun& silent :
         {RunZorv("no_card", "", false, music), RunZorv("no_file", "A220 I7 D1 T4", false, "")}) {
        SCOPED_TRACE(silent.folder.filename().string());
        for (const char* dump : {"title.dump", "form.dump", "title-again.dump"}) {
            const std::string expected = ReadWholeFile(withCard.folder / dump);
            EXPECT_FALSE(expected.empty()) << dump;
            EXPECT_TRUE(expected == ReadWholeFile(silent.folder / dump)) << dump << " differs";
        }
        EXPECT_EQ(silent.console, withCard.console);
        EXPECT_NEAR(silent.sound.Seconds(),
                    withCard.sound.Seconds() - 2 * kFadeSeconds - kFadeOutTail, 0.01)
            << "a run without music has no fades";
        EXPECT_TRUE(std::all_of(silent.sound.samples.begin(), silent.sound.samples.end(),
                                [](int16_t sample) { return sample == 0; }));
    }
}

// The music file is read from the current directory when it has one, else from the data
// directory beneath it (assets/ for the build tree, or ZORV_DATA_DIR); with neither, one line
// on standard error says where it was looked for, and the run is silent. --seconds ends the
// run well.
struct DataRun {
    int status = -1;
    std::string errors;
    Capture sound;
};

class MusicFileLayersTest : public HeadlessMusicTest {
  protected:
    // Three seconds of zorv headless in a scratch folder, with the music file there when
    // music is not empty; dataDirectory, unless null, is ZORV_DATA_DIR.
    DataRun Run(const std::string& name, const std::string& music, const char* dataDirectory)
    {
        const HeadlessRun headless = RunZorvHeadless(
            ZORV_BINARY_DIR "/zorv",
            {.name = "music_layers_" + name,
             .options = {"--seconds", "3", "--wav", "sound.wav"},
             .music = music,
             .blaster = "A220 I7 D1 T4",
             .dataDirectory =
                 dataDirectory ? std::optional<std::string>(dataDirectory) : std::nullopt});
        folder = headless.folder;
        folders.push_back(folder);
        return {headless.status, headless.errors, ReadWav(folder / "sound.wav")};
    }

    fs::path folder; // the last run's
};

TEST_F(MusicFileLayersTest, CurrentDirectoryWinsOverTheDataDirectory)
{
    const DataRun shipped = Run("shipped", "", nullptr);
    EXPECT_EQ(shipped.status, 0);
    EXPECT_EQ(shipped.errors, "");
    EXPECT_NEAR(shipped.sound.Seconds(), 3.0, 0.001);
    EXPECT_GT(shipped.sound.Loudness(kFadeSeconds, 3), 100.0) << "the shipped music is heard";

    const DataRun own = Run("own", SteadyToneSong(), nullptr);
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(own.errors, "");
    EXPECT_GT(own.sound.Loudness(kFadeSeconds, 3), 1000.0);
    EXPECT_NE(own.sound.samples, shipped.sound.samples) << "the folder's own tune plays";

    const fs::path toneFolder = folder;
    const DataRun fromData = Run("from_data", "", toneFolder.c_str());
    EXPECT_EQ(fromData.status, 0);
    EXPECT_EQ(fromData.sound.samples, own.sound.samples) << "ZORV_DATA_DIR names the data";
}

TEST_F(MusicFileLayersTest, NoMusicFileAnywhereSaysWhereItLookedAndRunsSilently)
{
    const DataRun none = Run("none", "", "");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.errors, "zorv: no music file zorv.dat in " + fs::canonical(folder).string() +
                               "; running without music\n");
    EXPECT_NEAR(none.sound.Seconds(), 3.0, 0.001);
    EXPECT_EQ(none.sound.Loudness(0, 3), 0.0);

    const DataRun absent = Run("absent", "", "/nowhere");
    EXPECT_EQ(absent.errors, "zorv: no music file zorv.dat in " + fs::canonical(folder).string() +
                                 " or in /nowhere; running without music\n");
}

// A music file that the loader refuses gets a line too, with the loader's reason, and the run
// is silent.
TEST_F(MusicFileLayersTest, RefusedMusicFileSaysWhyAndRunsSilently)
{
    struct Refused {
        const char* name;
        std::string music;
        const char* reason;
    };
    const std::string wave = std::string("RIFF\x04\0\0\0WAVE", 12);
    for (const Refused& refused :
         {Refused{"wave", wave, "it is not a RIFF form of type DSMF"},
          Refused{"cut_short", SteadyToneSong().substr(0, 300), "it is cut short or damaged"},
          Refused{"too_short_for_a_form", "garbage", "it is cut short or damaged"}}) {
        const DataRun run = Run(refused.name, refused.music, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, std::string("zorv: the music file zorv.dat is refused: ") +
                                  refused.reason + "; running without music\n");
        EXPECT_EQ(run.sound.Loudness(0, 3), 0.0);
    }

    // From the data directory, the line names where the file was read.
    const fs::path lastFolder = folder;
    const DataRun fromData = Run("from_data_refused", "", lastFolder.c_str());
    EXPECT_EQ(fromData.errors, "zorv: the music file " + (lastFolder / "zorv.dat").string() +
                                   " is refused: it is cut short or damaged; running without "
                                   "music\n");
}

} // namespace
