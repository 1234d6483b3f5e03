#pragma once
// Texts as bytes, one rule each for every reader and writer: well-formed UTF-8 and hex digits.
//
// Well-formed UTF-8 is the Unicode Standard's table of well-formed byte sequences: no overlong
// forms (C0, C1, E0 80..9F, F0 80..8F), no surrogates (ED A0..BF), nothing above U+10FFFF
// (F4 90..BF, F5..FF). A text made well-formed has each maximal subpart of an ill-formed
// sequence (the longest start of a well-formed sequence found there, else one byte) replaced by
// one U+FFFD, the Unicode Standard's recommended practice: the web view's own decoder and the
// JSON library's replacing dump count the same way, so a text reads alike on every road.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The first sequence of a non-empty `s`: `length` bytes that form one well-formed sequence when
// `well_formed`, else one maximal subpart of an ill-formed one (at least one byte).
struct Utf8Sequence {
  std::size_t length;
  bool well_formed;
};
Utf8Sequence first_utf8_sequence(std::string_view s);

bool is_well_formed_utf8(std::string_view s);

// `s` unchanged when it is well-formed; else with one U+FFFD for each maximal subpart.
std::string to_well_formed_utf8(std::string_view s);

// The value of a hexadecimal digit of either case, or -1.
int hex_value(char c);

}  // namespace platform
