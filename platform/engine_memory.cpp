#include "platform/engine_memory.hpp"

#include <cstdlib>

namespace platform {

void prefer_full_collections() {
  // Read by the engine when the web process starts; the web process inherits our environment.
  ::setenv("JSC_useGenerationalGC", "false", /*overwrite=*/0);
}

}  // namespace platform
