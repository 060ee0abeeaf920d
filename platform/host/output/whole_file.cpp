/*
 * Writes a byte buffer with a single fwrite and counts a failed close as a failed write, since
 * buffered bytes may reach the file only then.
 */
#include "platform/host/output/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved now, because fclose may overwrite errno.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = std::strerror(!written ? writeError : errno);
        return false;
    }
    return true;
}

} // namespace host
