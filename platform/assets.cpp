/*
 * Looks up the program's embedded page files by key and inflates them on each request:
 * AssetMap::get scans the entries for the first exact key match and hands its bytes to
 * brotli_decode, which streams them through a fixed 4 KiB output buffer into a growing string.
 */
#include "platform/assets.hpp"

#include <brotli/decode.h>

#include <memory>

namespace platform {

std::optional<std::string> brotli_decode(const unsigned char* data, std::size_t size) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::string out;
  constexpr std::size_t kChunk = 4096;
  unsigned char buffer[kChunk];
  std::size_t in_left = 0;
  const uint8_t* in = data;
  std::size_t offset = 0;
  for (;;) {
    // Feed at most 4 KiB of input at a time.
    if (in_left == 0 && offset < size) {
      in = data + offset;
      // Input is fed in slices only once the previous slice is used up, so a 10000-byte stream
      // goes in as 4096, 4096 and 1808 bytes.
      in_left = std::min(kChunk, size - offset);
      offset += in_left;
    }
    uint8_t* next_out = buffer;
    std::size_t out_left = kChunk;
    auto result = BrotliDecoderDecompressStream(state.get(), &in_left, &in, &out_left, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buffer), kChunk - out_left);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (in_left != 0 || offset != size) return std::nullopt;  // trailing bytes after the stream
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    // Still wanting input after every byte has been fed means the stream was cut short.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && in_left == 0 && offset >= size) return std::nullopt;
  }
}

std::optional<std::string> AssetMap::get(std::string_view key) const {
  for (const auto& e : entries_)
    if (e.key == key) return brotli_decode(e.data, e.size);
  return std::nullopt;
}

}  // namespace platform
