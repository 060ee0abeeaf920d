#include "platform/host/web/web_frontend.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/dsmf/dsmf_writer.h"
#include "lib/dsmf/file_bytes.h"
#include "lib/module_conversion/module_conversion.h"
#include "platform/host/machine/data_directory.h"
#include "platform/host/machine/machine.h"
#include "platform/host/output/display_dump.h"
#include "platform/host/output/presentation.h"
#include "platform/host/web/dom_keys.h"

namespace {

// A machine held up by the page catches up, so that the music keeps its time; one that fell
// this far behind (a hidden tab, a slow computer) counts on from now rather than rush
// through all it missed.
constexpr double kMostLagMilliseconds = 250;
// The program never runs longer than this without giving the page a turn for frames and keys.
constexpr double kLongestTurnMilliseconds = 16;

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

EM_JS(void, PageProgramEnded, (int status), {
    if (Module.onProgramEnd)
        Module.onProgramEnd(status);
});

double MachineMilliseconds(uint64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

// The sound the card played since the last turn, on to the page's audio.
void HandOverSound()
{
    const std::vector<int16_t>& played = host::PlayedSound();
    if (!played.empty())
        PageTakeSound(played.data(), static_cast<uint32_t>(played.size() / 2));
    host::DropPlayedSound();
}

// Holds the machine's clock to the page's: returns when the page's clock has reached the
// machine's time atNanoseconds, giving the page its turn on the way. A wait already over
// returns at once, unless the program has kept the page waiting too long.
void PaceToPage(uint64_t atNanoseconds)
{
    const double now = emscripten_get_now();
    double at = pageOrigin + MachineMilliseconds(atNanoseconds);
    if (now - at > kMostLagMilliseconds) {
        pageOrigin = now - MachineMilliseconds(atNanoseconds);
        at = now;
    }
    if (at <= now && now - lastTurn < kLongestTurnMilliseconds)
        return;
    HandOverSound();
    emscripten_sleep(at > now ? static_cast<unsigned>(std::ceil(at - now)) : 0);
    lastTurn = emscripten_get_now();
}

void OfferFinishedFile(const std::string& name)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (LoadBytes(name, bytes, error))
        PageOfferFile(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

host::Presentation frame, shown;
std::vector<uint8_t> dump;
std::string conversionError;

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
    HandOverSound();
    PageProgramEnded(status);
    return status;
}

// The page's side. These run between the program's turns, while its stack is put away.
extern "C" {

// The display now, as RGBA bytes of zorv_frame_width() x zorv_frame_height() pixels; null
// when it is the frame given last time, which the page then need not draw again.
EMSCRIPTEN_KEEPALIVE const uint32_t* zorv_frame(int cursorOn)
{
    host::PresentDisplay(frame, cursorOn != 0);
    for (uint32_t& pixel : frame.pixels) // 0xAARRGGBB to the bytes R, G, B, A
        pixel = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
    if (frame.width == shown.width && frame.pixels == shown.pixels)
        return nullptr;
    shown = frame;
    return shown.pixels.data();
}

EMSCRIPTEN_KEEPALIVE int zorv_frame_width()
{
    return shown.width;
}

EMSCRIPTEN_KEEPALIVE int zorv_frame_height()
{
    return shown.height;
}

// A key pressed on the page (its event's code and PageModifier bits) into the BIOS buffer;
// answers the key value, 0 when the key gives nothing.
EMSCRIPTEN_KEEPALIVE int zorv_key(const char* code, int modifiers)
{
    const uint16_t key = PageKeyCode(code, static_cast<unsigned>(modifiers));
    if (key != 0)
        host::PushKey(key);
    return key;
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

// A module of the MOD family in the file `from` as a music file `to`; answers "" or why not.
EMSCRIPTEN_KEEPALIVE const char* zorv_convert_module(const char* from, const char* to)
{
    std::vector<uint8_t> module, bytes;
    ModuleConversion conversion;
    conversionError.clear();
    if (LoadBytes(from, module, conversionError) &&
        ConvertModule(module, conversion, conversionError) &&
        EncodeDsmf(conversion.song, bytes, conversionError))
        SaveBytes(to, bytes, conversionError);
    return conversionError.c_str();
}

} // extern "C"
