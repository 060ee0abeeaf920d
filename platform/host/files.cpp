/*
 * Gives the program its file calls on top of stdio; a failure shows in the result and leaves its
 * errno value in the shared lastError, which FileLastErrorText puts into words. A new file is
 * created under a fresh name, filled by FilePrintf and closed by FileClose, which tells whether it
 * is complete, so that FileRename can then give it its final name. Settings in the machine can
 * refuse the creation, cut the writes short or fail the close.
 */
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/host/machine/data_directory.h"
#include "platform/host/machine/formatted_text.h"
#include "platform/host/machine/machine_state.h"

struct PlatformFile {
    std::FILE* stream;
    bool writing;     // created for writing
    // Stays set once set, so a later write that succeeds cannot hide the gap from FileClose.
    bool writeFailed; // a write was refused; the file is not complete
};

// The errno value of the latest failure; success does not clear it, so it means something only
// right after a failed call.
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
    // Only a missing file is looked for elsewhere; one that exists but cannot be opened keeps its
    // own error.
    if (stream == nullptr && errno == ENOENT) {
        if (const std::string lower = host::DataPath(path); !lower.empty())
            stream = std::fopen(lower.c_str(), "rb");
    }
    if (stream == nullptr) {
        NoteError(errno);
        return nullptr;
    }
    return new PlatformFile{stream, false, false};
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
    // A short count at the end of the file is no error; the last error changes only when the
    // stream reports a failure.
    if (read < count && std::ferror(file->stream))
        NoteError(errno);
    return static_cast<uint16_t>(read);
}

bool FileNamesDevice(const char*)
{
    return false;
}

// Names of eight hexadecimal digits, as on DOS; tried until one is new.
static constexpr int kUniqueNameAttempts = 100;

static std::string NextUniqueName(const std::string& directory)
{
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    // Eight digits, ".$$$" and the terminator take 13 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "%08X.$$$", static_cast<unsigned>(machine.uniqueFileNames()));
    return directory + name;
}

// O_EXCL makes the name new, and with O_NOFOLLOW no link planted under it is followed; the
// file is made for its owner alone.
PlatformFile* FileCreateUnique(char* path, uint16_t capacity)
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
    // path comes in as the directory and goes out as the file's whole name. The name is appended
    // as it is, so a directory must end in its separator; an empty one means the current
    // directory.
    const std::string directory = path;
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        const std::string candidate = NextUniqueName(directory);
        // Leaves room for the terminator: "TMP/" and a 12-character name make 16, which needs a
        // capacity of 17.
        if (candidate.size() >= capacity) {
            NoteError(ENAMETOOLONG);
            return nullptr;
        }
        const int descriptor =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a name already taken is worth another try; other errors end the search.
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0) {
            NoteError(errno);
            return nullptr;
        }
        std::FILE* stream = ::fdopen(descriptor, "w");
        if (stream == nullptr) {
            // Noted before the clean-up calls, which may change errno.
            NoteError(errno);
            ::close(descriptor);
            ::unlink(candidate.c_str());
            return nullptr;
        }
        // Reached only on success, so after a failure path still holds the directory.
        std::memcpy(path, candidate.c_str(), candidate.size() + 1);
        return new PlatformFile{stream, true, false};
    }
    NoteError(EEXIST);
    return nullptr;
}

// How many of length bytes the disk still takes, as the full-disk hook allows.
static std::size_t BytesThatFit(std::size_t length)
{
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    // A negative budget means no limit.
    if (machine.fileWriteBudget < 0)
        return length;
    // With 10 bytes left, a text of 25 gets 10 and leaves 0, so the next text gets nothing.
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
    // The part that fits is written even when the rest does not, as a disk that fills up midway
    // leaves it.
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
    // Flushed at once, so that a refusal by the host shows in this call and not only at the close.
    if (std::fflush(file->stream) != 0) {
        NoteError(errno);
        file->writeFailed = true;
        return false;
    }
    return true;
}

static bool CloseFails()
{
    host::Machine& machine = host::TheMachine();
    std::lock_guard guard(machine.lock);
    return machine.failFileClose;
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
    } else if (file->writing && CloseFails()) {
        NoteError(EIO);
        written = false;
    }
    // The handle is gone whatever the result, so the caller must not use or close it again.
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
    host::Machine& machine = host::TheMachine();
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard guard(machine.lock);
        // Copied under the lock but called after its release, so the observer runs without this
        // function holding the machine.
        observer = machine.finishedFileObserver;
    }
    if (observer)
        observer(to);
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
    // A later strerror call may overwrite this text; copy it to keep it.
    return std::strerror(lastError);
}
