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
#include "sound/music_file.h"
#include "sound/sound_kit.h"
#include "title/title_screen.h"

namespace {

// Turns the command line into settings for one of two frontends, tries the music file, and hands
// the chosen frontend the program's entry point. Parsing is driven by a table: the loop looks up
// the argument there, lets the row's function store the value, and checks combinations once the
// whole line has been read. A status other than 0 from the parser ends the process before anything
// else is touched. The data directory is set before the music is tried, because the search and its
// messages depend on it. Trouble with the music is printed and never stops the start.
constexpr const char* kUsage =
    "usage: zorv [--fullscreen] [--scale N] [--scaling sharp|nearest] [--record FILE]\n"
    "       zorv --headless [--script FILE] [--seconds N] [--wav FILE] [--video FILE]\n"
    "\n"
    "  --fullscreen     the window fills the screen\n"
    "  --scale N        the window at N times 320 x 240 (1 to 16)\n"
    "  --scaling KIND   sharp (the default: even rows, edges blended) or nearest (pixels\n"
    "                   repeated, some rows taller than others)\n"
    "  --headless       no window and no sound device; virtual time\n"
    "  --script FILE    headless: the actions of FILE (wait, key, type, shot, dump)\n"
    "  --seconds N      headless: end after N seconds of virtual time (1 to 3600), status 0\n"
    "  --wav FILE       headless: the whole run's sound as a WAV file\n"
    "  --video FILE     headless: the run as a video with its sound (.mkv, .mp4, .webm) or\n"
    "                   an animated picture (.webp, .gif), by the file's extension\n"
    "  --record FILE    the window: the same, as the program runs, until it ends\n"
    "  --video-scale N  the video at N times 320 x 240 (1 to 8; 1: 320 x 200, pixels 5:6);\n"
    "                   4 (1280 x 960) unless given\n"
    "  --help           this text\n";

// Which frontend an option belongs to.
enum class OptionFor { kEither, kWindow, kHeadless };

// Both frontends' records are filled side by side, since an option may come before the --headless
// that decides which of them is used.
struct Options {
    bool help = false;
    bool headless = false;
    int videoScale = 0; // 0: not given
    HeadlessOptions headlessOptions;
    WindowOptions windowOptions;
};

// Leaves the number untouched unless the whole text is a number in range. "12x" fails because the
// end pointer stops at the x, and an empty text because it never moves. A value too big for long
// comes back clamped to the type's limit, which the range check then refuses. The limits must fit
// an int for the cast to hold.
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

// Answers true so that a flag's table entry is a single expression. A flag must never fail to
// parse: the complaint in ParseOptions joins the wanted text and the value, and both are null for
// a flag.
bool Set(bool& flag)
{
    flag = true;
    return true;
}

// An empty name is refused, so an empty string in the options can later be read as "not given".
bool ParseFileName(const char* text, std::string& name)
{
    name = text;
    return !name.empty();
}

// One option: a flag when it takes no value (its parse is then given none), else what its
// value must be, said when the value is missing or wrong.
struct OptionSpec {
    const char* name;
    OptionFor frontend;
    const char* valueWanted; // nullptr: a flag
    bool (*parse)(Options& options, const char* value);
};

// A row's place here is also its index in the record of options already seen. The limits passed to
// a parse function and the words that describe them are separate, so change both together, and the
// usage text with them.
constexpr OptionSpec kOptions[] = {
    {"--help", OptionFor::kEither, nullptr, [](Options& o, const char*) { return Set(o.help); }},
    {"--headless", OptionFor::kEither, nullptr,
     [](Options& o, const char*) { return Set(o.headless); }},
    {"--fullscreen", OptionFor::kWindow, nullptr,
     [](Options& o, const char*) { return Set(o.windowOptions.fullscreen); }},
    {"--scale", OptionFor::kWindow, "a number from 1 to 16",
     [](Options& o, const char* v) { return ParseWholeNumber(v, 1, 16, o.windowOptions.scale); }},
    {"--scaling", OptionFor::kWindow, "sharp or nearest",
     [](Options& o, const char* v) { return ParseScaling(v, o.windowOptions.scaling); }},
    {"--script", OptionFor::kHeadless, "a file name",
     [](Options& o, const char* v) { return ParseFileName(v, o.headlessOptions.script); }},
    {"--seconds", OptionFor::kHeadless, "a whole number from 1 to 3600",
     [](Options& o, const char* v) {
         return ParseWholeNumber(v, 1, 3600, o.headlessOptions.seconds);
     }},
    {"--wav", OptionFor::kHeadless, "a file name",
     [](Options& o, const char* v) { return ParseFileName(v, o.headlessOptions.wav); }},
    {"--video", OptionFor::kHeadless, "a file name",
     [](Options& o, const char* v) { return ParseFileName(v, o.headlessOptions.video); }},
    {"--record", OptionFor::kWindow, "a file name",
     [](Options& o, const char* v) { return ParseFileName(v, o.windowOptions.record); }},
    {"--video-scale", OptionFor::kEither, "a number from 1 to 8",
     [](Options& o, const char* v) { return ParseWholeNumber(v, 1, 8, o.videoScale); }},
};
constexpr size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// The answer points into kOptions itself, as ParseOptions subtracts the table's start from it. The
// match is exact, so "--scale=2" is unknown.
const OptionSpec* FindOption(const char* name)
{
    for (const OptionSpec& option : kOptions) {
        if (std::strcmp(option.name, name) == 0)
            return &option;
    }
    return nullptr;
}

// Returns the status so that a caller can complain and leave in one statement.
int UsageError(const std::string& complaint)
{
    std::fprintf(stderr, "zorv: %s\n%s", complaint.c_str(), kUsage);
    return 2;
}

// Reads the options, in any order, each at most once; 0 when they hold together, else the
// complaint has been printed and the status is 2.
int ParseOptions(int argc, char** argv, Options& options)
{
    bool given[kOptionCount] = {};
    const OptionSpec* windowOption = nullptr;
    const OptionSpec* headlessOption = nullptr;
    for (int i = 1; i < argc; ++i) {
        const OptionSpec* option = FindOption(argv[i]);
        if (option == nullptr)
            return UsageError(std::string("unknown option ") + argv[i]);
        bool& seen = given[option - kOptions];
        if (seen)
            return UsageError(std::string(option->name) + " is given twice");
        seen = true;
        const char* value = nullptr;
        if (option->valueWanted != nullptr) {
            if (i + 1 == argc)
                return UsageError(std::string(option->name) + " wants " + option->valueWanted);
            // The next argument is taken whatever it looks like: "--script --headless" reads a
            // script named "--headless" and does not turn headless on.
            value = argv[++i];
        }
        if (!option->parse(options, value))
            return UsageError(std::string(option->name) + " wants " + option->valueWanted +
                              ", not " + value);
        // Only noted here, as --headless may still follow. A later option of the same kind
        // replaces the earlier one, so a complaint names the last.
        if (option->frontend == OptionFor::kWindow)
            windowOption = option;
        else if (option->frontend == OptionFor::kHeadless)
            headlessOption = option;
    }
    // Help skips the checks on combinations, but a mistake in a single option has already been
    // reported by now.
    if (options.help)
        return 0;
    if (options.headless && windowOption != nullptr)
        return UsageError(std::string(windowOption->name) + " is for the window, not --headless");
    if (!options.headless && headlessOption != nullptr)
        return UsageError(std::string(headlessOption->name) + " needs --headless");
    // 0 stands for no --seconds, as the parser accepts nothing below 1.
    if (options.headless && options.headlessOptions.script.empty() &&
        options.headlessOptions.seconds == 0)
        return UsageError("--headless ends with its --script or after --seconds N; give one");
    if (options.videoScale != 0) {
        // The checks above have already tied --video to headless and --record to the window, so a
        // name found here belongs to the frontend that will run.
        if (options.headlessOptions.video.empty() && options.windowOptions.record.empty())
            return UsageError("--video-scale needs --video or --record");
        // Copied only when given; otherwise the frontends' own defaults stand.
        options.headlessOptions.videoScale = options.windowOptions.recordScale = options.videoScale;
    }
    return 0;
}

// ZORV_DATA_DIR, when set, names the data directory in place of the program's own (empty:
// none).
std::filesystem::path ChosenDataDirectory()
{
    if (const char* chosen = std::getenv("ZORV_DATA_DIR"))
        return chosen;
    return host::ProgramDataDirectory(host::RunningExecutable());
}

constexpr const char* kMusicFile = "zorv.dat";

void ReportMissingMusic()
{
    // With an error code, current_path does not throw: on failure it gives an empty path, and the
    // message merely lacks the directory.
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

// What each of the loader's codes means to the user.
struct LoadErrorReason {
    uint16_t code;
    const char* reason;
};

constexpr LoadErrorReason kLoadErrorReasons[] = {
    {kLoadOutOfMemory, "it does not fit in memory"},
    {kLoadSampleRefused, "the sound kit refused one of its samples"},
    {kLoadCannotOpen, "it cannot be opened"},
    {kLoadNotDsmf, "it is not a RIFF form of type DSMF"},
    {kLoadReadFailed, "it is cut short or damaged"},
};

// The loader's code for the music file, loaded as the program will load it, with the kit
// started on no card; 0 when it loads. The kit and LoadError are left as the program expects
// to find them.
uint16_t TryLoadingMusic()
{
    const SoundCardSettings noCard = {kCardNone, 0, 0, 0, 0, 22050};
    // If the kit does not start, the file cannot be judged, and 0 keeps the caller quiet.
    if (KitStartDevice(&noCard) != 0)
        return 0;
    Song* song = LoadSong(kMusicFile, 0);
    // Read before the clean-up calls, so that nothing they do can alter the answer.
    const uint16_t code = song != nullptr ? 0 : LoadError;
    FreeSong(song);
    KitStopDevice();
    LoadError = 0;
    return code;
}

// The program plays its music from "zorv.dat"; without one, or with one its loader refuses,
// it runs silently, as it would on DOS, and the user learns why here rather than on the
// virtual PC's screen.
void ReportUnplayableMusic()
{
    // The path found is used for the message; the trial load goes by the bare name.
    const std::string found = host::FindReadable(kMusicFile);
    if (found.empty()) {
        ReportMissingMusic();
        return;
    }
    const uint16_t code = TryLoadingMusic();
    // A code with no entry in the table prints nothing.
    for (const LoadErrorReason& known : kLoadErrorReasons) {
        if (known.code == code)
            std::fprintf(stderr, "zorv: the music file %s is refused: %s; running without music\n",
                         found.c_str(), known.reason);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // 0 is false here, so a good command line falls through; 2 goes straight back to the shell.
    if (const int status = ParseOptions(argc, argv, options))
        return status;
    if (options.help) {
        // Help that was asked for goes to standard output with status 0, while a usage error
        // prints the same text to standard error.
        std::fputs(kUsage, stdout);
        return 0;
    }
    host::SetDataDirectory(ChosenDataDirectory());
    ReportUnplayableMusic();
    if (options.headless)
        return RunHeadless(options.headlessOptions, TitleScreenMain);
    return RunWindow(options.windowOptions, TitleScreenMain);
}
