#pragma once
// A small asset map like the web build's, each file packed as a brotli stream; kept alive for a test.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets.hpp"

namespace test_support {

class PackedAssets {
 public:
  // A file named "/broken.js" is stored as bytes that are no brotli stream.
  explicit PackedAssets(std::vector<std::pair<std::string, std::string>> files);
  platform::AssetMap map() const { return platform::AssetMap(entries_); }

 private:
  std::deque<std::string> keys_, packed_;
  std::vector<platform::EmbeddedAsset> entries_;
};

}  // namespace test_support
