/*
 * Carries out the platform's memory and file calls with the C library and keeps the accounts in
 * one PlatformState. Environment lookups see only what SetEnvironment stored, not the host's
 * variables. Delays return at once and, like the exit cleanup calls, go into the call log. Tests
 * read the accounts back to find leaks and left-over cleanups.
 */
#include "doubles/platform_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "doubles/call_log.h"
#include "platform/delay.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace doubles {

struct PlatformState {
    std::set<void*> blocks;
    uint32_t failingAllocation = 0;
    uint32_t openFiles = 0;
    std::map<std::string, std::string> environment;
    std::vector<ExitCleanup> cleanups;
};

static PlatformState& State()
{
    static PlatformState state;
    return state;
}

void ResetPlatform()
{
    // Blocks a test left behind are freed here, before the new state forgets their addresses.
    for (void* block : State().blocks) {
        std::free(block);
    }
    State() = PlatformState{};
}

uint32_t LiveBlocks()
{
    return uint32_t(State().blocks.size());
}

void FailAllocation(uint32_t nth)
{
    State().failingAllocation = nth;
}

uint32_t OpenFiles()
{
    return State().openFiles;
}

void SetEnvironment(const std::string& name, std::optional<std::string> value)
{
    if (value) {
        State().environment[name] = *value;
    } else {
        State().environment.erase(name);
    }
}

const std::vector<ExitCleanup>& ExitCleanups()
{
    return State().cleanups;
}

} // namespace doubles

using doubles::State;

void* MemoryAllocate(uint32_t size)
{
    // Counts down to the failure and then disarms itself: after FailAllocation(2) the first call
    // leaves 1 and succeeds, the second reaches 0 and fails, and the third succeeds again.
    if (State().failingAllocation != 0 && --State().failingAllocation == 0) {
        return nullptr;
    }
    // A size of 0 still asks for one byte, because malloc(0) may answer null, which callers would
    // take for a failure.
    void* block = std::malloc(size == 0 ? 1 : size);
    State().blocks.insert(block);
    return block;
}

void* MemoryAllocateZeroed(uint32_t size)
{
    // Going through MemoryAllocate puts the block in the account and lets an armed failure strike
    // here too.
    void* block = MemoryAllocate(size);
    if (block != nullptr) {
        std::memset(block, 0, size);
    }
    return block;
}

void MemoryRelease(void* block)
{
    if (block == nullptr) {
        return;
    }
    // The account is checked before the free, so a second release fails the test instead of
    // corrupting the heap.
    if (State().blocks.erase(block) == 0) {
        ADD_FAILURE() << "released a block that was never allocated";
        return;
    }
    std::free(block);
}

struct PlatformFile {
    std::FILE* stream;
};

PlatformFile* FileOpenRead(const char* path)
{
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    ++State().openFiles;
    return new PlatformFile{stream};
}

bool FileSeek(PlatformFile* file, int32_t offset, FileSeekOrigin origin)
{
    return std::fseek(file->stream, offset, origin == kSeekFromStart ? SEEK_SET : SEEK_CUR) == 0;
}

uint16_t FileRead(PlatformFile* file, void* buffer, uint16_t count)
{
    // Near the end of the file the answer is smaller than count.
    return uint16_t(std::fread(buffer, 1, count, file->stream));
}

bool FileClose(PlatformFile* file)
{
    --State().openFiles;
    bool closed = std::fclose(file->stream) == 0;
    delete file;
    return closed;
}

const char* EnvironmentLookup(const char* name)
{
    auto found = State().environment.find(name);
    // The pointer leads into the stored string, so it holds only until that variable is changed or
    // the platform is reset.
    return found == State().environment.end() ? nullptr : found->second.c_str();
}

void DelayMilliseconds(uint16_t ms)
{
    doubles::Record("Delay " + std::to_string(ms));
}

bool AddExitCleanup(ExitCleanup cleanup)
{
    doubles::Record("AddExitCleanup");
    // A refused cleanup has already been recorded, so the log alone does not show that it was
    // registered.
    if (State().cleanups.size() == kMaxExitCleanups) {
        return false;
    }
    State().cleanups.push_back(cleanup);
    return true;
}

void RemoveExitCleanup(ExitCleanup cleanup)
{
    doubles::Record("RemoveExitCleanup");
    auto& cleanups = State().cleanups;
    // Takes out every entry equal to the cleanup, and does nothing if there is none.
    cleanups.erase(std::remove(cleanups.begin(), cleanups.end(), cleanup), cleanups.end());
}
