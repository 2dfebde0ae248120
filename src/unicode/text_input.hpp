#pragma once
// A text file read as a stream of UTF-8, whatever a spreadsheet saved it
// as: UTF-8 with or without a byte-order mark, UTF-16 with one, or, when
// asked for, Windows-1252 or Latin-1. Memory stays a few buffers however
// large the file is.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace tagsmith::book {

enum class Encoding { automatic, cp1252, latin1 };

// The name --encoding takes (cp1252, windows-1252, latin1, iso-8859-1, utf-8).
std::optional<Encoding> encoding_named(const std::string& name);

class TextInput {
 public:
  // `path` "-" is standard input. Check problem() before reading.
  TextInput(const std::string& path, Encoding encoding);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Up to n bytes of UTF-8; 0 at the end or after a problem.
  std::size_t read(char* out, std::size_t n);
  // Why the file cannot be read (or read on), naming it.
  const std::optional<std::string>& problem() const { return problem_; }
  // The size of a regular file, in bytes; nullopt for a pipe or terminal.
  std::optional<std::size_t> size() const { return size_; }
  // What the bytes turned out to be, for messages: "UTF-16LE", "UTF-8"...
  const std::string& kind() const { return kind_; }
  // True when the file was valid UTF-8 only by our reading it as given.
  bool passthrough() const { return converter_ == nullptr; }

 private:
  struct Converter;
  std::size_t fill_raw();
  void start();

  std::string name_;
  int fd_ = -1;
  bool owns_fd_ = false;
  bool started_ = false;
  bool at_end_ = false;
  Encoding asked_;
  std::optional<std::size_t> size_;
  std::optional<std::string> problem_;
  std::string kind_ = "UTF-8";
  std::string raw_;  // bytes read, not yet converted
  std::size_t raw_pos_ = 0;
  std::unique_ptr<Converter> converter_;
};

}  // namespace tagsmith::book
