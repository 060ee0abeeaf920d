// The string functions of the DOS build's own C library.
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memcpy(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
int memcmp(const void* left, const void* right, size_t count);
size_t strlen(const char* text);
char* strpbrk(const char* text, const char* accept);

#ifdef __cplusplus
}
#endif
