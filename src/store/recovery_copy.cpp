/*
 * Writes and reads back the recovery copy: a title, text lines for the file, its inode and the old
 * and new contents, then the new contents raw, then a closing hash. The parser walks the same
 * layout with a Cursor and returns a copy only if each part matches and both hashes agree. The
 * size and hash of the old contents are passed on unchecked, for the caller to compare with the
 * file as it stands.
 */
#include "store/recovery_copy.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace tagsmith {
namespace {

constexpr std::string_view kTitle = "tagsmith recovery copy 1\n";

// 64 bits need at most 16 digits, and to_chars adds no terminator or leading zeros: 255 gives
// "ff".
std::string hex(std::uint64_t value) {
  char buf[17];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, 16).ptr;
  return std::string(buf, end);
}

// Takes "word" then space-separated numbers up to the line's end.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : rest_(bytes) {}

  // On a mismatch nothing is consumed, as with the other steps of the cursor.
  bool literal(std::string_view text) {
    if (rest_.substr(0, text.size()) != text) return false;
    rest_.remove_prefix(text.size());
    return true;
  }
  bool number(std::uint64_t& value, int base) {
    // from_chars skips no spaces and refuses a value too large for 64 bits; it stops at the first
    // non-digit, which the next literal must then match.
    const auto [end, ec] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value, base);
    if (ec != std::errc() || end == rest_.data()) return false;
    rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
    return true;
  }
  bool line(std::string& text) {
    const auto end = rest_.find('\n');
    if (end == std::string_view::npos) return false;
    text = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    return true;
  }
  bool take(std::size_t size, std::string& text) {
    if (rest_.size() < size) return false;
    text = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return true;
  }
  std::size_t left() const { return rest_.size(); }

 private:
  // A view only: the bytes given to the constructor must outlive the cursor.
  std::string_view rest_;
};

}  // namespace

std::uint64_t content_hash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  // The cast keeps bytes from 0x80 up from being sign-extended, which would change the hash where
  // char is signed. The product wraps modulo 2^64.
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return hash;
}

std::string recovery_copy_bytes(const std::string& name, const struct stat& st,
                                std::string_view from, std::string_view to) {
  std::string out(kTitle);
  out += "file " + name + "\n";
  out += "inode " + std::to_string(static_cast<std::uint64_t>(st.st_dev)) + " " +
         std::to_string(static_cast<std::uint64_t>(st.st_ino)) + "\n";
  out += "from " + std::to_string(from.size()) + " " + hex(content_hash(from)) + "\n";
  out += "to " + std::to_string(to.size()) + " " + hex(content_hash(to)) + "\n";
  // The contents go in unescaped; their size, given above, tells where they end. For "hi\n" the
  // line starts "to 3", and the three bytes after it are taken whole, newline included.
  out += to;
  // The hash is computed before the append, so it covers all that precedes "end ".
  out += "end " + hex(content_hash(out)) + "\n";
  return out;
}

std::optional<RecoveryCopy> parse_recovery_copy(std::string_view bytes) {
  RecoveryCopy copy;
  Cursor in(bytes);
  std::uint64_t to_size = 0;
  std::uint64_t to_hash = 0;
  std::uint64_t end_hash = 0;
  std::string rest;
  // The chain stops at the first mismatch, and its order must stay that of recovery_copy_bytes.
  const bool head =
      in.literal(kTitle) && in.literal("file ") && in.line(copy.file) && in.literal("inode ") &&
      in.number(copy.device, 10) && in.literal(" ") && in.number(copy.inode, 10) &&
      in.literal("\nfrom ") && in.number(copy.from_size, 10) && in.literal(" ") &&
      in.number(copy.from_hash, 16) && in.literal("\nto ") && in.number(to_size, 10) &&
      in.literal(" ") && in.number(to_hash, 16) && in.literal("\n");
  // The size is compared in 64 bits before the cast, so a huge value cannot be narrowed into one
  // that fits.
  if (!head || to_size > in.left() || !in.take(static_cast<std::size_t>(to_size), copy.bytes)) {
    return std::nullopt;
  }
  // The count of bytes consumed so far, which is where "end " must begin and where the closing
  // hash stops.
  const std::size_t body = bytes.size() - in.left();
  // Bytes after the final newline also make the copy invalid.
  if (!in.literal("end ") || !in.number(end_hash, 16) || !in.literal("\n") || in.left() != 0) {
    return std::nullopt;
  }
  if (content_hash(copy.bytes) != to_hash || content_hash(bytes.substr(0, body)) != end_hash) {
    return std::nullopt;
  }
  return copy;
}

}  // namespace tagsmith
