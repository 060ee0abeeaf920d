/*
 * Finds the files the program reads: the current directory is tried first, then one process-wide
 * data directory. ProgramDataDirectory derives that directory from the executable's path, which
 * RunningExecutable takes from Linux's /proc; until SetDataDirectory stores one, only the current
 * directory counts.
 */
#include "platform/host/machine/data_directory.h"

#include <system_error>

namespace host {

namespace {

std::filesystem::path dataDirectory;

bool Exists(const std::filesystem::path& path)
{
    // With an error code the call does not throw, and a path that cannot be examined counts as
    // missing.
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// Both sides made whole, so that a symbolic link or a relative start still compares equal.
bool SameDirectory(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
}

} // namespace

void SetDataDirectory(const std::filesystem::path& directory)
{
    dataDirectory = directory;
}

const std::filesystem::path& DataDirectory()
{
    return dataDirectory;
}

std::string DataPath(const char* path)
{
    const std::filesystem::path relative(path);
    // Joining an absolute path would replace the data directory instead of extending it.
    if (dataDirectory.empty() || relative.empty() || relative.is_absolute())
        return {};
    return (dataDirectory / relative).string();
}

std::string FindReadable(const char* path)
{
    if (Exists(path))
        return path;
    const std::string lower = DataPath(path);
    return !lower.empty() && Exists(lower) ? lower : std::string();
}

std::filesystem::path ProgramDataDirectory(const std::filesystem::path& executable)
{
    if (executable.empty())
        return {};
    const std::filesystem::path folder = executable.parent_path();
    // Also false when the build tree no longer exists, so an installed copy takes the path below.
    if (SameDirectory(folder, ZORV_BUILD_DIR))
        return ZORV_SOURCE_DATA_DIR;
    return (folder / ZORV_DATA_FROM_BIN).lexically_normal();
}

std::filesystem::path RunningExecutable()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
}

} // namespace host
