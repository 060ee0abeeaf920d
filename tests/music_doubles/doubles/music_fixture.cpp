/*
 * Puts the shared doubles into a known state before each test. The kit is marked started directly,
 * so no KitStartDevice enters the log.
 */
#include "doubles/music_fixture.h"

#include <unistd.h>

#include <fstream>

#include "doubles/call_log.h"
#include "doubles/kit_double.h"
#include "doubles/platform_double.h"
#include "sound/music_file.h"

namespace doubles {

void MusicFixture::SetUp()
{
    ResetPlatform();
    ResetKit();
    Kit().started = true;
    CallLog().clear();
    LoadError = 0;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names, which would otherwise make nested folders.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    // The process id keeps test processes running side by side apart.
    folder = std::filesystem::temp_directory_path() /
             ("zorv_music_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

void MusicFixture::TearDown()
{
    std::filesystem::remove_all(folder);
}

std::string MusicFixture::WriteFile(const std::string& name, const std::string& bytes)
{
    std::filesystem::path path = folder / name;
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

} // namespace doubles
