#pragma once
// Errors are values: every command and facility answers a value or an error text.
#include <optional>
#include <string>
#include <utility>

namespace platform {

template <class T>
class Result {
 public:
  static Result ok(T value) { return Result(std::move(value)); }
  static Result err(std::string error) {
    Result r;
    r.error_ = std::move(error);
    return r;
  }

  bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return has_value(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }

 private:
  Result() = default;
  explicit Result(T value) : value_(std::move(value)) {}
  std::optional<T> value_;
  std::string error_;
};

struct Unit {};

}  // namespace platform
