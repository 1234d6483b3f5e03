#pragma once
// The one spelling of a system error in answers: "{description} (os error {code})".
// Safe from any thread.
#include <string>
#include <system_error>

namespace platform {

std::string os_error(int code);
std::string os_error(const std::error_code& ec);
// The description alone, for log lines.
std::string os_error_text(int code);

}  // namespace platform
