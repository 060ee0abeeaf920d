// The printf formatting that snprintf, the console and the files share: %s, %.*s (and %.Ns),
// %c, %d, %u, %x and %%, with no widths or flags, since the program uses no others.
#pragma once
#include <stdarg.h>
#include <stddef.h>

// Where formatted text goes, in pieces as they are formed.
struct TextSink {
    void (*write)(TextSink* sink, const char* text, size_t length);
};

// Answers the number of characters formed.
int FormatText(TextSink* sink, const char* format, va_list arguments);
