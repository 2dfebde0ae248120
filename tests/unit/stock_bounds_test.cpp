// Stock past any real stock's figures, and stock files that are not files:
// refused by name, line and key, never drawn, never read without a bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "stock/stock_file.hpp"
#include "support/temp_dir.hpp"

namespace tagsmith::stock {
namespace {

// One stock; each case puts its own figures into it.
std::string stock_text(const std::string& page, const std::string& label, int across, int down,
                       const std::string& more = "") {
  return "# a stock\n[big]\npage = \"" + page + "\"\nlabel = \"" + label +
         "\"\nacross = " + std::to_string(across) + "\ndown = " + std::to_string(down) +
         "\nleft = \"0mm\"\ntop = \"0mm\"\npitch_x = \"" + (across > 1 ? "10mm" : "1mm") +
         "\"\npitch_y = \"" + (down > 1 ? "10mm" : "1mm") + "\"\n" + more;
}

// The text is a std::string because most cases build it from parts, and says is the whole end of
// the message, compared exactly.
struct Absurd {
  const char* what;
  std::string text;
  int line;
  const char* key;
  const char* says;
};

TEST(StockBounds, FiguresNoRealStockReachesAreRefusedWithLineAndKey) {
  // Each case must fail on its bound and not on a later geometry check. The 100 x 100 sheet would
  // fit its page, since 99 pitches of 10 mm and a 5 mm label make 995 mm of 1200, and both counts
  // are within 100; only their product is refused, under down. Padding given in points is reported
  // in inches: 100000 / 72 is 1388.89. The left margin is changed by replacing the first "0mm" in
  // the text, which belongs to left because top comes after it.
  const Absurd cases[] = {
      {"a page of 1e300 inches",
       stock_text("1" + std::string(300, '0') + "x1" + std::string(300, '0') + "in", "1x1in", 1, 1),
       3, "page", "1e+300in is longer than any stock has (at most 1200mm)"},
      {"a page of 10000 inches", stock_text("10000x10000in", "1x1in", 1, 1), 3, "page",
       "10000in is longer than any stock has (at most 1200mm)"},
      {"a page just past A0", stock_text("1201x10mm", "1x1mm", 1, 1), 3, "page",
       "1201mm is longer than any stock has (at most 1200mm)"},
      {"a label of two metres", stock_text("a4", "2000x10mm", 1, 1), 4, "label",
       "2000mm is longer than any stock has (at most 1200mm)"},
      {"a thousand across", stock_text("a4", "1x1mm", 1000, 1), 5, "across",
       "must be from 1 to 100, not 1000"},
      {"a thousand down", stock_text("a4", "1x1mm", 1, 1000), 6, "down",
       "must be from 1 to 100, not 1000"},
      {"100 x 100 labels", stock_text("1200x1200mm", "5x5mm", 100, 100), 6, "down",
       "100 x 100 is 10000 labels a sheet; no stock has more than 1000"},
      {"a left margin of a kilometre",
       stock_text("a4", "1x1mm", 1, 1, "")
           .replace(stock_text("a4", "1x1mm", 1, 1).find("\"0mm\""), 5, "\"1000000mm\""),
       7, "left", "1e+06mm is longer than any stock has (at most 1200mm)"},
      {"padding of 1e5 points", stock_text("a4", "10x10mm", 1, 1, "padding = \"100000pt\"\n"), 11,
       "padding", "1388.89in is longer than any stock has (at most 1200mm)"},
      {"an offset of five metres", stock_text("a4", "10x10mm", 1, 1, "offset = \"5000,0mm\"\n"), 11,
       "offset", "5000mm is longer than any stock has (at most 1200mm)"},
      {"a label smaller than a millimetre", stock_text("a4", "0.5x10mm", 1, 1), 4, "label",
       "a label is at least 1mm a side; no stock has smaller"},
  };
  for (const Absurd& c : cases) {
    SCOPED_TRACE(c.what);
    const StockFile file = parse_stock_file(c.text, "big.toml");
    ASSERT_TRUE(file.error.has_value());
    EXPECT_TRUE(file.stock.empty());
    EXPECT_EQ(file.error->message(),
              "big.toml:" + std::to_string(c.line) + ": stock [big], key " + c.key + ": " + c.says);
  }
}

TEST(StockBounds, TheLargestRealStockIsTaken) {
  // 16 x 40 small labels (the most any sheet in glabels-data has across or
  // down), and an A0 roll.
  const StockFile sheet = parse_stock_file(
      "[dots]\npage = \"a4\"\nlabel = \"5x5mm\"\nacross = 16\ndown = 40\nleft = \"5mm\"\n"
      "top = \"5mm\"\npitch_x = \"12mm\"\npitch_y = \"7mm\"\npadding = \"0.5mm\"\n"
      "[a0]\npage = \"841x1189mm\"\nlabel = \"841x1189mm\"\nacross = 1\ndown = 1\n"
      "left = \"0mm\"\ntop = \"0mm\"\npitch_x = \"841mm\"\npitch_y = \"1189mm\"\n",
      "real.toml");
  // The small labels do fit an A4 page: 5 + 15 x 12 + 5 is 190 mm of 210 across, and 5 + 39 x 7 +
  // 5 is 283 mm of 297 down. Their 640 labels are under the 1000 a sheet may have, and the roll's
  // 1189 mm is just under 1200.
  ASSERT_FALSE(sheet.error.has_value()) << sheet.error->message();
  EXPECT_EQ(sheet.stock.size(), 2u);
}

TEST(StockBounds, ControlCharactersInANameAreRefusedAndNeverPrintedRaw) {
  // The doubled backslash leaves the escape in the text for the TOML parser to decode, so the
  // control character first exists in the parsed name and not in the file.
  for (const std::string& name : {std::string("x\\u001b[31mred"), std::string("a\\u009b2J"),
                                  std::string("bell\\u0007"), std::string("del\\u007f")}) {
    SCOPED_TRACE(name);
    const StockFile file =
        parse_stock_file("[\"" + name + "\"]\npage = \"a4\"\nlabel = \"1x1in\"\n", "names.toml");
    ASSERT_TRUE(file.error.has_value());
    const std::string told = file.error->message();
    for (const char c : told) {
      const auto byte = static_cast<unsigned char>(c);
      // U+009B is the two bytes C2 9B in UTF-8, so a C2 in the message would mean it was printed
      // raw. No other character in these names has that byte.
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F || byte == 0xC2) << told;
    }
    EXPECT_NE(told.find("names.toml:1: stock ["), std::string::npos) << told;
    EXPECT_NE(told.find("]: a stock name must not hold control characters"), std::string::npos)
        << told;
  }
  // The table has no keys at all, yet the error is about the name and not about a missing page, so
  // the name is checked first.
  const StockFile esc = parse_stock_file("[\"x\\u001b[31mred\"]\n", "n.toml");
  ASSERT_TRUE(esc.error.has_value());
  EXPECT_EQ(esc.error->message(),
            "n.toml:1: stock [x\\x1b[31mred]: a stock name must not hold control characters");
}

TEST(StockBounds, AnUnknownKeyWithAControlCharacterIsShownEscaped) {
  // The message repeats the unknown key, so the key needs the same escaping as a stock name.
  const StockFile file = parse_stock_file("[s]\n\"k\\u001b]0;owned\\u0007\" = 1\n", "k.toml");
  ASSERT_TRUE(file.error.has_value());
  EXPECT_EQ(file.error->message(), "k.toml:2: stock [s], key k\\x1b]0;owned\\x07: unknown key");
}

TEST(StockBounds, PrintableEscapesBytesThatAreNoUtf8) {
  // The literal is split because a hex escape takes every hex digit that follows, and both 2 and b
  // are hex digits. 9B is a continuation byte with no lead, C3 is a lead followed by a plain
  // letter, and FF never occurs in UTF-8, so each is escaped as a single byte.
  EXPECT_EQ(printable("a\x9b"
                      "2J\xC3"
                      "b\xFF"),
            "a\\x9b2J\\xc3b\\xff");
  // Whole sequences of three and four bytes pass through unchanged.
  EXPECT_EQ(printable("\xE2\x82\xAC \xF0\x9F\x98\x80"), "\xE2\x82\xAC \xF0\x9F\x98\x80");
}

TEST(StockBounds, PrintableEscapesC0DelAndC1Only) {
  EXPECT_EQ(printable("caf\xC3\xA9 \x1B\x7F\xC2\x9B\xC2\xA0"),
            "caf\xC3\xA9 \\x1b\\x7f\\u009b\xC2\xA0");
}

class StockFiles : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  // The false says that the file was not asked for by name, which excuses only a missing file; one
  // that is there but of the wrong kind must still be refused. The function returns void because
  // the ASSERT macros need that, and a failed ASSERT leaves only this function, not the test that
  // called it.
  static void expect_refused(const std::string& path, const std::string& says) {
    const StockFile file = load_stock_file(path, false);
    ASSERT_TRUE(file.error.has_value()) << path;
    EXPECT_EQ(file.error->message(), path + ": " + says);
    EXPECT_TRUE(file.stock.empty());
  }
};

