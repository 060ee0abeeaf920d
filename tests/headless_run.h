// Runs the zorv executable headless in a scratch folder of its own and keeps what the run
// leaves: its exit status, what it printed, and the files in its folder.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "tests/command_run.h"
#include "tests/whole_file.h"

// What the run is given. By default: no BLASTER, so no card, and no data directory, so no
// music but a zorv.dat in the folder.
struct HeadlessRunSetup {
    std::string name{};                   // the folder's, unique among the test's runs
    std::string script{};                 // script.txt, given with --script; empty: none
    std::vector<std::string> options{};   // after --headless and the script: --seconds, --wav
    std::string music{};                  // zorv.dat in the folder; empty: none
    std::optional<std::string> blaster{}; // BLASTER; none: not set
    std::optional<std::string> dataDirectory = ""; // ZORV_DATA_DIR; none: the build's own
};

struct HeadlessRun {
    int status = -1;     // the exit status; -1 when zorv did not exit by itself
    std::string console; // its standard output
    std::string errors;  // its standard error
    std::filesystem::path folder;
};

inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline HeadlessRun RunZorvHeadless(const std::string& executable, const HeadlessRunSetup& setup)
{
    HeadlessRun run;
    // ctest runs each case in a process of its own, side by side.
    run.folder =
        std::filesystem::path(testing::TempDir()) / (setup.name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(run.folder);
    std::filesystem::create_directories(run.folder);
    std::string command = "cd " + ShellQuoted(run.folder.string()) + " && env";
    command += setup.blaster ? " BLASTER=" + ShellQuoted(*setup.blaster) : " -u BLASTER";
    if (setup.dataDirectory)
        command += " ZORV_DATA_DIR=" + ShellQuoted(*setup.dataDirectory);
    command += " " + ShellQuoted(executable) + " --headless";
    if (!setup.script.empty()) {
        std::ofstream(run.folder / "script.txt") << setup.script;
        command += " --script script.txt";
    }
    for (const std::string& option : setup.options)
        command += " " + ShellQuoted(option);
    if (!setup.music.empty())
        std::ofstream(run.folder / "zorv.dat", std::ios::binary) << setup.music;
    // Standard error goes beside the folder, which holds only what zorv writes.
    const std::filesystem::path errors = run.folder.string() + ".errors";
    command += " 2> " + ShellQuoted(errors.string());
    CommandRun ran = RunShellCommand(command);
    run.status = ran.status;
    run.console = std::move(ran.output);
    run.errors = ReadWholeFile(errors);
    std::filesystem::remove(errors);
    return run;
}

inline void RemoveHeadlessRun(const HeadlessRun& run)
{
    std::error_code ignored;
    std::filesystem::remove_all(run.folder, ignored);
}
