#pragma once
// Which file a path names: its device and inode. A file renamed over the path or made
// anew after a delete is another file, though the path is the same.
#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace platform {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file at `path` now, or nothing when no file is there (or it cannot be read).
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

}  // namespace platform
