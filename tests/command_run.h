// Runs a program with arguments, no shell between, in a folder, and keeps its exit status and
// what it printed on standard output and standard error; or a shell's command line, and keeps
// its status and standard output.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/whole_file.h"

struct CommandRun {
    int status = -1; // -1: the program did not exit by itself
    std::string output;
    std::string errors;
};

// Standard input is /dev/null; the two outputs go through files in the folder.
inline CommandRun RunCommand(const std::filesystem::path& folder,
                             const std::vector<std::string>& arguments)
{
    const std::filesystem::path output = folder / "command_output.txt";
    const std::filesystem::path errors = folder / "command_errors.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    CommandRun run;
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = ReadWholeFile(output);
    run.errors = ReadWholeFile(errors);
    std::filesystem::remove(output);
    std::filesystem::remove(errors);
    return run;
}

// The command line's own redirections say where standard error goes; it is not kept here.
inline CommandRun RunShellCommand(const std::string& commandLine)
{
    CommandRun run;
    std::FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
