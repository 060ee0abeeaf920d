// One line of text that moves right to left across the whole screen width, one pixel a step,
// and enters again from the right once it has left the screen.
#pragma once
#include <stdint.h>

#include "text/font.h"

enum { kScrollerTextBytes = 1024 };

struct Scroller {
    const FontView* font; // borrowed; must outlive the scroller
    // The line as drawn: 20 blanks, the caller's text, one blank, NUL.
    char text[kScrollerTextBytes];
    int16_t offset; // screen column of the line: 0 after creation, then 0 or negative
    int16_t row;    // screen row of the top of the cells
    int16_t pixelWidth;
};

// Fills scroller in place, or a new record when scroller is null, with its own copy of text
// on the given row; a text longer than the buffer holds is cut to fit. Null when the
// allocation failed. The record owns nothing else and is released with MemoryRelease.
Scroller* ScrollerCreate(Scroller* scroller, const char* text, const FontView* font, int16_t row);

// Moves the line one pixel to the left, draws it, and pauses 2 ms: the pause paces the
// title screen's main loop.
void ScrollerStep(Scroller* scroller);
