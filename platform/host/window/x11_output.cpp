#include "platform/host/window/x11_output.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>
#include <vector>

struct X11Output::State {
    // The window's size in pixels, as the window's thread last told it.
    int width = 0, height = 0;
    // A connection of the output's own: the server's word on each put comes to it, never
    // into the events SDL reads, nor as a reason for SDL to read them.
    Display* display = nullptr;
    Window target = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    bool shared = false;
    int completionType = 0;
    XImage* image = nullptr;
    XShmSegmentInfo segment = {};
    std::vector<uint32_t> privatePixels;
    // Whether the server may still be reading the shared image.
    bool putPending = false;
};

namespace {

// Whether the server takes the canvas's 0x__RRGGBB pixels as they stand in memory. A
// DirectColor visual (Xvfb's default) looks them up in the colour map SDL gave the window,
// a straight ramp, and so shows them as TrueColor does.
bool TakesCanvasPixels(Display* display, const Visual& visual, int depth)
{
    if ((visual.c_class != TrueColor && visual.c_class != DirectColor) ||
        visual.red_mask != 0xFF0000 || visual.green_mask != 0xFF00 || visual.blue_mask != 0xFF ||
        ImageByteOrder(display) !=
            (std::endian::native == std::endian::little ? LSBFirst : MSBFirst)) {
        return false;
    }
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool takes = false;
    for (int i = 0; i < count; ++i) {
        takes = takes || (formats[i].depth == depth && formats[i].bits_per_pixel == 32);
    }
    if (formats != nullptr) {
        XFree(formats);
    }
    return takes;
}

// A segment id names memory on this machine only: a server reached over the network could
// attach some other segment of the same id there.
bool IsLocalDisplay(const char* name)
{
    return name[0] == ':' || std::strncmp(name, "unix:", 5) == 0;
}

bool attachRefused = false;

int NoteAttachRefused(Display*, XErrorEvent*)
{
    attachRefused = true;
    return 0;
}

// Asks the server to attach the segment, and answers whether it did: a server that cannot
// reach it answers with an error, caught here rather than ending the process.
bool AttachSegment(Display* display, XShmSegmentInfo& segment)
{
    attachRefused = false;
    const XErrorHandler previous = XSetErrorHandler(NoteAttachRefused);
    const bool sent = XShmAttach(display, &segment) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    return sent && !attachRefused;
}

XImage* CreateSharedImage(X11Output::State& state, int width, int height)
{
    XShmSegmentInfo& segment = state.segment;
    segment = {};
    XImage* image = XShmCreateImage(state.display, state.visual, static_cast<unsigned>(state.depth),
                                    ZPixmap, nullptr, &segment, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
    if (image == nullptr) {
        return nullptr;
    }
    segment.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    const bool attached =
        segment.shmaddr != reinterpret_cast<char*>(-1) && AttachSegment(state.display, segment);
    // Gone once both sides have let go of it, however the process ends.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
            shmdt(segment.shmaddr);
        }
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

XImage* CreatePrivateImage(X11Output::State& state, int width, int height)
{
    state.privatePixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return XCreateImage(state.display, state.visual, static_cast<unsigned>(state.depth), ZPixmap, 0,
                        reinterpret_cast<char*>(state.privatePixels.data()),
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                        width * static_cast<int>(sizeof(uint32_t)));
}

// Takes the server's word that it has read the shared image, waiting for it only when it has
// not come yet: a round trip, after which it has.
void TakeCompletion(X11Output::State& state)
{
    if (!state.putPending) {
        return;
    }
    XEvent event;
    if (!XCheckTypedEvent(state.display, state.completionType, &event)) {
        XSync(state.display, False);
        XCheckTypedEvent(state.display, state.completionType, &event);
    }
    state.putPending = false;
}

void DestroyImage(X11Output::State& state)
{
    if (state.image == nullptr) {
        return;
    }
    TakeCompletion(state);
    if (state.shared) {
        XShmDetach(state.display, &state.segment);
        shmdt(state.segment.shmaddr);
    }
    // The pixels are the segment's or the vector's, not Xlib's to free.
    state.image->data = nullptr;
    XDestroyImage(state.image);
    state.image = nullptr;
}

} // namespace

std::unique_ptr<X11Output> X11Output::Open(SDL_Window* window, X11Memory memory)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    Display* sdlDisplay = info.info.x11.display;
    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(sdlDisplay, info.info.x11.window, &attributes) ||
        !TakesCanvasPixels(sdlDisplay, *attributes.visual, attributes.depth)) {
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(DisplayString(sdlDisplay));
    if (state->display == nullptr) {
        return nullptr;
    }
    SDL_GetWindowSizeInPixels(window, &state->width, &state->height);
    state->target = info.info.x11.window;
    state->visual = attributes.visual;
    state->depth = attributes.depth;
    state->gc = XCreateGC(state->display, state->target, 0, nullptr);
    state->shared = memory == X11Memory::kShared && IsLocalDisplay(DisplayString(sdlDisplay)) &&
                    XShmQueryExtension(state->display);
    if (state->shared) {
        state->completionType = XShmGetEventBase(state->display) + ShmCompletion;
    }
    return std::make_unique<X11Output>(std::move(state));
}

X11Output::X11Output(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11Output::~X11Output()
{
    DestroyImage(*state_);
    XFreeGC(state_->display, state_->gc);
    XCloseDisplay(state_->display);
}

std::optional<PictureCanvas> X11Output::Canvas()
{
    State& state = *state_;
    const int width = state.width;
    const int height = state.height;
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    if (state.image != nullptr && (state.image->width != width || state.image->height != height)) {
        DestroyImage(state);
    }
    const bool fresh = state.image == nullptr;
    if (fresh && state.shared) {
        state.image = CreateSharedImage(state, width, height);
        // A server that refuses the segment once refuses it again: the private image from now.
        state.shared = state.image != nullptr;
    }
    if (state.image == nullptr) {
        state.image = CreatePrivateImage(state, width, height);
        if (state.image == nullptr) {
            return std::nullopt;
        }
    }
    TakeCompletion(state);
    return PictureCanvas{reinterpret_cast<uint32_t*>(state.image->data), width, height,
                         static_cast<size_t>(state.image->bytes_per_line) / sizeof(uint32_t),
                         fresh};
}

void X11Output::Show(const std::vector<SDL_Rect>& bands)
{
    State& state = *state_;
    for (size_t i = 0; i < bands.size(); ++i) {
        const SDL_Rect& band = bands[i];
        if (state.shared) {
            // The server's word comes for the last band only: it puts them in order.
            XShmPutImage(state.display, state.target, state.gc, state.image, band.x, band.y, band.x,
                         band.y, static_cast<unsigned>(band.w), static_cast<unsigned>(band.h),
                         i + 1 == bands.size());
        } else {
            XPutImage(state.display, state.target, state.gc, state.image, band.x, band.y, band.x,
                      band.y, static_cast<unsigned>(band.w), static_cast<unsigned>(band.h));
        }
    }
    XFlush(state.display);
    state.putPending = state.shared && !bands.empty();
}

void X11Output::WindowSized(int width, int height)
{
    state_->width = width;
    state_->height = height;
}

bool X11Output::SharesMemory() const
{
    return state_->shared;
}

void* X11Output::Connection() const
{
    return state_->display;
}
