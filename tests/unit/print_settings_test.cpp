// The print settings of the environment: which values are taken, what a
// value that is not taken is told as, and what is used instead.
#include "print/print_settings.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): setenv

#include <chrono>
#include <optional>
#include <string>

namespace tagsmith {
namespace {

using std::chrono::milliseconds;

// Sets (or unsets) the two settings for one test and unsets them after.
class Environment {
 public:
  // Both variables are touched each time, so a null argument also clears a value inherited from
  // the shell and the setting not under test stays at its default.
  Environment(const char* timeout, const char* format) {
    set("TAGSMITH_PRINTER_TIMEOUT", timeout);
    set("TAGSMITH_PRINT_FORMAT", format);
  }
  ~Environment() {
    ::unsetenv("TAGSMITH_PRINTER_TIMEOUT");
    ::unsetenv("TAGSMITH_PRINT_FORMAT");
  }
  // A copy's destructor would unset the variables while the first object still stands for them.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  static void set(const char* name, const char* value) {
    // Null and "" are kept apart here: null removes the variable, while "" leaves it set but
    // empty. UnsetOrEmptyIsTheDefaultAndNotTold needs both states.
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
  }
};

struct TimeoutCase {
  const char* value;
  std::optional<long long> ms;  // empty: not taken
};

// Some rows are refused for their form though the number would be in range: "1e3" would be 1000,
// "0x10" 16 and "010" 10. Others have the right form but lie outside 0.1 to 86400, such as "0.09"
// and "86401"; "0.1" and "86400" show that both ends are taken. Taken values are seconds told in
// milliseconds, so "1.25" gives 1250.
const TimeoutCase kTimeouts[] = {
    {"-1", std::nullopt},
    {"0", std::nullopt},
    {"1e999", std::nullopt},
    {"nan", std::nullopt},
    {"inf", std::nullopt},
    {"90s", std::nullopt},
    {"86401", std::nullopt},
    {"0.0001", std::nullopt},
    {"0.09", std::nullopt},
    {"+5", std::nullopt},
    {" 5", std::nullopt},
    {"5 ", std::nullopt},
    {"1e3", std::nullopt},
    {"0x10", std::nullopt},
    {"1.2.3", std::nullopt},
    {".5", std::nullopt},
    {"010", std::nullopt},
    {"030", std::nullopt},
    {"00.5", std::nullopt},
    {"5.", std::nullopt},
    {"5", 5000},
    {"0.1", 100},
    {"0.5", 500},
    {"1.25", 1250},
    {"90", 90000},
    {"86400", 86400000},
};

TEST(PrinterTimeoutSetting, TableOfValues) {
  for (const TimeoutCase& c : kTimeouts) {
    const Environment env(c.value, nullptr);
    const PrintSettingsRead read = read_print_settings();
    // Tests whether the row has a value at all, not whether it is nonzero.
    if (c.ms) {
      EXPECT_EQ(read.settings.timeout, milliseconds(*c.ms)) << c.value;
      EXPECT_TRUE(read.bad.empty()) << c.value;
      continue;
    }
    EXPECT_EQ(read.settings.timeout, milliseconds(30000)) << c.value;
    // An ASSERT, because the lines below index bad[0], which does not exist in an empty list.
    ASSERT_EQ(read.bad.size(), 1u) << c.value;
    EXPECT_EQ(read.bad[0].given, c.value);
    EXPECT_EQ(read.bad[0].used, "30 s") << c.value;
    EXPECT_EQ(bad_setting_text(read.bad[0]), std::string("TAGSMITH_PRINTER_TIMEOUT is \"") +
                                                 c.value +
                                                 "\", not a number of seconds from 0.1 to 86400")
        << c.value;
  }
}

struct FormatCase {
  const char* value;
  std::optional<PrintFormat> format;  // empty: not taken
  // Null in the rows that are taken: their loop pass ends before the message is built, and
  // appending a null pointer to a string is undefined.
  const char* shown;                  // the value as told
};

// Names are taken in either case but must match whole, so "pdf " with its space is refused. In the
// told text a control byte becomes \x and two hex digits (a newline is \x0A, an escape \x1B) and a
// quote gets a backslash.
const FormatCase kFormats[] = {
    {"escp", std::nullopt, "\"escp\""},        {"bogus", std::nullopt, "\"bogus\""},
    {"pdf ", std::nullopt, "\"pdf \""},        {"raw\n", std::nullopt, "\"raw\\x0A\""},
    {"\x1b[2J", std::nullopt, "\"\\x1B[2J\""}, {"\"pdf\"", std::nullopt, "\"\\\"pdf\\\"\""},
    {"auto", PrintFormat::automatic, nullptr}, {"raw", PrintFormat::raw, nullptr},
    {"PDF", PrintFormat::pdf, nullptr},        {"zpl", PrintFormat::zpl, nullptr},
    {"EPL", PrintFormat::epl, nullptr},        {"Tspl", PrintFormat::tspl, nullptr},
};

TEST(PrintFormatSetting, TableOfValues) {
  for (const FormatCase& c : kFormats) {
    const Environment env(nullptr, c.value);
    const PrintSettingsRead read = read_print_settings();
    if (c.format) {
      EXPECT_EQ(read.settings.format, *c.format) << c.value;
      EXPECT_TRUE(read.bad.empty()) << c.value;
      continue;
    }
    EXPECT_EQ(read.settings.format, PrintFormat::automatic) << c.value;
    ASSERT_EQ(read.bad.size(), 1u) << c.value;
    EXPECT_EQ(read.bad[0].used, "auto");
    EXPECT_EQ(bad_setting_text(read.bad[0]), std::string("TAGSMITH_PRINT_FORMAT is ") + c.shown +
                                                 ", not auto, raw, pdf, zpl, epl or tspl");
  }
}

TEST(PrintSettings, UnsetOrEmptyIsTheDefaultAndNotTold) {
  // The cast gives both list elements the type const char*; with a bare nullptr beside "" the
  // element type could not be deduced.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    const Environment env(value, value);
    const PrintSettingsRead read = read_print_settings();
    EXPECT_TRUE(read.bad.empty());
    EXPECT_EQ(read.settings.timeout, milliseconds(30000));
    EXPECT_EQ(read.settings.format, PrintFormat::automatic);
  }
}

TEST(PrintSettings, BothBadAreBothTold) {
  const Environment env("90s", "escp");
  const PrintSettingsRead read = read_print_settings();
  ASSERT_EQ(read.bad.size(), 2u);
  // The order is part of what is checked: the timeout is told first, then the format.
  EXPECT_EQ(read.bad[0].name, "TAGSMITH_PRINTER_TIMEOUT");
  EXPECT_EQ(read.bad[1].name, "TAGSMITH_PRINT_FORMAT");
}

}  // namespace
}  // namespace tagsmith
