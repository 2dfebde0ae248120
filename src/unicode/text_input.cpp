/*
 * Opens a file or standard input and hands it out as UTF-8 in pieces of the caller's size. The
 * constructor opens and examines the descriptor; the first read calls start, which looks at the
 * leading bytes and settles between passing them through and converting them with ICU. Input waits
 * in raw_, with raw_pos_ marking how much of it is used. A failure is kept in problem_, and later
 * reads then return 0.
 */
#include "unicode/text_input.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tagsmith::book {
namespace {

constexpr std::size_t kChunk = std::size_t{64} * 1024;

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

std::optional<Encoding> encoding_named(const std::string& name) {
  const std::string n = lower(name);
  if (n == "cp1252" || n == "windows-1252" || n == "ansi") return Encoding::cp1252;
  if (n == "latin1" || n == "latin-1" || n == "iso-8859-1") return Encoding::latin1;
  // "auto" and the UTF-8 names ask for the same thing, so a byte-order mark still decides for a
  // file said to be UTF-8.
  if (n == "utf-8" || n == "utf8" || n == "auto") return Encoding::automatic;
  return std::nullopt;
}

// ICU's converters, from the file's encoding to UTF-8 through UTF-16.
struct TextInput::Converter {
  UConverter* from = nullptr;
  UConverter* to = nullptr;
  UChar pivot[1024];
  // These two pointers must live as long as the converter: when the output fills up, UTF-16 not
  // yet written stays in the pivot between them for the next call.
  UChar* pivot_source = pivot;
  UChar* pivot_target = pivot;
  bool reset = true;
  std::size_t consumed = 0;  // input bytes converted, for messages

  explicit Converter(const char* name) {
    UErrorCode err = U_ZERO_ERROR;
    from = ucnv_open(name, &err);
    if (U_SUCCESS(err)) to = ucnv_open("UTF-8", &err);
    if (from != nullptr) {
      // A byte that is no character stops the reading, to be told.
      UErrorCode cb = U_ZERO_ERROR;
      // With its default callback ICU would put a substitution character there and go on.
      ucnv_setToUCallBack(from, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &cb);
    }
  }
  ~Converter() {
    if (from != nullptr) ucnv_close(from);
    if (to != nullptr) ucnv_close(to);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return from != nullptr && to != nullptr; }
};

TextInput::TextInput(const std::string& path, Encoding encoding) : name_(path), asked_(encoding) {
  if (path == "-") {
    fd_ = 0;
    name_ = "standard input";
  } else {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      problem_ = path + " cannot be read: " + std::strerror(errno);
      return;
    }
    // Only a descriptor opened here is closed by the destructor; standard input stays open for the
    // rest of the program.
    owns_fd_ = true;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    problem_ = name_ + " cannot be read: " + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    problem_ = name_ + " is a folder, not a CSV file";
  } else if (S_ISREG(st.st_mode)) {
    size_ = static_cast<std::size_t>(st.st_size);
  }
}

TextInput::~TextInput() {
  if (owns_fd_) ::close(fd_);
}

// Drops the used bytes, then appends up to 64 KiB. The erase and resize may move raw_, so pointers
// and views into it must be taken again afterwards. A read error also sets at_end_, which ends the
// loops that wait for more bytes.
std::size_t TextInput::fill_raw() {
  if (raw_pos_ > 0) {
    raw_.erase(0, raw_pos_);
    raw_pos_ = 0;
  }
  const std::size_t had = raw_.size();
  raw_.resize(had + kChunk);
  ssize_t got = 0;
  do {
    got = ::read(fd_, raw_.data() + had, kChunk);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    problem_ = name_ + " cannot be read: " + std::strerror(errno);
    got = 0;
  }
  raw_.resize(had + static_cast<std::size_t>(got));
  if (got == 0) at_end_ = true;
  return static_cast<std::size_t>(got);
}

