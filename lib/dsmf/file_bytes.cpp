/*
 * Moves whole files between disk and vectors, with failures told in words. Loading gathers blocks
 * in a vector of its own and hands it over at the end, so a failed read leaves the caller's bytes
 * as they were.
 */
#include "lib/dsmf/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool LoadBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> content;
    uint8_t buffer[65536];
    while (size_t count = std::fread(buffer, 1, sizeof buffer, file))
        content.insert(content.end(), buffer, buffer + count);
    // fread answers 0 both at the end and on an error, so ferror must be asked before the file is
    // closed.
    bool read = !std::ferror(file);
    std::fclose(file);
    if (!read) {
        error = "cannot read " + path;
        return false;
    }
    bytes = std::move(content);
    return true;
}

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the condition so that it happens even after a short write; buffered
    // bytes may fail as late as here.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        error = "cannot write " + path;
        std::remove(path.c_str());
    }
    return written;
}
