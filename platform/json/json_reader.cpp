/*
 * Reads JSON text through a cursor, index_ into src_, which each method moves past what it
 * consumes, and reports the first problem as a JsonFault with its line and column. A list is read
 * by calling next_element until it clears `more`, reading one value per pass, then end_list. An
 * object is read the same way with next_key, read_string for the key, expect_colon and a value,
 * then end_object. enter spends a level of remaining_depth_ before a nested list or object.
 * skip_value walks a value without keeping it, and invalid_type consumes and names a value of the
 * wrong kind.
 */
#include "platform/json/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/text.hpp"

namespace platform::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Chooses one to four bytes by the code point's size; 0xE9 is under 0x800 and becomes 0xC3 0xA9.
// read_string passes at most 0x10FFFF and never a lone surrogate.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// How the reader shows a text it found where another kind was expected.
std::string shown_text(std::string_view s) {
  static const char* hex = "0123456789abcdef";
  std::string out = "string \"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u{";
          if (c >= 0x10) out += hex[c >> 4];
          out += hex[c & 0xF];
          out += '}';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// Takes the shortest form from to_chars, drops a '+' and leading zeros from the exponent, and adds
// ".0" when there is neither a point nor an exponent: 2 becomes 2.0, 1e+20 becomes 1e20, and 1e-07
// becomes 1e-7.
std::string shown_float(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string raw(buf, res.ptr);
  std::string out;
  bool has_point_or_exp = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '.' || c == 'e') has_point_or_exp = true;
    if (c == 'e') {
      out += 'e';
      std::size_t j = i + 1;
      if (j < raw.size() && raw[j] == '+') ++j;
      if (j < raw.size() && raw[j] == '-') out += raw[j++];
      while (j + 1 < raw.size() && raw[j] == '0') ++j;
      out.append(raw, j, std::string::npos);
      break;
    }
    out += c;
  }
  if (!has_point_or_exp) out += ".0";
  return out;
}

}  // namespace

std::string JsonFault::message() const {
  return text + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

JsonFault JsonReader::fault_at(std::size_t index, std::string text) const {
  JsonFault f{std::move(text), 1, 0};
  if (index > src_.size()) index = src_.size();
  for (std::size_t i = 0; i < index; ++i) {
    if (src_[i] == '\n') {
      ++f.line;
      f.column = 0;
    } else {
      ++f.column;
    }
  }
  return f;
}

JsonFault JsonReader::fault_here(std::string text) const { return fault_at(index_, std::move(text)); }

// Puts the fault on the peeked, unconsumed character as though it had been taken, giving the same
// column fault_here gives after take(). At the end of the text the fault stays at the end.
JsonFault JsonReader::fault_at_peek(std::string text) const {
  std::size_t i = index_ + 1;
  if (i > src_.size()) i = src_.size();
  return fault_at(i, std::move(text));
}

// Leaves index_ on the next non-whitespace character and returns it unconsumed, or nullopt when
// only whitespace is left. Only space, tab, newline and carriage return count as whitespace.
std::optional<char> JsonReader::skip_ws() {
  while (index_ < src_.size()) {
    char c = src_[index_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
    ++index_;
  }
  return std::nullopt;
}

bool JsonReader::enter() {
  if (remaining_depth_ == 0) return false;
  --remaining_depth_;
  return true;
}

// Each digit is taken before it is checked, so the fault points at the bad digit. The value is
// built high digit first: 00e9 gives 233.
Fault JsonReader::read_hex4(unsigned& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) return fault_here("EOF while parsing a string");
    int h = hex_value(src_[index_]);
    take();
    if (h < 0) return fault_here("invalid escape");
    value = value * 16 + static_cast<unsigned>(h);
  }
  return std::nullopt;
}

