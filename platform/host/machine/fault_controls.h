// The faults a test can put into the virtual PC: allocations, file writes, creation and
// closing that fail, and the names of new files known in advance. The shipped program never
// calls them.
#pragma once
#include <cstdint>

namespace host {

// --- memory -------------------------------------------------------------------------------
// The n-th allocation from now fails (1: the next one); 0 turns the failure off.
void FailAllocation(uint32_t nth);

// --- files --------------------------------------------------------------------------------
// Text writes fail as on a full disk once this many more bytes have been written; -1: never.
void FailFileWritesAfter(int64_t bytes);
// FileCreateUnique fails as in a directory the program may not write to (true) or works (false).
void FailFileCreation(bool fail);
// FileClose fails as when the disk cannot take the file's last data (true) or works (false).
void FailFileClose(bool fail);
// FileCreateUnique draws its names from this seed from now on, so that a test can know the
// next name; the machine starts from a seed of its own.
void SeedUniqueFileNames(uint32_t seed);

} // namespace host
