#pragma once
// A product version such as "1.4.2" as the three numbers some interfaces take. Plain C++.
#include <string_view>

namespace platform {

struct VersionNumbers {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned micro = 0;
};

// The leading numbers of `version`, separated by dots; a number that is missing or does not
// read is 0, and what follows the third is left out ("2.1" is 2.1.0, "1.0.0-beta" 1.0.0).
VersionNumbers version_numbers(std::string_view version);

}  // namespace platform
