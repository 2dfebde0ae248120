#include "unicode/cp437_text.hpp"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "text/cp437.hpp"
#include "text/utf8.hpp"
#include "unicode/unicode_text.hpp"

namespace tagsmith::book {
namespace {

bool storable(std::uint8_t byte) { return (byte >= 0x20 && byte < 0x7F) || byte >= 0x80; }

// Printable ASCII: no control, and the same bytes in code page 437.
bool printable_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::string code_of(char32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

bool is_control(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

// Why a character read from typed text can stand in no line at all.
std::optional<std::string> unfit(const std::optional<char32_t>& ch) {
  if (!ch) return "is not valid UTF-8 text";
  if (*ch == '\n' || *ch == '\r') return "holds a line break";
  if (is_control(*ch)) return "holds the control character " + code_of(*ch);
  return std::nullopt;
}

// Hands each character of typed text to `take`, which may refuse it; the
// first problem found.
template <class Take>
std::optional<std::string> each_character(std::string_view utf8, Take take) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto ch = text::decode_utf8(utf8, pos);
    if (auto problem = unfit(ch)) return problem;
    if (auto problem = take(*ch)) return problem;
  }
  return std::nullopt;
}

std::optional<std::string> too_long(std::size_t characters) {
  if (characters <= kMaxLineText) return std::nullopt;
  return "is " + std::to_string(characters) + " characters long; a line holds at most " +
         std::to_string(kMaxLineText);
}

bool in_code_page(char32_t ch) { return !is_control(ch) && conio::cp437_from_unicode(ch) >= 0; }

// ICU's rules for plain letters from any script; built once, used for
// every line of a run.
const icu::Transliterator* plain_letters() {
  static const std::unique_ptr<icu::Transliterator> rules = [] {
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, err));
    if (U_FAILURE(err)) t.reset();
    return t;
  }();
  return rules.get();
}

// A letter to spell in plain letters: one the code page lacks, or one of
// another script than Latin (the code page's few Greek letters are for
// mathematics, not for a Greek name).
bool needs_plain(char32_t ch) {
  if (is_control(ch)) return false;
  if (!in_code_page(ch)) return true;
  UErrorCode err = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(ch), &err);
  return U_SUCCESS(err) && script != USCRIPT_LATIN && script != USCRIPT_COMMON &&
         script != USCRIPT_INHERITED;
}

// Each run of letters to spell plainly, transliterated; the rest as it was.
std::string to_code_page(const std::string& utf8) {
  const icu::Transliterator* rules = plain_letters();
  if (rules == nullptr) return utf8;
  const std::u32string chars = code_points(utf8);
  std::string out;
  std::size_t i = 0;
  while (i < chars.size()) {
    if (!needs_plain(chars[i])) {
      conio::append_utf8(out, chars[i++]);
      continue;
    }
    icu::UnicodeString run;
    while (i < chars.size() && needs_plain(chars[i])) {
      run.append(static_cast<UChar32>(chars[i++]));
    }
    rules->transliterate(run);
    std::string plain;
    run.toUTF8String(plain);
    out += plain;
  }
  return out;
}

}  // namespace

std::optional<std::uint8_t> cp437_byte(char32_t ch) {
  const int byte = conio::cp437_from_unicode(ch);
  if (byte < 0) return std::nullopt;
  return static_cast<std::uint8_t>(byte);
}

std::string character_name(char32_t ch) {
  char name[128];
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = u_charName(static_cast<UChar32>(ch), U_UNICODE_CHAR_NAME, name,
                               static_cast<int32_t>(sizeof name), &err);
  if (U_FAILURE(err) || n <= 0) return {};
  return std::string(name, static_cast<std::size_t>(n));
}

namespace {

LineText line_of(std::string_view typed, bool named, bool transliterate) {
  LineText result;
  // é typed as e and a combining accent is the é the code page has.
  std::string utf8 = nfc(typed);
  if (transliterate && !invalid_utf8_at(utf8)) {
    std::string plain = to_code_page(utf8);
    result.replaced = plain != utf8;
    utf8 = std::move(plain);
  }
  result.problem = each_character(utf8, [&](char32_t ch) -> std::optional<std::string> {
    const auto byte = cp437_byte(ch);
    if (byte) {
      result.bytes.push_back(static_cast<char>(*byte));
      return std::nullopt;
    }
    std::string name = named ? character_name(ch) : "";
    std::string shown;
    conio::append_utf8(shown, ch);
    if (!name.empty()) name += " (" + shown + "), ";
    std::string problem = "holds the character ";
    problem += name;
    problem += code_of(ch) + ", which code page 437 has not got";
    if (named && !transliterate) problem += " (--transliterate replaces it with plain letters)";
    return problem;
  });
  if (!result.problem) result.problem = too_long(result.bytes.size());
  return result;
}

}  // namespace

LineText line_from_utf8(std::string_view utf8) { return line_of(utf8, false, false); }

LineText line_from_cell(std::string_view utf8, bool transliterate) {
  return line_of(utf8, true, transliterate);
}

LineText picture_line(std::string_view typed) {
  LineText result;
  // Printable ASCII, as most lines are, is its own bytes in the code page.
  if (printable_ascii(typed)) {
    result.bytes = typed;
    result.problem = too_long(typed.size());
    return result;
  }
  const std::string utf8 = nfc(typed);
  std::size_t count = 0;
  result.problem = each_character(utf8, [&](char32_t ch) -> std::optional<std::string> {
    const auto byte = cp437_byte(ch);
    result.bytes.push_back(byte ? static_cast<char>(*byte) : '?');
    ++count;
    return std::nullopt;
  });
  if (!result.problem) result.problem = too_long(count);
  return result;
}

std::optional<std::string> drawn_line_problem(std::string_view utf8) {
  // Printable ASCII, as most lines are, stands anywhere.
  if (printable_ascii(utf8)) return std::nullopt;
  return each_character(utf8, [](char32_t) -> std::optional<std::string> { return std::nullopt; });
}

LineText utf8_from_line(std::string_view bytes) {
  LineText result;
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (!storable(byte)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(byte));
      result.problem = std::string("holds the byte ") + buf + ", which a typed line cannot hold";
      return result;
    }
    // 0xFF shows as a blank, and is the no-break space.
    conio::append_utf8(result.bytes, byte == 0xFF ? U'\u00A0' : conio::cp437_glyph(byte));
  }
  return result;
}

std::string display_text(std::string_view bytes, bool utf8) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (utf8) {
      conio::append_utf8(out, conio::cp437_glyph(byte));
    } else {
      out.push_back(conio::cp437_ascii(byte));
    }
  }
  return out;
}

}  // namespace tagsmith::book
