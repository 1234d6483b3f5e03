#include "platform/args.hpp"

namespace platform {

std::string unexpected_kind(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case Json::value_t::string:
      return "string " + v.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "unknown";
  }
}

Result<std::string> take_text_arg(const Invocation& call, std::string_view key) {
  auto fail = [&](const std::string& detail) {
    return Result<std::string>::err("invalid args `" + std::string(key) + "` for command `" + call.name +
                                    "`: " + detail);
  };
  if (call.bytes_payload)
    return fail("command " + call.name + " expected a value for key " + std::string(key) +
                " but the IPC call used a bytes payload");
  auto it = call.args.is_object() ? call.args.find(std::string(key)) : call.args.end();
  if (!call.args.is_object() || it == call.args.end())
    return fail("command " + call.name + " missing required key " + std::string(key));
  if (!it->is_string()) return fail("invalid type: " + unexpected_kind(*it) + ", expected a string");
  return Result<std::string>::ok(it->get<std::string>());
}

}  // namespace platform
