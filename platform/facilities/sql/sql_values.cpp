/*
 * Converts values in both directions between page JSON and SQLite. bind_values walks a prepared
 * statement's parameters, takes for each one the element of the `values` array that its name or
 * position selects, and binds it by JSON type through bind_one. append_column_value writes one
 * column of the current row as JSON text, chosen by its storage class.
 */
#include "platform/facilities/sql/sql_values.hpp"

#include "platform/json/json_writer.hpp"
#include "platform/text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

// Every JSON number binds as a double, so an integer above 2^53 loses precision: 9007199254740993
// binds as 9007199254740992. SQLITE_TRANSIENT makes SQLite copy the text, so `s` may go away as
// soon as the call returns.
int bind_one(sqlite3_stmt* stmt, int index, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return sqlite3_bind_null(stmt, index);
    case Json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return sqlite3_bind_double(stmt, index, v.get<double>());
    default: {
      // Flags, lists and objects travel as their compact JSON text.
      std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
      return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

// The number after "$" or "?" in a parameter name, or 0 when there is none.
long parameter_number(const char* name) {
  // Rejects a null name (a plain "?" has none), any other prefix such as ":" or "@", and a bare
  // "$" or "?".
  if (!name || (name[0] != '$' && name[0] != '?') || name[1] == '\0') return 0;
  char* end = nullptr;
  long n = std::strtol(name + 1, &end, 10);
  // Only a positive number that runs to the end of the name counts: "$2" gives 2, while "$2a",
  // "$abc" and "$0" give 0 and so fall back to position.
  return (*end == '\0' && n > 0) ? n : 0;
}

template <class Int>
void append_integer(std::string& out, Int n) {
  // 24 chars hold any 64-bit integer, which needs at most 20 including a minus sign, so to_chars
  // cannot run out of room here.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

}  // namespace

Result<Unit> bind_values(sqlite3_stmt* stmt, const Json& values) {
  int count = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= count; ++i) {
    long n = parameter_number(sqlite3_bind_parameter_name(stmt, i));
    // In "a = ?1 AND b = :x", :x is parameter 2 and takes values[1].
    if (n == 0) n = i;
    // Checked before indexing, because indexing a const Json past its end is not range checked.
    // "$3" with two values is an error, while surplus values are simply ignored.
    if (static_cast<size_t>(n) > values.size())
      return Result<Unit>::err("wrong number of parameters, parameter " + std::to_string(n) + " requested but have " +
                               std::to_string(values.size()));
    int rc = bind_one(stmt, i, values[static_cast<size_t>(n - 1)]);
    // Stops at the first failed bind; the parameters before it stay bound.
    if (rc != SQLITE_OK) return Result<Unit>::err(sqlite3_errstr(rc));
  }
  return Result<Unit>::ok({});
}

void append_column_value(std::string& out, sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: append_integer(out, sqlite3_column_int64(stmt, i)); return;
    case SQLITE_FLOAT: {
      double d = sqlite3_column_double(stmt, i);
      // JSON has no NaN or infinity, so those become null.
      out += std::isfinite(d) ? Json(d).dump() : "null";
      return;
    }
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      // The byte count is read after sqlite3_column_text, so it is the length of the text just
      // fetched. A null pointer gives an empty view.
      std::string_view text(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
      if (is_well_formed_utf8(text)) json::append_quoted(out, text);
      else out += "null";
      return;
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
      int n = sqlite3_column_bytes(stmt, i);
      out.push_back('[');
      for (int k = 0; k < n; ++k) {
        if (k) out.push_back(',');
        // Each byte is written as a number from 0 to 255, so bytes 0x01 0xFF give [1,255]. An
        // empty blob gives [] and p is never read.
        append_integer(out, static_cast<unsigned>(p[k]));
      }
      out.push_back(']');
      return;
    }
    // SQLITE_NULL and any other class.
    default: out += "null"; return;
  }
}

}  // namespace platform
