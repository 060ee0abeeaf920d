// Console line input for the application form: one key at a time, or one edited line.
#pragma once
#include <stdint.h>

// Waits for a key and answers its code (form/key_codes.h): the character code (1 to 255) for
// an ordinary key, 256 + the scan code for an extended key (Up 328, Left 331, Right 333,
// Down 336).
uint16_t ReadKey();

// Prints the prompt as it stands, then reads keys until Enter, echoing the blank to the
// small letter z and taking back the last character on Backspace; every other key is
// ignored without echo. The line stays inside the buffer: once it holds capacity - 1
// characters, further characters are ignored too. On return the buffer holds the line,
// NUL-terminated, and a line end has been printed. Answers the line's length.
// The capacity must be at least 1.
uint16_t ReadLine(const char* prompt, char* buffer, uint16_t capacity);
