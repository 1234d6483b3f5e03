/*
 * Turns a JSON list of notes into a file in QuorvaneExports under the home directory. export_notes
 * parses the notes, creates the folder with the system's own errors, and clears stale temporary
 * copies. It then picks markdown or JSON from the format string, names the file from local time,
 * and writes it atomically. It answers with the file's path and its size on disk. Each failure
 * message starts with the step that failed.
 */
#include "host/commands/export.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/atomic_file.hpp"
#include "platform/json/json_writer.hpp"
#include "platform/os_error.hpp"
#include "platform/paths.hpp"
#include "platform/text.hpp"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using platform::os_error;
using platform::Result;

// mkdir -p with the system's own error: a file standing in the way is EEXIST, not a guess.
int create_dir_all(const fs::path& dir) {
  // An empty path counts as success. The mode 0777 is still reduced by the process umask.
  if (dir.empty()) return 0;
  if (::mkdir(dir.c_str(), 0777) == 0) return 0;
  int code = errno;
  if (code == EEXIST) {
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : EEXIST;
  }
  // Only a missing parent (ENOENT) leads to creating the parents; any other error is returned as
  // is. Stopping when parent equals dir ends the recursion at the root.
  if (code != ENOENT) return code;
  fs::path parent = dir.parent_path();
  if (parent == dir) return code;
  if (int up = create_dir_all(parent)) return up;
  if (::mkdir(dir.c_str(), 0777) == 0) return 0;
  code = errno;
  struct stat st {};
  // EEXIST at this point still succeeds if the path is now a directory, for example one created by
  // another process in between.
  if (code == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return code;
}

void append_joined(std::string& out, const std::vector<std::string>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += items[i];
  }
}

}  // namespace

std::string to_json(const ExportResult& r) {
  std::string out = "{\"path\":";
  platform::json::append_quoted(out, r.path);
  out += ",\"size\":" + std::to_string(r.size) + "}";
  return out;
}

// Each note becomes a heading, a created line and the content, followed by list lines only when
// the list is non-empty. Example: tags ["a", "b"] add "**Tags:** a, b\n\n".
std::string notes_to_markdown(const std::vector<Note>& notes) {
  std::string out = "# Quorvane Export\n\n";
  auto list = [&](const char* label, const std::vector<std::string>& items) {
    if (items.empty()) return;
    out += label;
    append_joined(out, items);
    out += "\n\n";
  };
  for (const Note& n : notes) {
    out += "## " + n.title + "\n";
    out += "*Created: " + n.created_at + "*\n\n";
    out += n.content + "\n\n";
    list("**Tags:** ", n.tags);
    list("**Entities:** ", n.entities);
    list("**Connections:** ", n.connections);
    out += "---\n\n";
  }
  return out;
}

// The stamp is year, month, day, an underscore, then hour, minute and second. Two exports in the
// same second therefore get the same name.
std::string export_file_name(const std::tm& local_time, std::string_view extension) {
  char stamp[32];
  std::size_t len = std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local_time);
  return "quorvane_export_" + std::string(stamp, len) + "." + std::string(extension);
}

Result<ExportResult> export_notes(const std::string& format, const std::string& notes_json) {
  auto notes = parse_note_list(notes_json);
  if (!notes) return Result<ExportResult>::err("Failed to parse notes: " + notes.error());

  auto home = platform::home_dir();
  if (!home || home->empty()) return Result<ExportResult>::err("Cannot find home directory");

  fs::path dir = *home / "QuorvaneExports";
  if (int code = create_dir_all(dir)) return Result<ExportResult>::err("Failed to create export dir: " + os_error(code));
  // Half exports left by a kill are hidden copies; they go before the next one.
  platform::remove_stale_temporary_copies(dir);

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);

  std::string_view extension;
  // The format is checked only after the folder exists, so an unsupported format still leaves the
  // folder created.
  if (format == "markdown") extension = "md";
  else if (format == "json") extension = "json";
  else return Result<ExportResult>::err("Unsupported format: " + format);

  fs::path file = dir / export_file_name(local, extension);
  std::string text = extension == "md" ? notes_to_markdown(notes.value()) : note_list_to_json(notes.value());

  // Written beside and renamed: a failed write never leaves a half export in place.
  auto written = platform::write_file_atomically(file, text);
  if (!written) return Result<ExportResult>::err("Failed to write export file: " + written.error());

  struct stat st {};
  // The size is read back from the written file and is 0 when stat fails.
  std::uint64_t size = ::stat(file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  // The path is made well-formed UTF-8 so it can travel in the JSON answer.
  return Result<ExportResult>::ok(ExportResult{platform::to_well_formed_utf8(file.string()), size});
}

}  // namespace quorvane
