/*
 * Takes the place of a stream's buffer: bytes gather in pending_, and pass_on() sends the complete
 * part, escaped, to the buffer that served before, keeping a cut character for the next write.
 */
#include "companion/escaped_errors.hpp"

#include "text/escaped.hpp"

namespace tagsmith::cli {

EscapedErrors::EscapedErrors(std::ostream& stream) : stream_(stream), target_(stream.rdbuf()) {
  stream_.rdbuf(this);
}

// The unfinished tail goes out too, since nothing can complete it now.
EscapedErrors::~EscapedErrors() {
  pass_on(true);
  target_->pubsync();
  stream_.rdbuf(target_);
}

// Single characters wait for a newline, or for the next xsputn() or sync().
EscapedErrors::int_type EscapedErrors::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  pending_.push_back(traits_type::to_char_type(ch));
  if (pending_.back() == '\n') pass_on(false);
  return ch;
}

std::streamsize EscapedErrors::xsputn(const char* text, std::streamsize n) {
  pending_.append(text, static_cast<std::size_t>(n));
  pass_on(false);
  return n;
}

int EscapedErrors::sync() {
  pass_on(false);
  return target_->pubsync();
}

void EscapedErrors::pass_on(bool all) {
  const std::size_t keep = all ? 0 : text::unfinished_tail(pending_);
  if (pending_.size() == keep) return;
  const std::string shown =
      text::escaped(std::string_view(pending_).substr(0, pending_.size() - keep), true);
  target_->sputn(shown.data(), static_cast<std::streamsize>(shown.size()));
  pending_.erase(0, pending_.size() - keep);
}

}  // namespace tagsmith::cli
