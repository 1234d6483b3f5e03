#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>

#include "platform/fd_write.hpp"
#include "platform/os_error.hpp"

namespace platform {
namespace {

constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempSuffix = 6;  // mkstemp's XXXXXX

// Read before main, while the process has one thread: umask can only be read by
// setting it, and a set-and-reset on a worker could leak 0 into another thread's create.
const mode_t kUmask = [] {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}();

// The temporary copies of writes in progress, which a cleanup must not take.
struct InFlight {
  std::mutex mutex;
  std::set<std::string> paths;
};
InFlight& in_flight() {
  static InFlight registry;
  return registry;
}

// Creates the hidden copy beside `path` and marks it in flight until destroyed.
class TemporaryCopy {
 public:
  explicit TemporaryCopy(const std::filesystem::path& path)
      : name_((path.parent_path() / ("." + path.filename().string() + std::string(kTempMark) + "XXXXXX")).string()) {
    // Made and marked under the cleanup's lock, so a cleanup never sees it unmarked.
    std::lock_guard lock(in_flight().mutex);
    fd = mkstemp(name_.data());
    if (fd >= 0) in_flight().paths.insert(name_);
    else error = errno;
  }
  ~TemporaryCopy() {
    std::lock_guard lock(in_flight().mutex);
    in_flight().paths.erase(name_);
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;
  const char* name() const { return name_.c_str(); }
  int fd = -1;
  int error = 0;

 private:
  std::string name_;
};

// Symbolic links are followed as the system's open would follow them (a link names a link,
// a link's relative target is taken in the link's folder), so that the file replaced is the
// one the link points to and the link stays a link. A target that is missing is created.
constexpr int kMaxLinks = 40;  // as the kernel's own limit on links followed in one lookup

struct Followed {
  std::filesystem::path path;
  int error = 0;
};

Followed follow_links(std::filesystem::path path) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {path};
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = 0;
    while ((n = ::readlink(path.c_str(), target.data(), target.size())) >= static_cast<ssize_t>(target.size()))
      target.resize(target.size() * 2);
    if (n < 0) return {path, errno};
    target.resize(static_cast<std::size_t>(n));
    std::filesystem::path next(target);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return {path, ELOOP};
}

}  // namespace

bool is_temporary_copy_name(std::string_view name) {
  if (name.size() < 1 + 1 + kTempMark.size() + kTempSuffix || name.front() != '.') return false;
  std::string_view mark = name.substr(name.size() - kTempSuffix - kTempMark.size(), kTempMark.size());
  if (mark != kTempMark) return false;
  for (char c : name.substr(name.size() - kTempSuffix))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

std::size_t remove_stale_temporary_copies(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  std::size_t removed = 0;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!is_temporary_copy_name(name) || !it->is_regular_file(ec)) continue;
    std::lock_guard lock(in_flight().mutex);
    if (in_flight().paths.count(it->path().string())) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

Result<Unit> write_file_atomically(const std::filesystem::path& named, std::string_view bytes) {
  const Followed followed = follow_links(named);
  if (followed.error) return Result<Unit>::err(os_error(followed.error));
  const std::filesystem::path& path = followed.path;
  TemporaryCopy tmp(path);
  if (tmp.fd < 0) return Result<Unit>::err(os_error(tmp.error));
  const int fd = tmp.fd;
  auto fail = [&](int code) {
    ::close(fd);
    ::unlink(tmp.name());
    return Result<Unit>::err(os_error(code));
  };
  if (int error = write_all(fd, bytes)) return fail(error);
  // mkstemp creates 0600; give the file the usual mode a plain create would.
  ::fchmod(fd, 0666 & ~kUmask);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int code = errno;
    ::unlink(tmp.name());
    return Result<Unit>::err(os_error(code));
  }
  if (::rename(tmp.name(), path.c_str()) != 0) {
    int code = errno;
    ::unlink(tmp.name());
    return Result<Unit>::err(os_error(code));
  }
  return Result<Unit>::ok({});
}

}  // namespace platform
