// zorv-render FILE OUT.wav [--seconds N]: plays a music file through the sound kit at
// 22050 Hz stereo, music volume 255, into a 16-bit WAV file: one pass through the order
// list (at most 10 minutes), or N seconds.
// zorv-render --info FILE: the song header's fields and the file's chunks.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/zorv_render/kit_session.h"
#include "tools/zorv_render/song_info.h"
#include "tools/zorv_render/wav_file.h"

namespace {

constexpr const char* kUsage = "usage: zorv-render FILE OUT.wav [--seconds N]\n"
                               "       zorv-render --info FILE\n";
constexpr double kMostSeconds = 3 * 3600;
constexpr uint32_t kTenMinutes = 600u * kRenderRate;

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
    if (argc != 3 && argc != 5)
        return Usage("wrong arguments");
    double seconds = 0;
    if (argc == 5 && (std::strcmp(argv[3], "--seconds") != 0 || !ParseSeconds(argv[4], seconds)))
        return Usage("--seconds takes a number of seconds above 0, at most 10800");

    KitSession session(argv[1]);
    if (session.Song() == nullptr)
        return Fail(session.Error());
    uint32_t frames = seconds > 0 ? static_cast<uint32_t>(std::lround(seconds * kRenderRate))
                                  : session.PassFrames(kTenMinutes);
    std::string error;
    if (!SaveFile(argv[2], EncodeWav(session.Render(frames), kRenderRate), error))
        return Fail(error);
    return 0;
}
