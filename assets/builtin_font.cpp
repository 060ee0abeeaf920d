/*
 * Embeds the font in the program as constant data, header first.
 */
#include "assets/builtin_font.h"

const uint8_t kBuiltInFont[kBuiltInFontBytes] = {'V', 'G', 'A', 'C', 'H', 32, 16, 19, 59};
