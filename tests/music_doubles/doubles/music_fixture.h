// A fixture for tests of the music code against the doubles: a fresh kit, platform and call
// log for every test, started as the sound start-up leaves the kit, and a scratch folder
// for the files the tests write.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace doubles {

class MusicFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes to a file in the scratch folder and answers its path.
    std::string WriteFile(const std::string& name, const std::string& bytes);

    std::filesystem::path folder;
};

} // namespace doubles
