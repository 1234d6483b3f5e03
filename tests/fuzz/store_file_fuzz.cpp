// Any bytes as a store file: reading never fails badly, a readable file is kept and
// written back to the same entries, an unreadable one is kept aside.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/facilities/store/store_file.hpp"

namespace {

// A folder of its own for the run, removed when the fuzzer exits.
struct WorkDir {
  WorkDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-store-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

const std::filesystem::path& work_dir() {
  static const WorkDir dir;
  return dir.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = work_dir() / "settings.json";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  auto entries = platform::read_store_file(file);
  if (!entries) {
    if (!platform::keep_unreadable_store_file(file)) std::abort();
    return 0;
  }
  if (!platform::write_store_file(file, entries.value())) std::abort();
  auto back = platform::read_store_file(file);
  if (!back || back.value() != entries.value()) std::abort();
  if (platform::store_text(back.value()) != platform::store_text(entries.value())) std::abort();
  return 0;
}
