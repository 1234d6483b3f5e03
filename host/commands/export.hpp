#pragma once
// Writes the page's notes to one new file under ~/QuorvaneExports, as Markdown or JSON.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/note.hpp"
#include "platform/result.hpp"

namespace quorvane {

struct ExportResult {
  std::string path;
  std::uint64_t size;
};

std::string to_json(const ExportResult&);  // {"path":...,"size":...}

platform::Result<ExportResult> export_notes(const std::string& format, const std::string& notes_json);

std::string notes_to_markdown(const std::vector<Note>& notes);
// "quorvane_export_YYYYmmdd_HHMMSS.{extension}" in local time.
std::string export_file_name(const std::tm& local_time, std::string_view extension);

}  // namespace quorvane
