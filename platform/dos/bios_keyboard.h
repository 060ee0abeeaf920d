// The BIOS's keyboard buffer in its data area (0040:001A on): the keys typed and not yet
// taken, whether the program's input is the keyboard or a file.
#pragma once

// Whether a Ctrl+C waits among the keys typed: the program's waits, which ask DOS nothing,
// look for it there.
bool BiosKeyboardHoldsCtrlC();

// Drops every key waiting, so that none is left for DOS's prompt after the program.
void EmptyBiosKeyboard();
