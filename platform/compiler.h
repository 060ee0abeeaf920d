// What the system code needs to say to the compiler, spelled once for every compiler we build with.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define PLATFORM_PRINTF_FORMAT(formatIndex, firstArgument)                                         \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define PLATFORM_PRINTF_FORMAT(formatIndex, firstArgument)
#endif
