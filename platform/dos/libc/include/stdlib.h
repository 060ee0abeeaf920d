// Numbers and the heap of the DOS build's C library. long is 32 bits here.
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

long strtol(const char* text, char** end, int base);
void* malloc(size_t size);
void free(void* block);

#ifdef __cplusplus
}
#endif
