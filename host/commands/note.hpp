#pragma once
// The note record as the host reads it from the page and writes it to export files.
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace quorvane {

struct Note {
  std::string id;
  std::string title;
  std::string content;
  std::vector<std::string> tags;
  std::vector<std::string> entities;
  std::vector<std::string> connections;
  std::string summary;
  std::string source;
  std::string image;
  std::string created_at;
  std::string updated_at;

  bool operator==(const Note&) const = default;
};

// A JSON array of note objects; the error is the reader's message with its line and column.
platform::Result<std::vector<Note>> parse_note_list(std::string_view json);

// Two-space indented JSON, every key of every note in field order, no final line feed.
std::string note_list_to_json(const std::vector<Note>& notes);

}  // namespace quorvane
