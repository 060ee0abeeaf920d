// No card that answers, or no music file that can be read: the title screen runs silently,
// the timer is never taken over, and nothing is reported.
#include <algorithm>

#include "platform/sound_output.h"
#include "program_run.h"
#include "title/title_screen.h"

namespace faults {
namespace {

enum class SoundFault { kNoAudioDevice, kCardAtAnotherPort, kNoMusicFile, kUnreadableMusicFile };

struct SoundFaultCase {
    const char* name;
    SoundFault fault;
};

const SoundFaultCase kSoundFaultCases[] = {
    {"NoAudioDevice", SoundFault::kNoAudioDevice},
    {"CardAtAnotherPort", SoundFault::kCardAtAnotherPort},
    {"NoMusicFile", SoundFault::kNoMusicFile},
    {"UnreadableMusicFile", SoundFault::kUnreadableMusicFile},
};

class SoundFaultTest : public ProgramRunTest, public testing::WithParamInterface<SoundFaultCase> {};

void Arrange(SoundFault fault)
{
    switch (fault) {
    case SoundFault::kNoAudioDevice:
        // Boots the machine a second time, now without a card. BLASTER still names one at port
        // 220, where nothing answers.
        ResetQuietMachine(false);
        break;
    case SoundFault::kCardAtAnotherPort:
        host::SetEnvironment("BLASTER", "A240 I5 D1 T4");
        break;
    case SoundFault::kNoMusicFile:
        std::filesystem::remove("zorv.dat");
        break;
    case SoundFault::kUnreadableMusicFile:
        // Opens, but every read fails.
        std::filesystem::remove("zorv.dat");
        std::filesystem::create_directory("zorv.dat");
        break;
    }
}

TEST_P(SoundFaultTest, TheTitleScreenRunsSilently)
{
    Arrange(GetParam().fault);
    // Taken after Arrange, because two of the faults remove zorv.dat and one of them puts a
    // directory of that name in its place; the run must leave whatever stands here now.
    const std::set<std::string> filesBefore = Files();
    double rateOnTheTitleScreen = 0;
    uint8_t modeOnTheTitleScreen = 0;
    // Read in the middle of the run, since the rate and mode after the return would say nothing
    // about the title screen. Esc follows at 3001 ms, so this sample comes first.
    host::ScheduleAt(kTitleScreenUp * kMillisecond, [&] {
        rateOnTheTitleScreen = host::TimerRate();
        modeOnTheTitleScreen = host::VideoMode();
    });
    TypeAt(kTitleScreenUp + 1, {kKeyEsc});

    EXPECT_EQ(TitleScreenMain(), 0);
    EXPECT_EQ(modeOnTheTitleScreen, 0x13);
    // The rate the BIOS leaves the timer at: 1,193,182 Hz / 65,536.
    EXPECT_NEAR(rateOnTheTitleScreen, 18.2065, 0.001) << "the timer was taken over";
    const std::vector<int16_t>& played = host::PlayedSound();
    // Also true of an empty recording, so no sound at all and pure silence both pass.
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ(SoundOutputPlayedFrames(), 0u) << "the card still runs";
    // From position 0, rfind can match only at the very start, so a message printed before the
    // credits fails here.
    EXPECT_EQ(host::ConsoleTranscript().rfind("Tune by Ulm\n", 0), 0u) << "only the credits";
    EXPECT_EQ(host::LiveBlocks(), 0u);
    EXPECT_EQ(Files(), filesBefore);
}

INSTANTIATE_TEST_SUITE_P(Faults, SoundFaultTest, testing::ValuesIn(kSoundFaultCases),
                         [](const testing::TestParamInfo<SoundFaultCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

} // namespace
} // namespace faults
