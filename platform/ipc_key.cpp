/*
 * Makes the per-run key from 32 random bytes from the kernel, written as lowercase hex with the
 * high digit first, and compares keys. getrandom is called again until all 32 bytes are filled,
 * and any failure aborts the process.
 */
#include "platform/ipc_key.hpp"

#include <sys/random.h>

#include <cstdlib>

#include "platform/log.hpp"

namespace platform {

std::string make_ipc_key() {
  unsigned char bytes[32];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      log_line("cannot read random bytes for the IPC key");
      std::abort();
    }
    got += static_cast<size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key.push_back(hex[b >> 4]);
    key.push_back(hex[b & 15]);
  }
  return key;
}

bool keys_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Every position is visited wherever the texts differ, so only the length check returns early.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace platform
