/*
 * Implements the UTF-8 check and repair: first_utf8_sequence measures one sequence from its lead
 * byte, and both the checker and the repairer walk a text with it, the checker skipping ASCII
 * eight bytes at a time.
 */
#include "platform/text.hpp"

#include <cstdint>
#include <cstring>

namespace platform {

Utf8Sequence first_utf8_sequence(std::string_view s) {
  // Reads s[0] unguarded, so every caller must pass a non-empty view.
  const auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return {1, true};
  std::size_t length;
  // The second byte's range; every later byte is 80..BF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    // A continuation byte 80..BF, or C0, C1 or F5..FF, as a lead makes a one-byte ill-formed
    // subpart.
    return {1, false};
  }
  std::size_t taken = 1;
  for (; taken < length && taken < s.size(); ++taken) {
    const auto b = static_cast<unsigned char>(s[taken]);
    if (b < (taken == 1 ? lo : 0x80) || b > (taken == 1 ? hi : 0xBF)) break;
  }
  // Stopping at the first byte out of range counts the maximal subpart: E2 82 41 gives {2, false},
  // and then 41 starts anew.
  return {taken, taken == length};
}

bool is_well_formed_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Eight ASCII bytes at a time: most texts are mostly ASCII.
    if (i + 8 <= s.size()) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, sizeof word);
      // The mask keeps each byte's top bit, so zero means all eight bytes are ASCII; the memcpy
      // above avoids an unaligned load.
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const Utf8Sequence seq = first_utf8_sequence(s.substr(i));
    if (!seq.well_formed) return false;
    i += seq.length;
  }
  return true;
}

std::string to_well_formed_utf8(std::string_view s) {
  if (is_well_formed_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Sequence seq = first_utf8_sequence(s.substr(i));
    if (seq.well_formed) out.append(s.substr(i, seq.length));
    else out += "\xEF\xBF\xBD";
    i += seq.length;
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace platform
