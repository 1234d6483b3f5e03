#pragma once
// The embedded web build (generated at build time from web/).
#include <span>
#include <string_view>

#include "platform/assets.hpp"

namespace quorvane {

extern const platform::AssetMap PAGE_ASSETS;
// "'sha256-...'" of each script file; for a content policy, which is not configured.
extern const std::span<const std::string_view> SCRIPT_HASHES;

}  // namespace quorvane
