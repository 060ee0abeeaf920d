/*
 * Defines the title screen's strings and the closing credits as constant data for the drawing and
 * printing code to read.
 */
#include "assets/texts.h"

const char TitleText[] = "-=ZORV-1996=-";

// Six pieces, apart by 15, 5, 5, 5 and 6 blanks.
const char RosterText[] = "-=zORV-1996=-"
                          "               "
                          "President: *Vorn-Q*"
                          "     "
                          "Vice-President: *Z3K*"
                          "     "
                          "Senior Courier: *MirGoLaN*"
                          "     "
                          "Council: Ostrel Fenn, Plinko, Grain Wick, Bov, and Quellan"
                          "      "
                          "Head Coder: *KarN*";

// Line breaks belong to the strings, so the doubled one leaves a blank line. Fewer entries than
// kCreditCount would leave null pointers at the end.
const char* const CreditTexts[kCreditCount] = {
    "Tune by Ulm\n",       "Music code by Gravik\n", "Logo by Dorvatel\n",
    "Font by Stemmar\n\n", "Loader coded by KarN\n", "   -=zORV-1995=-   \n",
};
