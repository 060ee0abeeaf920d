// zorv_soak: the title screen left running for hours of virtual time with the music on and a
// membership form filled in every so often, while the run watches for anything that drifts:
// the platform's live blocks and the process's resident memory stay where they were, the
// DOS clock keeps to the elapsed time, every application file is whole, and the sound the
// card played is, frame for frame, what a direct render of the same song gives.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "form/application_form.h"
#include "platform/host/chips/calendar.h"
#include "platform/host/machine/machine.h"
#include "sound/kit_mixer.h"
#include "sound/kit_render.h"
#include "sound/music_file.h"
#include "title/title_screen.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr uint64_t kNanosecondsPerMinute = 60 * kNanosecondsPerSecond;
constexpr uint32_t kRate = 22050;
// The music fades in over its first 1.28 s; from then on the card plays the song at full
// volume, as the direct render does, and the two are compared.
constexpr uint64_t kFadedInFrames = 5 * kRate;
// The song starts at the first poll, within this many frames of the card's start.
constexpr uint64_t kMostSongStartFrames = kRate / 10;
// The played sound is compared and forgotten this often, so that the capture stays small.
constexpr uint64_t kCompareEvery = kNanosecondsPerMinute;
// The start-up (fade-in, reveal) is over by then; forms start this long after their minute.
constexpr uint64_t kFormOffset = 10 * kNanosecondsPerSecond;
// The memory checks come this long before each form.
constexpr uint64_t kCheckLead = kNanosecondsPerSecond;
// Typing: what fits in the keyboard buffer, then a pause.
constexpr uint64_t kTypingPause = 10'000'000;
// What the process may grow by between the first check after a form and the last one.
constexpr long kResidentSlackKilobytes = 1024;

struct Options {
    uint64_t minutes = 24 * 60;
    uint64_t formEveryMinutes = 60;
    std::string data = ZORV_SOURCE_DIR "/assets/zorv.dat";
    std::string folder = ZORV_BINARY_DIR "/soak-run";
};

struct Soak {
    Options options;
    host::LocalTime startTime;
    int failures = 0;

    // The direct render the card's sound is held against.
    Song* directSong = nullptr;
    KitRenderer direct{};
    std::vector<int16_t> rendered; // mixed, not yet compared
    uint64_t renderedFrames = 0;   // mixed since the song's first frame
    uint64_t songStart = 0;        // the card's frame that plays the song's first
    uint64_t comparedFrames = 0;
    bool soundMismatch = false;

    // Memory and clock, as the checks found them.
    int checks = 0;
    uint32_t blocksFirst = 0;
    long residentAfterFirstForm = 0;
    long residentLast = 0;
    int64_t worstClockError = 0;

    // Forms: each fills a file of its own, checked at the next check.
    int formsStarted = 0;
    int filesComplete = 0;
};

Soak soak;

void Fail(const char* format, auto... arguments)
{
    std::fprintf(stderr, "soak: at %.3f s virtual: ",
                 static_cast<double>(host::NowNanoseconds()) / kNanosecondsPerSecond);
    std::fprintf(stderr, format, arguments...);
    std::fputc('\n', stderr);
    ++soak.failures;
}

long ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// --- the music ---------------------------------------------------------------------------

// Runs in the fade-in, when the program's kit is started: the same song, loaded once more,
// plays in a renderer of its own from the song's first frame.
void StartDirectRender()
{
    soak.directSong = LoadSong("zorv.dat", 0);
    if (soak.directSong == nullptr) {
        Fail("the song for the direct render did not load (LoadError %u)", LoadError);
        return;
    }
    KitRendererInit(&soak.direct, kRate);
    KitMixerSetup(&soak.direct.mixer, soak.directSong->header.channelCount,
                  soak.directSong->header.masterVolume);
    KitRendererPlay(&soak.direct, soak.directSong);
}

// Mixes the direct render on up to song frame `end`, behind the frames still to compare.
void RenderUpTo(uint64_t end)
{
    if (end <= soak.renderedFrames)
        return;
    const size_t old = soak.rendered.size();
    const uint64_t count = end - soak.renderedFrames;
    soak.rendered.resize(old + 2 * count);
    KitRendererMix(&soak.direct, soak.rendered.data() + old, static_cast<uint32_t>(count));
    soak.renderedFrames = end;
}

// The song begins on the card at the play position of the program's first poll, a few
// milliseconds into the run: the offset at which a second of the card's faded-in sound is
// the direct render's.
bool FindSongStart(const std::vector<int16_t>& played)
{
    const uint64_t compared = 2 * kRate;
    RenderUpTo(kFadedInFrames + compared);
    const int16_t* card = played.data() + 2 * kFadedInFrames;
    for (uint64_t start = 0; start <= kMostSongStartFrames; ++start) {
        const int16_t* song = soak.rendered.data() + 2 * (kFadedInFrames - start);
        if (std::equal(card, card + compared, song)) {
            soak.songStart = start;
            return true;
        }
    }
    Fail("the card's sound is not the direct render's at any start within %llu frames",
         static_cast<unsigned long long>(kMostSongStartFrames));
    return false;
}

