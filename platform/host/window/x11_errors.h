// Errors that come on a connection whose events XCB reads, not Xlib, go to the process's Xlib
// error handler all the same: the handler that ends the program when its window is gone
// meets every connection's errors, as Xlib would have read them.
#pragma once
#include <X11/Xlib.h>
#include <xcb/xcb.h>

// Hands the error to Xlib's handler, as Xlib hands one it reads itself.
void PassErrorToXlib(Display* display, const xcb_generic_error_t& error);