// Runs once, from the first read. Marks are tried before the asked encoding, so a marked file is
// read by its mark even when Windows-1252 was asked for. The four-byte marks come before the
// two-byte ones, or FF FE 00 00 would pass for UTF-16LE. Shorter files do no harm, since substr
// stops at their end.
void TextInput::start() {
  started_ = true;
  while (!at_end_ && raw_.size() < 4) fill_raw();
  const std::string_view head(raw_);
  const char* source = nullptr;
  if (head.substr(0, 3) == "\xEF\xBB\xBF") {
    raw_pos_ = 3;
  } else if (head.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4) ||
             head.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) {
    problem_ = name_ + " is UTF-32 text: save it as UTF-8 (or as Unicode text)";
  } else if (head.substr(0, 2) == "\xFF\xFE") {
    raw_pos_ = 2;
    source = "UTF-16LE";
  } else if (head.substr(0, 2) == "\xFE\xFF") {
    raw_pos_ = 2;
    source = "UTF-16BE";
  } else if (asked_ == Encoding::cp1252) {
    source = "windows-1252";
  } else if (asked_ == Encoding::latin1) {
    source = "ISO-8859-1";
  } else if (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0')) {
    // Letters with a zero byte beside them: UTF-16 that lost its mark.
    problem_ = name_ + " is UTF-16 text without a byte-order mark: save it as UTF-8";
  }
  if (source == nullptr || problem_) return;
  kind_ = source;
  converter_ = std::make_unique<Converter>(source);
  // The mark was skipped without being converted; counting it keeps the byte number in messages
  // measured from the start of the file.
  converter_->consumed = raw_pos_;
  if (!converter_->ok()) problem_ = name_ + ": this system cannot convert " + kind_ + " text";
}

std::size_t TextInput::read(char* out, std::size_t n) {
  if (!started_) start();
  if (problem_) return 0;
  if (!converter_) {
    // What start read to look for a mark goes out first. After that, reads go straight into the
    // caller's buffer and raw_ stays empty.
    if (raw_pos_ < raw_.size()) {
      const std::size_t k = std::min(n, raw_.size() - raw_pos_);
      std::memcpy(out, raw_.data() + raw_pos_, k);
      raw_pos_ += k;
      return k;
    }
    if (at_end_) return 0;
    raw_.clear();
    raw_pos_ = 0;
    ssize_t got = 0;
    do {
      got = ::read(fd_, out, n);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      problem_ = name_ + " cannot be read: " + std::strerror(errno);
      return 0;
    }
    if (got == 0) at_end_ = true;
    return static_cast<std::size_t>(got);
  }
  Converter& c = *converter_;
  for (;;) {
    if (raw_pos_ == raw_.size() && !at_end_) fill_raw();
    char* target = out;
    const char* src = raw_.data() + raw_pos_;
    const char* src_end = raw_.data() + raw_.size();
    UErrorCode err = U_ZERO_ERROR;
    // Passing at_end_ as the flush flag makes a character cut off by the end of the file an error;
    // before the end, its first bytes are kept in the converter until the rest arrives.
    ucnv_convertEx(c.to, c.from, &target, out + n, &src, src_end, c.pivot, &c.pivot_source,
                   &c.pivot_target, c.pivot + sizeof c.pivot / sizeof c.pivot[0],
                   static_cast<UBool>(c.reset), static_cast<UBool>(at_end_), &err);
    c.reset = false;
    const auto used = static_cast<std::size_t>(src - (raw_.data() + raw_pos_));
    raw_pos_ += used;
    c.consumed += used;
    // An overflow only means that `out` is full; what is left comes with the next call.
    if (U_FAILURE(err) && err != U_BUFFER_OVERFLOW_ERROR) {
      problem_ =
          name_ + " is not valid " + kind_ + " text (near byte " + std::to_string(c.consumed) + ")";
      return 0;
    }
    const auto made = static_cast<std::size_t>(target - out);
    // Input may be used up without giving output, as when it stops inside a character. Returning 0
    // then would tell the caller the file had ended, so the loop goes on.
    if (made > 0) return made;
    if (at_end_ && raw_pos_ == raw_.size()) return 0;
  }
}

}  // namespace tagsmith::book
