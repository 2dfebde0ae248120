#pragma once
// UTF-8 text as people type it: checked, put in composed form (NFC) so
// that é typed as e and a combining accent is é, and counted in characters.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tagsmith::book {

// The offset of the first byte that is not part of valid UTF-8, if any.
std::optional<std::size_t> invalid_utf8_at(std::string_view text);

// The text in Normalization Form C; valid UTF-8 in, valid UTF-8 out.
std::string nfc(std::string_view text);
// The same in place: plain ASCII, as most addresses are, is not copied.
void compose(std::string& text);

// Characters (code points) in valid UTF-8 text.
std::size_t characters(std::string_view text);

// The code points of valid UTF-8 text.
std::u32string code_points(std::string_view text);

}  // namespace tagsmith::book
