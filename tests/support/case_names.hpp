#pragma once
// Names of parameterised cases, built from what each case holds, so that
// ctest lists "Table/MainMenuKeys.MapToTheirChoice/c" and not a dump of
// the parameter's bytes.
#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

// Letters and digits as they are, every other byte as _ and its two hex
// digits ("\r" is _0D, "a,b" is a_2Cb), so that different texts get
// different names; the empty text is "Empty". At most 60 characters.
std::string case_name(std::string_view text);

// A key's byte or scan code: "x48".
std::string byte_name(std::uint8_t byte);

// A signed number: 5 is "5", -3 is "Minus3".
std::string number_name(int number);

}  // namespace testing_support
