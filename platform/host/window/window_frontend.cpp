#include "platform/host/window/window_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/output/letterbox.h"
#include "platform/host/output/presentation.h"
#include "platform/host/output/vga_cadence.h"
#include "platform/host/recording/real_time_recording.h"
#include "platform/host/window/display_loss.h"
#include "platform/host/window/full_screen.h"
#include "platform/host/window/key_map.h"
#include "platform/host/window/pending_events.h"
#include "platform/host/window/picture_output.h"
#include "platform/host/window/window_audio.h"
#include "platform/host/window/window_picture.h"

namespace {

constexpr char kTitle[] = "zORV";
// The machine wakes its program on the window's grid of 1/70 s (or on the timer's ticks, while
// they come at least as often). On X11 the picture is presented as the program halts after each
// wake, its frame drawn, on the program's own thread; elsewhere the window looks at the display a
// little after each wake.
constexpr uint64_t kLookAfterTheFrame = 2'000'000;
// On X11 the window's thread sleeps until the display sends something or the program ends,
// and at least as often as SDL needs a pump it presents itself if the program has not halted
// since (a program at work for a while still shows).
constexpr int kLongestWindowSleepMilliseconds = kLongestPumpInterval / 1'000'000;
constexpr uint64_t kLongestWindowSleep = kLongestWindowSleepMilliseconds * 1'000'000ull;

std::function<void(SDL_Window*, const PictureCanvas&)> frameObserver;

struct Screen {
    SDL_Window* window = nullptr;
    host::RealTimeRecording* recording = nullptr; // null: none
    std::unique_ptr<PictureOutput> output;
    FullScreen fullScreen;
    WindowPicture picture;
    PendingEvents pending;
};

// The video drivers to try: the one SDL_VIDEODRIVER names, or else the displays the
// environment names. SDL would otherwise fall back to drawing off screen, where nobody
// sees the window, and its Wayland client would complain when there is no Wayland.
std::string DisplayDrivers()
{
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER")) {
        return chosen;
    }
    std::string drivers;
    if (std::getenv("DISPLAY") != nullptr) {
        drivers = "x11";
    }
    if (std::getenv("WAYLAND_DISPLAY") != nullptr) {
        drivers += drivers.empty() ? "wayland" : ",wayland";
    }
    return drivers;
}

bool OnX11()
{
    return std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
}

