#pragma once
// How this process and the processes it starts hold memory. Plain C++, no GTK.
#include <cstddef>

namespace platform {

// Blocks of at least this size get a mapping of their own, given back to the system when freed.
inline constexpr std::size_t kLargeBlock = std::size_t{1} << 20;

// From this call on, in this process and in the processes it starts, blocks of kLargeBlock
// and more (answers of thousands of rows and their parts) are mapped apart. Left to itself
// the allocator raises that size to the largest block freed so far and from then on keeps
// such blocks in its heaps, one heap per thread, each holding the most it ever held. A value
// the user set in the environment is kept.
void map_large_blocks_apart();

}  // namespace platform
