// tagsmith print: one job a label, copies one after another, the label the
// address list would print for the same entry, and a failure that stops.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "book_edits/print_labels.hpp"
#include "print/printer.hpp"
#include "support/book_labels.hpp"
#include "support/book_told.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::book_label;
using testing_support::FrameKind;
using testing_support::kBookAddDta;
using testing_support::kBookHeaderDta;
using testing_support::ScopedTempDir;
using testing_support::write_file;
namespace book = tagsmith::book;

// Keeps every job, and refuses the job numbered `fail_at` (from 1).
class JobPrinter final : public tagsmith::PrinterStream {
 public:
  // end_label stores the job before it compares, so the count is at least 1 there and the default
  // 0 refuses nothing.
  explicit JobPrinter(int fail_at = 0) : fail_at_(fail_at) {}
  // Bytes gather here until end_label closes the job, so jobs holds one string a label however
  // many put calls made it.
  void put(const tagsmith::Label& label) override { current_ += tagsmith::escp_bytes(label); }
  tagsmith::Result<> end_label() override {
    // The job is kept even when it is then refused. A test with fail_at 3 therefore sees 3 jobs,
    // and a fourth would mean that printing went on after the failure.
    jobs.push_back(current_);
    current_.clear();
    if (static_cast<int>(jobs.size()) == fail_at_) {
      return tagsmith::failure("the printer is out of paper");
    }
    return {};
  }
  std::vector<std::string> jobs;

 private:
  int fail_at_;
  std::string current_;
};

// Delivers the first job and throws at the second.
class ThrowingPrinter final : public tagsmith::PrinterStream {
 public:
  void put(const tagsmith::Label&) override {}
  tagsmith::Result<> end_label() override {
    // The count goes up before the throw, so jobs reads 2 when the second delivery fails.
    if (++jobs == 2) throw std::runtime_error("the print service went away");
    return {};
  }
  int jobs = 0;
};

// Keeps every job; after the first, another program rewrites add.dta.
class ChangingPrinter final : public tagsmith::PrinterStream {
 public:
  explicit ChangingPrinter(std::string then) : then_(std::move(then)) {}
  void put(const tagsmith::Label& label) override { current_ += tagsmith::escp_bytes(label); }
  tagsmith::Result<> end_label() override {
    jobs.push_back(current_);
    current_.clear();
    // The rewrite comes after the first job is complete, so that label shows the old file, and
    // whatever is read for the second label comes from the new one.
    if (jobs.size() == 1) write_file("add.dta", then_);
    return {};
  }
  std::vector<std::string> jobs;

 private:
  std::string then_;
  std::string current_;
};

// Every test starts with the same header and three entries, of which 2 is JOHN SMITH and 3 is JANE
// DOE. Tests that need another list overwrite add.dta themselves.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file("header.dta", kBookHeaderDta);
    write_file("add.dta", kBookAddDta);
  }
  ScopedTempDir dir;
  std::ostringstream out;
  std::ostringstream err;
  testing_support::BookStreams io{out, err, true};
};

TEST_F(PrintTest, TwoEntriesTwoCopiesAreFourJobsOfTheLabelsBytes) {
  JobPrinter printer;
  // The request is the entry numbers, the copies of each, and whether to draw the single-line
  // frame.
  ASSERT_EQ(testing_support::tell(book::print_labels({{2, 3}, 2, false}, printer, io.utf8), io), 0)
      << err.str();
  const std::string john = book_label(2, FrameKind::double_line);
  const std::string jane = book_label(3, FrameKind::double_line);
  ASSERT_EQ(printer.jobs.size(), 4U);
  // Copies of one entry come together: 2, 2, 3, 3 and not 2, 3, 2, 3.
  EXPECT_EQ(printer.jobs[0], john);
  EXPECT_EQ(printer.jobs[1], john);
  EXPECT_EQ(printer.jobs[2], jane);
  EXPECT_EQ(printer.jobs[3], jane);
  // A length written as a number holds even if book_label and the printed label were to change in
  // the same way.
  EXPECT_EQ(john.size(), 842U);
  EXPECT_EQ(out.str(), "Printed entry 2 (2 labels), entry 3 (2 labels).\n");
}

