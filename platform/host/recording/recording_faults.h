// What a test can put into a recording: a thread that cannot keep up. The shipped program
// never calls it.
#pragma once

namespace host {

// While held, the real-time recording's thread waits before each frame it would encode, as
// on a machine too slow for it, and the queue fills.
void HoldRealTimeRecording(bool held);

} // namespace host
