// zorv-render end to end: a small music file written here, the WAV it makes, --info, and
// the messages for bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "song_fixture.h"
#include "tests/command_run.h"
#include "tests/whole_file.h"

namespace {

namespace fs = std::filesystem;

// The low byte goes first, the order in which RIFF stores its numbers: 192 becomes C0 00 00 00.
void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// `id` must hold at least four characters; exactly four are copied, without the closing zero. The
// size written counts the payload alone, not the eight bytes of id and size, so a SONG chunk of
// 192 bytes takes up 200 in the file.
void PutChunk(std::vector<uint8_t>& bytes, const char* id, const std::vector<uint8_t>& payload)
{
    bytes.insert(bytes.end(), id, id + 4);
    Put32(bytes, static_cast<uint32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
}

// A DSMF form: 4 channels, speed 6, tempo 125, one looped instrument, one pattern of 64
// rows, by default with a note on its first and played once in the order list.
std::vector<uint8_t> SmallMusicFile(const std::vector<uint8_t>& orders = {0},
                                    const std::vector<fixture::RowEvents>& patternRows = {
                                        {0, {fixture::Event{0, 49, 1}}}})
{
    // Offsets below count from the start of the payload. What is not set stays 0, the high byte of
    // orderCount at 37 among it. The order list begins at 64, which leaves room for 128 entries;
    // `orders` must not be longer, as the copy does not check.
    std::vector<uint8_t> song(192, 0);
    song[36] = static_cast<uint8_t>(orders.size()); // orderCount
    std::copy(orders.begin(), orders.end(), song.begin() + 64);
    song[42] = 4;  // channelCount
    song[45] = 64; // masterVolume
    song[46] = 6;
    song[47] = 125;
    for (int i = 0; i < 16; ++i)
        song[48 + i] = 0x40;
    std::vector<uint8_t> instrument(64, 0);
    instrument[13] = kInstrumentLooped | kInstrumentSigned;
    instrument[15] = 64;
    instrument[16] = 100;  // length
    instrument[24] = 100;  // loopEnd
    // Low byte first: 0x20AB is 8363.
    instrument[32] = 0xAB; // rate 8363
    instrument[33] = 0x20;
    // A rising ramp from -100 to 98, stored as signed bytes straight after the 64 header bytes.
    // The payload is therefore 164 bytes, the size --info is expected to list.
    for (int i = 0; i < 100; ++i)
        instrument.push_back(static_cast<uint8_t>(i * 2 - 100));
    std::vector<uint8_t> rows = fixture::PackRows(patternRows);
    // The length in front counts its own two bytes. With the default note the rows take 64 closing
    // zeros and 3 event bytes, 67 in all, so the pattern starts with 69, 0.
    std::vector<uint8_t> pattern = {static_cast<uint8_t>(rows.size() + 2),
                                    static_cast<uint8_t>((rows.size() + 2) >> 8)};
    pattern.insert(pattern.end(), rows.begin(), rows.end());

    std::vector<uint8_t> chunks;
    PutChunk(chunks, "SONG", song);
    PutChunk(chunks, "INST", instrument);
    PutChunk(chunks, "PATT", pattern);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    // The form's size covers the four letters of its type and the chunks, but not "RIFF" or the
    // size itself. By default the chunks take 200 + 172 + 77 = 449 bytes, so 453 is written and
    // the file is 461 bytes long.
    Put32(file, static_cast<uint32_t>(4 + chunks.size()));
    file.insert(file.end(), {'D', 'S', 'M', 'F'});
    file.insert(file.end(), chunks.begin(), chunks.end());
    return file;
}

struct ToolRun {
    // The tests expect 0 for success, 1 for a music file that cannot be loaded and 2 for wrong
    // arguments.
    int status;
    std::string output; // standard output and standard error together
};

// Gives each test an empty directory of its own and runs the built program there as a user would,
// through a shell. Since SetUp clears the directory, a test may take the absence of out.wav as
// proof that its own runs wrote none.
class ZorvRender : public testing::Test {
  protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart, the test name keeps the
        // tests of one program apart. A parameterized test has a slash in its name, which makes a
        // nested path here; create_directories makes the parents as well.
        dir_ = fs::temp_directory_path() /
               ("zorv_render_" + std::to_string(getpid()) + "_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = (dir_ / name).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the tool can open it. Writing to a name again replaces the old
        // contents.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Standard output and standard error together, or standard output alone.
    static ToolRun Tool(const std::string& arguments, bool errors = true)
    {
        // The arguments enter the command unquoted, so the shell splits them at spaces; a path
        // given here must contain none. ZORV_BINARY_DIR has to be a string literal, as it is
        // joined to the program's name by the compiler.
        std::string command = std::string(ZORV_BINARY_DIR "/zorv-render ") + arguments +
                              (errors ? " 2>&1" : " 2>/dev/null");
        CommandRun ran = RunShellCommand(command);
        return ToolRun{ran.status, std::move(ran.output)};
    }

    fs::path dir_;
};

// Reads what Put32 writes; `at + 3` must lie within the bytes. The top byte is made unsigned
// before its shift because a byte of 0x80 or more, shifted by 24 as an int, would not fit.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST_F(ZorvRender, RendersOnePassIntoA16BitStereoWav)
{
    std::string input = Write("song.dat", SmallMusicFile());
    ToolRun run = Tool(input + " " + Path("out.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<uint8_t> wav = ReadWholeFile<std::vector<uint8_t>>(Path("out.wav"));
    // 64 rows x 6 ticks x 441 frames = 169344 frames, each of two 16-bit samples, after a header
    // of 44 bytes. This is an ASSERT because the checks below index into the header.
    ASSERT_EQ(wav.size(), 44u + 169344u * 4); // 64 rows at speed 6 and tempo 125
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(Read32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(wav[22], 2);                  // channels
    EXPECT_EQ(Read32(wav, 24), 22050u);     // rate
    EXPECT_EQ(Read32(wav, 28), 22050u * 4); // bytes a second
    EXPECT_EQ(wav[34], 16);                 // bits
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(Read32(wav, 40), 169344u * 4);
    // A WAV of pure silence would pass the size and header checks, so at least one sample byte
    // must differ from 0.
    bool sounds = false;
    for (size_t i = 44; i < wav.size(); ++i)
        sounds = sounds || wav[i] != 0;
    EXPECT_TRUE(sounds);
}

TEST_F(ZorvRender, SecondsGiveTheLength)
{
    std::string input = Write("song.dat", SmallMusicFile());
    ToolRun run = Tool(input + " " + Path("out.wav") + " --seconds 1.5");
    ASSERT_EQ(run.status, 0) << run.output;
    // 1.5 x 22050 = 33075 frames, well short of the song's full 7.68 seconds.
    EXPECT_EQ(ReadWholeFile<std::vector<uint8_t>>(Path("out.wav")).size(), 44u + 33075u * 4);
}

// The rate a card really plays: the same song, the same length in time, at the card's rate.
TEST_F(ZorvRender, RateGivesTheFramesASecondAndKeepsTheTempo)
{
    std::string input = Write("song.dat", SmallMusicFile());
    ToolRun run = Tool(input + " " + Path("out.wav") + " --rate 21739");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<uint8_t> wav = ReadWholeFile<std::vector<uint8_t>>(Path("out.wav"));
    EXPECT_EQ(Read32(wav, 24), 21739u);
    EXPECT_EQ(Read32(wav, 28), 21739u * 4);
    // 64 rows of 6 ticks, each 1/50 s at tempo 125: 7.68 s, 166955.52 frames at 21739.
    EXPECT_EQ(Read32(wav, 40), 166955u * 4);
    // With both options the length is seconds times the chosen rate: 2 x 11025 = 22050 frames.
    run = Tool(input + " " + Path("short.wav") + " --rate 11025 --seconds 2");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadWholeFile<std::vector<uint8_t>>(Path("short.wav")).size(), 44u + 22050u * 4);
}

TEST_F(ZorvRender, InfoListsTheHeaderAndTheChunks)
{
    std::string input = Write("song.dat", SmallMusicFile());
    ToolRun run = Tool("--info " + input);
    ASSERT_EQ(run.status, 0) << run.output;
    // Each piece is looked for by itself, so neither their order nor other lines matter. SONG
    // stands at 12, after the form's header, and INST at 212 = 12 + 8 + 192. PATT's offset and
    // size are not checked.
    for (const char* line :
         {"orderCount    1\n", "channelCount  4\n", "masterVolume  64\n", "initialSpeed  6\n",
          "initialTempo  125\n", "orderList     00\n", "0:07.68 (169344 frames",
          "then          starts again at position 0 row 0\n",
          "  12          SONG  192     song header\n",
          "  212         INST  164     instrument 1: 100 samples, volume 64, rate 8363, loop 0 "
          "to 100, signed\n",
          "PATT", "pattern 0\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

struct BadInputCase {
    const char* name;
    std::vector<uint8_t> file; // empty: no file at all
    const char* message;
};

// ZorvRender is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ZorvRenderBadInput : public ZorvRender, public testing::WithParamInterface<BadInputCase> {};

TEST_P(ZorvRenderBadInput, SaysWhyWithTheLoadersCodeAndWritesNothing)
{
    const BadInputCase& c = GetParam();
    // For an empty `file` nothing is written, and the tool gets the path of a file that does not
    // exist.
    std::string input = c.file.empty() ? Path("missing.dat") : Write("bad.dat", c.file);
    ToolRun run = Tool(input + " " + Path("out.wav"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("nothing written"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(Path("out.wav")));
    // --info must fail on the same file with the same message.
    run = Tool("--info " + input);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
}

// Cuts 30 bytes off the end, inside the pattern: 39 of its 69 bytes remain, while the sizes in the
// form and the chunk still promise the whole.
std::vector<uint8_t> Truncated()
{
    const std::vector<uint8_t> file = SmallMusicFile();
    return std::vector<uint8_t>(file.begin(), file.end() - 30);
}

const BadInputCase kBadInputs[] = {
    {"MissingFile", {}, "loader code 3: the file cannot be opened"},
    {"NotAMusicFile",
     {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
     "loader code 4: not a RIFF form of type DSMF"},
    {"TooShort", {'R', 'I', 'F'}, "loader code 5"},
    {"CutShort", Truncated(), "loader code 5"},
};

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, ZorvRenderBadInput, testing::ValuesIn(kBadInputs),
                         fixture::CaseName());

TEST_F(ZorvRender, InfoSaysWhetherTheSongEndsOrWhereItStartsAgain)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> orders;
        std::vector<fixture::RowEvents> rows;
        const char* then;
    };
    // In the second case both positions play pattern 0, whose row 63 jumps to position 1. The
    // first pass goes from position 0 to 1, the next jump returns to position 1, and so row 0 of
    // position 1 is the first to come round again, not the top of the song.
    const Case cases[] = {
        {"from the top",
         {0},
         {{0, {fixture::Event{0, 49, 1}}}},
         "starts again at position 0 row 0"},
        {"a jump back",
         {0, 0},
         {{0, {fixture::Event{0, 49, 1}}}, {63, {fixture::Event{1, 0, 0, -1, 0xB, 1}}}},
         "starts again at position 1 row 0"},
        {"no pattern to play", {0xFF}, {}, "ends: no order entry names a pattern"},
    };
    for (const Case& c : cases) {
        std::string input = Write("song.dat", SmallMusicFile(c.orders, c.rows));
        ToolRun run = Tool("--info " + input);
        EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
        // The newlines on both sides make the whole line match, not just a part of it.
        EXPECT_NE(run.output.find(std::string("\nthen          ") + c.then + "\n"),
                  std::string::npos)
            << c.what << "\n"
            << run.output;
    }
}

TEST_F(ZorvRender, HelpSaysMoreThanTheUsageOnStandardOutput)
{
    ToolRun run = Tool("--help", false);
    EXPECT_EQ(run.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this says that the
    // output begins with the usage line.
    EXPECT_EQ(run.output.rfind("usage: zorv-render [--seconds N] [--rate HZ] FILE OUT.wav\n", 0),
              0u)
        << run.output;
    for (const char* option : {"--seconds N", "--rate HZ", "--info", "--help"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

TEST_F(ZorvRender, OptionsStandAnywhere)
{
    std::string input = Write("song.dat", SmallMusicFile());
    // Options before, between and after the file names, and "--" followed by names alone. The
    // sizes of b.wav and c.wav show that both options took effect: one second at 21739 frames.
    for (const std::string& arguments :
         {"--rate 21739 " + input + " " + Path("a.wav"),
          input + " --seconds 1 " + Path("b.wav") + " --rate 21739",
          "--seconds 1 --rate 21739 -- " + input + " " + Path("c.wav")}) {
        ToolRun run = Tool(arguments);
        EXPECT_EQ(run.status, 0) << arguments << "\n" << run.output;
    }
    EXPECT_EQ(Read32(ReadWholeFile<std::vector<uint8_t>>(Path("a.wav")), 24), 21739u);
    EXPECT_EQ(ReadWholeFile<std::vector<uint8_t>>(Path("b.wav")).size(), 44u + 21739u * 4);
    EXPECT_EQ(ReadWholeFile<std::vector<uint8_t>>(Path("c.wav")).size(), 44u + 21739u * 4);
    EXPECT_EQ(Tool(Path("song.dat") + " --info").status, 0);
}

TEST_F(ZorvRender, WrongArgumentsAreRefusedByNameWithTheUsage)
{
    std::string input = Write("song.dat", SmallMusicFile());
    const std::string out = Path("out.wav");
    struct Case {
        std::string arguments;
        const char* message;
    };
    // Most messages are given in part. Those ending in "not ..." also check that the refused value
    // is repeated, and 3999 and 65536 lie just outside the range allowed for --rate.
    const Case cases[] = {
        {"", "a music file and a WAV file to write, please"},
        {input, "a music file and a WAV file to write, please"},
        {input + " " + out + " " + out, "a music file and a WAV file to write, please"},
        {"--info", "--info takes one music file"},
        {"--info " + input + " " + out, "--info takes one music file"},
        {"--info " + input + " --rate 22050", "--info describes the file and plays nothing"},
        {input + " " + out + " --seconds 0", "--seconds wants a number of seconds above 0"},
        {input + " " + out + " --seconds x", "--seconds wants a number of seconds above 0, at "
                                             "most 10800, not x"},
        {input + " " + out + " --minutes 2", "unknown option --minutes"},
        {"--bogus " + input + " " + out, "unknown option --bogus"},
        {input + " " + out + " --rate 3999", "--rate wants a whole number of frames a second"},
        {input + " " + out + " --rate 65536",
         "--rate wants a whole number of frames a second, 4000 to 65535, not 65536"},
        {input + " " + out + " --rate 22050.5",
         "--rate wants a whole number of frames a second, 4000 to 65535, not 22050.5"},
        {input + " " + out + " --rate", "--rate wants a whole number"},
        {input + " " + out + " --rate 22050 --rate 22050", "--rate is given twice"},
        {"--info --info " + input, "--info is given twice"},
    };
    for (const Case& c : cases) {
        ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.output.find(std::string("zorv-render: ") + c.message), std::string::npos)
            << c.arguments << "\n"
            << run.output;
        EXPECT_NE(run.output.find("usage: zorv-render"), std::string::npos) << c.arguments;
    }
    // One check after the loop is enough, since nothing removes the file between cases. Many of
    // them name a good input and this output, so the arguments must be refused before anything is
    // written.
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