// The third value of the request is true here, and the frame is all that sets this label apart
// from the one for entry 3 in the test above.
TEST_F(PrintTest, SingleDrawsTheSingleLineFrame) {
  JobPrinter printer;
  ASSERT_EQ(testing_support::tell(book::print_labels({{3}, 1, true}, printer, io.utf8), io), 0)
      << err.str();
  ASSERT_EQ(printer.jobs.size(), 1U);
  EXPECT_EQ(printer.jobs[0], book_label(3, FrameKind::single_line));
}

// An earlier entry's long first line widens the label, as it does when the
// entry is chosen from the address list.
TEST_F(PrintTest, WidthCountsTheEntriesBeforeTheChosenOne) {
  // Entry 1 is not asked for, yet its name of 28 characters must set the width. JANE DOE, the one
  // printed, has only 8.
  write_file(
      "add.dta",
      "A VERY LONG COMPANY NAME LTD\r\n\r\n\r\n\r\n\r\nJANE DOE\r\n7 ELM RD\r\nAUSTIN\r\n\r\n\r\n");
  JobPrinter printer;
  ASSERT_EQ(testing_support::tell(book::print_labels({{2}, 1, false}, printer, io.utf8), io), 0)
      << err.str();
  ASSERT_EQ(printer.jobs.size(), 1U);
  const std::string& job = printer.jobs[0];
  // Top frame: corner, 62 horizontals, corner.
  EXPECT_EQ(job.substr(0, 2 + 64 + 1), "\x1BG\xC9" + std::string(62, '\xCD') + "\xBB\n");
}

// Jobs run 2, 2, 3, 3, so refusing the third hits copy 1 of entry 3, when both labels of entry 2
// are already out.
TEST_F(PrintTest, AFailedJobStopsTheRunAndTellsWhatWasPrinted) {
  JobPrinter printer(3);
  EXPECT_EQ(testing_support::tell(book::print_labels({{2, 3}, 2, false}, printer, io.utf8), io), 1);
  EXPECT_EQ(printer.jobs.size(), 3U);  // nothing after the failed one
  EXPECT_EQ(err.str(),
            "tagsmith: the label of entry 3 (copy 1 of 2) was not printed: the printer is out "
            "of paper\ntagsmith: printed before it: entry 2 (2 labels); nothing more was sent\n");
  // The \"Printed\" sentence belongs to a run that finished; here the account of what was printed
  // is part of the error.
  EXPECT_EQ(out.str(), "");
}

// Three copies are asked for and the first is refused: one job reaches the printer, and the
// account says \"none\" instead of an empty list.
TEST_F(PrintTest, AFirstJobThatFailsPrintedNone) {
  JobPrinter printer(1);
  EXPECT_EQ(testing_support::tell(book::print_labels({{1}, 3, false}, printer, io.utf8), io), 1);
  EXPECT_EQ(printer.jobs.size(), 1U);
  EXPECT_NE(err.str().find("printed before it: none"), std::string::npos) << err.str();
}

// Entry 1 exists and comes first, but the unknown 4 stops the command before entry 1 is printed,
// so a mistyped number cannot leave half a run on paper.
TEST_F(PrintTest, NumbersAreCheckedBeforeAnythingIsPrinted) {
  JobPrinter printer;
  EXPECT_EQ(testing_support::tell(book::print_labels({{1, 4}, 1, false}, printer, io.utf8), io), 1);
  EXPECT_EQ(err.str(),
            "tagsmith: there is no entry 4; the entries are 1 to 3; nothing was printed\n");
  EXPECT_TRUE(printer.jobs.empty());
}

