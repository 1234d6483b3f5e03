#include "platform/facilities/store/store_file.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/atomic_file.hpp"

namespace platform {
namespace {

std::string os_error(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

}  // namespace

std::string store_text(const Json& entries) {
  // The reader keeps objects sorted by key bytes, so the text is too.
  return entries.dump(2, ' ', false, Json::error_handler_t::replace);
}

Result<Json> read_store_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Result<Json>::err(os_error(errno));
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return Result<Json>::err(os_error(errno));
  Json entries = Json::parse(text.str(), nullptr, false);
  if (entries.is_discarded()) return Result<Json>::err("the file is not valid JSON");
  if (!entries.is_object()) return Result<Json>::err("the file does not hold a JSON object");
  return Result<Json>::ok(std::move(entries));
}

Result<Unit> write_store_file(const std::filesystem::path& file, const Json& entries) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return Result<Unit>::err(os_error(ec.value()));
  return write_file_atomically(file, store_text(entries));
}

}  // namespace platform
