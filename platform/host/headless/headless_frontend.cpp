// The headless frontend: no window and no sound device; the program runs in virtual time,
// driven by a script, with shots, dumps and the sound captured to files.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/host/chips/nanoseconds.h"
#include "platform/host/headless/headless_frontend.h"
#include "platform/host/headless/headless_script.h"
#include "platform/host/headless/headless_video.h"
#include "platform/host/machine/machine.h"
#include "platform/host/output/display_dump.h"
#include "platform/host/output/png_file.h"
#include "platform/host/output/presentation.h"
#include "platform/host/output/wav_file.h"

namespace {

// How long the program may run on after the script's last line.
constexpr uint64_t kGraceMilliseconds = 10'000;
// The exit status when the run itself goes wrong: a bad script, a file that cannot be written, or
// a program that outlasts its time.
constexpr int kFailureStatus = 2;

bool ReadScript(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    // Inserting an empty file sets the fail bit on contents, not on file, so an empty script still
    // counts as read.
    return !file.bad();
}

// Runs from a callback in the middle of the run, where no caller takes a result; a failed write is
// therefore printed and turned into an exit request.
void RunScriptAction(const host::ScriptAction& action)
{
    std::string error;
    bool written = true;
    switch (action.kind) {
    case host::ScriptActionKind::kKeys:
        host::TypeKeys(action.keys);
        // Typing writes no file, so it skips the check below.
        return;
    case host::ScriptActionKind::kShot: {
        host::Presentation picture;
        host::PresentDisplay(picture);
        written = host::WritePng(action.path, picture, error);
        break;
    }
    case host::ScriptActionKind::kDump:
        written = host::WriteDisplayDump(action.path, error);
        break;
    }
    if (!written) {
        std::fprintf(stderr, "zorv: script line %d: cannot write %s: %s\n", action.line,
                     action.path.c_str(), error.c_str());
        host::RequestExit(kFailureStatus);
    }
}

// The recordings are written when the run ends, whichever way it ends.
int FinishRun(const std::string& wavPath, host::HeadlessVideo* video, int status)
{
    std::fflush(stdout);
    // The video is finished first, and its failure does not keep the WAV from being written; a WAV
    // failure replaces whatever status came before.
    if (video != nullptr)
        status = host::FinishHeadlessVideo(*video, status, kFailureStatus);
    if (wavPath.empty())
        return status;
    std::string error;
    if (!host::WriteWav(wavPath, host::PlayedSound(), host::PlayedSoundRate(), error)) {
        std::fprintf(stderr, "zorv: cannot write %s: %s\n", wavPath.c_str(), error.c_str());
        return kFailureStatus;
    }
    return status;
}

} // namespace

// What can be refused early, the script and the WAV's path, is checked before the machine is
// reset. Then come the video, the scheduled actions, the time limit and the exit handler, all in
// place before entry starts the program.
int RunHeadless(const HeadlessOptions& options, ProgramEntry entry)
{
    // Without a script this stays empty with its end at 0, so a run of no set length is stopped at
    // 10,000 ms of virtual time.
    host::Script script;
    if (!options.script.empty()) {
        std::string text;
        if (!ReadScript(options.script, text)) {
            std::fprintf(stderr, "zorv: cannot read the script %s: %s\n", options.script.c_str(),
                         std::strerror(errno));
            return kFailureStatus;
        }
        host::ScriptError error;
        if (!host::ParseScript(text, script, error)) {
            std::fprintf(stderr, "zorv: %s:%d: %s\n", options.script.c_str(), error.line,
                         error.message.c_str());
            return kFailureStatus;
        }
    }
    if (!options.wav.empty()) {
        // Found out now, not after the whole run.
        std::FILE* probe = std::fopen(options.wav.c_str(), "wb");
        if (probe == nullptr) {
            std::fprintf(stderr, "zorv: cannot write %s: %s\n", options.wav.c_str(),
                         std::strerror(errno));
            return kFailureStatus;
        }
        // The probe leaves an empty file, and has emptied one that was there; FinishRun writes the
        // recording over it.
        std::fclose(probe);
    }

    host::MachineConfig config;
    config.startTime = host::HostLocalTime();
    // Script times and frame starts count from this reset, so it comes before anything is
    // scheduled.
    host::ResetMachine(config);
    host::HeadlessVideoPointer video;
    if (!options.video.empty()) {
        // A WAV needs the sound of the whole run, so the video may drop what it has taken only
        // when no WAV is wanted.
        video = host::OpenHeadlessVideo(options.video, options.videoScale, !options.wav.empty());
        if (!video)
            return kFailureStatus;
        host::StartHeadlessVideo(*video);
    }
    host::ExitOnSignals();
    constexpr uint64_t kNanosecondsPerMillisecond = 1'000'000;
    // Each callback holds its own copy of the action. An action at 1,500 ms is scheduled at
    // 1,500,000,000 ns.
    for (const host::ScriptAction& action : script.actions)
        host::ScheduleAt(action.atMilliseconds * kNanosecondsPerMillisecond,
                         [action] { RunScriptAction(action); });
    // A run of a set length ends well when it is over; otherwise the script's end sets it.
    if (options.seconds > 0)
        host::ScheduleAt(static_cast<uint64_t>(options.seconds) * host::kNanosecondsPerSecond,
                         [] { host::RequestExit(0); });
    else
        host::ScheduleAt(
            (script.endMilliseconds + kGraceMilliseconds) * kNanosecondsPerMillisecond, [] {
                // Comes up only if the program has not ended by itself: a script that ends at
                // 5,000 ms gives it until 15,000 ms.
                std::fprintf(stderr, "zorv: the program still runs 10 s after the script's "
                                     "last action; stopping it\n");
                host::RequestExit(kFailureStatus);
            });
    const std::string wavPath = options.wav;
    // The pointer does not own the recording; video does. std::exit does not unwind this function,
    // so the recording is still there when the handler runs during entry.
    host::HeadlessVideo* recording = video.get();
    host::SetExitHandler(
        [wavPath, recording](int status) { std::exit(FinishRun(wavPath, recording, status)); });
    // A program that returns by itself ends through the same FinishRun as one that is stopped.
    return FinishRun(wavPath, recording, entry());
}
