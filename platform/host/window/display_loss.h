// The X server going away under a running window (stopped, or the session ended), or the
// window going away under the program (destroyed by another client: `xdotool windowclose`,
// a window manager's kill). Xlib would end the process through exit(), whose static
// destructors meet the machine's threads still running, and abort it.
#pragma once

namespace host {
struct RealTimeRecording;
}

// From now on, a lost X connection, on whichever thread finds it, ends the process with one
// line on standard error and status 1: at once, or once the recording below is finished.
void EndOnDisplayLoss();

// From now on (nullptr: no more), a lost display finishes this recording before the process
// ends, with its closing line.
void FinishOnDisplayLoss(host::RealTimeRecording* recording);

// From now on, a window destroyed from outside asks the program to end, with one line on
// standard error and status 1, its cleanups run as for a closed window. Before SDL starts,
// which keeps the handler it finds and puts it back when it closes its connection: the
// errors that the window's own end then meets come here too.
void EndOnWindowLoss();
