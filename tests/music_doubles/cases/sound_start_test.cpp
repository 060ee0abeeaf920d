// The card's settings from BLASTER, and the sound start-up's way through the kit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "doubles/call_log.h"
#include "doubles/dsmf_builder.h"
#include "doubles/kit_double.h"
#include "doubles/music_fixture.h"
#include "doubles/platform_double.h"
#include "sound/music_file.h"
#include "sound/sound_start.h"

using namespace doubles;
using ::testing::ElementsAre;

namespace {

struct BlasterCase {
    std::optional<std::string> value; // nothing: the variable is not set
    uint16_t answer;
    uint16_t port = 0;
    uint8_t irq = 0;
    uint8_t dma = 0;
};

const BlasterCase kBlasterCases[] = {
    {"A220 I5 D1 T4", 1, 0x220, 5, 1},
    {"a220 i7 d3", 1, 0x220, 7, 3},
    {"A220I5D1", 1, 0x220, 5, 1}, // I is no hexadecimal digit, so the port ends before it
    {"A220D1 I5", 0},             // D1 is read as part of the port
    {"A220 I5", 0},
    {"", 0},
    {std::nullopt, 0},
    {"A220 I5 D1 H5 P330 T6 M220", 1, 0x220, 5, 1},
    {"A220 I5 T6D1", 0},         // the number after any other letter is read too: 6D1
    {"A=220 I5 D1", 1, 0, 5, 1}, // no digits after the A: port 0, which is not missing
    {"AFFFF I5 D1", 0},          // all ones in the port's 16 bits read as missing
    {"A220 I5 D1 I7", 1, 0x220, 7, 1},
    {"A220 I261 D1", 1, 0x220, 5, 1}, // 261 during the scan, its low 8 bits kept
    {"\tA0x240\tI10 D-0", 1, 0x240, 10, 0},
    // Numbers are read 32 bits wide on every build, past the range held at its end: 2^32 + 5
    // holds at 0x7FFFFFFF, whose low 16 bits read as missing, and never wraps round to 5.
    {"A220 I4294967301 D1", 0},
    {"A100000220 I5 D1", 0},
    {"A220 I5 D-4294967295", 1, 0x220, 5, 0}, // held at -2^31: low bits 0
    {"A220 I65541 D1", 1, 0x220, 5, 1},       // within 32 bits: the low bits as before
};

class BlasterTest : public MusicFixture, public ::testing::WithParamInterface<BlasterCase> {};

TEST_P(BlasterTest, ReadsTheCardSettings)
{
    const BlasterCase& blaster = GetParam();
    SetEnvironment("BLASTER", blaster.value);
    SoundCardSettings settings;
    std::memset(&settings, 0xAA, sizeof settings);
    ASSERT_EQ(ReadBlasterSettings(&settings), blaster.answer);
    if (blaster.answer == 0) {
        EXPECT_EQ(settings.kind, 0xAA) << "a refused value leaves the record untouched";
        EXPECT_EQ(settings.port, 0xAAAA);
        return;
    }
    EXPECT_EQ(settings.kind, kCardSoundBlasterPro);
    EXPECT_EQ(settings.reserved, 0);
    EXPECT_EQ(settings.port, blaster.port);
    EXPECT_EQ(settings.irq, blaster.irq);
    EXPECT_EQ(settings.dma, blaster.dma);
    EXPECT_EQ(settings.mixingRate, 22050);
}

INSTANTIATE_TEST_SUITE_P(Values, BlasterTest, ::testing::ValuesIn(kBlasterCases),
                         [](const auto& testCase) {
                             std::string name = testCase.param.value.value_or("Unset");
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return "Case" + std::to_string(testCase.index) + "_" + name;
                         });

// StartSound reads "zorv.dat" from the current folder: each test runs in its scratch folder.
class SoundStartTest : public MusicFixture {
  protected:
    void SetUp() override
    {
        MusicFixture::SetUp();
        Kit().started = false;
        SetEnvironment("BLASTER", "A220 I5 D1 T4");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous);
        MusicFixture::TearDown();
    }
    std::filesystem::path previous;
};

TEST_F(SoundStartTest, StartsTheDeviceThenLoadsTheSong)
{
    WriteFile("zorv.dat", Form(Chunk("INST", InstrumentPayload(16))));
    Song* song = StartSound(1);
    ASSERT_NE(song, nullptr);
    EXPECT_THAT(CallLog(), ElementsAre("KitStartDevice", "KitUploadSample"));
    EXPECT_TRUE(Kit().started);
    EXPECT_EQ(Kit().settings.port, 0x220);
    EXPECT_EQ(Kit().settings.kind, kCardSoundBlasterPro);
    FreeSong(song);
}

TEST_F(SoundStartTest, WithoutSettingsTheKitIsNeverCalled)
{
    SetEnvironment("BLASTER", "");
    EXPECT_EQ(StartSound(1), nullptr);
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(SoundStartTest, DeviceThatDoesNotStartGivesNoSong)
{
    WriteFile("zorv.dat", Form(""));
    Kit().startAnswer = -1;
    EXPECT_EQ(StartSound(1), nullptr);
    EXPECT_THAT(CallLog(), ElementsAre("KitStartDevice"));
}

// A device started for no song would never be stopped by anyone else.
TEST_F(SoundStartTest, DeviceIsStoppedWhenNoSongLoads)
{
    for (uint16_t loadMusic : {0, 1}) {
        SCOPED_TRACE(loadMusic);
        CallLog().clear();
        EXPECT_EQ(StartSound(loadMusic), nullptr);
        EXPECT_THAT(CallLog(), ElementsAre("KitStartDevice", "KitStopDevice"));
        EXPECT_FALSE(Kit().started);
    }
    EXPECT_EQ(LoadError, kLoadCannotOpen);
    EXPECT_EQ(LiveBlocks(), 0u);
}

} // namespace
