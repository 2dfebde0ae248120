/*
 * Gathers the print settings from the environment and the stock file into one result. A value that
 * cannot be used does not stop the reading: its default stays in place and the fault is recorded
 * beside it for the caller to report.
 */
#include "print/print_settings.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/settings.hpp"

namespace tagsmith {
namespace {

constexpr const char* kTimeoutName = settings::kPrinterTimeoutVariable;
constexpr const char* kFormatName = settings::kPrintFormatVariable;

// A value from outside, safe to show on a terminal.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // The escape takes five bytes with its terminator. A two-byte UTF-8 letter comes out as two
      // such escapes.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Treats an empty variable as unset. The pointer is into the environment, so it must be copied
// before the environment changes.
const char* set_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

PrintSettingsRead read_print_settings() {
  PrintSettingsRead read;
  if (const char* text = set_value(kTimeoutName)) {
    if (const auto timeout = parse_timeout(text)) {
      read.settings.timeout = *timeout;
    } else {
      // The timeout still holds its default here, which is why it can be given as the value used
      // instead.
      read.bad.push_back({kTimeoutName, text, std::string("a number of seconds ") + kTimeoutRange,
                          timeout_text(read.settings.timeout)});
    }
  }
  if (const char* text = set_value(kFormatName)) {
    if (const auto format = parse_print_format(text)) {
      read.settings.format = *format;
    } else {
      read.bad.push_back({kFormatName, text, "auto, raw, pdf, zpl, epl or tspl", "auto"});
    }
  }
  read.settings.printer = named_printer();
  read.settings.queues = load_queue_settings(user_stock_file());
  if (read.settings.queues.error) {
    // The fault is moved out first, since resetting the queues would destroy it.
    read.bad_queues = std::move(read.settings.queues.error);
    read.settings.queues = {};
  }
  return read;
}

std::string named_printer() {
  if (const char* dest = set_value("LPDEST")) return dest;
  if (const char* printer = set_value("PRINTER")) return printer;
  return {};
}

std::string bad_setting_text(const BadSetting& bad) {
  return bad.name + " is " + quoted(bad.given) + ", not " + bad.wanted;
}

}  // namespace tagsmith
