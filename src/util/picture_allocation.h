#pragma once

namespace util {

// The most memory, in MiB, that reading one picture may take. The reader keeps one such
// value for the whole process, so it is set once instead of around each read.
inline constexpr int kPictureAllocationLimitMb = 512;

// Gives every picture reader of the process that limit; called at start-up, before any
// picture is read or any worker runs.
void setPictureAllocationLimit();

}  // namespace util
