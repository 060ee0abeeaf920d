// The program's entry: start-up, the main loop with its menu, and the shutdown.
#pragma once
#include <stdint.h>

#include "text/font.h"
#include "text/scroller.h"
#include "title/picture.h"

// A menu entry's text, NUL-padded; its first character is the selection marker, "@" on the
// selected entry and a blank on the others.
enum { kMenuEntryBytes = 20 };
struct MenuEntry {
    char text[kMenuEntryBytes];
};

enum : int16_t { MenuCount = 2 };

// The menu as drawn. The main loop writes the markers into it as the selection moves.
extern MenuEntry Menu[MenuCount];

// The menu as the program starts: the marker on entry 0, matching the first selection. Each
// entry's name follows its marker and a blank.
extern const MenuEntry kMenuAtStart[MenuCount];
enum { kMenuNameOffset = 2 };

// Where the title screen's parts stand; the rows below the bars follow the font's height.
enum : int16_t {
    kLogoRow = 0,
    kUpperBarRow = 80,
    kScrollerRow = 83,
    kLowerBarRow = 102,
    kMenuColumn = 20,
    kMenuRow = 110,
    kTitleColumn = 60,
    kTitleRow = 120, // plus three glyph heights
};

// Runs the whole program; answers the exit status: 0, or 1 when a display object could not be
// allocated at start-up or the restoring of the starting mode could not be registered.
int TitleScreenMain();

// Sets mode 19 and composes the screen: the logo, its palette revealed, the bars, the
// scroller's next frame, the menu and the title line.
void DrawTitleScreen(const PictureView* pictureView, const FontView* fontView, Scroller* scroller);

// Draws every menu entry at its place, marker included.
void DrawMenu(const FontView* fontView);

// Prints the six credit texts to the console.
void PrintCredits();
