// tagsmith print: one job a label, copies one after another, the label the
// address list would print for the same entry, and a failure that stops.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "print/printer.hpp"
#include "support/temp_dir.hpp"
#include "tagsmith/book/print_labels.hpp"

namespace {

using testing_support::ScopedTempDir;
using testing_support::write_file;
namespace book = tagsmith::book;

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const std::string kEsc = "\x1B";

struct Frame {
  std::string top_left, horizontal, top_right, bar, bottom_left, bottom_right, divider_left,
      divider_right;
};
const Frame kDouble = {"\xC9", "\xCD", "\xBB", "\xBA", "\xC8", "\xBC", "\xCC", "\xB9"};
const Frame kSingle = {"\xDA", "\xC4", "\xBF", "\xB3", "\xC0", "\xD9", "\xC6", "\xB5"};

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Inner width 50. The FROM block is ACME SUPPLY CO / 12 MAIN ST /
// SPRINGFIELD / - / -; `to` holds the TO block's five lines, each already
// centred as it reaches the printer (first line double width).
std::string label(const Frame& f, const std::string& to_lines) {
  const std::string empty_line = f.bar + spaces(50) + f.bar + "\n";
  std::string out = kEsc + "G";
  out += f.top_left + times(f.horizontal, 50) + f.top_right + "\n";
  out += f.bar + "  FROM:" + spaces(43) + f.bar + "\n";
  out += f.bar + spaces(12) + kEsc + "W\x01" + "ACME SUPPLY CO" + kEsc + "W" + spaces(11) + f.bar +
         "\n";
  out += f.bar + spaces(20) + "12 MAIN ST" + spaces(20) + f.bar + "\n";
  out += f.bar + spaces(20) + "SPRINGFIELD" + spaces(19) + f.bar + "\n";
  out += empty_line + empty_line;
  out += f.divider_left + times("\xCD", 50) + f.divider_right + "\n";
  out += f.divider_left + times("\xCD", 50) + f.divider_right + "\n";
  out += f.bar + "  TO:" + spaces(45) + f.bar + "\n";
  out += to_lines;
  out += f.bottom_left + times(f.horizontal, 50) + f.bottom_right + "\n\n";
  return out + kEsc + "H\f";
}

// Entry 2: JOHN SMITH / 45 OAK AVE / RIVERTON / - / -
std::string john_smith(const Frame& f) {
  return f.bar + spaces(16) + kEsc + "W\x01" + "JOHN SMITH" + kEsc + "W" + spaces(15) + f.bar +
         "\n" + f.bar + spaces(20) + "45 OAK AVE" + spaces(20) + f.bar + "\n" + f.bar + spaces(21) +
         "RIVERTON" + spaces(21) + f.bar + "\n" + f.bar + spaces(50) + f.bar + "\n" + f.bar +
         spaces(50) + f.bar + "\n";
}

// Entry 3: JANE DOE / 7 ELM RD / AUSTIN / - / -
std::string jane_doe(const Frame& f) {
  return f.bar + spaces(18) + kEsc + "W\x01" + "JANE DOE" + kEsc + "W" + spaces(17) + f.bar + "\n" +
         f.bar + spaces(21) + "7 ELM RD" + spaces(21) + f.bar + "\n" + f.bar + spaces(22) +
         "AUSTIN" + spaces(22) + f.bar + "\n" + f.bar + spaces(50) + f.bar + "\n" + f.bar +
         spaces(50) + f.bar + "\n";
}

// Keeps every job, and refuses the job numbered `fail_at` (from 1).
class JobPrinter final : public tagsmith::PrinterStream {
 public:
  explicit JobPrinter(int fail_at = 0) : fail_at_(fail_at) {}
  void put(std::uint8_t byte) override { current_.push_back(static_cast<char>(byte)); }
  std::optional<std::string> end_label() override {
    jobs.push_back(current_);
    current_.clear();
    if (static_cast<int>(jobs.size()) == fail_at_) return "the printer is out of paper";
    return std::nullopt;
  }
  std::vector<std::string> jobs;

