#include "platform/answer_file.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/log.hpp"

namespace platform {
namespace {

bool write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A memory file holding the pieces, sealed so the receiver can trust its size and bytes; -1 on failure.
int sealed_file(std::initializer_list<std::string_view> pieces) {
  int fd = memfd_create("answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  for (std::string_view piece : pieces)
    if (!write_all(fd, piece)) {
      close(fd);
      return -1;
    }
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool send_answer_file(WebKitWebView* view, std::uint64_t id, std::initializer_list<std::string_view> pieces) {
  int fd = sealed_file(pieces);
  if (fd < 0) {
    log_line("IPC: could not make an answer file: " + std::system_category().message(errno));
    return false;
  }
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list("answer", g_variant_new("(t)", id), fds);
  g_object_unref(fds);
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
  return true;
}

std::optional<std::filesystem::path> answer_taker_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  auto dir = exe.parent_path() / "web-process";
  if (!std::filesystem::exists(dir / "libanswer_taker.so", ec)) return std::nullopt;
  return dir;
}

}  // namespace platform
