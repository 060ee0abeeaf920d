// DOS files through handles. DOS takes 8.3 names (a longer name is cut, which the form's
// nickname rule sees to), and its rename refuses an existing target, so a replacement is the
// target's removal and then the rename: a moment in which only the complete new file, under
// its own name, exists.
#include "platform/files.h"

#include <string.h>

#include "platform/dos/dos_handles.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/real_mode.h"
#include "platform/dos_clock.h"

struct PlatformFile {
    uint16_t handle;
    bool open;
};

namespace {

// The program keeps one file open at a time; the second is room for a driver's own.
enum { kMostOpenFiles = 2 };
PlatformFile openFiles[kMostOpenFiles];

enum : uint16_t {
    kErrorFileNotFound = 0x02,
    kErrorPathNotFound = 0x03,
    kErrorTooManyOpenFiles = 0x04,
    kErrorFailedOnCriticalError = 0x53,
};

uint16_t lastError = 0;

struct ErrorText {
    uint16_t code;
    const char* text;
};

const ErrorText kErrorTexts[] = {
    {kShortWrite, "disk full"},
    {kErrorFileNotFound, "file not found"},
    {kErrorPathNotFound, "path not found"},
    {kErrorTooManyOpenFiles, "too many open files"},
    {0x05, "access denied"},
    {0x0F, "no such drive"},
    {0x13, "disk write-protected"},
    {0x15, "drive not ready"},
    {0x17, "data error"},
    {0x1D, "write fault"},
    {0x1E, "read fault"},
    {0x1F, "disk error"},
    {0x20, "sharing violation"},
    {0x27, "disk full"},
};

// After the critical error routine answered "fail", the extended error says what it was.
uint16_t ActualError(uint16_t code)
{
    if (code != kErrorFailedOnCriticalError) {
        return code;
    }
    RealModeRegisters registers = DosRegisters(0x5900);
    DosInterrupt(&registers);
    return uint16_t(registers.eax);
}

// A call that takes a name in DS:DX; false, with the error kept, when DOS refused it.
bool CallWithName(uint16_t ax, const char* name, RealModeRegisters* registers)
{
    CheckExitRequest();
    const RealModeAddress address = RealModeAddressOf(name);
    registers->eax = ax;
    registers->ds = address.segment;
    registers->edx = address.offset;
    DosInterrupt(registers);
    if (registers->flags & kCarryFlag) {
        lastError = ActualError(uint16_t(registers->eax));
        return false;
    }
    return true;
}

PlatformFile* TakeFile(uint16_t handle)
{
    for (PlatformFile& file : openFiles) {
        if (!file.open) {
            file = PlatformFile{handle, true};
            return &file;
        }
    }
    return nullptr;
}

// CX, which function 5Bh takes as the new file's attributes, is 0: a plain file.
PlatformFile* OpenWith(uint16_t ax, const char* path)
{
    RealModeRegisters registers = DosRegisters(0);
    if (!CallWithName(ax, path, &registers)) {
        return nullptr;
    }
    PlatformFile* file = TakeFile(uint16_t(registers.eax));
    if (file == nullptr) {
        RealModeRegisters close = DosRegisters(0x3E00);
        close.ebx = registers.eax;
        DosInterrupt(&close);
        lastError = kErrorTooManyOpenFiles;
    }
    return file;
}

} // namespace

PlatformFile* FileOpenRead(const char* path)
{
    return OpenWith(0x3D00, path);
}

bool FileSeek(PlatformFile* file, int32_t offset, FileSeekOrigin origin)
{
    RealModeRegisters registers = DosRegisters(origin == kSeekFromStart ? 0x4200 : 0x4201);
    registers.ebx = file->handle;
    registers.ecx = uint32_t(offset) >> 16;
    registers.edx = uint32_t(offset) & 0xFFFF;
    DosInterrupt(&registers);
    if (registers.flags & kCarryFlag) {
        lastError = ActualError(uint16_t(registers.eax));
        return false;
    }
    return true;
}

