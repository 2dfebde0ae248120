#pragma once
// What the libraries return where a step can fail: the value, or why not.
// tl::expected reads as std::expected will.
#include <string>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

namespace tagsmith {

// Why a step failed, in the words the user is shown.
struct Error {
  // Whether it failed at its work (status 1) or was asked for something it
  // cannot take (status 2); the command line chooses the status from it.
  enum class Kind { failed, wrong_use };

  std::string message;
  Kind kind = Kind::failed;
  std::vector<std::string> details = {};  // the lines under the message, one problem each
  std::vector<std::string> told = {};     // the lines told before the message, in order
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T = void>
using Result = tl::expected<T, Error>;

inline tl::unexpected<Error> failure(std::string message) {
  return tl::unexpected<Error>(Error{std::move(message)});
}

}  // namespace tagsmith
