#include "title/title_screen.h"

#include <ctype.h>
#include <string.h>

#include "assets/texts.h"
#include "form/application_form.h"
#include "form/key_codes.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/video.h"
#include "sound/music.h"
#include "sound/sound_start.h"
#include "title/screen.h"

MenuEntry Menu[MenuCount];

const MenuEntry kMenuAtStart[MenuCount] = {{"@ Apply to zORV"}, {"  Quit"}};
static_assert(MenuCount > 0, "Enter always finds an entry to choose");

static const uint16_t kBarColours[3] = {15, 71, 37};

enum KeyAction { kNoAction, kLeave, kNextEntry, kPreviousEntry, kChoose };

struct KeyBinding {
    uint16_t key;
    KeyAction action;
};

static const KeyBinding kKeyBindings[] = {
    {kKeyEsc, kLeave},        {kKeyDown, kNextEntry},     {kKeyRight, kNextEntry},
    {kKeyUp, kPreviousEntry}, {kKeyLeft, kPreviousEntry}, {kKeyEnter, kChoose},
};

enum { kApplyEntry = 0, kQuitEntry = 1 };

// The display objects the entry owns for the whole run.
struct TitleObjects {
    PictureView* pictureView;
    FontView* fontView;
    Scroller* scroller;
};

void DrawMenu(const FontView* fontView)
{
    for (int16_t i = 0; i < MenuCount; ++i) {
        FontDrawString(fontView, Menu[i].text, kMenuColumn,
                       static_cast<int16_t>(kMenuRow + i * fontView->header.glyphHeight));
    }
}

void DrawTitleScreen(const PictureView* pictureView, const FontView* fontView, Scroller* scroller)
{
    SetVideoMode(kVideoMode19);
    PictureViewDraw(pictureView,
                    static_cast<int16_t>((kScreenWidth - pictureView->header.xmax) / 2), kLogoRow);
    PaletteSweep(pictureView->palette, 0);
    DrawColourBar(kUpperBarRow, kBarColours[0], kBarColours[1], kBarColours[2]);
    DrawColourBar(kLowerBarRow, kBarColours[0], kBarColours[1], kBarColours[2]);
    ScrollerStep(scroller);
    DrawMenu(fontView);
    FontDrawString(fontView, TitleText, kTitleColumn,
                   static_cast<int16_t>(kTitleRow + 3 * fontView->header.glyphHeight));
}

void PrintCredits()
{
    for (int i = 0; i < kCreditCount; ++i) {
        ConsolePrintf("%s", CreditTexts[i]);
    }
}

// One key if one is waiting, without blocking: its code upper-cased, or 256 + the scan code
// of an extended key; 0 when none is waiting.
static uint16_t TakeKey()
{
    if (!ConsoleKeyWaiting()) {
        return 0;
    }
    const uint16_t code = static_cast<uint16_t>(toupper(ConsoleReadCode()));
    if (code == 0) {
        return ExtendedKey(ConsoleReadCode());
    }
    return code;
}

static KeyAction ActionFor(uint16_t key)
{
    for (const KeyBinding& binding : kKeyBindings) {
        if (binding.key == key) {
            return binding.action;
        }
    }
    return kNoAction;
}

// Moves the marker in the table along with the selection, wrapping at both ends.
static int16_t MoveSelection(int16_t selection, int16_t step)
{
    Menu[selection].text[0] = ' ';
    selection = static_cast<int16_t>(selection + step);
    if (selection >= MenuCount) {
        selection = 0;
    }
    if (selection < 0) {
        selection = MenuCount - 1;
    }
    Menu[selection].text[0] = '@';
    return selection;
}

// Runs the main loop until Esc or the quit entry; the first pass draws the menu once more.
static void RunMainLoop(const TitleObjects& objects, uint16_t savedVideoMode)
{
    int16_t selection = 0;
    int16_t drawnSelection = -1;
    for (;;) {
        switch (ActionFor(TakeKey())) {
        case kLeave:
            return;
        case kNextEntry:
            selection = MoveSelection(selection, 1);
            break;
        case kPreviousEntry:
            selection = MoveSelection(selection, -1);
            break;
        case kChoose:
            if (selection == kQuitEntry) {
                return;
            }
            if (selection == kApplyEntry) {
                SetVideoMode(savedVideoMode);
                RunApplicationForm();
                DrawTitleScreen(objects.pictureView, objects.fontView, objects.scroller);
            }
            break;
        case kNoAction:
            break;
        }
        ScrollerStep(objects.scroller);
        if (selection != drawnSelection) {
            drawnSelection = selection;
            DrawMenu(objects.fontView);
        }
    }
}

static void ReleaseObjects(const TitleObjects& objects)
{
    MemoryRelease(objects.scroller);
    FontViewDestroy(objects.fontView, 3);
    PictureViewDestroy(objects.pictureView, 3);
}

static uint16_t modeToRestoreOnExit;

// When the program is ended from outside (the window closed, Ctrl+C, a signal), the display
// still goes back to the mode it was started in, as the shutdown would put it.
static void RestoreStartingVideoMode()
{
    if (GetVideoMode() != modeToRestoreOnExit) {
        SetVideoMode(modeToRestoreOnExit);
    }
}

int TitleScreenMain()
{
    memcpy(Menu, kMenuAtStart, sizeof(Menu));
    const uint16_t savedVideoMode = GetVideoMode();
    modeToRestoreOnExit = savedVideoMode;
    // Unguarded, a program ended from outside could leave the display in mode 19.
    if (!AddExitCleanup(RestoreStartingVideoMode)) {
        ConsolePrintf("zORV: too many exit cleanups to start.\n");
        return 1;
    }
    TitleObjects objects;
    objects.pictureView = PictureViewCreate(nullptr, 1);
    objects.fontView = FontViewCreate(nullptr, 1);
    objects.scroller = objects.fontView == nullptr
                           ? nullptr
                           : ScrollerCreate(nullptr, RosterText, objects.fontView, kScrollerRow);
    if (objects.pictureView == nullptr || objects.fontView == nullptr ||
        objects.scroller == nullptr) {
        // The mode never changed: the line goes on the screen as the program found it.
        RemoveExitCleanup(RestoreStartingVideoMode);
        ReleaseObjects(objects);
        ConsolePrintf("zORV: not enough memory to start.\n");
        return 1;
    }

    Song* song = StartSound(1);
    if (song != nullptr) {
        StartMusic(song);
    }
    DrawTitleScreen(objects.pictureView, objects.fontView, objects.scroller);

    RunMainLoop(objects, savedVideoMode);

    PaletteSweep(objects.pictureView->palette, 1);
    if (song != nullptr) {
        FinishMusic(song);
    }
    SetVideoMode(savedVideoMode);
    RemoveExitCleanup(RestoreStartingVideoMode);
    ReleaseObjects(objects);
    PrintCredits();
    return 0;
}
