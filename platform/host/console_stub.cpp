/*
 * Formats console text straight to standard output, flushing it after each call.
 */
#include <cstdarg>
#include <cstdio>

#include "platform/console.h"

void ConsolePrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}
