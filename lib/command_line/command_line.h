// The tools' command lines, read alike: options stand anywhere among the file names, each at
// most once; an option with a value takes the next argument; after "--" every argument is a
// file name, and a lone "-" is one too.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// One option of a tool whose settings are an Options record.
template <typename Options> struct CommandOption {
    const char* name;
    const char* valueWanted; // nullptr: a flag, which takes no value
    bool (*parse)(const char* value, Options& options);
};

// What a flag's parse does with the option's bool: the flag is given.
inline bool SetFlag(bool& flag)
{
    flag = true;
    return true;
}

// Reads argv into options and files; false with the complaint in words when an option is
// unknown, given twice, without its value or with a value it does not take.
template <typename Options, size_t N>
bool ReadCommandLine(int argc, char** argv, const CommandOption<Options> (&table)[N],
                     Options& options, std::vector<std::string>& files, std::string& complaint)
{
    bool given[N] = {};
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (filesOnly || argument[0] != '-' || argument[1] == '\0') {
            files.push_back(argument);
            continue;
        }
        if (std::strcmp(argument, "--") == 0) {
            filesOnly = true;
            continue;
        }
        size_t found = N;
        for (size_t n = 0; n < N; ++n)
            if (std::strcmp(table[n].name, argument) == 0)
                found = n;
        if (found == N) {
            complaint = std::string("unknown option ") + argument;
            return false;
        }
        const CommandOption<Options>& option = table[found];
        if (given[found]) {
            complaint = std::string(option.name) + " is given twice";
            return false;
        }
        given[found] = true;
        const char* value = nullptr;
        if (option.valueWanted != nullptr) {
            if (i + 1 == argc) {
                complaint = std::string(option.name) + " wants " + option.valueWanted;
                return false;
            }
            value = argv[++i];
        }
        if (!option.parse(value, options)) {
            complaint =
                std::string(option.name) + " wants " + option.valueWanted + ", not " + value;
            return false;
        }
    }
    return true;
}
