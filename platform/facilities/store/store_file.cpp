/*
 * Reads, moves aside and writes store files. read_store_file loads a size-bounded file and accepts
 * only a JSON object. keep_unreadable_store_file renames a file that failed to read before it can
 * be overwritten. write_store_file creates parent folders, then replaces the file atomically with
 * store_text.
 */
#include "platform/facilities/store/store_file.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/atomic_file.hpp"
#include "platform/bounded_file.hpp"
#include "platform/json/bounded_parse.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"

namespace platform {

std::string store_text(const Json& entries) {
  // The reader keeps objects sorted by key bytes, so the text is too.
  return entries.dump(2, ' ', false, Json::error_handler_t::replace);
}

Result<Json> read_store_file(const std::filesystem::path& file) {
  auto text = read_regular_file(file, kMaxStoreFileBytes);
  if (!text) return Result<Json>::err(text.error());
  // Parsing is bounded by the same byte limit as the read.
  auto entries = json::parse_bounded(text.value(), kMaxStoreFileBytes);
  if (!entries) return Result<Json>::err("the file is not valid JSON: " + entries.error());
  if (!entries.value().is_object()) return Result<Json>::err("the file does not hold a JSON object");
  return entries;
}

Result<Unit> keep_unreadable_store_file(const std::filesystem::path& file) {
  std::filesystem::path kept = file;
  kept += ".bad";
  // ENOENT counts as success: a file that is already gone needs no keeping, yet the line is still
  // logged. rename replaces an older ".bad" file.
  if (::rename(file.c_str(), kept.c_str()) != 0 && errno != ENOENT) return Result<Unit>::err(os_error(errno));
  log_line("The store file " + file.string() + " could not be read; it is kept as " + kept.string());
  return Result<Unit>::ok({});
}

Result<Unit> write_store_file(const std::filesystem::path& file, const Json& entries) {
  std::error_code ec;
  // Folders that already exist are no error.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return Result<Unit>::err(os_error(ec));
  return write_file_atomically(file, store_text(entries));
}

}  // namespace platform
