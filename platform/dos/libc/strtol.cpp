#include "platform/dos/libc/libc.h"

#include <limits.h>

static bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The digit's value in any base up to 36; 36 for a character that is no digit.
static unsigned DigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return unsigned(c - '0');
    }
    if (c >= 'a' && c <= 'z') {
        return unsigned(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'Z') {
        return unsigned(c - 'A' + 10);
    }
    return 36;
}

// Out of range, the value sticks at LONG_MAX or LONG_MIN (errno is not kept).
long LIBC_NAME(strtol)(const char* text, char** end, int base)
{
    const char* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // "0x" counts as a prefix only when a hexadecimal digit follows it.
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == '0' ? 8 : 10;
    }
    if (base < 2 || base > 36) {
        if (end != nullptr) {
            *end = const_cast<char*>(text);
        }
        return 0;
    }
    const unsigned long limit = negative ? 0UL - static_cast<unsigned long>(LONG_MIN) : LONG_MAX;
    unsigned long value = 0;
    bool overflow = false;
    const char* digits = p;
    for (unsigned digit; (digit = DigitValue(*p)) < unsigned(base); ++p) {
        if (value > (limit - digit) / unsigned(base)) {
            overflow = true;
        } else {
            value = value * unsigned(base) + digit;
        }
    }
    if (end != nullptr) {
        *end = const_cast<char*>(p == digits ? text : p);
    }
    if (overflow) {
        return negative ? LONG_MIN : LONG_MAX;
    }
    return negative ? static_cast<long>(0UL - value) : static_cast<long>(value);
}
