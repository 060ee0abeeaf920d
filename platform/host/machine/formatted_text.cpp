/*
 * Formats in two passes, the first only to learn the length.
 */
#include "platform/host/machine/formatted_text.h"

#include <cstdio>

namespace host {

std::string FormatText(const char* format, va_list arguments)
{
    va_list measuring;
    // Measuring uses up a va_list, so it gets a copy and leaves arguments for the second pass.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

} // namespace host
