#include "print/print_format.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tagsmith {
namespace {

bool same_letters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<PrintFormat> parse_print_format(std::string_view text) {
  if (same_letters(text, "auto")) return PrintFormat::automatic;
  if (same_letters(text, "raw")) return PrintFormat::raw;
  if (same_letters(text, "pdf")) return PrintFormat::pdf;
  return std::nullopt;
}

PrintFormat format_for(PrintFormat setting, const DestinationFacts& facts) {
  if (setting != PrintFormat::automatic) return setting;
  if (facts.make_and_model == kRawModel) return PrintFormat::raw;
  // A raw queue lists every format it is willing to pass on, PDF among
  // them; any other destination lists what its driver can print.
  const bool takes_pdf = std::ranges::find(facts.formats, "application/pdf") != facts.formats.end();
  return takes_pdf ? PrintFormat::pdf : PrintFormat::raw;
}

}  // namespace tagsmith
