#include "platform/memory_settings.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <string>

namespace {

// How many blocks the allocator holds in mappings of their own.
std::size_t blocks_mapped_apart() { return mallinfo2().hblks; }

void* touched(std::size_t size) {
  auto* p = static_cast<volatile char*>(std::malloc(size));
  p[0] = 1;  // a block that is used is not left out
  return const_cast<char*>(p);
}

TEST(MemorySettings, LargeBlocksStayMappedApartAfterALargerOneWasFreed) {
  ::unsetenv("MALLOC_MMAP_THRESHOLD_");
  platform::map_large_blocks_apart();
  // Left to itself, the allocator would keep blocks up to this size in its heap once it is freed.
  std::free(touched(8 * platform::kLargeBlock));
  auto before = blocks_mapped_apart();
  void* block = touched(2 * platform::kLargeBlock);
  EXPECT_EQ(blocks_mapped_apart(), before + 1);
  std::free(block);
  EXPECT_EQ(blocks_mapped_apart(), before);
  // The processes started from here on read the same size.
  EXPECT_EQ(std::string(std::getenv("MALLOC_MMAP_THRESHOLD_")), std::to_string(platform::kLargeBlock));
}

TEST(MemorySettings, TheUsersOwnSizeIsKept) {
  ::setenv("MALLOC_MMAP_THRESHOLD_", "65536", 1);
  platform::map_large_blocks_apart();
  EXPECT_EQ(std::string(std::getenv("MALLOC_MMAP_THRESHOLD_")), "65536");
}

}  // namespace
