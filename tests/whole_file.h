// A whole file read at once, as text (std::string) or as bytes (std::vector<uint8_t>): empty
// when the file cannot be read, which the test's own expectations then show.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

template <typename Bytes = std::string> Bytes ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
