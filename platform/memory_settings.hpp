#pragma once
// How this process and the web processes it starts hold memory. Plain C++, no GTK.
#include <cstddef>

namespace platform {

// Every collection of the script engine in the web processes started after this call
// is a full one. Each view of a single-page app holds its element tree through wrapper
// objects that are small on the script heap; they outlive the quick collections, and the
// full ones, paced by script-heap growth alone, almost never come, so the trees of
// views already left piled up. A value the user set in the environment is kept.
void prefer_full_collections();

// Blocks of at least this size get a mapping of their own, given back to the system when freed.
inline constexpr std::size_t kLargeBlock = std::size_t{1} << 20;

// From this call on, in this process and in the processes it starts, blocks of kLargeBlock
// and more (answers of thousands of rows and their parts) are mapped apart. Left to itself
// the allocator raises that size to the largest block freed so far and from then on keeps
// such blocks in its heaps, one heap per thread, each holding the most it ever held. A value
// the user set in the environment is kept.
void map_large_blocks_apart();

}  // namespace platform
