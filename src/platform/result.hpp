#pragma once
// Errors cross the platform seam as values: a backend never throws into the framework.

#include <string>
#include <utility>
#include <variant>

namespace qiv::platform {

struct Error {
  std::string message;
};

// A value or the error that kept it from being made.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

}  // namespace qiv::platform
