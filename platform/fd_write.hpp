#pragma once
// Writing a whole text to a file descriptor.
#include <string_view>

namespace platform {

// Writes every byte of `bytes` to `fd`, writing on where a signal cut a write short.
// Answers 0, or the errno of the write that failed (EIO for one that took no byte).
int write_all(int fd, std::string_view bytes);

}  // namespace platform
