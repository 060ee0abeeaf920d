// The music file a fuzz target hands to the loader: one for each process, in the
// memory-backed /dev/shm where there is one, written anew for each input and removed when the
// process ends.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"

class MusicScratchFile {
  public:
    explicit MusicScratchFile(const char* name)
        : path_(std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/" + name +
                "_" + std::to_string(getpid()) + ".dat")
    {
    }
    ~MusicScratchFile() { std::remove(path_.c_str()); }
    MusicScratchFile(const MusicScratchFile&) = delete;
    MusicScratchFile& operator=(const MusicScratchFile&) = delete;

    // The file now holds exactly these bytes; answers its path.
    const char* Write(const void* bytes, size_t size)
    {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        FuzzRequire(file != nullptr, "the music file can be written");
        FuzzRequire(std::fwrite(bytes, 1, size, file) == size && std::fclose(file) == 0,
                    "the music file is written whole");
        return path_.c_str();
    }

  private:
    std::string path_;
};