// Precondition: index_ is on the opening quote. out is cleared first, and on success index_ ends
// just past the closing quote.
Fault JsonReader::read_string(std::string& out) {
  out.clear();
  take();  // the opening quote
  while (true) {
    if (at_end()) return fault_here("EOF while parsing a string");
    unsigned char c = static_cast<unsigned char>(src_[index_]);
    if (c == '"') {
      take();
      return std::nullopt;
    }
    if (c == '\\') {
      take();
      if (at_end()) return fault_here("EOF while parsing a string");
      char e = src_[index_];
      take();
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp;
          if (auto f = read_hex4(cp)) return f;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fault_here("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (src_.size() - index_ < 2 || src_[index_] != '\\' || src_[index_ + 1] != 'u') {
              if (at_end()) return fault_here("EOF while parsing a string");
              return fault_here("unexpected end of hex escape");
            }
            index_ += 2;
            unsigned lo;
            if (auto f = read_hex4(lo)) return f;
            if (lo < 0xDC00 || lo > 0xDFFF) return fault_here("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default:
          return fault_here("invalid escape");
      }
      continue;
    }
    // Raw control characters must be escaped, so they are refused. The byte is taken first so the
    // fault names its column.
    if (c < 0x20) {
      take();
      return fault_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    // Bytes from 0x80 up must begin a sequence that first_utf8_sequence judges well formed, and
    // the whole sequence is copied undecoded.
    if (c >= 0x80) {
      const Utf8Sequence seq = first_utf8_sequence(src_.substr(index_));
      if (!seq.well_formed) {
        take();
        return fault_here("invalid unicode code point");
      }
      out.append(src_.substr(index_, seq.length));
      index_ += seq.length;
      continue;
    }
    // A run of plain ASCII goes in with one append.
    std::size_t run = index_ + 1;
    // The run stops at any byte the branches above handle, so the next pass deals with that byte.
    while (run < src_.size()) {
      unsigned char p = static_cast<unsigned char>(src_[run]);
      if (p == '"' || p == '\\' || p < 0x20 || p >= 0x80) break;
      ++run;
    }
    out.append(src_.substr(index_, run - index_));
    index_ = run;
  }
}

// The caller has already taken the first letter. The rest are taken and compared one at a time, so
// "nul" at the end gives an EOF fault and "nulx" gives expected ident at the x.
Fault JsonReader::read_ident(std::string_view rest) {
  for (char expected : rest) {
    if (at_end()) return fault_here("EOF while parsing a value");
    char c = src_[index_];
    take();
    if (c != expected) return fault_here("expected ident");
  }
  return std::nullopt;
}

// Precondition: the current character is '-' or a digit, because src_[index_] is read with no end
// check; skip_value and invalid_type peek for this before calling. The grammar is checked first,
// then the range, and the value is described only when shown is given.
Fault JsonReader::read_number(std::string* shown) {
  std::size_t start = index_;
  bool negative = false;
  if (src_[index_] == '-') {
    negative = true;
    take();
  }
  if (at_end() || !is_digit(src_[index_])) {
    if (!at_end()) take();
    return fault_here("invalid number");
  }
  bool integral = true;
  // A leading zero may not be followed by another digit, so 01 is refused with the fault on the 1.
  if (src_[index_] == '0') {
    take();
    if (!at_end() && is_digit(src_[index_])) return fault_at_peek("invalid number");
  } else {
    while (!at_end() && is_digit(src_[index_])) take();
  }
  if (!at_end() && src_[index_] == '.') {
    integral = false;
    take();
    if (at_end()) return fault_at_peek("EOF while parsing a value");
    if (!is_digit(src_[index_])) return fault_at_peek("invalid number");
    while (!at_end() && is_digit(src_[index_])) take();
  }
  if (!at_end() && (src_[index_] == 'e' || src_[index_] == 'E')) {
    integral = false;
    take();
    if (!at_end() && (src_[index_] == '+' || src_[index_] == '-')) take();
    if (at_end()) return fault_here("EOF while parsing a value");
    char c = src_[index_];
    take();
    if (!is_digit(c)) return fault_here("invalid number");
    while (!at_end() && is_digit(src_[index_])) take();
  }
  std::string literal(src_.substr(start, index_ - start));
  // Integers that fit 64 bits are shown exactly: 0 up to 2^64-1, and -1 down to -2^63. Anything
  // else, including -0 and larger integers, goes through strtod, so -0 shows as floating point
  // `-0.0`.
  if (integral) {
    std::string_view digits(literal);
    if (negative) digits.remove_prefix(1);
    std::uint64_t magnitude = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec == std::errc() && p == digits.data() + digits.size()) {
      if (!negative) {
        if (shown) *shown = "integer `" + std::to_string(magnitude) + "`";
        return std::nullopt;
      }
      if (magnitude != 0 && magnitude <= (std::uint64_t{1} << 63)) {
        if (shown) *shown = "integer `-" + std::to_string(magnitude) + "`";
        return std::nullopt;
      }
    }
  }
  double v = std::strtod(literal.c_str(), nullptr);
  // Only overflow to infinity is refused, as with 1e400; a value too small for a double is kept.
  if (std::isinf(v)) return fault_here("number out of range");
  if (shown) *shown = "floating point `" + shown_float(v) + "`";
  return std::nullopt;
}

// Checks a value of any kind as fully as a read would, but keeps nothing. Depth is checked before
// the bracket is taken, so the depth fault points at that bracket.
Fault JsonReader::skip_value() {
  auto peek = skip_ws();
  if (!peek) return fault_at_peek("EOF while parsing a value");
  switch (*peek) {
    case 'n': take(); return read_ident("ull");
    case 't': take(); return read_ident("rue");
    case 'f': take(); return read_ident("alse");
    case '"': {
      std::string scratch;
      return read_string(scratch);
    }
    case '[': {
      if (!enter()) return fault_at_peek("recursion limit exceeded");
      take();
      bool first = true, more = false;
      while (true) {
        if (auto f = next_element(first, more)) return f;
        if (!more) break;
        if (auto f = skip_value()) return f;
      }
      leave();
      return end_list();
    }
    case '{': {
      if (!enter()) return fault_at_peek("recursion limit exceeded");
      take();
      bool first = true, more = false;
      std::string key;
      while (true) {
        if (auto f = next_key(first, more)) return f;
        if (!more) break;
        if (auto f = read_string(key)) return f;
        if (auto f = expect_colon()) return f;
        if (auto f = skip_value()) return f;
      }
      leave();
      return end_object();
    }
    default:
      if (*peek == '-' || is_digit(*peek)) return read_number(nullptr);
      return fault_at_peek("expected value");
  }
}

