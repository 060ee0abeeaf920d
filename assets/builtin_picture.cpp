/*
 * Embeds the logo picture in the program as constant data, header first.
 */
#include "assets/builtin_picture.h"

const uint8_t kBuiltInPicture[kBuiltInPictureBytes] = {0x0A, 5, 1, 8, 0, 0, 0, 0, 198, 0, 78, 0};
