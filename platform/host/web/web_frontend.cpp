#include "platform/host/web/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/dsmf/file_bytes.h"
#include "platform/host/machine/data_directory.h"
#include "platform/host/machine/machine.h"
#include "platform/host/output/display_dump.h"
#include "platform/host/output/letterbox.h"
#include "platform/host/output/picture_scaler.h"
#include "platform/host/output/presentation.h"
#include "platform/host/output/vga_cadence.h"
#include "platform/host/web/dom_keys.h"
#include "platform/host/web/dropped_music.h"

namespace {

// A machine held up by the page catches up, so that the music keeps its time; one that fell
// this far behind (a hidden tab, a slow computer) counts on from now rather than rush
// through all it missed.
constexpr double kMostLagMilliseconds = 250;
// The program never runs longer than this without giving the page a turn for frames and keys.
constexpr double kLongestTurnMilliseconds = 16;
// The machine may run this far ahead of the page's clock before it gives the page a turn: the
// program's short waits (2 ms a pass of the title screen, 4 ms a step of a key wait) then
// cost the page a turn every few of them rather than each, with its timer and its sound.
constexpr double kMostLeadMilliseconds = 12;

// The card's sound goes to the page's worklet in blocks of at least this many frames (46 ms
// at 22050) rather than at every turn: a message costs the page's thread far more than the
// frames in it. The worklet keeps enough beyond its lead for such a block and a turn's more.
constexpr size_t kSoundBlockFrames = 1024;

// Where the page puts the music it ships (zorv_page.js writes it there); a file dropped onto
// the page goes to the current directory, "/", and wins over it.
constexpr char kDataDirectory[] = "/data";

double pageOrigin = 0; // the page's clock, in ms, at the machine's time 0
double lastTurn = 0;

// What the page's script is given; each looks for its handler on the module and does
// nothing without one.
EM_JS(void, PageTakeSound, (const int16_t* frames, uint32_t frameCount), {
    if (Module.onSound)
        Module.onSound(HEAP16.slice(frames >> 1, (frames >> 1) + frameCount * 2));
});

EM_JS(void, PageOfferFile, (const char* name, const uint8_t* bytes, uint32_t size), {
    if (Module.onFile)
        Module.onFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});

// The program's wait when its display changed: the page ends it at its next animation frame,
// which then draws what the program did (or, should no frame come, after the wait and a bit).
EM_JS(void, PageAwaitFrame, (unsigned milliseconds), {
    Asyncify.handleSleep(function(wakeUp) {
        const wake = function()
        {
            callUserCallback(wakeUp);
        };
        if (Module.onAwaitFrame)
            Module.onAwaitFrame(milliseconds, wake);
        else
            setTimeout(wake, milliseconds);
    });
});

EM_JS(void, PageProgramEnded, (int status), {
    if (Module.onProgramEnd)
        Module.onProgramEnd(status);
});

double MachineMilliseconds(uint64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

// The sound the card played since it was last handed over, on to the page's audio once a block
// has gathered, or all there is at the end.
enum class SoundHandOver { kWholeBlocks, kAll };

void HandOverSound(SoundHandOver which)
{
    const std::vector<int16_t>& played = host::PlayedSound();
    const size_t frames = played.size() / 2;
    if (frames == 0 || (which == SoundHandOver::kWholeBlocks && frames < kSoundBlockFrames))
        return;
    PageTakeSound(played.data(), static_cast<uint32_t>(frames));
    host::DropPlayedSound();
}

void OfferFinishedFile(const std::string& name)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (LoadBytes(name, bytes, error))
        PageOfferFile(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The picture as the page shows it: the display presented where it changed, scaled sharp to
// the canvas's own device pixels, which the page puts on the canvas as they are.
struct PagePicture {
    host::Presentation frame; // in the canvas's byte order once presented
    host::PresentedSource source;
    std::vector<uint8_t> changedRows;
    PictureScaler scaler;
    int width = 0, height = 0;
    int frameWidth = 0, frameHeight = 0;
    std::vector<uint32_t> pixels;  // width x height, as the bytes R, G, B, A
    int firstRow = 0, lastRow = 0; // the rows drawn last
};

PagePicture picture;
int32_t place[4];
std::vector<uint8_t> dump;
std::string dropRefusal, conversionSummary;
char keyCode[32];
std::string consoleText;

// The target rows that show a frame row that changed, as [first, last); all of them when
// whole. A target row that blends two frame rows changes with either.
void ChangedTargetRows(PagePicture& page, bool whole)
{
    const AxisMap& rows = page.scaler.rows;
    page.firstRow = page.height;
    page.lastRow = 0;
    for (int y = 0; y < page.height; ++y) {
        const size_t at = static_cast<size_t>(y);
        const size_t row = static_cast<size_t>(rows.source[at]);
        if (whole || page.changedRows[row] != 0 ||
            (rows.blend[at] != 0 && page.changedRows[row + 1] != 0)) {
            page.firstRow = std::min(page.firstRow, y);
            page.lastRow = y + 1;
        }
    }
}

// 0xAARRGGBB to the bytes R, G, B, A of a little-endian word, in the rows of the presented
// frame that changed (the others were turned when they changed). The channels blend alone,
// so the scaled picture comes out in the canvas's order, and turning the frame's pixels
// costs far less than turning the many more they are scaled to.
void ChangedRowsToCanvasBytes(PagePicture& page)
{
    const size_t width = static_cast<size_t>(page.frame.width);
    for (size_t row = 0; row < page.changedRows.size(); ++row) {
        if (page.changedRows[row] == 0)
            continue;
        uint32_t* pixels = page.frame.pixels.data() + row * width;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t pixel = pixels[x];
            pixels[x] = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
        }
    }
}

// The page draws a frame only when the display has something new for it: a change of
// display memory, the text cells, the cursor or the colours, or the cursor's blink.
bool DisplayChanged()
{
    return host::DisplayChangedSince(picture.source, host::CursorOnAt(host::NowNanoseconds()));
}

// Holds the machine's clock to the page's: returns when the page's clock has come within
// kMostLeadMilliseconds of the machine's time atNanoseconds, giving the page its turn on the
// way. A wait that ends within that returns at once, unless the program has kept the page
// waiting too long.
void PaceToPage(uint64_t atNanoseconds)
{
    const double now = emscripten_get_now();
    double at = pageOrigin + MachineMilliseconds(atNanoseconds);
    if (now - at > kMostLagMilliseconds) {
        pageOrigin = now - MachineMilliseconds(atNanoseconds);
        at = now;
    }
    if (at <= now + kMostLeadMilliseconds && now - lastTurn < kLongestTurnMilliseconds)
        return;
    HandOverSound(SoundHandOver::kWholeBlocks);
    const unsigned wait = at > now ? static_cast<unsigned>(std::ceil(at - now)) : 0;
    if (DisplayChanged())
        PageAwaitFrame(wait);
    else
        emscripten_sleep(wait);
    lastTurn = emscripten_get_now();
}

} // namespace

int RunWeb(const WebOptions& options, ProgramEntry entry)
{
    host::MachineConfig config;
    config.startTime = host::HostLocalTime();
    config.soundCard = options.sound;
    config.logPorts = false;
    config.echoConsole = false;
    config.pace = PaceToPage;
    host::ResetMachine(config);
    host::SetDataDirectory(kDataDirectory);
    pageOrigin = lastTurn = emscripten_get_now();
    host::ObserveFinishedFiles(OfferFinishedFile);
    const int status = entry();
    HandOverSound(SoundHandOver::kAll);
    PageProgramEnded(status);
    return status;
}

// The page's side. These run between the program's turns, while its stack is put away.
extern "C" {

// Where the picture goes in a view of width x height device pixels: the window's rule, or
// with fill the largest 4:3 that fits; x, y, width and height.
EMSCRIPTEN_KEEPALIVE const int32_t* zorv_picture_place(int width, int height, int fill)
{
    const PictureRect rect = fill ? FilledRect(width, height) : LetterboxRect(width, height);
    place[0] = rect.x;
    place[1] = rect.y;
    place[2] = rect.width;
    place[3] = rect.height;
    return place;
}

// The display now, scaled sharp to width x height pixels, the cursor in the VGA's blink phase;
// null when no pixel changed since the last call of this size. Only the rows from
// zorv_picture_first_row() up to zorv_picture_last_row() are new.
EMSCRIPTEN_KEEPALIVE const uint32_t* zorv_picture(int width, int height)
{
    PagePicture& page = picture;
    host::PresentDisplayChanges(page.frame, page.source, page.changedRows,
                                host::CursorOnAt(host::NowNanoseconds()));
    const bool whole = width != page.width || height != page.height ||
                       page.frame.width != page.frameWidth || page.frame.height != page.frameHeight;
    if (whole) {
        page.width = width;
        page.height = height;
        page.frameWidth = page.frame.width;
        page.frameHeight = page.frame.height;
        LayOutScaler(page.scaler, PictureScaling::kSharp, width, height, page.frame.width,
                     page.frame.height);
        page.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
    ChangedRowsToCanvasBytes(page);
    ChangedTargetRows(page, whole);
    if (page.firstRow >= page.lastRow)
        return nullptr;
    BeginScaledFrame(page.scaler);
    DrawScaledRows(page.scaler, page.frame.pixels.data(), page.firstRow, page.lastRow,
                   page.pixels.data(), static_cast<size_t>(width));
    return page.pixels.data();
}

EMSCRIPTEN_KEEPALIVE int zorv_picture_first_row()
{
    return picture.firstRow;
}

EMSCRIPTEN_KEEPALIVE int zorv_picture_last_row()
{
    return picture.lastRow;
}

// The display's mode now: its width in pixels (320 in mode 19, 640 in text mode).
EMSCRIPTEN_KEEPALIVE int zorv_frame_width()
{
    return picture.frame.width;
}

// Where the page writes a key event's code ("KeyA", "ArrowUp", ...) for zorv_key: the page
// calls the program's functions directly, as a call through ccall while the program waits
// would wait for the program's end.
EMSCRIPTEN_KEEPALIVE char* zorv_key_code()
{
    return keyCode;
}

// The key pressed on the page (its event's code in zorv_key_code(), and PageModifier bits)
// into the BIOS buffer; answers the key value, 0 when the key gives nothing.
EMSCRIPTEN_KEEPALIVE int zorv_key(int modifiers)
{
    keyCode[sizeof keyCode - 1] = '\0';
    const uint16_t key = PageKeyCode(keyCode, static_cast<unsigned>(modifiers));
    if (key != 0)
        host::PushKey(key);
    return key;
}

// A character code typed into the page's text field, into the BIOS buffer as the key that
// gives it (Enter 13, Backspace 8).
EMSCRIPTEN_KEEPALIVE void zorv_type(int code)
{
    host::PushKey(static_cast<uint16_t>(code & 0xFF));
}

// What the program printed to the console since the last call, as one string.
EMSCRIPTEN_KEEPALIVE const char* zorv_console_text()
{
    consoleText = host::ConsoleTranscript();
    host::ClearConsoleTranscript();
    return consoleText.c_str();
}

// Mode 19's display memory, 64,000 bytes, as the program sees it.
EMSCRIPTEN_KEEPALIVE const uint8_t* zorv_display_memory()
{
    return host::DisplayMemory();
}

// Ends the program from outside, as closing the window does.
EMSCRIPTEN_KEEPALIVE void zorv_stop()
{
    host::RequestExit(0);
}

EMSCRIPTEN_KEEPALIVE double zorv_machine_milliseconds()
{
    return MachineMilliseconds(host::NowNanoseconds());
}

// The display's memory (or text cells) and the DAC, as a headless dump writes them, of
// zorv_display_dump_size() bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* zorv_display_dump()
{
    dump = host::DisplayDumpBytes();
    return dump.data();
}

EMSCRIPTEN_KEEPALIVE uint32_t zorv_display_dump_size()
{
    return static_cast<uint32_t>(dump.size());
}

// Whether the program's loader takes the music file at path: "" or why not, in plain words.
// Called before the program runs, on the machine it will reset.
EMSCRIPTEN_KEEPALIVE const char* zorv_check_music(const char* path)
{
    dropRefusal = MusicFileRefusal(path);
    return dropRefusal.c_str();
}

// A module of the MOD family in the file `from` as a music file `to`: "" or why not, in plain
// words; zorv_conversion_summary() then gives the converter's account, a line each.
EMSCRIPTEN_KEEPALIVE const char* zorv_convert_module(const char* from, const char* to)
{
    std::vector<std::string> lines;
    dropRefusal = ModuleRefusal(from, to, lines);
    conversionSummary.clear();
    for (const std::string& line : lines)
        conversionSummary += line + "\n";
    return dropRefusal.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* zorv_conversion_summary()
{
    return conversionSummary.c_str();
}

} // extern "C"
