#pragma once
// Parsing JSON from outside the process with a size and nesting limit, so that
// copying, dumping and freeing the value later can never exhaust the stack.
#include <cstddef>
#include <string_view>

#include "platform/invocation.hpp"
#include "platform/result.hpp"

namespace platform::json {

inline constexpr std::size_t kMaxNesting = 512;

// The value, or why it was refused: too large, too deeply nested, or not JSON.
Result<Json> parse_bounded(std::string_view text, std::size_t max_bytes, std::size_t max_nesting = kMaxNesting);

// True when no array or object in `text` nests deeper than `max_nesting` (strings are skipped).
bool nesting_within(std::string_view text, std::size_t max_nesting);

}  // namespace platform::json
