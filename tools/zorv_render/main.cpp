// zorv-render FILE OUT.wav [--seconds N] [--rate HZ]: plays a music file through the sound
// kit at 22050 Hz stereo (or HZ, the rate a card really plays), music volume 255, into a
// 16-bit WAV file: one pass through the order list (at most 10 minutes), or N seconds.
// zorv-render --info FILE: the song header's fields and the file's chunks.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/zorv_render/kit_session.h"
#include "tools/zorv_render/song_info.h"
#include "tools/zorv_render/wav_stream.h"

namespace {

constexpr const char* kUsage = "usage: zorv-render FILE OUT.wav [--seconds N] [--rate HZ]\n"
                               "       zorv-render --info FILE\n";
constexpr double kMostSeconds = 3 * 3600;
constexpr long kLowestRate = 4000; // the kit's own floor
constexpr long kHighestRate = 65535;

int Usage(const char* complaint)
{
    std::fprintf(stderr, "zorv-render: %s\n%s", complaint, kUsage);
    return 2;
}

bool ParseSeconds(const char* text, double& seconds)
{
    char* end = nullptr;
    seconds = std::strtod(text, &end);
    return end != text && *end == '\0' && seconds > 0 && seconds <= kMostSeconds;
}

bool ParseRate(const char* text, uint16_t& rate)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < kLowestRate || value > kHighestRate)
        return false;
    rate = static_cast<uint16_t>(value);
    return true;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "zorv-render: %s; nothing written\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--info") == 0) {
        KitSession session(argv[2]);
        if (session.Song() == nullptr) {
            std::fprintf(stderr, "zorv-render: %s\n", session.Error().c_str());
            return 1;
        }
        std::fputs(DescribeSong(argv[2], session).c_str(), stdout);
        return 0;
    }
    if (argc < 3 || argc % 2 == 0)
        return Usage("wrong arguments");
    double seconds = 0;
    uint16_t rate = kRenderRate;
    for (int i = 3; i < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            if (!ParseSeconds(argv[i + 1], seconds))
                return Usage("--seconds takes a number of seconds above 0, at most 10800");
        } else if (std::strcmp(argv[i], "--rate") == 0) {
            if (!ParseRate(argv[i + 1], rate))
                return Usage("--rate takes a whole number of frames a second, 4000 to 65535");
        } else {
            return Usage("wrong arguments");
        }
    }

    KitSession session(argv[1], rate);
    if (session.Song() == nullptr)
        return Fail(session.Error());
    uint32_t frames = seconds > 0 ? static_cast<uint32_t>(std::lround(seconds * rate))
                                  : session.PassFrames(600u * rate);
    std::string error;
    session.Play();
    const FrameSource mix = [&session](int16_t* block, uint32_t count) {
        session.Mix(block, count);
    };
    if (!WriteWavStream(argv[2], frames, rate, mix, error))
        return Fail(error);
    return 0;
}
