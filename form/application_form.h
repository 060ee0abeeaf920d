// The membership questionnaire on the text console, and the application file it writes.
#pragma once

// Asks the prompts, writes NICK.APP in the current directory and waits for a key;
// returns at once when the nickname is left empty.
void RunApplicationForm();
