// Character classes of the DOS build's C library: the ASCII ("C") locale only.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int toupper(int c);

#ifdef __cplusplus
}
#endif
