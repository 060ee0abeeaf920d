// The DOS build's own C library, as its sources see it. The host's unit tests build the same
// sources with every name given a prefix, so that they sit beside the host's C library and
// can be compared with it.
#pragma once
#include <stdarg.h>
#include <stddef.h>

#ifdef ZORV_LIBC_HOST_TEST
#define LIBC_NAME(name) doslibc_##name
#else
#define LIBC_NAME(name) name
#endif

extern "C" {
void* LIBC_NAME(memcpy)(void* destination, const void* source, size_t count);
void* LIBC_NAME(memset)(void* destination, int value, size_t count);
int LIBC_NAME(memcmp)(const void* left, const void* right, size_t count);
size_t LIBC_NAME(strlen)(const char* text);
char* LIBC_NAME(strpbrk)(const char* text, const char* accept);
int LIBC_NAME(toupper)(int c);
long LIBC_NAME(strtol)(const char* text, char** end, int base);
int LIBC_NAME(snprintf)(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void* LIBC_NAME(malloc)(size_t size);
void LIBC_NAME(free)(void* block);
}
