#pragma once
// Applies a migration list to a database, recording each applied migration.
#include <vector>

#include "platform/facilities/sql/migration.hpp"
#include "platform/facilities/sql/sql_connection.hpp"
#include "platform/result.hpp"

namespace platform {

// The bookkeeping table inside every migrated database.
inline constexpr const char* kMigrationTable = "_schema_migrations";

// Each missing migration runs in its own transaction with its bookkeeping row;
// recorded ones are checked against their digest. Stops at the first failure,
// keeping what was applied before it.
Result<Unit> apply_migrations(SqlConnection& db, const std::vector<Migration>& migrations);

}  // namespace platform
