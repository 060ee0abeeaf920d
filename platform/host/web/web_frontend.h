// The web page's frontend: the program runs in the page's own thread on the virtual PC, its
// clock held to the page's; each wait hands the page its turn (Emscripten's ASYNCIFY unwinds
// the program's stack into the browser's event loop and winds it back when the wait is over).
// The page's script draws the frames, passes the keys and plays the sound through the
// functions this frontend exports.
#pragma once

#include "platform/host/frontends.h"

struct WebOptions {
    bool sound = true; // false: the page has no audio, and no card answers
};

// Runs entry and answers its status; the page goes on showing the display after it.
int RunWeb(const WebOptions& options, ProgramEntry entry);
