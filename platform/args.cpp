/*
 * Reads typed arguments from a command's JSON argument object and gives every failure the same
 * error format. value is the base reader: it refuses a bytes payload and a missing key. text,
 * resource_id and list build on it, each adding a type check whose error names the found value
 * through describe_kind. optional_text with a key treats absence and null as nothing, while the
 * static readers give nothing or false on any mismatch.
 */
#include "platform/args.hpp"

namespace platform {

std::string describe_kind(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    // The string is dumped as JSON text, quotes and escapes included, with invalid UTF-8 replaced
    // instead of throwing, e.g. string "ab".
    case Json::value_t::string: return "string " + v.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

std::string CommandArgs::fail(const std::string& key, const std::string& detail) const {
  return "invalid args `" + key + "` for command `" + command_ + "`: " + detail;
}

Result<Json> CommandArgs::value(const std::string& key) const {
  // A bytes payload has no keys, so every required read fails with this same explanation.
  if (bytes_)
    return Result<Json>::err(fail(key, "command " + command_ + " expected a value for key " + key +
                                           " but the IPC call used a bytes payload"));
  // A non-object argument value counts as missing the key, e.g. a list or null.
  if (!args_.is_object() || !args_.contains(key))
    return Result<Json>::err(fail(key, "command " + command_ + " missing required key " + key));
  return Result<Json>::ok(args_.at(key));
}

Result<std::string> CommandArgs::text(const std::string& key) const {
  auto v = value(key);
  if (!v) return Result<std::string>::err(v.error());
  if (!v.value().is_string())
    return Result<std::string>::err(fail(key, "invalid type: " + describe_kind(v.value()) + ", expected a string"));
  return Result<std::string>::ok(v.value().get<std::string>());
}

Result<std::uint32_t> CommandArgs::resource_id(const std::string& key) const {
  auto v = value(key);
  if (!v) return Result<std::uint32_t>::err(v.error());
  const Json& j = v.value();
  // Accepts 0 to 4294967295 from either integer kind; -1 and 4294967296 fail, and so does a float
  // such as 3.0, which is neither integer kind.
  bool fits = (j.is_number_unsigned() && j.get<std::uint64_t>() <= UINT32_MAX) ||
              (j.is_number_integer() && j.get<std::int64_t>() >= 0 && j.get<std::int64_t>() <= UINT32_MAX);
  if (!fits)
    return Result<std::uint32_t>::err(fail(key, "invalid type: " + describe_kind(j) + ", expected a resource id"));
  // Reading a signed value as uint64 is sound here because the check above proved it nonnegative.
  return Result<std::uint32_t>::ok(static_cast<std::uint32_t>(j.get<std::uint64_t>()));
}

Result<Json> CommandArgs::list(const std::string& key) const {
  auto v = value(key);
  if (!v) return v;
  if (!v.value().is_array())
    return Result<Json>::err(fail(key, "invalid type: " + describe_kind(v.value()) + ", expected a sequence"));
  return v;
}

Result<std::optional<std::string>> CommandArgs::optional_text(const std::string& key) const {
  using R = Result<std::optional<std::string>>;
  // Unlike value, a bytes payload or a non-object gives nothing rather than an error; only a
  // present value of the wrong kind fails.
  if (bytes_ || !args_.is_object() || !args_.contains(key) || args_.at(key).is_null()) return R::ok(std::nullopt);
  const Json& j = args_.at(key);
  if (!j.is_string()) return R::err(fail(key, "invalid type: " + describe_kind(j) + ", expected a string"));
  return R::ok(j.get<std::string>());
}

std::optional<std::string> CommandArgs::optional_text(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool CommandArgs::optional_flag(const Json& object, const char* key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  // Only a real boolean true counts; the string "true" or the number 1 give false.
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace platform
