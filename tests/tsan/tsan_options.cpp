// What ThreadSanitizer is told in the tests that run the real-time machine's threads.
//
// The monitor reads display memory while the program writes it: on the hardware the two
// never wait for each other, and a frame may show half of a change. That race is the
// machine's own, so the presentation's read of the pixels (whole frames, or the rows that
// changed) is exempt.
//
// FFmpeg's libraries are not built for ThreadSanitizer: their slice threads share the
// encoder's memory through locks and barriers of their own, which it sees only in part, in
// the C library's calls that they make. Those calls, made from inside the libraries, are not
// watched; the recordings' own threads and everything they touch are. Nothing else is exempt.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:PresentGraphics\n"
           "called_from_lib:libavcodec.so\n"
           "called_from_lib:libavutil.so\n";
}

// The first race ends the run, so that it fails the test.
extern "C" const char* __tsan_default_options()
{
    return "halt_on_error=1";
}
