#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>
#include <optional>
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
  bool abandoned = false;  // the process is ending: no write starts any more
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
    if (in_flight().abandoned) {
      error = ECANCELED;
      return;
    }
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

// A new file is as private as its folder: in a folder only its owner may enter, the
// umask's default without the group's and others' bits; elsewhere the umask's default.
mode_t new_file_mode(const std::filesystem::path& dir) {
  const mode_t usual = 0666 & ~kUmask;
  struct stat st {};
  const char* folder = dir.empty() ? "." : dir.c_str();
  if (::stat(folder, &st) == 0 && (st.st_mode & 077) == 0) return usual & 0600;
  return usual;
}

// What a write would replace at `path`: nothing, or a regular file's status. Only a regular
// file is ever replaced: a rename over a FIFO, a device or a socket would destroy it (a link
// to /dev/null, written as root, would replace /dev/null).
Result<std::optional<struct stat>> inspect_target(const std::filesystem::path& path) {
  using R = Result<std::optional<struct stat>>;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? R::ok(std::nullopt) : R::err(os_error(errno));
  if (!S_ISREG(st.st_mode)) return R::err(path.string() + " is not a regular file");
  return R::ok(st);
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

std::size_t abandon_writes_in_flight() {
  std::lock_guard lock(in_flight().mutex);
  in_flight().abandoned = true;
  std::size_t removed = 0;
  // A write that renames its copy meanwhile finds it gone, or has put it in place: never half.
  for (const std::string& name : in_flight().paths)
    if (::unlink(name.c_str()) == 0) ++removed;
  return removed;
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
  // Looked at before the copy is made (none lands beside a device in /dev) and again just
  // before the rename, which takes the mode and group of what it replaces.
  auto target = inspect_target(path);
  if (!target) return Result<Unit>::err(target.error());
  TemporaryCopy tmp(path);
  if (tmp.fd < 0) return Result<Unit>::err(os_error(tmp.error));
  const int fd = tmp.fd;
  auto fail = [&](std::string why) {
    ::close(fd);
    ::unlink(tmp.name());
    return Result<Unit>::err(std::move(why));
  };
  if (int error = write_all(fd, bytes)) return fail(os_error(error));
  target = inspect_target(path);
  if (!target) return fail(target.error());
  if (const auto& old = target.value()) {
    // The group first: a change of group may clear mode bits.
    if (::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
      // A group the process may not set: the file keeps the process's own.
    }
    // Without the set-id bits: the new file's owner is this process, maybe not the old one's.
    ::fchmod(fd, old->st_mode & 0777);
  } else {
    // mkstemp creates 0600; a new file takes the mode a plain create would give it here.
    ::fchmod(fd, new_file_mode(path.parent_path()));
  }
  if (::fsync(fd) != 0) return fail(os_error(errno));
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
