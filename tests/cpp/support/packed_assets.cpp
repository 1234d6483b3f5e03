/*
 * Files are packed into an in-memory asset table. Each file's bytes are brotli-compressed at
 * quality 5 and kept in packed_. entries_ is built only after both deques are full, and it refers
 * to those packed bytes, so the map is usable while this object lives.
 */
#include "support/packed_assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace test_support {
namespace {

std::string pack(const std::string& bytes) {
  // size starts as the buffer capacity plus slack and comes back as the written length, which
  // trims the string at 621. EXPECT_TRUE lets a failed compression fail the test.
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

}  // namespace

PackedAssets::PackedAssets(std::vector<std::pair<std::string, std::string>> files) {
  for (auto& [key, bytes] : files) {
    keys_.push_back(key);
    packed_.push_back(key == "/broken.js" ? std::string("\x01\x02garbage") : pack(bytes));
  }
  for (size_t i = 0; i < keys_.size(); ++i)
    entries_.push_back({keys_[i], reinterpret_cast<const unsigned char*>(packed_[i].data()), packed_[i].size()});
}

}  // namespace test_support
