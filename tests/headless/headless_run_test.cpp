// The headless frontend running small programs: shots, dumps and the WAV capture, the time
// limit after the script, script errors before the start, and two runs giving the same bytes.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/console.h"
#include "platform/delay.h"
#include "platform/host/headless/headless_frontend.h"
#include "platform/ports.h"
#include "platform/sound_output.h"
#include "platform/video.h"
#include "tests/whole_file.h"

namespace {

namespace fs = std::filesystem;

bool programRan = false;

// Draws a picture, plays a rising tone ahead of the card, and leaves on Esc.
int PictureProgram()
{
    programRan = true;
    BiosSetVideoMode(kVideoMode19);
    PortOut(0x3C8, 200);
    PortOut(0x3C9, 63);
    PortOut(0x3C9, 0);
    PortOut(0x3C9, 21);
    for (int x = 0; x < 320; ++x)
        FrameBuffer()[100 * 320 + x] = 200;
    SoundOutputStart(0x220, 7, 1, 22050);
    int16_t frames[2 * 441];
    int16_t level = 0;
    int written = 0;
    for (;;) {
        while (written < static_cast<int>(SoundOutputPlayedFrames()) + 2000) {
            for (int i = 0; i < 441; ++i) {
                frames[i * 2] = level;
                frames[i * 2 + 1] = static_cast<int16_t>(-level);
                level = static_cast<int16_t>(level + 37);
            }
            SoundOutputWrite(frames, 441);
            written += 441;
        }
        if (ConsoleKeyWaiting() && ConsoleReadCode() == 27)
            break;
        DelayMilliseconds(2);
    }
    SoundOutputStop();
    BiosSetVideoMode(3);
    ConsolePrintf("bye\n");
    return 7;
}

std::vector<uint8_t> codesTaken;

// Takes no key for its first second, then every code as it comes, until Esc.
int LateReader()
{
    programRan = true;
    DelayMilliseconds(1000);
    for (uint8_t code; (code = ConsoleReadCode()) != 27;)
        codesTaken.push_back(code);
    return 0;
}

int EndlessProgram()
{
    programRan = true;
    for (;;)
        DelayMilliseconds(5);
}

class HeadlessRunTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        programRan = false;
        directory = fs::temp_directory_path() /
                    ("zorv_headless_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    std::string PathOf(const std::string& name) const { return (directory / name).string(); }

    std::string WriteScript(const std::string& text) const
    {
        const std::string path = PathOf("script.txt");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs PictureProgram with shots and dumps at 1 s, Esc at 1.5 s and a capture.
    int RunPicture(const std::string& prefix)
    {
        HeadlessOptions options;
        options.script = WriteScript("wait 1000\nshot " + PathOf(prefix + ".png") + "\ndump " +
                                     PathOf(prefix + ".dump") + "\nwait 500\nkey esc\n");
        options.wav = PathOf(prefix + ".wav");
        return RunHeadless(options, PictureProgram);
    }

    fs::path directory;
};

TEST_F(HeadlessRunTest, ShotDumpAndCaptureShowTheRun)
{
    ASSERT_EQ(RunPicture("run"), 7);

    const std::vector<uint8_t> dump = ReadWholeFile<std::vector<uint8_t>>(PathOf("run.dump"));
    ASSERT_EQ(dump.size(), 64000u + 768u);
    EXPECT_EQ(dump[100 * 320 + 5], 200);
    EXPECT_EQ(dump[99 * 320 + 5], 0);
    EXPECT_EQ(dump[64000 + 200 * 3], 63);
    EXPECT_EQ(dump[64000 + 200 * 3 + 2], 21);
    EXPECT_EQ(dump[64000 + 15 * 3], 63); // the default palette's white

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, PathOf("run.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    const uint8_t* pixel = &rgb[(100 * 320 + 5) * 3];
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 85);

    // The capture: 1.5 s of the run (Esc at 1.5 s ends it at once) at 22050 frames a second.
    const std::vector<uint8_t> wav = ReadWholeFile<std::vector<uint8_t>>(PathOf("run.wav"));
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    const uint32_t rate = wav[24] | wav[25] << 8 | wav[26] << 16;
    EXPECT_EQ(rate, 22050u);
    const uint32_t dataBytes = wav[40] | wav[41] << 8 | wav[42] << 16 | wav[43] << 24;
    EXPECT_EQ(dataBytes, wav.size() - 44);
    EXPECT_EQ(dataBytes, 33075u * 4);
    // The driver wrote ahead from the start, so the tone begins at the first frame.
    EXPECT_EQ(wav[44 + 4 * 100], static_cast<uint8_t>(100 * 37));
}

TEST_F(HeadlessRunTest, TwoRunsGiveTheSameBytes)
{
    ASSERT_EQ(RunPicture("first"), 7);
    ASSERT_EQ(RunPicture("second"), 7);
    for (const char* extension : {".png", ".dump", ".wav"}) {
        const std::vector<uint8_t> first =
            ReadWholeFile<std::vector<uint8_t>>(PathOf(std::string("first") + extension));
        EXPECT_FALSE(first.empty()) << extension;
        EXPECT_EQ(first,
                  ReadWholeFile<std::vector<uint8_t>>(PathOf(std::string("second") + extension)))
            << extension;
    }
}

TEST_F(HeadlessRunTest, TextModeDumpHoldsTheCells)
{
    HeadlessOptions options;
    options.script = WriteScript("wait 100\ndump " + PathOf("text.dump") + "\nkey esc\n");
    auto program = [] {
        ConsolePrintf("Hi");
        DelayMilliseconds(200);
        return 0;
    };
    ASSERT_EQ(RunHeadless(options, program), 0);
    const std::vector<uint8_t> dump = ReadWholeFile<std::vector<uint8_t>>(PathOf("text.dump"));
    ASSERT_EQ(dump.size(), 4000u + 768u);
    EXPECT_EQ(dump[0], 'H');
    EXPECT_EQ(dump[1], 0x07);
    EXPECT_EQ(dump[2], 'i');
    EXPECT_EQ(dump[4], ' ');
}

TEST_F(HeadlessRunTest, ScriptErrorStopsBeforeTheProgramStarts)
{
    HeadlessOptions options;
    options.script = WriteScript("wait 10\nkey enter\nwiat 5\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunHeadless(options, EndlessProgram), 2);
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("script.txt:3: unknown action \"wiat\""), std::string::npos)
        << complaint;
    EXPECT_FALSE(programRan);

    options.script = PathOf("absent.txt");
    EXPECT_EQ(RunHeadless(options, EndlessProgram), 2);
    EXPECT_FALSE(programRan);
}

TEST_F(HeadlessRunTest, UnwritableCaptureIsRefusedBeforeTheStart)
{
    HeadlessOptions options;
    options.wav = PathOf("missing/run.wav");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunHeadless(options, EndlessProgram), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing/run.wav"), std::string::npos);
    EXPECT_FALSE(programRan);
}

TEST_F(HeadlessRunTest, ProgramStillRunningTenSecondsAfterTheScriptEnds)
{
    HeadlessOptions options;
    options.script = WriteScript("wait 2000\nkey a\n");
    options.wav = PathOf("timeout.wav");
    EXPECT_EXIT(RunHeadless(options, EndlessProgram), ::testing::ExitedWithCode(2),
                "10 s after the script's last action");
    // The capture is written on this way out too: 12 s of silence.
    EXPECT_EQ(ReadWholeFile<std::vector<uint8_t>>(PathOf("timeout.wav")).size(),
              44u + 12u * 22050 * 4);
}

TEST_F(HeadlessRunTest, UnwritableShotEndsTheRun)
{
    HeadlessOptions options;
    options.script = WriteScript("wait 10\nshot " + PathOf("missing/a.png") + "\n");
    EXPECT_EXIT(RunHeadless(options, EndlessProgram), ::testing::ExitedWithCode(2),
                "script line 2: cannot write .*missing/a.png");
}

// A script types more than the keyboard buffer holds while the program reads nothing: the
// keys that do not fit wait and go in as the program takes codes, and the keys of later
// lines come after them, none lost.
TEST_F(HeadlessRunTest, TypedKeysThatDoNotFitWaitForTheProgram)
{
    const std::string line(1500, 'x');
    HeadlessOptions options;
    options.script =
        WriteScript("type " + line + "\nwait 10\nkey up\nkey enter\nwait 2000\nkey esc\n");
    codesTaken.clear();
    ASSERT_EQ(RunHeadless(options, LateReader), 0);
    std::vector<uint8_t> expected(line.begin(), line.end());
    expected.insert(expected.end(), {0, 72, 13});
    ASSERT_EQ(codesTaken.size(), expected.size());
    EXPECT_TRUE(codesTaken == expected) << "the codes came out of order";
}

struct SetLengthCase {
    const char* name;
    const char* script;   // empty: none
    bool dumpAfterTheEnd; // the script goes on with a dump 2 s after its last line
    int seconds;
};

class SetLengthRunTest : public HeadlessRunTest,
                         public testing::WithParamInterface<SetLengthCase> {};

// --seconds ends a run that would go on with status 0, after exactly that much virtual time,
// with the capture written; a script's actions after it never happen, and a script's end does
// not stop it early.
TEST_P(SetLengthRunTest, EndsWellAfterItsSeconds)
{
    const SetLengthCase& run = GetParam();
    HeadlessOptions options;
    std::string script = run.script;
    if (run.dumpAfterTheEnd)
        script += "wait 2000\ndump " + PathOf("late.dump") + "\n";
    if (!script.empty())
        options.script = WriteScript(script);
    options.seconds = run.seconds;
    options.wav = PathOf("set.wav");
    EXPECT_EXIT(RunHeadless(options, EndlessProgram), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadWholeFile<std::vector<uint8_t>>(PathOf("set.wav")).size(),
              44u + run.seconds * 22050u * 4);
    EXPECT_FALSE(fs::exists(PathOf("late.dump")));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SetLengthRunTest,
    testing::Values(SetLengthCase{"NoScript", "", false, 2},
                    SetLengthCase{"ScriptGoingOnPastTheEnd", "wait 1000\nkey a\n", true, 2},
                    SetLengthCase{"ScriptEndingLongBefore", "wait 100\nkey a\n", false, 12}),
    [](const testing::TestParamInfo<SetLengthCase>& length) { return length.param.name; });

TEST_F(HeadlessRunTest, ProgramEndingBeforeItsSecondsGivesItsOwnStatus)
{
    HeadlessOptions options;
    options.script = WriteScript("wait 1500\nkey esc\n");
    options.seconds = 5;
    EXPECT_EQ(RunHeadless(options, PictureProgram), 7);
}

} // namespace
