#pragma once
// The notes database: its connection string and the schema migrations the SQL
// facility applies on the first opening of a run.
#include <vector>

#include "platform/facilities/sql/migration.hpp"

namespace quorvane {

extern const char* const DATABASE_URL;  // "sqlite:quorvane.db"

// Versions 1 to 4, in order. The texts are checksummed in every database file:
// never edit one, add a new migration instead.
const std::vector<platform::Migration>& MIGRATIONS();

}  // namespace quorvane
