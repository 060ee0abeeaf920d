/*
 * Round-trips a buffer through SaveBytes and LoadBytes, then gives both a path whose folder does
 * not exist and checks the error text and that nothing is left behind.
 */
#include "lib/dsmf/file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FileBytes, WhatIsSavedLoadsBackAndFailuresSayWhy)
{
    std::filesystem::path dir = std::filesystem::path(ZORV_BINARY_DIR) / "music_tools_file_bytes";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "out.dat").string();
    std::vector<uint8_t> bytes(70000);
    // Times 7 runs through all 256 byte values before it repeats, so a lost or altered byte shows.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    std::string error;
    ASSERT_TRUE(SaveBytes(path, bytes, error)) << error;
    std::vector<uint8_t> loaded;
    ASSERT_TRUE(LoadBytes(path, loaded, error)) << error;
    EXPECT_EQ(loaded, bytes);

    std::string missing = (dir / "no such folder" / "out.dat").string();
    EXPECT_FALSE(SaveBytes(missing, {1}, error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A marker value: the failed load must leave the caller's vector as it was.
    loaded = {9};
    EXPECT_FALSE(LoadBytes(missing, loaded, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    EXPECT_EQ(loaded, std::vector<uint8_t>{9});
}

} // namespace
