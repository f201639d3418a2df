// How much memory a new image may take.
//
// Sizes up to 65536 x 65536 are valid, and a single 32-bit image of that size
// takes 16 GiB. On Linux such an allocation usually succeeds even when the
// machine cannot hold it, and touching its pages then gets the process killed.
// The members that make an image of a size their caller chooses (Create,
// Resize, Expand, the histogram chart ...) ask here first and answer false
// instead.
#pragma once

#include <cstdint>

namespace pixavon {

// Whether `bytes` more can be taken: never beyond what RLIMIT_AS leaves of the
// address space; otherwise always for blocks below 256 MiB; a larger block
// must fit in the memory the system reports as available (MemAvailable, and
// the limit of the process's own control group, v2 or v1, at every level up
// to the root, read through /proc/self/cgroup), keeping a reserve.
bool MemoryCanHold(uint64_t bytes);

// Whether a bitmap of width x height pixels of `bpp` bits, its rows padded to
// 4 bytes as FreeImage pads them, passes MemoryCanHold and the policy's
// max_output_pixels.
bool MemoryCanHoldBitmap(uint64_t width, uint64_t height, unsigned bpp);

}  // namespace pixavon
