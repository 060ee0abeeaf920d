// The parts of the platform that the music code reaches, kept on the host's C library with
// an account of every block and open file, and failures on demand.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace doubles {

// Starts afresh: no blocks, no open files, no failure armed, no environment, no cleanups.
void ResetPlatform();

// Blocks allocated and not yet released; a release of any other pointer fails the test.
uint32_t LiveBlocks();
// The n-th allocation from now fails (1: the next one); 0 turns the failure off.
void FailAllocation(uint32_t nth);

uint32_t OpenFiles();

void SetEnvironment(const std::string& name, std::optional<std::string> value);

// The cleanups registered with AddExitCleanup, the latest last.
const std::vector<ExitCleanup>& ExitCleanups();

} // namespace doubles
