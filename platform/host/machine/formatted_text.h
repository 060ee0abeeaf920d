// printf formatting into a string of any length, for the console and the text files.
#pragma once
#include <cstdarg>
#include <string>

namespace host {

// The formatted text; empty when the format cannot be formatted.
std::string FormatText(const char* format, va_list arguments);

} // namespace host
