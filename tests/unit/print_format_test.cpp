// Which destinations get the printer's bytes and which a PDF page, and the
// setting that forces either.
#include "print/print_format.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): setenv

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "print/print_settings.hpp"

namespace tagsmith {
namespace {

TEST(PrintFormatSetting, ReadsTheThreeWordsInAnyCase) {
  // The whole text must match once case is ignored: "pd" is too short, "rawr" too long, and "pdf "
  // fails on its trailing space because nothing is trimmed.
  const struct {
    const char* text;
    // No value means the text was not understood, which is kept apart from the valid word "auto";
    // the fallback is left to whoever reads the setting.
    std::optional<PrintFormat> want;
  } cases[] = {
      {"auto", PrintFormat::automatic},
      {"raw", PrintFormat::raw},
      {"pdf", PrintFormat::pdf},
      {"PDF", PrintFormat::pdf},
      {"Raw", PrintFormat::raw},
      {"AUTO", PrintFormat::automatic},
      {"", std::nullopt},
      {"pd", std::nullopt},
      {"pdf ", std::nullopt},
      {"escp", std::nullopt},
      {"rawr", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_print_format(c.text), c.want) << '"' << c.text << '"';
}

TEST(PrintFormatSetting, UnsetOrBadIsAuto) {
  const struct {
    const char* value;  // nullptr: unset
    PrintFormat want;
  } cases[] = {{nullptr, PrintFormat::automatic},
               {"pdf", PrintFormat::pdf},
               {"raw", PrintFormat::raw},
               {"nonsense", PrintFormat::automatic},
               {"", PrintFormat::automatic}};
  for (const auto& c : cases) {
    // A null pointer must not reach setenv, and unset is a different case from set but empty, so
    // each gets its own call.
    if (c.value == nullptr) {
      ::unsetenv("TAGSMITH_PRINT_FORMAT");
    } else {
      ::setenv("TAGSMITH_PRINT_FORMAT", c.value, 1);
    }
    // EXPECT rather than ASSERT, so a failing case does not leave the test before the unsetenv at
    // its end.
    EXPECT_EQ(read_print_settings().settings.format, c.want)
        << (c.value != nullptr ? c.value : "(unset)");
  }
  ::unsetenv("TAGSMITH_PRINT_FORMAT");
}

// What the scheduler said of real queues: a raw queue lists every format
// it passes on, PDF among them; a queue with a driver lists its driver's.
DestinationFacts facts(std::string name, std::string model, std::vector<std::string> formats) {
  DestinationFacts f;
  f.name = std::move(name);
  f.make_and_model = std::move(model);
  f.formats = std::move(formats);
  return f;
}

// It lists application/pdf and must still get raw, so finding PDF among the formats is not enough
// to choose a page.
const DestinationFacts kRawQueue =
    facts("labels", "Local Raw Printer",
          {"application/octet-stream", "application/pdf", "application/postscript",
           "application/vnd.cups-raw", "image/png", "text/plain"});
// The counterpart of the raw queue: application/vnd.cups-raw is listed here too, yet PDF is
// wanted, so that entry alone does not decide for raw.
const DestinationFacts kDriverQueue =
    facts("office", "Tagsmith PDF test printer",
          {"application/octet-stream", "application/pdf", "application/vnd.cups-raw"});
const DestinationFacts kDriverless = facts("laser", "Example LaserPrinter, driverless, 2.0",
                                           {"application/pdf", "image/pwg-raster", "image/urf"});
const DestinationFacts kNoPdf =
    facts("dots", "Example Dot Matrix", {"application/vnd.cups-raw", "text/plain"});
// With no model and no formats there is nothing to go by, and the automatic choice must then be
// raw.
const DestinationFacts kUnknown = facts("quiet", "", {});

TEST(PrintFormatChoice, ByTheDestinationsOwnAttributes) {
  const struct {
    const DestinationFacts* facts;
    PrintFormat want;
  } cases[] = {{&kRawQueue, PrintFormat::raw},
               {&kDriverQueue, PrintFormat::pdf},
               {&kDriverless, PrintFormat::pdf},
               {&kNoPdf, PrintFormat::raw},
               {&kUnknown, PrintFormat::raw}};
  for (const auto& c : cases) {
    EXPECT_EQ(format_for(PrintFormat::automatic, *c.facts), c.want) << c.facts->name;
  }
}

TEST(PrintFormatChoice, TheSettingForcesEitherWay) {
  for (const DestinationFacts* facts :
       {&kRawQueue, &kDriverQueue, &kDriverless, &kNoPdf, &kUnknown}) {
    EXPECT_EQ(format_for(PrintFormat::raw, *facts), PrintFormat::raw) << facts->name;
    // This holds even for kNoPdf and kUnknown, which do not list PDF: a forced format is not
    // checked against the destination's attributes.
    EXPECT_EQ(format_for(PrintFormat::pdf, *facts), PrintFormat::pdf) << facts->name;
  }
}

}  // namespace
}  // namespace tagsmith
