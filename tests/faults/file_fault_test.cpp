// A full disk or a directory the program may not write to while the form writes: the form
// says so, the music plays on, the title screen comes back, and neither a half-written
// application nor a temporary file is left; an earlier application of the name stays whole.
#include "program_run.h"
#include "title/title_screen.h"

namespace faults {
namespace {

// The application file the form writes for FormKeys("Racer").
constexpr int64_t kApplicationBytes = 864;

struct FileFaultCase {
    const char* name;
    bool creationFails;
    int64_t bytesBeforeTheDiskIsFull; // -1: never full
};

const FileFaultCase kFileFaultCases[] = {
    {"DirectoryNotWritable", true, -1},
    {"DiskFullAtTheFirstLine", false, 0},
    {"DiskFullAmongTheAnswers", false, 300},
    {"DiskFullAtTheLastByte", false, kApplicationBytes - 1},
};

class FileFaultTest : public ProgramRunTest, public testing::WithParamInterface<FileFaultCase> {};

constexpr uint64_t kAfterTheForm = kTitleScreenUp + 2000;

TEST_P(FileFaultTest, TheFormSaysSoAndTheProgramGoesOn)
{
    const FileFaultCase& fault = GetParam();
    std::ofstream("RACER.APP") << "the earlier application\n";
    host::FailFileCreation(fault.creationFails);
    host::FailFileWritesAfter(fault.bytesBeforeTheDiskIsFull);
    std::vector<uint16_t> keys = FormKeys("Racer");
    keys.insert(keys.begin(), kKeyEnter);
    TypeAt(kTitleScreenUp, keys);
    double rateAfterTheForm = 0;
    uint8_t modeAfterTheForm = 0;
    host::ScheduleAt(kAfterTheForm * kMillisecond, [&] {
        rateAfterTheForm = host::TimerRate();
        modeAfterTheForm = host::VideoMode();
    });
    TypeAt(kAfterTheForm + 1, {kKeyEsc});

    EXPECT_EQ(TitleScreenMain(), 0);
    EXPECT_NE(host::ConsoleTranscript().find("\nCould not write RACER.APP: "), std::string::npos);
    EXPECT_EQ(host::ConsoleTranscript().find("Application complete."), std::string::npos);
    EXPECT_NE(host::ConsoleTranscript().find("   -=zORV-1995=-   \n"), std::string::npos);
    EXPECT_NEAR(rateAfterTheForm, 70.0, 0.01) << "the music stopped";
    EXPECT_EQ(modeAfterTheForm, 0x13) << "the title screen did not come back";
    EXPECT_EQ(Files(), (std::set<std::string>{"RACER.APP", "zorv.dat"}));
    EXPECT_EQ(ReadWholeFile("RACER.APP"), "the earlier application\n");
    EXPECT_EQ(host::LiveBlocks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, FileFaultTest, testing::ValuesIn(kFileFaultCases),
                         [](const testing::TestParamInfo<FileFaultCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

// The disk holds exactly the application: it is written whole.
TEST_F(ProgramRunTest, ADiskWithRoomForExactlyTheApplicationTakesItWhole)
{
    host::FailFileWritesAfter(kApplicationBytes);
    std::vector<uint16_t> keys = FormKeys("Racer");
    keys.insert(keys.begin(), kKeyEnter);
    TypeAt(kTitleScreenUp, keys);
    TypeAt(kTitleScreenUp + 2000, {kKeyEsc});

    EXPECT_EQ(TitleScreenMain(), 0);
    EXPECT_NE(host::ConsoleTranscript().find("/dcc send RACER.APP"), std::string::npos);
    EXPECT_EQ(ReadWholeFile("RACER.APP").size(), static_cast<size_t>(kApplicationBytes));
    EXPECT_EQ(Files(), (std::set<std::string>{"RACER.APP", "zorv.dat"}));
}

} // namespace
} // namespace faults
