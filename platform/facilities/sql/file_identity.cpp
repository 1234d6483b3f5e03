/*
 * Stats the path and returns its device and inode; any stat failure gives nothing.
 */
#include "platform/facilities/sql/file_identity.hpp"

#include <sys/stat.h>

namespace platform {

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace platform