TEST_F(StockFiles, AFifoIsRefusedWithoutWaitingForAWriter) {
  // Opening a FIFO to read normally blocks until something opens it to write, so if the check on
  // its kind were lost this test would hang instead of failing.
  ASSERT_EQ(::mkfifo(dir.file("fifo.toml").c_str(), 0600), 0);
  expect_refused(dir.file("fifo.toml"), "is a FIFO, not a stock file");
}

TEST_F(StockFiles, ADirectoryIsRefusedNotIgnored) {
  ASSERT_EQ(::mkdir(dir.file("stock.toml").c_str(), 0700), 0);
  expect_refused(dir.file("stock.toml"), "is a directory, not a stock file");
}

TEST_F(StockFiles, ADeviceIsRefused) {
  // Reading /dev/zero never ends and reading /dev/null gives an empty file, so neither can be
  // judged by its content or its length; the kind of file has to decide.
  expect_refused("/dev/zero", "is a device, not a stock file");
  expect_refused("/dev/null", "is a device, not a stock file");
}

// A sparse file of 2 GiB: refused by its size, before a byte is read.
TEST_F(StockFiles, AFileLargerThanAnyStockFileIsRefusedBeforeReading) {
  const std::string big = dir.file("big.toml");
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate sets the length without writing any data. The shift is done in off_t because 2 << 30
  // does not fit a 32-bit int.
  ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
  ::close(fd);
  expect_refused(big, "is larger than any stock file (at most 1024 KiB)");
  // At the bound itself it is read.
  std::string comments;
  while (comments.size() + 64 <= kLargestStockFile) comments += "#" + std::string(62, 'x') + "\n";
  // Each line is 64 bytes: the hash, 62 letters and the newline. With the bound of 1024 KiB that
  // the message gives, 16384 of them fill it exactly, so the size check must allow equality.
  // Comments alone hold no stock and are no error.
  dir.write("full.toml", comments);
  EXPECT_FALSE(load_stock_file(dir.file("full.toml"), true).error.has_value());
}

}  // namespace
}  // namespace tagsmith::stock