void CompareSound()
{
    const std::vector<int16_t>& played = host::PlayedSound();
    const uint64_t first = host::PlayedSoundStart();
    const uint64_t count = played.size() / 2;
    if (soak.directSong != nullptr && !soak.soundMismatch) {
        if (first == 0 && !FindSongStart(played)) {
            soak.soundMismatch = true;
        }
    }
    if (soak.directSong != nullptr && !soak.soundMismatch) {
        // The card's frame f is the song's frame f - songStart; soak.rendered holds the song
        // from frame renderedFrames - its size on.
        RenderUpTo(first + count - soak.songStart);
        const uint64_t renderedFirst = soak.renderedFrames - soak.rendered.size() / 2;
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t frame = first + i;
            if (frame < kFadedInFrames)
                continue;
            const uint64_t at = 2 * (frame - soak.songStart - renderedFirst);
            if (played[2 * i] != soak.rendered[at] || played[2 * i + 1] != soak.rendered[at + 1]) {
                Fail("the card's frame %llu is (%d, %d), the direct render's (%d, %d)",
                     static_cast<unsigned long long>(frame), played[2 * i], played[2 * i + 1],
                     soak.rendered[at], soak.rendered[at + 1]);
                soak.soundMismatch = true;
                break;
            }
            ++soak.comparedFrames;
        }
        const uint64_t done = first + count - soak.songStart - renderedFirst;
        soak.rendered.erase(soak.rendered.begin(), soak.rendered.begin() + 2 * done);
    }
    host::DropPlayedSound();
}

void ScheduleComparisons(uint64_t end)
{
    for (uint64_t at = kCompareEvery; at < end; at += kCompareEvery)
        host::ScheduleAt(at, CompareSound);
}

// --- the forms ---------------------------------------------------------------------------

std::string Nickname(int form)
{
    char name[16];
    std::snprintf(name, sizeof name, "Soak%03d", form);
    return name;
}

std::string UpperCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// What the applicant of one form answers, line by line: the 21 answers, two lines of the
// first list and one of the second, each list ended by an empty line.
std::vector<std::string> FormLines(int form)
{
    std::vector<std::string> lines{Nickname(form)};
    for (int prompt = 1; prompt < kApplicationPromptCount; ++prompt)
        lines.push_back("answer " + std::to_string(prompt) + " of form " + std::to_string(form));
    lines.insert(lines.end(), {"Warez one", "Warez two", "", "Because we soak", ""});
    return lines;
}

std::string ExpectedFile(int form)
{
    const std::vector<std::string> lines = FormLines(form);
    std::string text;
    for (int prompt = 0; prompt < kApplicationPromptCount; ++prompt)
        text += std::string(ApplicationPrompts[prompt]) + ": " + lines[prompt] + "\n";
    text += "List your newest warez (empty line to finish):\n";
    text += lines[21] + "\n" + lines[22] + "\n";
    text += "Impress us (WhY ShoulD WE Talk to yoU?:\n";
    text += lines[24] + "\n";
    return text;
}

// Pushes keys while the keyboard buffer takes them, then comes back after a pause.
void Type(std::vector<uint16_t> keys, size_t next)
{
    while (next < keys.size() && host::PushKey(keys[next]))
        ++next;
    if (next < keys.size())
        host::ScheduleAt(host::NowNanoseconds() + kTypingPause,
                         [keys = std::move(keys), next] { Type(keys, next); });
}

// Enter on the menu's first entry, the form's lines, and the key that ends it.
void FillForm()
{
    const int form = soak.formsStarted++;
    std::vector<uint16_t> keys{13};
    for (const std::string& line : FormLines(form)) {
        keys.insert(keys.end(), line.begin(), line.end());
        keys.push_back(13);
    }
    keys.push_back(' ');
    Type(std::move(keys), 0);
}

