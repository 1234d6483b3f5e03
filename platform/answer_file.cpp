/*
 * Builds and ships the memory files that carry large answers to a page's web process.
 * sealed_answer_file writes the pieces into an anonymous memory file, adds one zero byte and seals
 * it against any further change. send_answer_file wraps that descriptor in a WebKit user message
 * for the page. answer_taker_dir finds the web-process module that receives such messages.
 */
#include "platform/answer_file.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_write.hpp"
#include "platform/gobject_ptr.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"

namespace platform {
int sealed_answer_file(std::initializer_list<std::string_view> pieces) {
  int fd = memfd_create("answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    log_line("IPC: could not make an answer file: " + os_error_text(errno));
    return -1;
  }
  // The first failing write stops all later writes and its error number is kept for the single log
  // line; the descriptor is then closed so no half-filled file is handed out.
  int error = 0;
  for (std::string_view piece : pieces) {
    if (!error) error = write_all(fd, piece);
  }
  if (!error) error = write_all(fd, std::string_view("", 1));
  // Sealing after the last write freezes the size and contents, and sealing the seals stops anyone
  // adding or lifting them later.
  if (!error && fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) error = errno;
  if (error) {
    log_line("IPC: could not fill an answer file: " + os_error_text(error));
    close(fd);
    return -1;
  }
  return fd;
}

void send_answer_file(WebKitWebView* view, const char* kind, std::uint64_t id, std::uint32_t parts, int fd) {
  auto fds = GObjectPtr<GUnixFDList>::adopt(g_unix_fd_list_new_from_array(&fd, 1));  // takes the descriptor
  // The message takes a reference of its own on the list; the send consumes the floating message.
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kind, g_variant_new("(tu)", id, parts), fds.get());
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
}

std::optional<std::filesystem::path> answer_taker_dir() {
  std::error_code ec;
  // The module is looked for beside the executable as /proc resolves it, so a launch through a
  // symbolic link still finds it.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  auto dir = exe.parent_path() / "web-process";
  if (!std::filesystem::exists(dir / "libanswer_taker.so", ec)) return std::nullopt;
  return dir;
}

}  // namespace platform
