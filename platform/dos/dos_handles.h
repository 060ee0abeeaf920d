// Writing to a DOS handle (function 40h), with "\n" turned into CR LF for text.
#pragma once
#include <stdarg.h>
#include <stdint.h>

enum : uint16_t { kStandardOutput = 1 };

// What a write to a handle came to: the DOS error code of a failed call, or kShortWrite when
// DOS took fewer bytes than it was given (the disk is full).
enum : uint16_t { kWriteDone = 0, kShortWrite = 0xFFFF };

uint16_t WriteHandle(uint16_t handle, const void* bytes, uint16_t count);

// Formats into the handle as text; answers as WriteHandle does, for the first failure.
uint16_t PrintToHandle(uint16_t handle, const char* format, va_list arguments);