void CheckFile(int form)
{
    const std::string name = UpperCased(Nickname(form) + ".app");
    std::ifstream file(name, std::ios::binary);
    const std::string contents{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
    if (!file)
        Fail("%s was not written", name.c_str());
    else if (contents != ExpectedFile(form))
        Fail("%s is not what was typed (%zu bytes)", name.c_str(), contents.size());
    else
        ++soak.filesComplete;
}

void CheckNoTemporaryFiles()
{
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        if (entry.path().extension() == ".$$$")
            Fail("a temporary file was left: %s", entry.path().c_str());
}

// --- the checks --------------------------------------------------------------------------

// The DOS clock against the elapsed virtual time, in whole seconds.
void CheckClock()
{
    const int64_t elapsed = static_cast<int64_t>(host::NowNanoseconds() / kNanosecondsPerSecond);
    const int64_t dos =
        host::SecondsFromLocalTime(host::DosNow()) - host::SecondsFromLocalTime(soak.startTime);
    const int64_t error = dos - elapsed;
    if (std::llabs(error) > std::llabs(soak.worstClockError))
        soak.worstClockError = error;
    if (std::llabs(error) > 1)
        Fail("the DOS clock is %lld s off after %lld s", static_cast<long long>(error),
             static_cast<long long>(elapsed));
}

// Between forms, on the title screen: the previous form's file, memory, clock.
void Check()
{
    const int check = soak.checks++;
    if (check > 0)
        CheckFile(check - 1);
    CheckNoTemporaryFiles();
    host::ClearConsoleTranscript();
    const uint32_t blocks = host::LiveBlocks();
    if (check == 0)
        soak.blocksFirst = blocks;
    else if (blocks != soak.blocksFirst)
        Fail("%u live blocks, %u at the first check", blocks, soak.blocksFirst);
    soak.residentLast = ResidentKilobytes();
    if (check == 1)
        soak.residentAfterFirstForm = soak.residentLast;
    CheckClock();
}

void Finish()
{
    CompareSound();
    Check();
    host::PushKey(27);
}

void ScheduleRun()
{
    const uint64_t end = soak.options.minutes * kNanosecondsPerMinute;
    const uint64_t every = soak.options.formEveryMinutes * kNanosecondsPerMinute;
    host::ScheduleAt(1'000'000, StartDirectRender);
    ScheduleComparisons(end);
    for (uint64_t at = kFormOffset; at < end; at += every) {
        host::ScheduleAt(at - kCheckLead, Check);
        host::ScheduleAt(at, FillForm);
    }
    host::ScheduleAt(end, Finish);
}

// After the program's shutdown: its song and ours released, the clock set from the
// real-time clock, the timer back at its standard rate.
void CheckShutdown()
{
    FreeSong(soak.directSong);
    if (host::LiveBlocks() != 0)
        Fail("%u blocks are still allocated after the run", host::LiveBlocks());
    CheckClock();
    if (host::TimerRate() > 18.3)
        Fail("the timer still runs at %.2f Hz", host::TimerRate());
    CheckNoTemporaryFiles();
    if (soak.residentLast > soak.residentAfterFirstForm + kResidentSlackKilobytes)
        Fail("resident memory grew from %ld kB to %ld kB", soak.residentAfterFirstForm,
             soak.residentLast);
    if (soak.filesComplete != soak.formsStarted)
        Fail("%d of %d application files are complete", soak.filesComplete, soak.formsStarted);
}

bool ParseNumber(const char* text, uint64_t& value)
{
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || number == 0)
        return false;
    value = number;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        uint64_t number = 0;
        if (name == "--hours" && ParseNumber(value, number))
            options.minutes = number * 60;
        else if (name == "--minutes" && ParseNumber(value, number))
            options.minutes = number;
        else if (name == "--form-every" && ParseNumber(value, number))
            options.formEveryMinutes = number;
        else if (name == "--data")
            options.data = value;
        else if (name == "--folder")
            options.folder = value;
        else
            return false;
    }
    return argc % 2 == 1;
}

constexpr const char* kUsage =
    "usage: zorv_soak [--hours H | --minutes M] [--form-every MINUTES] [--data zorv.dat]\n"
    "                 [--folder DIR]\n"
    "  runs the title screen with music for H hours (24) of virtual time in DIR (build/soak-run),\n"
    "  a form filled every MINUTES (60); answers 0 when nothing drifted or was lost\n";

} // namespace

int main(int argc, char** argv)
{
    if (!ParseOptions(argc, argv, soak.options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code error;
    fs::remove_all(soak.options.folder, error);
    fs::create_directories(soak.options.folder);
    if (!fs::copy_file(soak.options.data, fs::path(soak.options.folder) / "zorv.dat", error)) {
        std::fprintf(stderr, "soak: cannot copy %s: %s\n", soak.options.data.c_str(),
                     error.message().c_str());
        return 2;
    }
    fs::current_path(soak.options.folder);

    host::MachineConfig config;
    config.logPorts = false;
    config.echoConsole = false;
    soak.startTime = config.startTime;
    host::ResetMachine(config);
    host::SetEnvironment("BLASTER", "A220 I5 D1 T4");
    ScheduleRun();

    const auto wallStart = std::chrono::steady_clock::now();
    const int status = TitleScreenMain();
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (status != 0)
        Fail("the program answered %d", status);
    CheckShutdown();

    std::printf("soak: %.2f virtual hours in %.0f s of wall time\n",
                static_cast<double>(soak.options.minutes) / 60, wallSeconds);
    std::printf("soak: %d forms filled, %d application files complete\n", soak.formsStarted,
                soak.filesComplete);
    std::printf("soak: %u live blocks at each of %d checks, none after the run\n", soak.blocksFirst,
                soak.checks);
    std::printf("soak: resident memory %ld kB after the first form, %ld kB at the end\n",
                soak.residentAfterFirstForm, soak.residentLast);
    std::printf("soak: the DOS clock at most %lld s off the elapsed time\n",
                static_cast<long long>(soak.worstClockError));
    std::printf("soak: %llu frames (%.2f h) of the card's sound equal to the direct render\n",
                static_cast<unsigned long long>(soak.comparedFrames),
                static_cast<double>(soak.comparedFrames) / kRate / 3600);
    std::printf("soak: %s\n", soak.failures == 0 ? "nothing lost" : "FAILED");
    return soak.failures == 0 ? 0 : 1;
}
