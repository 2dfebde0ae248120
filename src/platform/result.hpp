#pragma once
// What the libraries return where a step can fail: the value, or why not.
// tl::expected reads as std::expected will.
#include <string>
#include <tl/expected.hpp>
#include <utility>

namespace tagsmith {

// Why a step failed, in the words the user is shown.
struct Error {
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T = void>
using Result = tl::expected<T, Error>;

inline tl::unexpected<Error> failure(std::string message) {
  return tl::unexpected<Error>(Error{std::move(message)});
}

}  // namespace tagsmith
