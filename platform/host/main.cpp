// The zorv executable: the host frontend's options, then the program on the virtual PC.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/host/headless/headless_frontend.h"
#include "platform/host/machine/data_directory.h"
#include "platform/host/window/window_frontend.h"
#include "title/title_screen.h"

namespace {

constexpr const char* kUsage =
    "usage: zorv [--fullscreen] [--scale N] [--scaling sharp|nearest]\n"
    "       zorv --headless [--script FILE] [--seconds N] [--wav FILE]\n"
    "\n"
    "  --fullscreen     the window fills the screen\n"
    "  --scale N        the window at N times 320 x 240 (1 to 16)\n"
    "  --scaling KIND   sharp (the default: even rows, edges blended) or nearest (pixels\n"
    "                   repeated, some rows taller than others)\n"
    "  --headless       no window and no sound device; virtual time\n"
    "  --script FILE    headless: the actions of FILE (wait, key, type, shot, dump)\n"
    "  --seconds N      headless: end after N seconds of virtual time (1 to 3600), status 0\n"
    "  --wav FILE       headless: the whole run's sound as a WAV file\n"
    "  --help           this text\n";

struct Options {
    bool headless = false;
    bool windowOption = false;
    bool headlessOption = false;
    HeadlessOptions headlessOptions;
    WindowOptions windowOptions;
};

int UsageError(const char* complaint, const char* argument)
{
    std::fprintf(stderr, "zorv: %s%s\n%s", complaint, argument, kUsage);
    return 2;
}

bool ParseWholeNumber(const char* text, long lowest, long highest, int& number)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < lowest || value > highest)
        return false;
    number = static_cast<int>(value);
    return true;
}

bool ParseScaling(const char* text, PictureScaling& scaling)
{
    if (std::strcmp(text, "sharp") == 0)
        scaling = PictureScaling::kSharp;
    else if (std::strcmp(text, "nearest") == 0)
        scaling = PictureScaling::kNearest;
    else
        return false;
    return true;
}

// ZORV_DATA_DIR, when set, names the data directory in place of the program's own (empty:
// none).
std::filesystem::path ChosenDataDirectory()
{
    if (const char* chosen = std::getenv("ZORV_DATA_DIR"))
        return chosen;
    return host::ProgramDataDirectory(host::RunningExecutable());
}

// The program plays its music from "zorv.dat"; without one it runs silently, as it would on
// DOS, and the user learns why here rather than on the virtual PC's screen.
void ReportMissingMusic()
{
    constexpr const char* kMusicFile = "zorv.dat";
    if (!host::FindReadable(kMusicFile).empty())
        return;
    std::error_code ignored;
    const std::string here = std::filesystem::current_path(ignored).string();
    const std::filesystem::path& data = host::DataDirectory();
    if (data.empty())
        std::fprintf(stderr, "zorv: no music file %s in %s; running without music\n", kMusicFile,
                     here.c_str());
    else
        std::fprintf(stderr, "zorv: no music file %s in %s or in %s; running without music\n",
                     kMusicFile, here.c_str(), data.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argument, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argument, "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(argument, "--fullscreen") == 0) {
            options.windowOptions.fullscreen = true;
            options.windowOption = true;
        } else if (std::strcmp(argument, "--scale") == 0) {
            if (!hasValue || !ParseWholeNumber(argv[++i], 1, 16, options.windowOptions.scale))
                return UsageError("--scale wants a number from 1 to 16", "");
            options.windowOption = true;
        } else if (std::strcmp(argument, "--scaling") == 0) {
            if (!hasValue || !ParseScaling(argv[++i], options.windowOptions.scaling))
                return UsageError("--scaling wants sharp or nearest", "");
            options.windowOption = true;
        } else if (std::strcmp(argument, "--seconds") == 0) {
            if (!hasValue || !ParseWholeNumber(argv[++i], 1, 3600, options.headlessOptions.seconds))
                return UsageError("--seconds wants a whole number from 1 to 3600", "");
            options.headlessOption = true;
        } else if (std::strcmp(argument, "--script") == 0 || std::strcmp(argument, "--wav") == 0) {
            if (!hasValue)
                return UsageError("a file name must follow ", argument);
            std::string& target =
                argument[2] == 's' ? options.headlessOptions.script : options.headlessOptions.wav;
            target = argv[++i];
            options.headlessOption = true;
        } else {
            return UsageError("unknown option ", argument);
        }
    }
    if (options.headless && options.windowOption)
        return UsageError("--fullscreen, --scale and --scaling are for the window, not --headless",
                          "");
    if (!options.headless && options.headlessOption)
        return UsageError("--script, --seconds and --wav need --headless", "");
    if (options.headless && options.headlessOptions.script.empty() &&
        options.headlessOptions.seconds == 0)
        return UsageError("--headless ends with its --script or after --seconds N; give one", "");
    host::SetDataDirectory(ChosenDataDirectory());
    ReportMissingMusic();
    if (options.headless)
        return RunHeadless(options.headlessOptions, TitleScreenMain);
    return RunWindow(options.windowOptions, TitleScreenMain);
}
