// zorv-render [--seconds N] [--rate HZ] FILE OUT.wav: plays a music file through the sound
// kit at 22050 Hz stereo (or HZ, the rate a card really plays), music volume 255, into a
// 16-bit WAV file: one pass through the order list (at most 10 minutes), or N seconds.
// zorv-render --info FILE: the song's length, channels and where it goes on after a pass,
// the song header's fields and the file's chunks. Options stand anywhere.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/command_line/command_line.h"
#include "tools/zorv_render/kit_session.h"
#include "tools/zorv_render/song_info.h"
#include "tools/zorv_render/wav_stream.h"

namespace {

constexpr const char* kUsage = "usage: zorv-render [--seconds N] [--rate HZ] FILE OUT.wav\n"
                               "       zorv-render --info FILE\n";

constexpr const char* kHelp =
    "usage: zorv-render [--seconds N] [--rate HZ] FILE OUT.wav\n"
    "       zorv-render --info FILE\n"
    "Plays a zORV music file through the sound kit, music volume 255, into a 16-bit stereo\n"
    "WAV file: one pass through the song (up to the first row that comes round again, at most\n"
    "10 minutes), or N seconds.\n"
    "  --seconds N  play N seconds (above 0, at most 10800)\n"
    "  --rate HZ    play at HZ frames a second (4000 to 65535; 22050 unless given), such as the\n"
    "               21739 a Sound Blaster Pro really plays\n"
    "  --info       describe the file instead: the length of one pass, the channels, whether\n"
    "               the song ends or starts again and where, the song header and the chunks\n"
    "  --help       this text\n"
    "Options stand anywhere. Exit status: 0 done, 1 the file cannot be loaded or the WAV\n"
    "cannot be written (nothing is left behind), 2 wrong arguments.\n";
constexpr double kMostSeconds = 3 * 3600;
constexpr long kLowestRate = 4000; // the kit's own floor
constexpr long kHighestRate = 65535;

struct Options {
    bool help = false;
    bool info = false;
    double seconds = 0;
    uint16_t rate = kRenderRate;
    bool timingGiven = false; // --seconds or --rate, which only a render takes
    std::vector<std::string> files;
};

bool ParseSeconds(const char* text, Options& options)
{
    char* end = nullptr;
    options.timingGiven = true;
    options.seconds = std::strtod(text, &end);
    return end != text && *end == '\0' && options.seconds > 0 && options.seconds <= kMostSeconds;
}

bool ParseRate(const char* text, Options& options)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < kLowestRate || value > kHighestRate)
        return false;
    options.rate = static_cast<uint16_t>(value);
    options.timingGiven = true;
    return true;
}

constexpr CommandOption<Options> kOptions[] = {
    {"--help", nullptr, [](const char*, Options& o) { return SetFlag(o.help); }},
    {"--info", nullptr, [](const char*, Options& o) { return SetFlag(o.info); }},
    {"--seconds", "a number of seconds above 0, at most 10800", ParseSeconds},
    {"--rate", "a whole number of frames a second, 4000 to 65535", ParseRate},
};
int Usage(const std::string& complaint)
{
    std::fprintf(stderr, "zorv-render: %s\n%s", complaint.c_str(), kUsage);
    return 2;
}

// Reads the options, in any order and each at most once, and the file names among them;
// 0 when they hold together, else the complaint has been printed and the status is 2.
int ParseArguments(int argc, char** argv, Options& options)
{
    std::string complaint;
    if (!ReadCommandLine(argc, argv, kOptions, options, options.files, complaint))
        return Usage(complaint);
    if (options.help)
        return 0;
    if (options.info && options.timingGiven)
        return Usage("--info describes the file and plays nothing: no --seconds or --rate");
    const size_t files = options.info ? 1 : 2;
    if (options.files.size() != files)
        return Usage(options.info ? "--info takes one music file"
                                  : "a music file and a WAV file to write, please");
    return 0;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "zorv-render: %s; nothing written\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int status = ParseArguments(argc, argv, options); status != 0)
        return status;
    if (options.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    const std::string& input = options.files[0];
    if (options.info) {
        KitSession session(input);
        if (session.Song() == nullptr) {
            std::fprintf(stderr, "zorv-render: %s\n", session.Error().c_str());
            return 1;
        }
        std::fputs(DescribeSong(input, session).c_str(), stdout);
        return 0;
    }

    KitSession session(input, options.rate);
    if (session.Song() == nullptr)
        return Fail(session.Error());
    const uint32_t rate = options.rate;
    uint32_t frames = options.seconds > 0
                          ? static_cast<uint32_t>(std::lround(options.seconds * rate))
                          : session.PassFrames(600u * rate);
    std::string error;
    session.Play();
    const FrameSource mix = [&session](int16_t* block, uint32_t count) {
        session.Mix(block, count);
    };
    if (!WriteWavStream(options.files[1], frames, rate, mix, error))
        return Fail(error);
    return 0;
}
