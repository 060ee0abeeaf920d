#include "platform/host/window/x11_errors.h"

// Xlib's interface for its extensions: where the process's error handler stands.
#include <X11/Xlibint.h>

void PassErrorToXlib(Display* display, const xcb_generic_error_t& error)
{
    XErrorEvent event = {};
    event.type = X_Error;
    event.display = display;
    event.resourceid = error.resource_id;
    event.serial = error.full_sequence;
    event.error_code = error.error_code;
    event.request_code = error.major_code;
    event.minor_code = static_cast<unsigned char>(error.minor_code);
    // Until a handler is set, Xlib's own stands in, which is what setting none gives back.
    XErrorHandler handler = _XErrorFunction;
    if (handler == nullptr) {
        handler = XSetErrorHandler(nullptr);
    }
    handler(display, &event);
}