// An exception from the printer must not escape the command. Its text stands where a returned
// reason would, and the account of earlier labels is the same.
TEST_F(PrintTest, ADeliveryThatThrowsStopsTheRunAsAFailureDoes) {
  ThrowingPrinter printer;
  EXPECT_EQ(testing_support::tell(book::print_labels({{2, 3}, 1, false}, printer, io.utf8), io), 1);
  EXPECT_EQ(printer.jobs, 2);
  EXPECT_EQ(err.str(),
            "tagsmith: the label of entry 3 (copy 1 of 1) was not printed: the print service went "
            "away\ntagsmith: printed before it: entry 2 (1 label); nothing more was sent\n");
}

// Each label is printed from add.dta as it is then: a corrected line of
// the same address prints corrected; another address at the number, or
// none, prints nothing more.
TEST_F(PrintTest, EachLabelIsTheFilesRecordAtThatMoment) {
  ChangingPrinter printer(
      "A N OTHER\r\n1 HILL RD\r\n\r\n\r\n\r\n"
      "JOHN SMITH\r\n45 Oak Avenue\r\nRIVERTON\r\n\r\n\r\n"
      "JANE DOE\r\n7 ELM RD\r\nAUSTIN\r\n\r\n\r\n");
  // Both copies are of entry 2. Its first line is still JOHN SMITH after the rewrite, so the
  // second copy counts as the same address and is printed with the new street.
  ASSERT_EQ(testing_support::tell(book::print_labels({{2}, 2, false}, printer, io.utf8), io), 0)
      << err.str();
  ASSERT_EQ(printer.jobs.size(), 2U);
  // The first copy was made before the rewrite and must match the original record byte for byte.
  EXPECT_EQ(printer.jobs[0], book_label(2, FrameKind::double_line));
  EXPECT_NE(printer.jobs[0].find("45 OAK AVE"), std::string::npos);
  EXPECT_EQ(printer.jobs[1].find("45 OAK AVE"), std::string::npos);
  EXPECT_NE(printer.jobs[1].find("45 Oak Avenue"), std::string::npos);
}

TEST_F(PrintTest, AnotherAddressAtTheNumberIsNotPrinted) {
  // JOHN SMITH is gone and JANE DOE has moved from 3 to 2. She is still in the file, but the
  // command asked for number 3 and does not go looking for her elsewhere.
  ChangingPrinter printer(
      "A N OTHER\r\n1 HILL RD\r\n\r\n\r\n\r\n"
      "JANE DOE\r\n7 ELM RD\r\nAUSTIN\r\n\r\n\r\n");
  EXPECT_EQ(testing_support::tell(book::print_labels({{2, 3}, 1, false}, printer, io.utf8), io), 1);
  EXPECT_EQ(printer.jobs.size(), 1U);
  EXPECT_EQ(err.str(),
            "tagsmith: entry 3 was JANE DOE when the command began; add.dta now holds no entry 3; "
            "the label was not printed\n"
            "tagsmith: printed before it: entry 2 (1 label); nothing more was sent\n");
  // This time the number still exists but belongs to somebody else. Entry 3 is asked for first, so
  // it is printed from the old file before the rewrite puts A N OTHER at 2.
  ChangingPrinter again(
      "JANE DOE\r\n7 ELM RD\r\nAUSTIN\r\n\r\n\r\n"
      "A N OTHER\r\n1 HILL RD\r\n\r\n\r\n\r\n");
  // The first half left its changed list behind, so the original is put back; err is emptied
  // because the whole text is compared again below.
  write_file("add.dta", kBookAddDta);
  err.str("");
  EXPECT_EQ(testing_support::tell(book::print_labels({{3, 2}, 1, false}, again, io.utf8), io), 1);
  EXPECT_EQ(again.jobs.size(), 1U);
  EXPECT_EQ(err.str(),
            "tagsmith: entry 2 was JOHN SMITH when the command began; add.dta now holds A N "
            "OTHER there; the label was not printed\n"
            "tagsmith: printed before it: entry 3 (1 label); nothing more was sent\n");
}

}  // namespace