bool OpenScreen(Screen& screen, const WindowOptions& options)
{
    SDL_Rect usable = {0, 0, 3 * kMonitorPictureWidth, 3 * kMonitorPictureHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const WindowSize size = StartingWindowSize(options.scale, usable.w, usable.h);
    if (options.scale > 0 && size.width < options.scale * kMonitorPictureWidth) {
        std::fprintf(stderr,
                     "zorv: --scale %d (%d x %d) is more than the screen shows; the window "
                     "starts at %d x %d\n",
                     options.scale, options.scale * kMonitorPictureWidth,
                     options.scale * kMonitorPictureHeight, size.width, size.height);
    }
    // Hidden until it stands where it belongs, so that a full screen start does not flash.
    screen.window = SDL_CreateWindow(
        kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (screen.window == nullptr) {
        return false;
    }
    if (options.fullscreen) {
        EnterFullScreen(screen.fullScreen, screen.window);
    }
    SDL_ShowWindow(screen.window);
    // Printable characters come as the visitor's layout types them.
    SDL_StartTextInput();
    WatchPendingEvents(screen.pending, screen.window);
    // Where the window's own output cannot take X11's pixels, SDL's surface takes the few rows
    // that change straight from shared memory too; SDL would otherwise put it through
    // OpenGL, which without a graphics card costs many times more.
    if (OnX11()) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    screen.output = OpenPictureOutput(screen.window);
    return screen.output != nullptr;
}

void CloseScreen(Screen& screen)
{
    ForgetPendingEvents(screen.pending);
    screen.output.reset();
    if (screen.window != nullptr) {
        SDL_DestroyWindow(screen.window);
    }
    screen = {};
}

bool IsEnter(SDL_Scancode scancode)
{
    return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
}

// The statuses of a program ended from outside: by the close button, and by Ctrl+C, in
// the window as in the terminal, as a shell reports a program ended by SIGINT.
constexpr int kClosedStatus = 0;
constexpr int kInterruptedStatus = 130;

bool IsCtrlC(const SDL_Keysym& key)
{
    return key.scancode == SDL_SCANCODE_C && (key.mod & KMOD_CTRL) != 0 &&
           (key.mod & KMOD_ALT) == 0;
}

// What the events of one wait asked for.
struct EventOutcome {
    std::optional<int> exitStatus;
    bool windowChanged = false;
};

// The characters of text the layout typed (UTF-8), each the console has, into the BIOS buffer.
void TypeText(const char* text)
{
    for (const char* at = text; *at != '\0'; ++at) {
        // A byte of a character beyond ASCII is one the console does not share.
        const uint16_t code = ConsoleKeyForTyped(static_cast<unsigned char>(*at));
        if (code != 0) {
            host::PushKey(code);
        }
    }
}

void HandleEvent(const SDL_Event& event, Screen& screen, EventOutcome& outcome)
{
    switch (event.type) {
    case SDL_QUIT:
        outcome.exitStatus = kClosedStatus;
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        if (IsEnter(key.scancode) && (key.mod & KMOD_ALT) != 0) {
            if (event.key.repeat == 0) {
                ToggleFullScreen(screen.fullScreen, screen.window);
            }
            break;
        }
        if (IsCtrlC(key)) {
            outcome.exitStatus = kInterruptedStatus;
            break;
        }
        // A key that types comes as the text the layout types, just after this.
        if (KeyTypesText(key.scancode, key.mod)) {
            break;
        }
        const uint16_t code = ConsoleKeyFor(key.scancode, key.mod);
        if (code != 0) {
            host::PushKey(code);
        }
        break;
    }
    case SDL_TEXTINPUT:
        TypeText(event.text.text);
        break;
    case SDL_WINDOWEVENT:
        outcome.windowChanged = true;
        break;
    default:
        break;
    }
}

// Handles the events that came since the last frame. One pump of the X connection for all of
// them, and only when it has something: each poll would read it again.
EventOutcome HandleEvents(Screen& screen)
{
    EventOutcome outcome;
    if (TakePumpTurn(screen.pending, host::NowNanoseconds())) {
        SDL_PumpEvents();
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        HandleEvent(event, screen, outcome);
    }
    return outcome;
}

// The display as last presented, and what it was presented from. Whoever presents holds the
// lock: on X11 the program's thread as it halts, and the window's thread after the window
// changed or while the program has not halted for a while; elsewhere the window's thread.
struct Presenter {
    std::mutex lock;
    host::Presentation frame;
    host::PresentedSource source;
    std::vector<uint8_t> changedRows;
    bool redrawNeeded = true;
    uint64_t lastPresent = 0;
    uint64_t lastDuration = 0; // how long the last presentation took
};

// Draws and shows what changed on the display: a frame in which nothing changed costs a
// look at display memory, and nothing of the X server but the word on the frame before.
// The presenter's lock must be held; now is the machine's time.
void PresentFrame(Screen& screen, Presenter& presenter, uint64_t now)
{
    presenter.lastPresent = now;
    presenter.lastDuration = 0;
    host::PresentDisplayChanges(presenter.frame, presenter.source, presenter.changedRows,
                                host::CursorOnAt(now));
    const std::optional<PictureCanvas> canvas = screen.output->Canvas();
    if (!canvas || !DrawWindowPicture(screen.picture, *canvas, presenter.frame,
                                      presenter.changedRows, presenter.redrawNeeded)) {
        return;
    }
    presenter.redrawNeeded = false;
    if (frameObserver) {
        frameObserver(screen.window, *canvas);
    }
    screen.output->Show(screen.picture.bands);
    presenter.lastDuration = host::NowNanoseconds() - now;
}

// Takes the events that came, and acts on what they ask of the program and the picture.
void TakeEvents(Screen& screen, Presenter& presenter, bool& exitRequested)
{
    const EventOutcome outcome = HandleEvents(screen);
    if (outcome.exitStatus && screen.recording != nullptr) {
        host::NoteRecordingCut(*screen.recording, *outcome.exitStatus == kClosedStatus
                                                      ? "the window was closed"
                                                      : "Ctrl+C ended the run");
    }
    if (outcome.exitStatus && !exitRequested) {
        host::RequestExit(*outcome.exitStatus);
        exitRequested = true;
    }
    if (outcome.windowChanged) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSizeInPixels(screen.window, &width, &height);
        std::lock_guard hold(presenter.lock);
        screen.output->WindowSized(width, height);
        presenter.redrawNeeded = true;
    }
}

// Presents the machine at the VGA's rate until the program has ended, and answers its
// status, with the window's thread waking for each frame. Closing the window or Ctrl+C asks
// the program to end.
int RunScreenOnFrames(Screen& screen, Presenter& presenter)
{
    bool exitRequested = false;
    uint64_t nextFrame = host::NowNanoseconds();
    for (;;) {
        // The process sleeps until the next frame, or until the program ends, and then takes
        // the events of the frame: one wake-up a frame, and keys reach the program at the
        // VGA's rate.
        const uint64_t before = host::NowNanoseconds();
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            std::chrono::nanoseconds(nextFrame > before ? nextFrame - before : 0));
        if (const std::optional<int> status = host::WaitForProgramEnd(wait)) {
            return *status;
        }
        TakeEvents(screen, presenter, exitRequested);
        const uint64_t now = host::NowNanoseconds();
        if (now < nextFrame) {
            continue;
        }
        {
            std::lock_guard hold(presenter.lock);
            PresentFrame(screen, presenter, host::NowNanoseconds());
        }
        // The wake after the one looked after, or after now's when the window fell behind.
        nextFrame = host::NextWakeTime(now > kLookAfterTheFrame ? now - kLookAfterTheFrame : 0) +
                    kLookAfterTheFrame;
    }
}

