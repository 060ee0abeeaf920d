#include "platform/host/window/x11_output.h"

#include <SDL_syswm.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/host/window/x11_errors.h"

struct X11Output::State {
    // The window's size in pixels, as the window's thread last told it.
    int width = 0, height = 0;
    // A connection of the output's own: the server's word on each put comes to it, never
    // into the events SDL reads, nor as a reason for SDL to read them.
    Display* display = nullptr;
    // The same connection as XCB has it. The shared images are attached and put through it,
    // and what the server sends is read from it: XCB reads the connection once for the word
    // that came, where Xlib read it again to find nothing, and takes the word without
    // Xlib's conversion into an event. Xlib still makes the images and the private puts, and
    // gets every error that comes.
    xcb_connection_t* connection = nullptr;
    Window target = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    bool shared = false;
    int completionType = 0;
    // Shared images take turns, and only the puts from the first ask for the server's word:
    // as the server takes requests in order, the word on one put says it has read the other
    // image's put before it too. So the connection has something to read, and is read, every
    // other frame. A private image is copied into the request as it is put, and one does.
    struct Image {
        XImage* image = nullptr;
        XShmSegmentInfo segment = {};
        std::vector<uint32_t> privatePixels;
        uint64_t lastPut = 0; // the number of the frame last put from it
    };
    Image images[2];
    int current = 0; // the image handed out last
    // Frames put so far; the frames whose word was asked and has not come, oldest first; and
    // the frames the server has read, all those up to this one.
    uint64_t putsMade = 0;
    std::deque<uint64_t> wordsAwaited;
    uint64_t putsRead = 0;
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

// Asks the server to attach the segment, and answers whether it did: a server that cannot
// reach it answers with an error.
bool AttachSegment(xcb_connection_t* connection, XShmSegmentInfo& segment)
{
    segment.shmseg = xcb_generate_id(connection);
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_shm_attach_checked(connection, static_cast<xcb_shm_seg_t>(segment.shmseg),
                                           static_cast<uint32_t>(segment.shmid), 0));
    const bool refused = error != nullptr;
    std::free(error);
    return !refused;
}

XImage* CreateSharedImage(X11Output::State& state, X11Output::State::Image& turn, int width,
                          int height)
{
    XShmSegmentInfo& segment = turn.segment;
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
        segment.shmaddr != reinterpret_cast<char*>(-1) && AttachSegment(state.connection, segment);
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

XImage* CreatePrivateImage(X11Output::State& state, X11Output::State::Image& turn, int width,
                           int height)
{
    turn.privatePixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return XCreateImage(state.display, state.visual, static_cast<unsigned>(state.depth), ZPixmap, 0,
                        reinterpret_cast<char*>(turn.privatePixels.data()),
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                        width * static_cast<int>(sizeof(uint32_t)));
}

// Takes one thing the server sent: a word on the puts, or an error, which goes to Xlib's
// handler.
void Take(X11Output::State& state, xcb_generic_event_t* event)
{
    if (event->response_type == 0) {
        PassErrorToXlib(state.display, *reinterpret_cast<xcb_generic_error_t*>(event));
    } else if ((event->response_type & 0x7F) == state.completionType &&
               !state.wordsAwaited.empty()) {
        state.putsRead = state.wordsAwaited.front();
        state.wordsAwaited.pop_front();
    }
    std::free(event);
}

// What XCB holds already, without a system call.
void TakeQueued(X11Output::State& state)
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(state.connection)) {
        Take(state, event);
    }
}

// Takes the server's words on the puts up to this one: those held already, then what came
// to the socket in one read, and only when the server is behind, a round trip, after which
// it has read every put. A lost connection shows in that round trip, where Xlib meets it.
void TakeWordsUpTo(X11Output::State& state, uint64_t put)
{
    TakeQueued(state);
    if (state.putsRead >= put) {
        return;
    }
    if (xcb_generic_event_t* event = xcb_poll_for_event(state.connection)) {
        Take(state, event);
        TakeQueued(state);
    }
    if (state.putsRead < put) {
        XSync(state.display, False);
        TakeQueued(state);
        state.putsRead = state.putsMade;
    }
}

void DestroyImages(X11Output::State& state)
{
    for (X11Output::State::Image& turn : state.images) {
        if (turn.image == nullptr) {
            continue;
        }
        TakeWordsUpTo(state, turn.lastPut);
        if (state.shared) {
            xcb_shm_detach(state.connection, static_cast<xcb_shm_seg_t>(turn.segment.shmseg));
            shmdt(turn.segment.shmaddr);
        }
        // The pixels are the segment's or the vector's, not Xlib's to free.
        turn.image->data = nullptr;
        XDestroyImage(turn.image);
        turn = {};
    }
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
    state->connection = XGetXCBConnection(state->display);
    XSetEventQueueOwner(state->display, XCBOwnsEventQueue);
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
    DestroyImages(*state_);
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
    const XImage* last = state.images[state.current].image;
    if (last != nullptr && (last->width != width || last->height != height)) {
        DestroyImages(state);
    }
    state.current = state.shared ? 1 - state.current : 0;
    const bool fresh = state.images[state.current].image == nullptr;
    if (fresh && state.shared) {
        State::Image& turn = state.images[state.current];
        turn.image = CreateSharedImage(state, turn, width, height);
        // A server that refuses the segment once refuses it again: the private image from now.
        if (turn.image == nullptr) {
            DestroyImages(state);
            state.shared = false;
            state.current = 0;
        }
    }
    State::Image& image = state.images[state.current];
    if (image.image == nullptr) {
        image.image = CreatePrivateImage(state, image, width, height);
        if (image.image == nullptr) {
            return std::nullopt;
        }
    }
    TakeWordsUpTo(state, image.lastPut);
    return PictureCanvas{reinterpret_cast<uint32_t*>(image.image->data), width, height,
                         static_cast<size_t>(image.image->bytes_per_line) / sizeof(uint32_t),
                         fresh};
}

void X11Output::Show(const std::vector<SDL_Rect>& bands)
{
    State& state = *state_;
    State::Image& image = state.images[state.current];
    if (bands.empty()) {
        return;
    }
    image.lastPut = ++state.putsMade;
    // The first image's puts ask for the server's word on the last band: it puts them in order.
    const bool askWord = state.shared && state.current == 0;
    if (askWord) {
        state.wordsAwaited.push_back(image.lastPut);
    }
    for (size_t i = 0; i < bands.size(); ++i) {
        const SDL_Rect& band = bands[i];
        if (state.shared) {
            const auto x = static_cast<int16_t>(band.x);
            const auto y = static_cast<int16_t>(band.y);
            xcb_shm_put_image(state.connection, static_cast<xcb_drawable_t>(state.target),
                              static_cast<xcb_gcontext_t>(XGContextFromGC(state.gc)),
                              static_cast<uint16_t>(image.image->width),
                              static_cast<uint16_t>(image.image->height), x, y,
                              static_cast<uint16_t>(band.w), static_cast<uint16_t>(band.h), x, y,
                              static_cast<uint8_t>(state.depth), XCB_IMAGE_FORMAT_Z_PIXMAP,
                              askWord && i + 1 == bands.size() ? 1 : 0,
                              static_cast<xcb_shm_seg_t>(image.segment.shmseg), 0);
        } else {
            XPutImage(state.display, state.target, state.gc, image.image, band.x, band.y, band.x,
                      band.y, static_cast<unsigned>(band.w), static_cast<unsigned>(band.h));
        }
    }
    if (state.shared) {
        xcb_flush(state.connection);
    } else {
        XFlush(state.display);
    }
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
