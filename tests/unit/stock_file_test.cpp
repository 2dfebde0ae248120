// Stock files: every key read as written, and a bad file never half-used.
#include "stock/stock_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.hpp"

namespace tagsmith::stock {
namespace {

// One good text of two stocks is parsed as it stands, then with a single change in each fault
// case, so that each error can come only from that change. The rule throughout is all or nothing:
// a fault anywhere leaves the result without any stock, and the error names the file, the stock
// and, where there is one, the key. Loading from disk adds the question of whether a missing file
// is an error, and the last test covers where the user's own file is looked for.
constexpr double kMm = 72 / 25.4;

// The fault cases find their place by exact text, so a change in spacing or order here can leave
// them without a match or move them to another line. The two stocks also differ in their counts,
// which lets a case reach the second one.
const std::string kGood = R"(# two stocks
[shop-2x2]
page = "8.5x11in"
label = "4x5in"
across = 2
down = 2
left = "0.25in"
top = "0.5in"
pitch_x = "4in"
pitch_y = "5in"
padding = "2mm"
offset = "1,-0.5mm"

[a-roll]
page = "100x150mm"
label = "100x150mm"
across = 1
down = 1
left = "0mm"
top = "0pt"
pitch_x = "100mm"
pitch_y = "150mm"
)";

TEST(StockFile, ReadsEveryKeyInFileOrder) {
  const StockFile file = parse_stock_file(kGood, "stock.toml");
  ASSERT_FALSE(file.error.has_value()) << file.error->message();
  ASSERT_EQ(file.stock.size(), 2u);
  const Stock& s = file.stock[0];
  EXPECT_EQ(s.name, "shop-2x2");
  EXPECT_EQ(s.origin, "stock.toml");
  EXPECT_EQ(s.page_text, "8.5x11in");
  EXPECT_EQ(s.label_text, "4x5in");
  // Lengths are stored in points while page_text keeps what was written: 8.5 x 72 is 612 and 11 x
  // 72 is 792.
  EXPECT_DOUBLE_EQ(s.page.width, 612);
  EXPECT_DOUBLE_EQ(s.page.height, 792);
  EXPECT_DOUBLE_EQ(s.label.width, 288);
  EXPECT_DOUBLE_EQ(s.label.height, 360);
  EXPECT_EQ(s.across, 2);
  EXPECT_EQ(s.down, 2);
  EXPECT_DOUBLE_EQ(s.left, 18);
  EXPECT_DOUBLE_EQ(s.top, 36);
  EXPECT_DOUBLE_EQ(s.pitch_x, 288);
  EXPECT_DOUBLE_EQ(s.pitch_y, 360);
  EXPECT_NEAR(s.padding, 2 * kMm, 1e-9);
  EXPECT_NEAR(s.offset.width, 1 * kMm, 1e-9);
  EXPECT_NEAR(s.offset.height, -0.5 * kMm, 1e-9);
  EXPECT_EQ(file.stock[1].name, "a-roll");
  EXPECT_DOUBLE_EQ(file.stock[1].padding, 4.5);  // 1/16 in when not given
}

// The good first stock with one line replaced (or removed, or added).
std::string with(const std::string& from, const std::string& to) {
  std::string text = kGood;
  // Only the first match is replaced. Text that both stocks have, such as pitch_x, therefore
  // changes in shop-2x2 alone.
  const auto at = text.find(from);
  // ASSERT cannot be used in a function that returns a value, so the test goes on after a failure
  // here; replace then throws std::out_of_range for npos.
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// The stock and key must match exactly, while says is only a part of the message.
struct BadCase {
  const char* what;
  std::string text;
  const char* stock;
  const char* key;
  const char* says;
};

TEST(StockFile, EachKindOfFaultNamesFileStockAndKeyAndKeepsNothing) {
  // The geometry cases each break one rule. A pitch of 4.5 in puts the right edge at 0.25 + 4.5 +
  // 4 = 8.75 in on a page of 8.5, and three rows end at 0.5 + 2 x 5 + 5 = 15.5 in on a page of 11,
  // which is charged to pitch_y although down was changed. A pitch of 3.5 in stays on the page but
  // is less than the 4 in label. A misspelt key is reported as unknown, not as pitch_x missing.
  // For a key outside a table, its own name stands where the stock's would be.
  const BadCase cases[] = {
      {"missing key", with("pitch_y = \"5in\"\n", ""), "shop-2x2", "pitch_y", "missing"},
      {"unknown key", with("down = 2\n", "down = 2\ncolour = \"red\"\n"), "shop-2x2", "colour",
       "unknown key"},
      {"misspelt key", with("pitch_x", "pitchx"), "shop-2x2", "pitchx", "unknown key"},
      {"bad unit", with("\"0.25in\"", "\"0.25cm\""), "shop-2x2", "left", "unknown unit"},
      {"no unit", with("\"0.25in\"", "\"0.25\""), "shop-2x2", "left", "no unit"},
      {"number for a length", with("\"0.25in\"", "0.25"), "shop-2x2", "left", "quoted"},
      {"zero label", with("\"4x5in\"", "\"0x5in\""), "shop-2x2", "label", "larger than zero"},
      {"negative label", with("\"4x5in\"", "\"4x-5in\""), "shop-2x2", "label", "larger than zero"},
      {"zero page", with("\"8.5x11in\"", "\"0x11in\""), "shop-2x2", "page", "larger than zero"},
      {"zero count", with("across = 2", "across = 0"), "shop-2x2", "across", "from 1"},
      {"fractional count", with("across = 2", "across = 2.5"), "shop-2x2", "across",
       "whole number"},
      {"off the right edge", with("pitch_x = \"4in\"", "pitch_x = \"4.5in\""), "shop-2x2",
       "pitch_x", "beyond the page's right edge"},
      {"off the bottom edge", with("down = 2", "down = 3"), "shop-2x2", "pitch_y",
       "beyond the page's bottom edge"},
      {"first label off the page", with("\"0.25in\"", "\"-0.25in\""), "shop-2x2", "left",
       "off the page"},
      {"overlap across", with("pitch_x = \"4in\"", "pitch_x = \"3.5in\""), "shop-2x2", "pitch_x",
       "overlap"},
      {"overlap down", with("pitch_y = \"5in\"", "pitch_y = \"4.9in\""), "shop-2x2", "pitch_y",
       "overlap"},
      {"padding fills the label", with("\"2mm\"", "\"3in\""), "shop-2x2", "padding", "no room"},
      {"bad offset", with("\"1,-0.5mm\"", "\"1mm\""), "shop-2x2", "offset", "offset"},
      {"a key outside a table", "page = \"letter\"\n" + kGood, "page", "", "table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StockFile file = parse_stock_file(c.text, "/home/u/stock.toml");
    ASSERT_TRUE(file.error.has_value());
    EXPECT_TRUE(file.stock.empty());
    EXPECT_EQ(file.error->stock, c.stock);
    EXPECT_EQ(file.error->key, c.key);
    const std::string line = file.error->message();
    // The message has to stay on one line, even where the fault comes from text of several lines.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the path and a colon.
    EXPECT_EQ(line.rfind("/home/u/stock.toml:", 0), 0u) << line;
    EXPECT_NE(line.find(std::string("[") + c.stock + "]"), std::string::npos) << line;
    EXPECT_NE(line.find(c.key), std::string::npos) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
  }
}

TEST(StockFile, AFaultInTheSecondStockKeepsNotEvenTheFirst) {
  // Only a-roll has "across = 1". Three labels 100 mm wide at a pitch of 100 mm need 300 mm on a
  // 100 mm page, so the fault is found after shop-2x2 has been read in full.
  const StockFile file = parse_stock_file(with("across = 1", "across = 3"), "s.toml");
  ASSERT_TRUE(file.error.has_value());
  EXPECT_EQ(file.error->stock, "a-roll");
  EXPECT_TRUE(file.stock.empty());
}

TEST(StockFile, ASyntaxErrorNamesTheFileAndLine) {
  const StockFile file = parse_stock_file("[a]\npage = \"letter\n", "s.toml");
  ASSERT_TRUE(file.error.has_value());
  EXPECT_EQ(file.error->message().rfind("s.toml:2: ", 0), 0u) << file.error->message();
}

TEST(StockFile, AMissingFileIsNoStockUnlessItWasNamed) {
  const testing_support::TempDir dir;
  const StockFile quiet = load_stock_file(dir.file("none.toml"), false);
  EXPECT_FALSE(quiet.error.has_value());
  EXPECT_TRUE(quiet.stock.empty());
  // The second argument says whether the file was asked for by name. If so, its absence is an
  // error with the system's own reason; if not, the result is simply empty.
  const StockFile named = load_stock_file(dir.file("none.toml"), true);
  ASSERT_TRUE(named.error.has_value());
  EXPECT_NE(named.error->message().find("none.toml: No such file"), std::string::npos)
      << named.error->message();
  dir.write("s.toml", kGood);
  EXPECT_EQ(load_stock_file(dir.file("s.toml"), true).stock.size(), 2u);
}

TEST(StockFile, TheUserFileIsFoundThroughXdgConfigHomeOrHome) {
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  const char* old_home = std::getenv("HOME");
  // The values are copied before setenv is called, because the pointers from getenv may no longer
  // be valid after the environment changes. Later the pointers are only tested for null.
  const std::string saved_config = old_config ? old_config : "";
  const std::string saved_home = old_home ? old_home : "";
  // With both variables set, XDG_CONFIG_HOME wins and is used without .config; HOME counts only
  // once the other is unset, and .config is then added.
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  setenv("HOME", "/x/home", 1);
  EXPECT_EQ(default_stock_file(), "/x/conf/tagsmith/stock.toml");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(default_stock_file(), "/x/home/.config/tagsmith/stock.toml");
  if (old_config) setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace tagsmith::stock
