#pragma once
// One versioned schema change, applied forwards once per database file.
#include <cstdint>
#include <string>

namespace platform {

struct Migration {
  std::int64_t version;
  std::string description;
  std::string sql;
};

}  // namespace platform
