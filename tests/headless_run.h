// Runs the zorv executable headless on a script in a folder of its own and keeps what the
// run leaves: its exit status, what it printed, and the files in its folder.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

struct HeadlessRun {
    int status = -1; // the exit status; -1 when zorv did not exit by itself
    std::string console;
    std::filesystem::path folder;
};

inline std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// No BLASTER, no zorv.dat in the folder and no data directory beneath it: the title screen
// runs silently.
inline HeadlessRun RunZorvHeadless(const char* executable, const std::string& name,
                                   const std::string& script)
{
    HeadlessRun run;
    // ctest runs each case in a process of its own, side by side.
    run.folder =
        std::filesystem::path(testing::TempDir()) / (name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(run.folder);
    std::filesystem::create_directories(run.folder);
    std::ofstream(run.folder / "script.txt") << script;
    unsetenv("BLASTER");
    setenv("ZORV_DATA_DIR", "", 1);
    const std::string command =
        "cd '" + run.folder.string() + "' && '" + executable + "' --headless --script script.txt";
    std::FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, output)) > 0) {
        run.console.append(buffer, got);
    }
    const int status = pclose(output);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline void RemoveHeadlessRun(const HeadlessRun& run)
{
    std::error_code ignored;
    std::filesystem::remove_all(run.folder, ignored);
}
