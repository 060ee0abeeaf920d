#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/data_directory.h"
#include "platform/host/formatted_text.h"
#include "platform/host/machine_state.h"

struct PlatformFile {
    std::FILE* stream;
    bool writeFailed;  // a write was refused; the file is not complete
};

static int lastError = 0;

static void NoteError(int error)
{
    lastError = error;
}

// A file missing from the current directory is read from the data directory beneath it.
PlatformFile* FileOpenRead(const char* path)
{
    host::CheckExitRequest();
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr && errno == ENOENT) {
        if (const std::string lower = host::DataPath(path); !lower.empty())
            stream = std::fopen(lower.c_str(), "rb");
    }
    if (stream == nullptr) {
        NoteError(errno);
        return nullptr;
    }
    return new PlatformFile{stream, false};
}

bool FileSeek(PlatformFile* file, int32_t offset, FileSeekOrigin origin)
{
    host::CheckExitRequest();
    if (std::fseek(file->stream, offset, origin == kSeekFromStart ? SEEK_SET : SEEK_CUR) != 0) {
        NoteError(errno);
        return false;
    }
    return true;
}

uint16_t FileRead(PlatformFile* file, void* buffer, uint16_t count)
{
    host::CheckExitRequest();
    const std::size_t read = std::fread(buffer, 1, count, file->stream);
    if (read < count && std::ferror(file->stream))
        NoteError(errno);
    return static_cast<uint16_t>(read);
}

// The file is made for its owner alone, also when it existed before with wider rights.
PlatformFile* FileCreateText(const char* path)
{
    host::CheckExitRequest();
    host::Machine& machine = host::TheMachine();
    {
        std::lock_guard guard(machine.lock);
        if (machine.failFileCreate) {
            NoteError(EACCES);
            return nullptr;
        }
    }
    const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        NoteError(errno);
        return nullptr;
    }
    ::fchmod(descriptor, 0600);
    std::FILE* stream = ::fdopen(descriptor, "w");
    if (stream == nullptr) {
        NoteError(errno);
        ::close(descriptor);
        return nullptr;
    }
    return new PlatformFile{stream, false};
}

// How many of length bytes the disk still takes, as the full-disk hook allows.
static std::size_t BytesThatFit(std::size_t length)
{
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    if (machine.fileWriteBudget < 0)
        return length;
    const std::size_t fit = std::min<std::size_t>(length, machine.fileWriteBudget);
    machine.fileWriteBudget -= static_cast<int64_t>(fit);
    return fit;
}

bool FilePrintf(PlatformFile* file, const char* format, ...)
{
    host::CheckExitRequest();
    va_list arguments;
    va_start(arguments, format);
    const std::string text = host::FormatText(format, arguments);
    va_end(arguments);
    const std::size_t fit = BytesThatFit(text.size());
    if (std::fwrite(text.data(), 1, fit, file->stream) != fit) {
        NoteError(errno);
        file->writeFailed = true;
        return false;
    }
    if (fit < text.size()) {
        NoteError(ENOSPC);
        file->writeFailed = true;
        return false;
    }
    return true;
}

bool FileClose(PlatformFile* file)
{
    host::CheckExitRequest();
    if (file == nullptr)
        return false;
    bool written = !file->writeFailed;
    if (std::fclose(file->stream) != 0) {
        NoteError(errno);
        written = false;
    }
    delete file;
    return written;
}

bool FileRename(const char* from, const char* to)
{
    host::CheckExitRequest();
    if (std::rename(from, to) != 0) {
        NoteError(errno);
        return false;
    }
    return true;
}

bool FileRemove(const char* path)
{
    host::CheckExitRequest();
    if (std::remove(path) != 0) {
        NoteError(errno);
        return false;
    }
    return true;
}

const char* FileLastErrorText()
{
    return std::strerror(lastError);
}
