/*
 * Copies, fills, compares and scans bytes and text, with no state kept between calls. The counted
 * functions do nothing for a count of 0, and memcmp then answers equal. Those that take text read
 * up to its NUL, so it must have one.
 */
#include "platform/dos/libc/libc.h"

// On the DOS build the copies and fills are the string instructions with 32-bit registers, so
// that they reach past 64 KB from DS (display memory, DOS's blocks); the host's tests run the
// plain loops.
void* LIBC_NAME(memcpy)(void* destination, const void* source, size_t count)
{
#ifdef ZORV_DOS
    void* to = destination;
    // The instruction moves its registers on as it goes, so it works on a copy of the destination,
    // which is still needed for the return.
    __asm__ volatile("rep movsb (%%esi), %%es:(%%edi)"
                     : "+D"(to), "+S"(source), "+c"(count)
                     :
                     : "memory");
#else
    unsigned char* to = static_cast<unsigned char*>(destination);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    while (count-- > 0) {
        *to++ = *from++;
    }
#endif
    return destination;
}

void* LIBC_NAME(memset)(void* destination, int value, size_t count)
{
#ifdef ZORV_DOS
    void* to = destination;
    __asm__ volatile("rep stosb %%al, %%es:(%%edi)"
                     : "+D"(to), "+c"(count)
                     : "a"(value)
                     : "memory");
#else
    unsigned char* to = static_cast<unsigned char*>(destination);
    while (count-- > 0) {
        *to++ = static_cast<unsigned char>(value);
    }
#endif
    return destination;
}

int LIBC_NAME(memcmp)(const void* left, const void* right, size_t count)
{
    // Compared as unsigned, so that 0x80 ranks above 0x7F even where char is signed.
    const unsigned char* a = static_cast<const unsigned char*>(left);
    const unsigned char* b = static_cast<const unsigned char*>(right);
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

size_t LIBC_NAME(strlen)(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

char* LIBC_NAME(strpbrk)(const char* text, const char* accept)
{
    // Neither NUL takes part in the match, so an empty accept finds nothing.
    for (; *text != '\0'; ++text) {
        for (const char* a = accept; *a != '\0'; ++a) {
            if (*a == *text) {
                return const_cast<char*>(text);
            }
        }
    }
    return nullptr;
}

int LIBC_NAME(toupper)(int c)
{
    // Lower case lies 32 above upper: 'q', 113, gives 81, 'Q'. Other values, negative ones
    // included, come back unchanged.
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}
