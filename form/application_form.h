// The membership questionnaire on the text console, and the application file it writes.
#pragma once

enum { kApplicationPromptCount = 21 };

// The questions in the order they are asked; each ends in a colon and a blank.
// The first asks for the nickname, which names the application file.
extern const char* const ApplicationPrompts[kApplicationPromptCount];

// Asks the prompts, writes NICK.APP in the current directory and waits for a key;
// returns at once when the nickname is left empty.
void RunApplicationForm();
