#include "platform/memory_settings.hpp"

#include <malloc.h>

#include <cstdlib>
#include <string>

namespace platform {

namespace {
constexpr const char* kThresholdVariable = "MALLOC_MMAP_THRESHOLD_";
}

void map_large_blocks_apart() {
  // The allocator read the variable when this process started; child processes read it at theirs.
  if (::getenv(kThresholdVariable)) return;
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock));
  ::setenv(kThresholdVariable, std::to_string(kLargeBlock).c_str(), /*overwrite=*/0);
}

}  // namespace platform
