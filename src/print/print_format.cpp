/*
 * Settles which format a destination is sent, and at what resolution. choose_format asks the
 * sources from the most explicit to the least: the user's setting, the queue's own, the language
 * the destination tells, and last the raw-or-PDF rule of format_for. PrintFormat::automatic means
 * "no answer" at each step, which is what hands the question to the next source.
 */
#include "print/print_format.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tagsmith {
namespace {

// The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte can be.
bool same_letters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool contains(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         }) != text.end();
}

// The command set of an IEEE 1284 device ID: "CMD:ZPL,EPL;" or
// "COMMAND SET:...".
std::string command_set(std::string_view id) {
  for (const std::string_view key : {"CMD:", "COMMAND SET:"}) {
    std::size_t at = 0;
    while ((at = id.find(key, at)) != std::string_view::npos) {
      // The key counts only at the start of the ID or right after a semicolon, so "XCMD:ZPL" is
      // passed over and the search goes on behind it.
      if (at == 0 || id[at - 1] == ';') {
        const std::size_t start = at + key.size();
        const std::size_t end = id.find(';', start);
        // A last field without a closing semicolon runs to the end of the ID.
        return std::string(id.substr(start, end == std::string_view::npos ? end : end - start));
      }
      at += key.size();
    }
  }
  return {};
}

PrintFormat language_in(std::string_view text) {
  // The order of the tests decides, not the order in the text: both "ZPL,EPL" and "EPL,ZPL" give
  // zpl.
  if (contains(text, "ZPL")) return PrintFormat::zpl;
  if (contains(text, "EPL")) return PrintFormat::epl;
  if (contains(text, "TSPL")) return PrintFormat::tspl;
  return PrintFormat::automatic;
}

}  // namespace

bool is_label_language(PrintFormat format) {
  return format == PrintFormat::zpl || format == PrintFormat::epl || format == PrintFormat::tspl;
}

const char* format_title(PrintFormat format) {
  switch (format) {
    case PrintFormat::pdf: return "PDF";
    case PrintFormat::zpl: return "ZPL";
    case PrintFormat::epl: return "EPL";
    case PrintFormat::tspl: return "TSPL";
    case PrintFormat::automatic:
    case PrintFormat::raw: break;
  }
  // automatic shares raw's title.
  return "ESC/P";
}

std::optional<PrintFormat> parse_print_format(std::string_view text) {
  if (same_letters(text, "auto")) return PrintFormat::automatic;
  if (same_letters(text, "raw")) return PrintFormat::raw;
  if (same_letters(text, "pdf")) return PrintFormat::pdf;
  if (same_letters(text, "zpl")) return PrintFormat::zpl;
  if (same_letters(text, "epl")) return PrintFormat::epl;
  if (same_letters(text, "tspl")) return PrintFormat::tspl;
  return std::nullopt;
}

PrintFormat told_language(const DestinationFacts& facts) {
  const PrintFormat by_id = language_in(command_set(facts.device_id));
  // A device ID without a known language does not end the search; the model name is still read.
  if (by_id != PrintFormat::automatic) return by_id;
  const PrintFormat by_model = language_in(facts.make_and_model);
  if (by_model != PrintFormat::automatic) return by_model;
  // TSC's printers speak TSPL whatever their model is called.
  if (facts.make_and_model.rfind("TSC ", 0) == 0) return PrintFormat::tspl;
  return PrintFormat::automatic;
}

FormatChoice choose_format(PrintFormat setting, PrintFormat queue, int queue_dpi,
                           const DestinationFacts& facts) {
  FormatChoice choice;
  // An explicit raw is an answer like any other: it overrides a queue set to zpl, and a queue set
  // to escp likewise stops the destination's own language from being used.
  if (setting != PrintFormat::automatic) {
    choice.format = setting;
  } else if (queue != PrintFormat::automatic) {
    choice.format = queue;
  } else if (const PrintFormat told = told_language(facts); told != PrintFormat::automatic) {
    choice.format = told;
  } else {
    choice.format = format_for(PrintFormat::automatic, facts);
  }
  // Other figures count as not given. A queue_dpi of 0 falls to the destination's figure, and if
  // that is 1200, the default of 203 stays.
  const auto head = [](int dpi) { return dpi == 203 || dpi == 300 || dpi == 600; };
  if (head(queue_dpi)) {
    choice.dpi = queue_dpi;
  } else if (head(facts.dpi)) {
    choice.dpi = facts.dpi;
  }
  return choice;
}

PrintFormat format_for(PrintFormat setting, const DestinationFacts& facts) {
  if (setting != PrintFormat::automatic) return setting;
  // This must come before the PDF test, because a raw queue may list PDF without being able to
  // print it.
  if (facts.make_and_model == kRawModel) return PrintFormat::raw;
  // A raw queue lists every format it is willing to pass on, PDF among
  // them; any other destination lists what its driver can print.
  const bool takes_pdf = std::ranges::find(facts.formats, "application/pdf") != facts.formats.end();
  return takes_pdf ? PrintFormat::pdf : PrintFormat::raw;
}

}  // namespace tagsmith
