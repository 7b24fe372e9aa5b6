#pragma once

#include <string>
#include <utility>

namespace wv {

// The one error type of the back end. Thrown inside a command or a request handler and turned
// into its text at the boundary (the dispatcher or the HTTP handler); it never crosses one.
struct Error {
  std::string message;

  explicit Error(std::string text) : message(std::move(text)) {}
};

}  // namespace wv
