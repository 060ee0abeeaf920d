/*
 * Writes a WAV file through plain system calls while the frames are being made. The header goes
 * out first, then each block is filled by the source, put into little-endian order in place and
 * written before the next is asked for. The first error number is kept in one variable, which
 * stops the loop, decides the answer and supplies the message.
 */
#include "tools/zorv_render/wav_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host/output/wav_file.h"

namespace {

// 64 kB a block: few system calls, and the block stays in the processor's cache between
// the mix and the write.
constexpr uint32_t kBlockFrames = 16384;

// The file holds little-endian samples; on a little-endian host the frames already are its
// bytes.
void ToLittleEndian(int16_t* samples, uint32_t count)
{
    if constexpr (std::endian::native == std::endian::big) {
        for (uint32_t i = 0; i < count; ++i)
            samples[i] = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(samples[i])));
    }
}

// False with errno set when not every byte went out.
bool WriteAll(int descriptor, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        // A signal came before anything was written, so the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // A zero result sets no errno, so EIO is put there; the caller takes an error number of 0
        // for success.
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        // write may take only part of the bytes, and the loop goes on with the rest.
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool WriteWavStream(const std::string& path, uint32_t frameCount, uint32_t rate,
                    const FrameSource& source, std::string& error)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    constexpr uint32_t kFrameBytes = 2 * sizeof(int16_t);
    // The header is never patched later, so the frame count must be final here. The byte count has
    // to fit 32 bits: 10800 seconds at 65535 Hz make 2831112000 bytes.
    const std::array<uint8_t, host::kWavHeaderBytes> header =
        host::WavHeader(frameCount * kFrameBytes, rate);
    int failure = WriteAll(descriptor, header.data(), header.size()) ? 0 : errno;
    std::vector<int16_t> block(2 * kBlockFrames);
    for (uint32_t done = 0; failure == 0 && done < frameCount;) {
        // 40000 frames go out as blocks of 16384, 16384 and 7232.
        const uint32_t count = frameCount - done < kBlockFrames ? frameCount - done : kBlockFrames;
        source(block.data(), count);
        ToLittleEndian(block.data(), 2 * count);
        if (!WriteAll(descriptor, block.data(), count * kFrameBytes))
            failure = errno;
        done += count;
    }
    struct stat status {};
    // Asked of the open descriptor, so the answer concerns the file written to; only a regular
    // file is removed on failure.
    const bool plainFile = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    // close can report a late write error, which counts unless an earlier one is already kept.
    if (::close(descriptor) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        error = "cannot write " + path + ": " + std::strerror(failure);
        if (plainFile)
            ::unlink(path.c_str());
    }
    return failure == 0;
}