// The same with the program's thread presenting as it halts: the window's thread wakes only
// when the display sends something (a key at once), another thread pushed an event or the
// program ended, and at least as often as SDL needs a pump.
int RunScreenOnHalts(Screen& screen, Presenter& presenter)
{
    bool exitRequested = false;
    for (;;) {
        if (const std::optional<int> status =
                host::WaitForProgramEnd(std::chrono::milliseconds(0))) {
            return *status;
        }
        WaitForPendingEvents(screen.pending, kLongestWindowSleepMilliseconds);
        TakeEvents(screen, presenter, exitRequested);
        std::lock_guard hold(presenter.lock);
        const uint64_t now = host::NowNanoseconds();
        if (presenter.redrawNeeded || now - presenter.lastPresent >= kLongestWindowSleep) {
            PresentFrame(screen, presenter, now);
        }
    }
}

} // namespace

void SetWindowFrameObserver(std::function<void(SDL_Window*, const PictureCanvas&)> observer)
{
    frameObserver = std::move(observer);
}

int RunWindow(const WindowOptions& options, ProgramEntry entry)
{
    // Ctrl+C and SIGTERM are the machine's to handle, not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    EndOnWindowLoss();
    const std::string drivers = DisplayDrivers();
    if (drivers.empty() || !SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str()) ||
        SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr,
                     "zorv: needs a display (X11 or Wayland); --headless runs without one\n");
        return 1;
    }
    if (OnX11()) {
        EndOnDisplayLoss();
    }
    Screen screen;
    screen.picture.scaling = options.scaling;
    if (!OpenScreen(screen, options)) {
        std::fprintf(stderr, "zorv: cannot open a window: %s\n", SDL_GetError());
        CloseScreen(screen);
        SDL_Quit();
        return 1;
    }
    const SDL_AudioDeviceID audio = OpenWindowAudio();
    host::MachineConfig config;
    config.time = host::TimeKind::kReal;
    config.startTime = host::HostLocalTime();
    config.soundCard = audio != 0;
    // A run in the window may last for hours: keep no log of its port accesses.
    config.logPorts = false;
    config.wakeGridNanoseconds = host::kWindowWakeNanoseconds;
    config.captureSound = !options.record.empty();
    Presenter presenter;
    const bool presentsOnHalts = screen.output->ShowsFromAnyThread() && screen.pending.display;
    if (presentsOnHalts || config.captureSound) {
        // A recording takes the display as the program halts, drawn for the frames before
        // its wake. A presentation that would keep the program past its wake, or one the
        // window's thread is making, is left to a later halt (or to the window's thread): a
        // slow machine drops frames, not the program's pace.
        config.onHalt = [&screen, &presenter, presentsOnHalts](uint64_t wake) {
            if (screen.recording != nullptr) {
                host::RecordHalt(*screen.recording, wake);
            }
            if (!presentsOnHalts) {
                return;
            }
            std::unique_lock hold(presenter.lock, std::try_to_lock);
            if (!hold) {
                return;
            }
            const uint64_t now = host::NowNanoseconds();
            if (now + presenter.lastDuration <= wake) {
                PresentFrame(screen, presenter, now);
            }
        };
    }
    host::ResetMachine(config);
    host::RealTimeRecordingPointer recording;
    if (config.captureSound) {
        recording = host::StartRealTimeRecording(options.record, options.recordScale);
        if (!recording) {
            CloseWindowAudio(audio);
            host::ResetMachine();
            CloseScreen(screen);
            SDL_Quit();
            return 2;
        }
        screen.recording = recording.get();
        FinishOnDisplayLoss(recording.get());
    }

    host::ExitOnSignals();
    // The program's end wakes the window's thread at once.
    host::StartProgram(entry, [&pending = screen.pending] { WakePendingEvents(pending); });
    if (audio != 0) {
        SDL_PauseAudioDevice(audio, 0);
    }
    int status = presentsOnHalts ? RunScreenOnHalts(screen, presenter)
                                 : RunScreenOnFrames(screen, presenter);
    if (recording) {
        if (status == kInterruptedStatus) {
            host::NoteRecordingCut(*recording, "interrupted");
        }
        FinishOnDisplayLoss(nullptr);
        if (!host::FinishRealTimeRecording(*recording) && status == 0) {
            status = 2;
        }
        screen.recording = nullptr;
        recording.reset();
    }
    CloseWindowAudio(audio);
    // A machine at rest again: its real-time timer thread stops before the process ends.
    host::ResetMachine();
    CloseScreen(screen);
    SDL_Quit();
    return status;
}
