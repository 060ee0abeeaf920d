// The window frontend on a real X server (the test command starts Xvfb) with SDL's dummy
// audio driver: a window opens, shows the machine's display, takes keys and ends cleanly.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/delay.h"
#include "platform/host/window/window_frontend.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/sound_output.h"
#include "platform/video.h"
#include "tests/window/end_to_end/x_window_size.h"

namespace {

constexpr uint8_t kRed = 1;
constexpr uint8_t kGreen = 2;

std::mutex keysLock;
std::vector<uint8_t> keysRead;
std::atomic<int> cleanupsRun{0};

void NoteCleanup()
{
    ++cleanupsRun;
}

void SetColour(uint8_t index, uint8_t r, uint8_t g, uint8_t b)
{
    PortOut(0x3C8, index);
    PortOut(0x3C9, r);
    PortOut(0x3C9, g);
    PortOut(0x3C9, b);
}

void FillScreen(uint8_t colour)
{
    std::memset(FrameBuffer(), colour, kScreenWidth * kScreenHeight);
}

// Shows red until it has read Shift+A and Down (0, 80), then green, then waits for keys
// until the window ends it.
int KeyProgram()
{
    AddExitCleanup(NoteCleanup);
    BiosSetVideoMode(kVideoMode19);
    SetColour(kRed, 63, 0, 0);
    SetColour(kGreen, 0, 63, 0);
    FillScreen(kRed);
    const std::vector<uint8_t> expected = {'A', 'a', '@', 0, 80};
    for (;;) {
        const uint8_t code = ConsoleReadCode();
        std::lock_guard<std::mutex> hold(keysLock);
        keysRead.push_back(code);
        if (keysRead == expected) {
            break;
        }
    }
    FillScreen(kGreen);
    for (;;) {
        ConsoleReadCode();
    }
}

int RedProgram()
{
    AddExitCleanup(NoteCleanup);
    BiosSetVideoMode(kVideoMode19);
    SetColour(kRed, 63, 0, 0);
    FillScreen(kRed);
    for (;;) {
        ConsoleReadCode();
    }
}

// Green, with the top row red.
int RedTopRowProgram()
{
    BiosSetVideoMode(kVideoMode19);
    SetColour(kRed, 63, 0, 0);
    SetColour(kGreen, 0, 63, 0);
    FillScreen(kGreen);
    std::memset(FrameBuffer(), kRed, kScreenWidth);
    for (;;) {
        ConsoleReadCode();
    }
}

// Stays in text mode with the cursor at the top left, waiting for keys.
int TextProgram()
{
    for (;;) {
        ConsoleReadCode();
    }
}

// Answers whether the sound card answered at the BLASTER's usual port.
int SoundCardProgram()
{
    const bool answered = SoundOutputStart(0x220, 7, 1, 22050);
    if (answered) {
        SoundOutputStop();
    }
    return answered ? 1 : 0;
}

// Green until a key comes, then red and busy without a wait: it reads the VGA's status port
// until the window ends it.
int BusyProgram()
{
    AddExitCleanup(NoteCleanup);
    BiosSetVideoMode(kVideoMode19);
    SetColour(kRed, 63, 0, 0);
    SetColour(kGreen, 0, 63, 0);
    FillScreen(kGreen);
    ConsoleReadCode();
    FillScreen(kRed);
    for (;;) {
        PortIn(0x3DA);
    }
}

// 100 steps of 10 ms, each of which changes a row of the screen; answers how long they took,
// in milliseconds.
int PacedProgram()
{
    BiosSetVideoMode(kVideoMode19);
    SetColour(kRed, 63, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < 100; ++step) {
        std::memset(FrameBuffer() + step * kScreenWidth, kRed, kScreenWidth);
        DelayMilliseconds(10);
    }
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
}

int ReturningProgram()
{
    BiosSetVideoMode(kVideoMode19);
    return 5;
}

// The colour at a point of the picture the window shows next, as 0xRRGGBB.
uint32_t PixelAt(const PictureCanvas& shown, int x, int y)
{
    return shown.pixels[static_cast<size_t>(y) * shown.pitch + static_cast<size_t>(x)] & 0xFFFFFF;
}

uint32_t CentrePixel(const PictureCanvas& shown)
{
    return PixelAt(shown, shown.width / 2, shown.height / 2);
}

void PushKey(SDL_Scancode scancode, uint16_t modifiers)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

// A key that types, as SDL sends it: the key at its place, then the text the layout types.
void PushTypingKey(SDL_Scancode scancode, uint16_t modifiers, const char* text)
{
    PushKey(scancode, modifiers);
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
}

void PushQuit()
{
    SDL_Event event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

// Ends a run that hangs: a close request after a generous time, noted as a failure.
class Watchdog {
  public:
    Watchdog()
        : thread_([this] {
              std::unique_lock<std::mutex> hold(lock_);
              if (!done_.wait_for(hold, std::chrono::seconds(20), [this] { return finished_; })) {
                  firedFlag_ = true;
                  PushQuit();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    bool Fired() const { return firedFlag_; }

  private:
    std::mutex lock_;
    std::condition_variable done_;
    bool finished_ = false;
    std::atomic<bool> firedFlag_{false};
    std::thread thread_;
};

class WindowEndToEnd : public testing::Test {
  protected:
    void SetUp() override
    {
        keysRead.clear();
        cleanupsRun = 0;
    }
    void TearDown() override { SetWindowFrameObserver({}); }
};

TEST_F(WindowEndToEnd, ShowsTheDisplayTakesKeysAndEndsOnClose)
{
    enum class Step { kWaitingForRed, kWaitingForGreen, kClosing } step = Step::kWaitingForRed;
    std::string title;
    int outputWidth = 0;
    int outputHeight = 0;
    uint32_t corner = 0;
    SetWindowFrameObserver([&](SDL_Window* window, const PictureCanvas& shown) {
        const uint32_t centre = CentrePixel(shown);
        if (step == Step::kWaitingForRed && centre == 0xFF0000) {
            title = SDL_GetWindowTitle(window);
            SDL_GetWindowSizeInPixels(window, &outputWidth, &outputHeight);
            corner = PixelAt(shown, 0, 0);
            PushTypingKey(SDL_SCANCODE_A, KMOD_LSHIFT, "A");
            PushKey(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT); // gives no code
            // AZERTY's a, on the US keyboard's Q, and its AltGr's @, which types no character
            // of its place, and the layout's character beyond ASCII, which the console lacks.
            PushTypingKey(SDL_SCANCODE_Q, KMOD_NONE, "a");
            PushTypingKey(SDL_SCANCODE_0, KMOD_RALT, "@");
            PushTypingKey(SDL_SCANCODE_2, KMOD_NONE, "\xC3\xA9");
            PushKey(SDL_SCANCODE_DOWN, KMOD_NONE);
            step = Step::kWaitingForGreen;
        } else if (step == Step::kWaitingForGreen && centre == 0x00FF00) {
            PushQuit();
            step = Step::kClosing;
        }
    });
    Watchdog watchdog;
    const int status = RunWindow(WindowOptions{}, KeyProgram);

    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(step, Step::kClosing);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cleanupsRun, 1);
    EXPECT_EQ(title, "zORV");
    // The 4:3 picture fills the 960 x 720 window to its corners.
    EXPECT_EQ(outputWidth, 960);
    EXPECT_EQ(outputHeight, 720);
    EXPECT_EQ(corner, 0xFF0000u);
    std::lock_guard<std::mutex> hold(keysLock);
    EXPECT_EQ(keysRead, (std::vector<uint8_t>{'A', 'a', '@', 0, 80}));
}

// Ctrl+C in the window ends the program as it does in the terminal; it is no key for it.
TEST_F(WindowEndToEnd, EndsWithStatus130OnCtrlC)
{
    bool pressed = false;
    SetWindowFrameObserver([&](SDL_Window*, const PictureCanvas& shown) {
        if (!pressed && CentrePixel(shown) == 0xFF0000) {
            pressed = true;
            PushKey(SDL_SCANCODE_C, KMOD_LCTRL);
        }
    });
    Watchdog watchdog;
    const int status = RunWindow(WindowOptions{}, KeyProgram);

    EXPECT_FALSE(watchdog.Fired());
    EXPECT_TRUE(pressed);
    EXPECT_EQ(status, 130);
    EXPECT_EQ(cleanupsRun, 1);
    std::lock_guard<std::mutex> hold(keysLock);
    EXPECT_TRUE(keysRead.empty());
}

TEST_F(WindowEndToEnd, EndsWithStatus130OnSigterm)
{
    bool raised = false;
    SetWindowFrameObserver([&](SDL_Window*, const PictureCanvas& shown) {
        if (!raised && CentrePixel(shown) == 0xFF0000) {
            raised = true;
            std::raise(SIGTERM);
        }
    });
    Watchdog watchdog;
    const int status = RunWindow(WindowOptions{}, RedProgram);

    EXPECT_FALSE(watchdog.Fired());
    EXPECT_TRUE(raised);
    EXPECT_EQ(status, 130);
    EXPECT_EQ(cleanupsRun, 1);
}

// The text screen's cursor, an underline in the cell's bottom lines, comes and goes.
TEST_F(WindowEndToEnd, BlinksTheTextCursor)
{
    std::vector<bool> cursorSeen;
    SetWindowFrameObserver([&](SDL_Window*, const PictureCanvas& shown) {
        // Line 15 of the top left cell's 16, in a 960 x 720 window that shows 640 x 400. A
        // frame drawn again whole (the window exposed) shows the same.
        const bool on = PixelAt(shown, 4, 15 * 720 / 400 + 1) != 0;
        if (!cursorSeen.empty() && cursorSeen.back() == on) {
            return;
        }
        cursorSeen.push_back(on);
        if (cursorSeen.size() == 4) {
            PushQuit();
        }
    });
    Watchdog watchdog;
    EXPECT_EQ(RunWindow(WindowOptions{}, TextProgram), 0);
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(cursorSeen, (std::vector<bool>{true, false, true, false}));
}

// A resized window keeps the 4:3 picture at a whole multiple, centred between black bars.
TEST_F(WindowEndToEnd, LetterboxesAResizedWindow)
{
    bool resized = false;
    uint32_t leftBar = 0;
    uint32_t centre = 0;
    SetWindowFrameObserver([&](SDL_Window* window, const PictureCanvas& shown) {
        if (!resized && CentrePixel(shown) == 0xFF0000) {
            ResizeXWindow(window, 1100, 720);
            resized = true;
        } else if (resized && shown.width == 1100) {
            leftBar = PixelAt(shown, 60, shown.height / 2);
            centre = PixelAt(shown, 75, shown.height / 2);
            PushQuit();
        }
    });
    Watchdog watchdog;
    EXPECT_EQ(RunWindow(WindowOptions{}, RedProgram), 0);
    EXPECT_FALSE(watchdog.Fired());
    // 960 x 720 in the middle of 1100 x 720: bars of 70 pixels at each side.
    EXPECT_EQ(leftBar, 0u);
    EXPECT_EQ(centre, 0xFF0000u);
}

// What the X server showed at each change of the window's size while Alt+Enter was pressed
// again and again, in the first frame drawn at that size: the window's size, whether SDL had
// that size too, and whether the picture's corners were inside it with the bars black around
// it.
struct ShownSize {
    int width, height;
    bool sdlAgrees, pictureWhole;
    bool operator==(const ShownSize&) const = default;
};

void PrintTo(const ShownSize& shown, std::ostream* out)
{
    *out << shown.width << " x " << shown.height << (shown.sdlAgrees ? "" : ", SDL's size apart")
         << (shown.pictureWhole ? "" : ", picture not whole");
}

std::vector<ShownSize> ToggleFullScreenTwice(const WindowOptions& options)
{
    std::vector<ShownSize> sizes;
    SetWindowFrameObserver([&](SDL_Window* window, const PictureCanvas& shown) {
        const SDL_Rect size = XWindowSize(window);
        const bool programDrew = CentrePixel(shown) == 0xFF0000;
        // A frame the program's thread drew before the window's thread learnt of the new size
        // is followed at once by one of the right size.
        if (!programDrew || shown.width != size.w || shown.height != size.h ||
            (!sizes.empty() && sizes.back().width == size.w && sizes.back().height == size.h)) {
            return;
        }
        int outputWidth = 0;
        int outputHeight = 0;
        SDL_GetWindowSizeInPixels(window, &outputWidth, &outputHeight);
        const bool sdlAgrees = outputWidth == size.w && outputHeight == size.h;
        // The largest whole multiple of 320 x 240, centred: 1280 x 960 on 1280 x 1024.
        const int scale = std::min(size.w / 320, size.h / 240);
        const int left = (size.w - 320 * scale) / 2;
        const int top = (size.h - 240 * scale) / 2;
        const int right = left + 320 * scale - 1;
        const int bottom = top + 240 * scale - 1;
        bool pictureWhole = sdlAgrees && PixelAt(shown, left, top) == 0xFF0000 &&
                            PixelAt(shown, right, bottom) == 0xFF0000;
        if (pictureWhole && top > 0) {
            pictureWhole =
                PixelAt(shown, right, top - 1) == 0 && PixelAt(shown, left, bottom + 1) == 0;
        }
        sizes.push_back({size.w, size.h, sdlAgrees, pictureWhole});
        if (sizes.size() < 3) {
            PushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
        } else {
            PushQuit();
        }
    });
    Watchdog watchdog;
    EXPECT_EQ(RunWindow(options, KeyProgram), 0);
    EXPECT_FALSE(watchdog.Fired());
    std::lock_guard<std::mutex> hold(keysLock);
    EXPECT_TRUE(keysRead.empty()) << "Alt+Enter reached the program";
    return sizes;
}

// The test's X server has no window manager: the window itself covers the 1280 x 1024
// screen, shows the whole picture, and goes back to where it was.
TEST_F(WindowEndToEnd, AltEnterTogglesFullScreen)
{
    EXPECT_EQ(ToggleFullScreenTwice(WindowOptions{}),
              (std::vector<ShownSize>{
                  {960, 720, true, true}, {1280, 1024, true, true}, {960, 720, true, true}}));
}

TEST_F(WindowEndToEnd, StartsFullScreenAndAltEnterGivesTheWindowItsSize)
{
    WindowOptions options;
    options.fullscreen = true;
    options.scale = 2;
    EXPECT_EQ(ToggleFullScreenTwice(options),
              (std::vector<ShownSize>{
                  {1280, 1024, true, true}, {640, 480, true, true}, {1280, 1024, true, true}}));
}

// Without an audio device the machine has no card, and the window runs all the same.
TEST_F(WindowEndToEnd, WithoutAnAudioDeviceTheCardDoesNotAnswer)
{
    Watchdog watchdog;
    EXPECT_EQ(RunWindow(WindowOptions{}, SoundCardProgram), 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(RunWindow(WindowOptions{}, SoundCardProgram), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(watchdog.Fired());
}

// A program at work that never waits never halts to present its frames: the window's thread
// shows them itself.
TEST_F(WindowEndToEnd, ShowsTheDisplayOfAProgramThatNeverWaits)
{
    bool keyPushed = false;
    bool sawRed = false;
    SetWindowFrameObserver([&](SDL_Window*, const PictureCanvas& shown) {
        if (!keyPushed && CentrePixel(shown) == 0x00FF00) {
            keyPushed = true;
            PushTypingKey(SDL_SCANCODE_X, KMOD_NONE, "x");
        } else if (keyPushed && !sawRed && CentrePixel(shown) == 0xFF0000) {
            sawRed = true;
            PushQuit();
        }
    });
    Watchdog watchdog;
    EXPECT_EQ(RunWindow(WindowOptions{}, BusyProgram), 0);
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_TRUE(sawRed);
    EXPECT_EQ(cleanupsRun, 1);
}

// A presentation that takes longer than the program can catch up after (here the observer's
// 150 ms) would hold the program back at every halt: frames are dropped instead, and the
// program keeps its pace.
TEST_F(WindowEndToEnd, ASlowPresentationDropsFramesNotTheProgramsPace)
{
    int frames = 0;
    SetWindowFrameObserver([&](SDL_Window*, const PictureCanvas&) {
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
    Watchdog watchdog;
    const int milliseconds = RunWindow(WindowOptions{}, PacedProgram);
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_GE(milliseconds, 1000);
    EXPECT_LT(milliseconds, 1600);
    EXPECT_GE(frames, 2);
}

TEST_F(WindowEndToEnd, ClosesWhenTheProgramReturns)
{
    Watchdog watchdog;
    EXPECT_EQ(RunWindow(WindowOptions{}, ReturningProgram), 5);
    EXPECT_FALSE(watchdog.Fired());
}

// The window's fourth row straddles the frame's first two at 3.6 rows each: sharp blends
// them, nearest shows the first.
TEST_F(WindowEndToEnd, ScalesSharpOrNearestAsAsked)
{
    for (const PictureScaling scaling : {PictureScaling::kSharp, PictureScaling::kNearest}) {
        WindowOptions options;
        options.scaling = scaling;
        uint32_t straddling = 0;
        SetWindowFrameObserver([&](SDL_Window*, const PictureCanvas& shown) {
            const bool drawn = CentrePixel(shown) == 0x00FF00 && PixelAt(shown, 480, 0) == 0xFF0000;
            if (straddling == 0 && drawn) {
                straddling = PixelAt(shown, 480, 3);
                PushQuit();
            }
        });
        Watchdog watchdog;
        EXPECT_EQ(RunWindow(options, RedTopRowProgram), 0);
        EXPECT_FALSE(watchdog.Fired());
        if (scaling == PictureScaling::kNearest) {
            EXPECT_EQ(straddling, 0xFF0000u);
        } else {
            EXPECT_GT(straddling >> 16 & 0xFF, 0u) << std::hex << straddling;
            EXPECT_GT(straddling >> 8 & 0xFF, 0u) << std::hex << straddling;
        }
    }
}

struct ScaleCase {
    const char* name;
    int scale;
    int width, height;
    const char* complaint;
};

class WindowScaleTest : public WindowEndToEnd, public testing::WithParamInterface<ScaleCase> {};

// The asked scale when the 1280 x 1024 screen shows it; else the largest that it shows.
TEST_P(WindowScaleTest, StartsAtTheAskedScaleOrWhatTheScreenShows)
{
    WindowOptions options;
    options.scale = GetParam().scale;
    int outputWidth = 0;
    int outputHeight = 0;
    SetWindowFrameObserver([&](SDL_Window* window, const PictureCanvas&) {
        if (outputWidth == 0) {
            SDL_GetWindowSizeInPixels(window, &outputWidth, &outputHeight);
            PushQuit();
        }
    });
    Watchdog watchdog;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWindow(options, RedProgram), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().complaint);
    EXPECT_EQ(outputWidth, GetParam().width);
    EXPECT_EQ(outputHeight, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, WindowScaleTest,
    testing::Values(ScaleCase{"Two", 2, 640, 480, ""}, ScaleCase{"Four", 4, 1280, 960, ""},
                    ScaleCase{"Sixteen", 16, 1280, 960,
                              "zorv: --scale 16 (5120 x 3840) is more than the screen shows; "
                              "the window starts at 1280 x 960\n"}),
    [](const testing::TestParamInfo<ScaleCase>& scale) { return std::string(scale.param.name); });

} // namespace
