/*
 * Forms printf-style text piece by piece and hands the pieces to a sink, so the formatting knows
 * nothing of where the text ends up. FormatText walks the format once, passing on runs of plain
 * text whole and each conversion as a piece of its own, and takes the arguments in step with the
 * conversions. snprintf supplies a sink that stores what fits, and adds the NUL itself at the end,
 * since the pieces carry a length and no terminator.
 */
#include "platform/dos/libc/format.h"

#include "platform/dos/libc/libc.h"

namespace {

enum { kLongestNumber = 11 }; // "-2147483648"

// Writes the digits of value from the end of the buffer; answers where they start.
char* FormNumber(char* end, unsigned long value, unsigned base)
{
    // Digits come lowest first, so they fill the buffer backwards: 305 in base 10 stores 5, 0, 3.
    // The test comes after the first digit, so zero still gives "0".
    char* p = end;
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    return p;
}

struct Formatter {
    TextSink* sink;
    int count;

    void Put(const char* text, size_t length)
    {
        if (length > 0) {
            sink->write(sink, text, length);
            count += static_cast<int>(length);
        }
    }
};

} // namespace

int FormatText(TextSink* sink, const char* format, va_list arguments)
{
    Formatter out{sink, 0};
    while (*format != '\0') {
        const char* plain = format;
        while (*format != '\0' && *format != '%') {
            ++format;
        }
        out.Put(plain, static_cast<size_t>(format - plain));
        if (*format == '\0') {
            break;
        }
        ++format;
        // -1 means no bound. A negative value taken through '*' acts the same, while "%.s" means 0
        // and prints nothing.
        int precision = -1;
        if (*format == '.') {
            ++format;
            if (*format == '*') {
                precision = va_arg(arguments, int);
                ++format;
            } else {
                precision = 0;
                while (*format >= '0' && *format <= '9') {
                    precision = precision * 10 + (*format++ - '0');
                }
            }
        }
        char number[kLongestNumber];
        char* const numberEnd = number + sizeof number;
        const char conversion = *format;
        // A format that ends inside a conversion prints nothing for it; stepping past the NUL
        // would read beyond the text.
        if (conversion == '\0') {
            break;
        }
        ++format;
        switch (conversion) {
        case 's': {
            const char* text = va_arg(arguments, const char*);
            size_t length = 0;
            // A precision bounds the read: the text need not end within it.
            while ((precision < 0 || length < static_cast<size_t>(precision)) &&
                   text[length] != '\0') {
                ++length;
            }
            out.Put(text, length);
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(arguments, int));
            out.Put(&c, 1);
            break;
        }
        case 'd': {
            const long value = va_arg(arguments, int);
            // Negated as unsigned, since -2147483648 has no positive counterpart in 32 bits; it
            // becomes 2147483648, and the minus takes the eleventh place.
            char* digits = FormNumber(numberEnd,
                                      value < 0 ? 0UL - static_cast<unsigned long>(value)
                                                : static_cast<unsigned long>(value),
                                      10);
            if (value < 0) {
                *--digits = '-';
            }
            out.Put(digits, static_cast<size_t>(numberEnd - digits));
            break;
        }
        case 'u':
        case 'x': {
            const char* digits =
                FormNumber(numberEnd, va_arg(arguments, unsigned), conversion == 'u' ? 10 : 16);
            out.Put(digits, static_cast<size_t>(numberEnd - digits));
            break;
        }
        default: // "%%", and any conversion the program never uses, stands for itself
            out.Put(&conversion, 1);
            break;
        }
    }
    return out.count;
}

namespace {

// Keeps what fits with room for the NUL; counts everything.
struct BufferSink {
    // Must stay the first member: WriteToBuffer casts the sink's address back to the whole
    // BufferSink.
    TextSink sink;
    char* buffer;
    size_t room;
    size_t used;
};

void WriteToBuffer(TextSink* sink, const char* text, size_t length)
{
    BufferSink* into = reinterpret_cast<BufferSink*>(sink);
    // With room for 4, "hello" stores "hel" and the count is still 5. Adding to used, not
    // subtracting from room, keeps a room of 0 from wrapping.
    for (size_t i = 0; i < length && into->used + 1 < into->room; ++i) {
        into->buffer[into->used++] = text[i];
    }
}

} // namespace

int LIBC_NAME(snprintf)(char* buffer, size_t size, const char* format, ...)
{
    BufferSink into{{WriteToBuffer}, buffer, size, 0};
    va_list arguments;
    va_start(arguments, format);
    const int count = FormatText(&into.sink, format, arguments);
    va_end(arguments);
    if (size > 0) {
        buffer[into.used] = '\0';
    }
    return count;
}