 private:
  int fail_at_;
  std::string current_;
};

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file("header.dta", "ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n");
    write_file("add.dta",
               "A N OTHER\r\n1 HILL RD\r\n\r\n\r\n\r\n"
               "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n"
               "JANE DOE\r\n7 ELM RD\r\nAUSTIN\r\n\r\n\r\n");
  }
  ScopedTempDir dir;
  std::ostringstream out;
  std::ostringstream err;
  book::Streams io{out, err, true};
};

TEST_F(PrintTest, TwoEntriesTwoCopiesAreFourJobsOfTheLabelsBytes) {
  JobPrinter printer;
  ASSERT_EQ(book::print_labels({{2, 3}, 2, false}, printer, io), 0) << err.str();
  const std::string john = label(kDouble, john_smith(kDouble));
  const std::string jane = label(kDouble, jane_doe(kDouble));
  ASSERT_EQ(printer.jobs.size(), 4U);
  EXPECT_EQ(printer.jobs[0], john);
  EXPECT_EQ(printer.jobs[1], john);
  EXPECT_EQ(printer.jobs[2], jane);
  EXPECT_EQ(printer.jobs[3], jane);
  EXPECT_EQ(john.size(), 842U);
  EXPECT_EQ(out.str(), "Printed entry 2 (2 labels), entry 3 (2 labels).\n");
}

TEST_F(PrintTest, SingleDrawsTheSingleLineFrame) {
  JobPrinter printer;
  ASSERT_EQ(book::print_labels({{3}, 1, true}, printer, io), 0) << err.str();
  ASSERT_EQ(printer.jobs.size(), 1U);
  EXPECT_EQ(printer.jobs[0], label(kSingle, jane_doe(kSingle)));
}

// An earlier entry's long first line widens the label, as it does when the
// entry is chosen from the address list.
TEST_F(PrintTest, WidthCountsTheEntriesBeforeTheChosenOne) {
  write_file(
      "add.dta",
      "A VERY LONG COMPANY NAME LTD\r\n\r\n\r\n\r\n\r\nJANE DOE\r\n7 ELM RD\r\nAUSTIN\r\n\r\n\r\n");
  JobPrinter printer;
  ASSERT_EQ(book::print_labels({{2}, 1, false}, printer, io), 0) << err.str();
  ASSERT_EQ(printer.jobs.size(), 1U);
  const std::string& job = printer.jobs[0];
  // Top frame: corner, 62 horizontals, corner.
  EXPECT_EQ(job.substr(0, 2 + 64 + 1), kEsc + "G\xC9" + times("\xCD", 62) + "\xBB\n");
}

TEST_F(PrintTest, AFailedJobStopsTheRunAndTellsWhatWasPrinted) {
  JobPrinter printer(3);
  EXPECT_EQ(book::print_labels({{2, 3}, 2, false}, printer, io), 1);
  EXPECT_EQ(printer.jobs.size(), 3U);  // nothing after the failed one
  EXPECT_EQ(err.str(),
            "tagsmith: the label of entry 3 (copy 1 of 2) was not printed: the printer is out "
            "of paper\ntagsmith: printed before it: entry 2 (2 labels); nothing more was sent\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(PrintTest, AFirstJobThatFailsPrintedNone) {
  JobPrinter printer(1);
  EXPECT_EQ(book::print_labels({{1}, 3, false}, printer, io), 1);
  EXPECT_EQ(printer.jobs.size(), 1U);
  EXPECT_NE(err.str().find("printed before it: none"), std::string::npos) << err.str();
}

TEST_F(PrintTest, NumbersAreCheckedBeforeAnythingIsPrinted) {
  JobPrinter printer;
  EXPECT_EQ(book::print_labels({{1, 4}, 1, false}, printer, io), 1);
  EXPECT_EQ(err.str(),
            "tagsmith: there is no entry 4; the entries are 1 to 3; nothing was printed\n");
  EXPECT_TRUE(printer.jobs.empty());
}

}  // namespace