// Consumes a wrong-kind scalar so it can be named in full: true where a string is wanted gives
// "invalid type: boolean `true`, expected a string". A list or map is named without being
// consumed. A malformed scalar returns its own fault instead.
JsonFault JsonReader::invalid_type(std::string_view expected) {
  std::string found;
  auto peek = skip_ws();
  char c = peek ? *peek : '\0';
  if (c == 'n' || c == 't' || c == 'f') {
    take();
    std::string_view rest = c == 'n' ? "ull" : c == 't' ? "rue" : "alse";
    if (auto f = read_ident(rest)) return *f;
    found = c == 'n' ? "null" : c == 't' ? "boolean `true`" : "boolean `false`";
  } else if (c == '-' || is_digit(c)) {
    if (auto f = read_number(&found)) return *f;
  } else if (c == '"') {
    std::string s;
    if (auto f = read_string(s)) return *f;
    found = shown_text(s);
  } else if (c == '[') {
    found = "sequence";
  } else if (c == '{') {
    found = "map";
  } else {
    return fault_at_peek("expected value");
  }
  return fault_here("invalid type: " + found + ", expected " + std::string(expected));
}

Fault JsonReader::expect_end() {
  if (skip_ws()) return fault_at_peek("trailing characters");
  return std::nullopt;
}

// Precondition: the opening bracket has been taken and first starts true. A closing bracket clears
// more but is left for end_list to take. A comma is taken and must be followed by a value, so [1,]
// gives trailing comma and [1 2] gives expected `,` or `]`.
Fault JsonReader::next_element(bool& first, bool& more) {
  auto peek = skip_ws();
  if (!peek) return fault_at_peek("EOF while parsing a list");
  if (*peek == ']') {
    more = false;
  } else if (first) {
    first = false;
    more = true;
  } else if (*peek == ',') {
    take();
    auto next = skip_ws();
    if (!next) return fault_at_peek("EOF while parsing a value");
    if (*next == ']') return fault_at_peek("trailing comma");
    more = true;
  } else {
    return fault_at_peek("expected `,` or `]`");
  }
  return std::nullopt;
}

// After next_element clears more, this sees the bracket. A caller that stops earlier gets trailing
// comma when a comma and then a bracket follow, and trailing characters otherwise.
Fault JsonReader::end_list() {
  auto peek = skip_ws();
  if (!peek) return fault_at_peek("EOF while parsing a list");
  if (*peek == ']') {
    take();
    return std::nullopt;
  }
  if (*peek == ',') {
    take();
    auto next = skip_ws();
    if (next && *next == ']') return fault_at_peek("trailing comma");
  }
  return fault_at_peek("trailing characters");
}

// Works like next_element, except a key must start with a quote. The quote is left for
// read_string, so {1:2} gives key must be a string.
Fault JsonReader::next_key(bool& first, bool& more) {
  auto peek = skip_ws();
  if (!peek) return fault_at_peek("EOF while parsing an object");
  if (*peek == '}') {
    more = false;
  } else if (first) {
    first = false;
    if (*peek != '"') return fault_at_peek("key must be a string");
    more = true;
  } else if (*peek == ',') {
    take();
    auto next = skip_ws();
    if (!next) return fault_at_peek("EOF while parsing a value");
    if (*next == '}') return fault_at_peek("trailing comma");
    if (*next != '"') return fault_at_peek("key must be a string");
    more = true;
  } else {
    return fault_at_peek("expected `,` or `}`");
  }
  return std::nullopt;
}

Fault JsonReader::expect_colon() {
  auto peek = skip_ws();
  if (!peek) return fault_at_peek("EOF while parsing an object");
  if (*peek != ':') return fault_at_peek("expected `:`");
  take();
  return std::nullopt;
}

Fault JsonReader::end_object() {
  auto peek = skip_ws();
  if (!peek) return fault_at_peek("EOF while parsing an object");
  if (*peek == '}') {
    take();
    return std::nullopt;
  }
  // Unlike end_list, any comma here is reported as a trailing comma, whatever follows it.
  if (*peek == ',') return fault_at_peek("trailing comma");
  return fault_at_peek("trailing characters");
}

// A value of another kind is consumed and described by invalid_type: 5 gives invalid type: integer
// `5`, expected a string.
Fault read_text(JsonReader& r, std::string& out) {
  auto peek = r.skip_ws();
  if (!peek) return r.fault_at_peek("EOF while parsing a value");
  if (*peek != '"') return r.invalid_type("a string");
  return r.read_string(out);
}

Fault read_text_list(JsonReader& r, std::vector<std::string>& out) { return read_list(r, out, read_text); }

}  // namespace platform::json
