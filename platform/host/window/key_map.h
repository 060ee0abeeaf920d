// The window's keys on the PC keyboard (chips/pc_keyboard.h): US layout, in the codes the
// console delivers.
#pragma once
#include <SDL_keyboard.h>
#include <stdint.h>

// The key value the BIOS buffer receives for a key pressed with these modifiers (SDL_Keymod
// bits, Caps Lock and Num Lock included): a character code, or 256 + the PC scan code for a
// key that the console reports as 0 followed by its scan code. 0: the key gives nothing.
uint16_t ConsoleKeyFor(SDL_Scancode scancode, uint16_t modifiers);

// Whether a key pressed with these modifiers goes to the program as the text the visitor's
// layout types (SDL's text input) rather than by its place: a key that types a character on
// the US keyboard, with neither Ctrl nor the left Alt held; AltGr (the right Alt) types too.
bool KeyTypesText(SDL_Scancode scancode, uint16_t modifiers);

// The console's code for a character of the text the layout typed: the blank to "~" are the
// PC's and the browser's alike; 0 for another.
uint16_t ConsoleKeyForTyped(char32_t character);
