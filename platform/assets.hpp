#pragma once
// The page files carried inside the program, each one brotli stream.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct EmbeddedAsset {
  std::string_view key;  // path in the web build with a leading "/"
  const unsigned char* data;  // static data of the generated source
  std::size_t size;
};

class AssetMap {
 public:
  constexpr AssetMap(std::span<const EmbeddedAsset> entries) : entries_(entries) {}
  // The decompressed bytes of `key`; nothing when absent or not decodable.
  std::optional<std::string> get(std::string_view key) const;
  std::span<const EmbeddedAsset> entries() const { return entries_; }

 private:
  std::span<const EmbeddedAsset> entries_;
};

// Decodes one brotli stream with 4 KiB buffers; nothing when it is broken.
std::optional<std::string> brotli_decode(const unsigned char* data, std::size_t size);

}  // namespace platform
