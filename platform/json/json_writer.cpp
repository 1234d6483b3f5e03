#include "platform/json/json_writer.hpp"

namespace platform::json {

namespace {

// True for the bytes that must be escaped: quote, backslash and C0 controls.
struct EscapeTable {
  bool needs[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) needs[c] = true;
    needs[static_cast<unsigned char>('"')] = true;
    needs[static_cast<unsigned char>('\\')] = true;
  }
};
constexpr EscapeTable kEscape;

void append_escape(std::string& out, unsigned char c) {
  static const char* hex = "0123456789abcdef";
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: {
      const char seq[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
      out.append(seq, sizeof seq);
    }
  }
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  // Runs of plain bytes go in with one append: texts are mostly plain.
  out.push_back('"');
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* run = p;
    while (p < end && !kEscape.needs[static_cast<unsigned char>(*p)]) ++p;
    out.append(run, static_cast<std::size_t>(p - run));
    if (p < end) append_escape(out, static_cast<unsigned char>(*p++));
  }
  out.push_back('"');
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_quoted(out, text);
  return out;
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < s.size()) {
    unsigned char c = at(i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; if (c == 0xE0) lo = 0xA0; if (c == 0xED) hi = 0x9F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; if (c == 0xF0) lo = 0x90; if (c == 0xF4) hi = 0x8F; }
    // Take as many continuation bytes as still fit a valid sequence: one U+FFFD per broken prefix.
    std::size_t taken = 1;
    bool ok = len != 0;
    while (ok && taken < len) {
      if (i + taken >= s.size()) { ok = false; break; }
      unsigned char b = at(i + taken);
      unsigned char l = taken == 1 ? lo : 0x80, h = taken == 1 ? hi : 0xBF;
      if (b < l || b > h) { ok = false; break; }
      ++taken;
    }
    if (ok) out.append(s.substr(i, len));
    else out += "\xEF\xBF\xBD";
    i += taken;
  }
  return out;
}

}  // namespace platform::json
