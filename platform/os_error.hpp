#pragma once
// The one spelling of a system error in answers: "{description} (os error {code})".
#include <string>
#include <system_error>

namespace platform {

std::string os_error(int code);
std::string os_error(const std::error_code& ec);

}  // namespace platform
