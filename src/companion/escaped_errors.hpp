#pragma once
// Everything the companion tells on standard error passes through here: a
// file's name, a column's or a stock's, may hold U+202E or an escape
// sequence, which must not reorder or rewrite the user's terminal.
#include <ostream>
#include <streambuf>
#include <string>

namespace tagsmith::cli {

// While it lives, `stream` writes its text escaped (text::escaped,
// newlines kept) to where it wrote before.
class EscapedErrors : private std::streambuf {
 public:
  explicit EscapedErrors(std::ostream& stream);
  ~EscapedErrors() override;
  EscapedErrors(const EscapedErrors&) = delete;
  EscapedErrors& operator=(const EscapedErrors&) = delete;

 private:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* text, std::streamsize n) override;
  int sync() override;
  void pass_on(bool all);

  std::ostream& stream_;
  std::streambuf* target_;
  std::string pending_;  // bytes not yet passed on: a character may be cut in two
};

}  // namespace tagsmith::cli
