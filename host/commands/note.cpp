/*
 * Reads and writes the JSON form of a Note list. Fields are addressed by their index into
 * kFieldNames, and text_field and list_field map an index to the matching member, so parsing and
 * writing share one field order. read_note walks an object's keys through JsonReader, refusing
 * duplicates and requiring every field except image. note_list_to_json writes all eleven keys of
 * each note in index order, with two-space indentation.
 */
#include "host/commands/note.hpp"

#include <array>
#include <optional>

#include "platform/json/json_reader.hpp"
#include "platform/json/json_writer.hpp"

namespace quorvane {
namespace {

using platform::json::Fault;
using platform::json::JsonReader;
using platform::json::read_text;
using platform::json::read_text_list;

constexpr std::size_t kFieldCount = 11;
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "id", "title", "content", "tags", "entities", "connections",
    "summary", "source", "image", "created_at", "updated_at"};
// Index of "image", the one field that may be absent when a note is read.
constexpr std::size_t kImage = 8;

// Indices 3 to 5 are tags, entities and connections, the string-list fields; every other index is
// a text field.
bool is_list_field(std::size_t i) { return i >= 3 && i <= 5; }

// Templated on N so one switch serves both Note and const Note, returning a pointer of matching
// constness; list indices give null, so callers test is_list_field before dereferencing.
template <class N>
auto text_field(N& n, std::size_t i) -> decltype(&n.id) {
  switch (i) {
    case 0: return &n.id;
    case 1: return &n.title;
    case 2: return &n.content;
    case 6: return &n.summary;
    case 7: return &n.source;
    case 8: return &n.image;
    case 9: return &n.created_at;
    case 10: return &n.updated_at;
    default: return nullptr;
  }
}

template <class N>
auto list_field(N& n, std::size_t i) -> decltype(&n.tags) {
  switch (i) {
    case 3: return &n.tags;
    case 4: return &n.entities;
    case 5: return &n.connections;
    default: return nullptr;
  }
}

Fault read_note(JsonReader& r, Note& note) {
  auto peek = r.skip_ws();
  if (!peek) return r.fault_at_peek("EOF while parsing a value");
  if (*peek != '{') return r.invalid_type("struct Note");
  // enter counts one more nesting level, undone by leave only once every key has been read.
  if (!r.enter()) return r.fault_at_peek("recursion limit exceeded");
  r.take();
  // One flag per field index: a second sighting of a key is caught in the loop, and any unseen
  // required field after it.
  std::array<bool, kFieldCount> seen{};
  bool first = true, more = false;
  std::string key;
  while (true) {
    if (auto f = r.next_key(first, more)) return f;
    if (!more) break;
    if (auto f = r.read_string(key)) return f;
    std::optional<std::size_t> field;
    // An unknown key leaves field empty, and its value is skipped below, so extra members are
    // accepted.
    for (std::size_t i = 0; i < kFieldCount; ++i)
      if (key == kFieldNames[i]) field = i;
    // Reported right after the key is read and before its colon, so the fault position sits at the
    // repeated key.
    if (field && seen[*field])
      return r.fault_here("duplicate field `" + std::string(kFieldNames[*field]) + "`");
    if (auto f = r.expect_colon()) return f;
    if (!field) {
      if (auto f = r.skip_value()) return f;
      continue;
    }
    seen[*field] = true;
    Fault f = is_list_field(*field) ? read_text_list(r, *list_field(note, *field))
                                    : read_text(r, *text_field(note, *field));
    if (f) return f;
  }
  // The object's closing brace is still ahead: faults here sit just before it.
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (!seen[i] && i != kImage) return r.fault_here("missing field `" + std::string(kFieldNames[i]) + "`");
  r.leave();
  return r.end_object();
}

Fault read_note_list(JsonReader& r, std::vector<Note>& notes) {
  if (auto f = read_list(r, notes, read_note)) return f;
  return r.expect_end();
}

void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

// An empty list prints as [] on one line. Otherwise each item goes on its own line one level
// deeper, and the closing bracket sits at level. For example, {"a","b"} at level 2 gives six
// spaces before each item and four before "]".
void write_list(std::string& out, const std::vector<std::string>& items, int level) {
  if (items.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    indent(out, level + 1);
    platform::json::append_quoted(out, items[i]);
  }
  out += '\n';
  indent(out, level);
  out += ']';
}

}  // namespace

// Only the fault's message reaches the caller; any notes read before the fault are dropped.
platform::Result<std::vector<Note>> parse_note_list(std::string_view json) {
  JsonReader reader(json);
  std::vector<Note> notes;
  if (auto fault = read_note_list(reader, notes))
    return platform::Result<std::vector<Note>>::err(fault->message());
  return platform::Result<std::vector<Note>>::ok(std::move(notes));
}

std::string note_list_to_json(const std::vector<Note>& notes) {
  // An empty list gives "[]" rather than brackets around a line feed.
  if (notes.empty()) return "[]";
  std::string out = "[";
  for (std::size_t n = 0; n < notes.size(); ++n) {
    const Note& note = notes[n];
    out += n == 0 ? "\n" : ",\n";
    indent(out, 1);
    out += '{';
    for (std::size_t i = 0; i < kFieldCount; ++i) {
      out += i == 0 ? "\n" : ",\n";
      indent(out, 2);
      platform::json::append_quoted(out, kFieldNames[i]);
      out += ": ";
      if (is_list_field(i)) write_list(out, *list_field(note, i), 2);
      else platform::json::append_quoted(out, *text_field(note, i));
    }
    out += '\n';
    indent(out, 1);
    out += '}';
  }
  out += "\n]";
  return out;
}

}  // namespace quorvane
