// The texts the title screen shows and the credits printed when it ends.
#pragma once

// The line under the menu.
extern const char TitleText[];

// The roster that scrolls between the bars; the scroller adds its own blanks at both ends.
extern const char RosterText[];

// Printed to the console in this order once the text mode is back.
enum { kCreditCount = 6 };
extern const char* const CreditTexts[kCreditCount];
