#pragma once
// Page values to statement parameters, stored values to page values.
#include <sqlite3.h>

#include <string_view>

#include "platform/invocation.hpp"
#include "platform/result.hpp"

namespace platform {

// Binds every parameter of `stmt` from `values`: "$N" and "?N" take the N-th
// value (1-based), any other parameter the value at its own position.
Result<Unit> bind_values(sqlite3_stmt* stmt, const Json& values);

// The current row's column `i` by its storage class.
// Appends the value as JSON by its storage class: BLOB as a list of byte
// values, invalid text and non-finite reals as null.
void append_column_value(std::string& out, sqlite3_stmt* stmt, int i);

}  // namespace platform
