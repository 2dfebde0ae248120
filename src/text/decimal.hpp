#pragma once
// Numbers as people write them, in plain decimal: "010" could be ten or
// octal eight, "1e1" is a programmer's ten, so neither is taken.
#include <string>
#include <string_view>

namespace tagsmith::text {

// Digits alone, without a leading zero unless it stands alone.
bool plain_digits(std::string_view text);
// Plain digits, then optionally a point and at least one digit; with
// `signed_` a leading minus too. No plus, exponent, hex or blanks.
bool plain_decimal(std::string_view text, bool signed_ = false);

// A size as it is written for people and media names: up to two decimals,
// no trailing zeros ("4", "2.5", "101.6").
std::string short_decimal(double value);

}  // namespace tagsmith::text
