// The zorv executable: the host frontend's options, then the program on the virtual PC.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/frontends.h"
#include "title/title_screen.h"

namespace {

constexpr const char* kUsage =
    "usage: zorv [--fullscreen] [--scale N]\n"
    "       zorv --headless [--script FILE] [--wav FILE]\n"
    "\n"
    "  --fullscreen     the window fills the screen\n"
    "  --scale N        the window at N times 320 x 240 (1 to 16)\n"
    "  --headless       no window and no sound device; virtual time\n"
    "  --script FILE    headless: the actions of FILE (wait, key, type, shot, dump)\n"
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

bool ParseScale(const char* text, int& scale)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 16)
        return false;
    scale = static_cast<int>(value);
    return true;
}

}  // namespace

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
            if (!hasValue || !ParseScale(argv[++i], options.windowOptions.scale))
                return UsageError("--scale wants a number from 1 to 16", "");
            options.windowOption = true;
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
        return UsageError("--fullscreen and --scale are for the window, not --headless", "");
    if (!options.headless && options.headlessOption)
        return UsageError("--script and --wav need --headless", "");
    if (options.headless)
        return RunHeadless(options.headlessOptions, TitleScreenMain);
    return RunWindow(options.windowOptions, TitleScreenMain);
}
