// DOS files: binary reading for the music file, text writing for the application file.
#pragma once
#include "platform/compiler.h"
#include <stdint.h>

struct PlatformFile;

enum FileSeekOrigin { kSeekFromStart, kSeekFromCurrent };

// Opens an existing file for reading in binary mode; null when it cannot be opened.
PlatformFile* FileOpenRead(const char* path);

// Moves the read position; false when the seek failed.
bool FileSeek(PlatformFile* file, int32_t offset, FileSeekOrigin origin);

// Reads up to count bytes; answers the number of bytes actually read (0 at the end or on an error).
uint16_t FileRead(PlatformFile* file, void* buffer, uint16_t count);

// Creates a new file for writing in text mode under a name of its own making, eight
// hexadecimal digits and ".$$$", tried until one is new (DOS function 5Bh, create new):
// `path` holds the directory on entry ("" for the current one, else ending in a separator)
// and the new file's whole path on return; capacity is the buffer's size, 13 bytes more than
// the directory needs. It never opens a file that exists, nor one through a symbolic link. Each
// "\n" written becomes the platform's line end. On the host the file is readable and writable by
// its owner only, since the files this program writes hold private answers. Null on failure.
PlatformFile* FileCreateUnique(char* path, uint16_t capacity);

// fprintf to a file opened by FileCreateUnique, handed to the system before it returns, so
// that a full disk shows at the first text that does not fit; false unless all was written.
bool FilePrintf(PlatformFile* file, const char* format, ...) PLATFORM_PRINTF_FORMAT(2, 3);

// Closes a file of either kind; false when the data could not be written out.
bool FileClose(PlatformFile* file);

// Renames a file, replacing an existing file of the new name in one step.
bool FileRename(const char* from, const char* to);

// Whether the system keeps the name for a device, whatever extension follows it: DOS opens
// the name and asks IOCTL 4400h (EMMXXXX0, CLOCK$ and whatever a driver adds); false on the
// host, whose current directory holds no devices.
bool FileNamesDevice(const char* name);

// Removes a file; false when there was none or it could not be removed.
bool FileRemove(const char* path);

// A short text for the reason of the last failed file operation ("disk full", ...).
const char* FileLastErrorText();
