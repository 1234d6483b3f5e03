#pragma once
// A strict JSON pull reader that knows where it is: faults carry the line and column
// at which they were noticed, worded the way the page and stored files expect them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json {

struct JsonFault {
  std::string text;
  std::size_t line = 1;
  std::size_t column = 0;
  // "{text} at line {line} column {column}"
  std::string message() const;
};

using Fault = std::optional<JsonFault>;

class JsonReader {
 public:
  explicit JsonReader(std::string_view src) : src_(src) {}

  // Skips space, tab, line feed and carriage return; returns the next byte without taking it.
  std::optional<char> skip_ws();
  void take() { ++index_; }
  bool at_end() const { return index_ >= src_.size(); }

  // Fault at the bytes taken so far, or including the byte under the cursor.
  JsonFault fault_here(std::string text) const;
  JsonFault fault_at_peek(std::string text) const;

  // The opening quote must be under the cursor; reads through the closing quote.
  Fault read_string(std::string& out);
  // Reads and discards one well-formed value of any kind.
  Fault skip_value();
  // The value under the cursor is of the wrong kind: names what was found.
  JsonFault invalid_type(std::string_view expected);
  // Nothing but whitespace may follow the value.
  Fault expect_end();

  // Nesting guard shared by every reader built on this one.
  bool enter();
  void leave() { ++remaining_depth_; }

  // Separators inside a list or object, worded like the rest.
  // `first` is the caller's flag; returns true when another element follows.
  Fault next_element(bool& first, bool& more);
  Fault end_list();
  Fault next_key(bool& first, bool& more);
  Fault expect_colon();
  Fault end_object();

 private:
  JsonFault fault_at(std::size_t index, std::string text) const;
  Fault read_number(std::string* shown);
  Fault read_ident(std::string_view rest);
  Fault read_hex4(unsigned& value);

  std::string_view src_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
};

// A JSON array whose items `read_item(r, item)` reads, appended to `out`.
template <class T, class ReadItem>
Fault read_list(JsonReader& r, std::vector<T>& out, ReadItem read_item) {
  auto peek = r.skip_ws();
  if (!peek) return r.fault_at_peek("EOF while parsing a value");
  if (*peek != '[') return r.invalid_type("a sequence");
  if (!r.enter()) return r.fault_at_peek("recursion limit exceeded");
  r.take();
  bool first = true, more = false;
  while (true) {
    if (auto f = r.next_element(first, more)) return f;
    if (!more) break;
    T item{};
    if (auto f = read_item(r, item)) return f;
    out.push_back(std::move(item));
  }
  r.leave();
  return r.end_list();
}

// A JSON text, or the fault "invalid type: ..., expected a string".
Fault read_text(JsonReader& r, std::string& out);
// A JSON array of texts, appended to `out`.
Fault read_text_list(JsonReader& r, std::vector<std::string>& out);

}  // namespace platform::json
