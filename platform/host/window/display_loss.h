// The X server going away under a running window (stopped, or the session ended). Xlib would
// end the process through exit(), whose static destructors meet the machine's threads still
// running, and abort it.
#pragma once

// From now on, a lost X connection, on whichever thread finds it, ends the process at once
// with one line on standard error and status 1.
void EndOnDisplayLoss();
