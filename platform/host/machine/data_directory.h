// The program's own files beneath the current directory, as an emulator's mounted drive lies
// over a read-only image: a file the program opens for reading that is not in the current
// directory is read from the data directory. Files are created, renamed and removed in the
// current directory only, so a file there, such as the user's own zorv.dat, wins.
#pragma once
#include <filesystem>
#include <string>

namespace host {

// Set by the frontend before the program starts; empty (the default) for none.
void SetDataDirectory(const std::filesystem::path& directory);
const std::filesystem::path& DataDirectory();

// Where a relative path lies in the data directory; empty for an absolute path or when there
// is no data directory.
std::string DataPath(const char* path);

// Where the path is read from: the current directory's file when there is one, else the data
// directory's; empty when neither has it.
std::string FindReadable(const char* path);

// The data directory of the executable at this path: the source tree's assets/ while it runs
// from its build tree, else share/zorv beside the bin/ it was installed into.
std::filesystem::path ProgramDataDirectory(const std::filesystem::path& executable);

// The running process's own executable (empty when the system does not say).
std::filesystem::path RunningExecutable();

} // namespace host