uint16_t FileRead(PlatformFile* file, void* buffer, uint16_t count)
{
    CheckExitRequest();
    // In pieces that stay inside one segment from the buffer's normalised address.
    enum : uint16_t { kLargestPiece = 0x8000 };
    uint8_t* into = static_cast<uint8_t*>(buffer);
    uint16_t total = 0;
    while (total < count) {
        const uint16_t left = uint16_t(count - total);
        const uint16_t piece = left < kLargestPiece ? left : kLargestPiece;
        const RealModeAddress address = RealModeAddressOf(into + total);
        RealModeRegisters registers = DosRegisters(0x3F00);
        registers.ebx = file->handle;
        registers.ecx = piece;
        registers.ds = address.segment;
        registers.edx = address.offset;
        DosInterrupt(&registers);
        if (registers.flags & kCarryFlag) {
            lastError = ActualError(uint16_t(registers.eax));
            return 0;
        }
        total = uint16_t(total + uint16_t(registers.eax));
        if (uint16_t(registers.eax) < piece) {
            break;
        }
    }
    return total;
}

// Function 5Bh creates a new file and refuses a name that exists; 5Ah, which makes a name
// itself, was seen to leave clusters shared with the application after the rename on
// DOSBox's FAT images.
PlatformFile* FileCreateUnique(char* path, uint16_t capacity)
{
    enum : uint16_t { kNameBytes = 13, kAttempts = 100, kErrorFileExists = 0x50 };
    static const char kHexDigits[] = "0123456789ABCDEF";
    const size_t directory = strlen(path);
    if (directory + kNameBytes > capacity) {
        lastError = kErrorPathNotFound;
        return nullptr;
    }
    static uint32_t nextName = BiosTickCount();
    char* name = path + directory;
    for (uint16_t attempt = 0; attempt < kAttempts; ++attempt) {
        const uint32_t number = nextName++;
        for (int digit = 0; digit < 8; ++digit) {
            name[digit] = kHexDigits[number >> (28 - 4 * digit) & 0xF];
        }
        memcpy(name + 8, ".$$$", sizeof ".$$$");
        PlatformFile* file = OpenWith(0x5B00, path);
        if (file != nullptr || lastError != kErrorFileExists) {
            return file;
        }
    }
    return nullptr;
}

bool FilePrintf(PlatformFile* file, const char* format, ...)
{
    CheckExitRequest();
    va_list arguments;
    va_start(arguments, format);
    const uint16_t result = PrintToHandle(file->handle, format, arguments);
    va_end(arguments);
    if (result != kWriteDone) {
        lastError = ActualError(result);
        return false;
    }
    return true;
}

bool FileClose(PlatformFile* file)
{
    RealModeRegisters registers = DosRegisters(0x3E00);
    registers.ebx = file->handle;
    DosInterrupt(&registers);
    file->open = false;
    if (registers.flags & kCarryFlag) {
        lastError = ActualError(uint16_t(registers.eax));
        return false;
    }
    return true;
}

bool FileRename(const char* from, const char* to)
{
    RealModeRegisters registers = DosRegisters(0);
    if (!CallWithName(0x4100, to, &registers) && lastError != kErrorFileNotFound) {
        return false;
    }
    registers = DosRegisters(0);
    const RealModeAddress target = RealModeAddressOf(to);
    registers.es = target.segment;
    registers.edi = target.offset;
    return CallWithName(0x5600, from, &registers);
}

bool FileNamesDevice(const char* name)
{
    enum : uint16_t { kDeviceBit = 0x80 };
    PlatformFile* file = OpenWith(0x3D00, name);
    if (file == nullptr) {
        return false;
    }
    RealModeRegisters registers = DosRegisters(0x4400);
    registers.ebx = file->handle;
    DosInterrupt(&registers);
    const bool device = !(registers.flags & kCarryFlag) && (registers.edx & kDeviceBit) != 0;
    FileClose(file);
    return device;
}

bool FileRemove(const char* path)
{
    RealModeRegisters registers = DosRegisters(0);
    return CallWithName(0x4100, path, &registers);
}

const char* FileLastErrorText()
{
    for (const ErrorText& known : kErrorTexts) {
        if (known.code == lastError) {
            return known.text;
        }
    }
    return "DOS error";
}
