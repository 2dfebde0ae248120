// A run of labels as the library gives it back: wrong uses and failures
// told apart by kind, the file's problems told before the failure, and a
// printer that fails mid-run stopping it with what was printed said.
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "label_runs/checked_run.hpp"
#include "label_runs/print_runs.hpp"
#include "label_runs/sheet_runs.hpp"
#include "print/printer.hpp"
#include "stock/builtin_stock.hpp"
#include "support/book_labels.hpp"
#include "support/temp_dir.hpp"

namespace {

using tagsmith::Error;
using tagsmith::runs::RunRequest;
using testing_support::ScopedTempDir;
using testing_support::write_file;
namespace runs = tagsmith::runs;
namespace sheets = tagsmith::sheets;

// Puts label requests through the run functions and checks what comes back, from refused choices
// and empty files to a failing printer and dry runs. A test writes the data files it needs, builds
// a RunRequest with entries() or csv(), changes a field or two and makes the call. Progress lands
// in CountingProgress and told lines in Told, both held by the fixture, while FailingPrinter takes
// the printer's place. The tests then compare error kinds, exact wording and counts.
class CountingProgress final : public runs::RunProgress {
 public:
  void checked(std::size_t) override {}
  void drawing(std::size_t total) override { announced = total; }
  void drawn(std::size_t, int) override {}
  void printed(std::size_t) override { ++printed_labels; }
  void done() override { ++done_calls; }
  std::size_t announced = 0;
  int printed_labels = 0;
  int done_calls = 0;
};

// Keeps each job's count; job `fail_at` (from 1) is refused.
class FailingPrinter final : public tagsmith::PrinterStream {
 public:
  explicit FailingPrinter(int fail_at) : fail_at_(fail_at) {}
  void put(const tagsmith::Label&) override {}
  tagsmith::Result<> end_label() override {
    // The count goes up before the comparison, so a refused job is counted too: with fail_at 2,
    // jobs is 2 when the second job fails. With 0 no job is refused, since the first comparison is
    // already against 1.
    if (++jobs == fail_at_) return tagsmith::failure("the printer is out of paper");
    return {};
  }
  int jobs = 0;

 private:
  int fail_at_;
};

struct Told {
  std::vector<std::string> lines;
  runs::Tell tell() {
    // The callback keeps a pointer to this Told, so the object has to stay in place and outlive
    // the run. Lines pile up over several runs until a test clears them.
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

RunRequest entries(std::vector<int> numbers, int copies = 1) {
  RunRequest request;
  request.entries = std::move(numbers);
  request.copies = copies;
  return request;
}

RunRequest csv(const std::string& file) {
  RunRequest request;
  request.csv = file;
  return request;
}

class LabelRuns : public ::testing::Test {
 protected:
  ScopedTempDir dir;
  CountingProgress progress;
  Told told;
};

struct WrongUse {
  const char* name;
  RunRequest request;
  const char* message;
};

TEST_F(LabelRuns, AWrongChoiceOfAddressesIsAWrongUse) {
  // Only add.dta is written here. The cases that name orders.csv still get their answer about the
  // choice, so these checks come before any complaint about the absent file.
  write_file("add.dta", testing_support::kBookAddDta);
  RunRequest both = csv("orders.csv");
  both.entries = {1};
  RunRequest rows = entries({1});
  rows.rows = "1-2";
  RunRequest sorted = entries({1});
  sorted.sort = "{Zip}";
  RunRequest bad_rows = csv("orders.csv");
  bad_rows.rows = "0-";
  const WrongUse cases[] = {
      {"both", both, "give entry numbers or --csv FILE, not both"},
      {"neither", RunRequest{}, "give entry numbers, or --csv FILE"},
      {"rows of entries", rows,
       "--rows and --sort choose rows of --csv FILE; entries go in the order given"},
      {"sort of entries", sorted,
       "--rows and --sort choose rows of --csv FILE; entries go in the order given"},
      {"rows from 0", bad_rows,
       "--rows takes numbers from 1 and ranges of them, as 1-50,60 or 3-: not 0-"},
  };
  for (const WrongUse& c : cases) {
    const auto run = runs::checked_run(c.request, sheets::LineKind::unicode, progress, told.tell());
    // Fatal, because error() below needs a run that failed; the EXPECT lines let the remaining
    // cases go on after a mismatch.
    ASSERT_FALSE(run) << c.name;
    EXPECT_EQ(run.error().kind, Error::Kind::wrong_use) << c.name;
    EXPECT_EQ(run.error().message, c.message) << c.name;
  }
}

// How the file is read is asked for only once the run comes to the file:
// a wrong choice of addresses is told before a wrong encoding.
TEST_F(LabelRuns, HowTheFileIsReadIsAskedForInItsTurn) {
  write_file("orders.csv", "line1,line2,line3,line4,line5\r\nANN,,,,\r\n");
  int asked = 0;
  RunRequest request = csv("orders.csv");
  request.entries = {1};
  request.csv_input = [&asked]() -> tagsmith::Result<tagsmith::book::CsvInput> {
    ++asked;
    return runs::wrong_use("--encoding takes cp1252 or latin1 (or utf-8), not bogus");
  };
  auto run = runs::checked_run(request, sheets::LineKind::unicode, progress, told.tell());
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().message, "give entry numbers or --csv FILE, not both");
  EXPECT_EQ(asked, 0);

  // With the entries gone the same request names only the file, so the run now reaches the
  // callback. Its error comes back as given, and asked ends at 1: the first run did not call it
  // and the second called it once.
  request.entries.clear();
  run = runs::checked_run(request, sheets::LineKind::unicode, progress, told.tell());
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().kind, Error::Kind::wrong_use);
  EXPECT_EQ(run.error().message, "--encoding takes cp1252 or latin1 (or utf-8), not bogus");
  EXPECT_EQ(asked, 1);
}

TEST_F(LabelRuns, TheFilesProblemsAreToldBeforeTheFailure) {
  write_file("orders.csv", "line1,line2,line3,line4,line5\r\n");
  const auto run =
      runs::checked_run(csv("orders.csv"), sheets::LineKind::unicode, progress, told.tell());
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().kind, Error::Kind::failed);
  EXPECT_EQ(run.error().message, "nothing was printed or written");
  // The file's problem is carried in the error's own told list, apart from the message, which says
  // only how the run ended.
  EXPECT_EQ(run.error().told,
            std::vector<std::string>{"orders.csv: the file holds no address, only its first row"});
}

TEST_F(LabelRuns, RowsWithNoAddressAreToldAndARunOfNoneFails) {
  write_file("header.dta", testing_support::kBookHeaderDta);
  // Row 1 is the header row, so the two empty rows are told as 2 and 3. They arrive through the
  // Tell callback, while the failure comes back as the error.
  write_file("orders.csv", "line1,line2,line3,line4,line5\r\n,,,,\r\n,,,,\r\n");
  const auto run =
      runs::checked_run(csv("orders.csv"), sheets::LineKind::unicode, progress, told.tell());
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().kind, Error::Kind::failed);
  EXPECT_EQ(run.error().message,
            "orders.csv: no row has an address; nothing was printed or written");
  EXPECT_EQ(told.lines,
            std::vector<std::string>{
                "skipped 2 rows with no address (every address line empty): rows 2, 3"});
}

TEST_F(LabelRuns, AMissingHeaderIsAWarningExceptWhereNoHeaderIsDrawn) {
  write_file("add.dta", testing_support::kBookAddDta);
  const std::string warning =
      "warning: there is no header.dta in the current directory: the FROM block is empty "
      "(tagsmith header --set L1 L2 L3 L4 L5 writes one)";
  // Two entries at two copies make the 4 labels checked below. No header.dta is written, yet the
  // run succeeds: its absence is only told.
  RunRequest framed = entries({2, 3}, 2);
  const auto run = runs::checked_run(framed, sheets::LineKind::unicode, progress, told.tell());
  ASSERT_TRUE(run);
  EXPECT_EQ(run->labels, 4U);
  EXPECT_EQ(told.lines, std::vector<std::string>{warning});

  // The first run's warning would otherwise still be in the list and fail the check for no lines.
  told.lines.clear();
  framed.layout = "address";
  ASSERT_TRUE(runs::checked_run(framed, sheets::LineKind::unicode, progress, told.tell()));
  EXPECT_TRUE(told.lines.empty());
}

TEST_F(LabelRuns, APrinterThatFailsStopsTheRunWithWhatWasPrintedTold) {
  write_file("add.dta", testing_support::kBookAddDta);
  write_file("header.dta", testing_support::kBookHeaderDta);
  // Entries print in the order given, 2, 3, 1, so the refused second job is address 3. Address 1
  // is not sent, which leaves jobs at 2.
  FailingPrinter printer(2);
  const auto printed = runs::print_each_label(entries({2, 3, 1}), sheets::LineKind::code_page,
                                              printer, progress, told.tell());
  ASSERT_FALSE(printed);
  EXPECT_EQ(printer.jobs, 2);
  EXPECT_EQ(printed.error().kind, Error::Kind::failed);
  EXPECT_EQ(printed.error().told,
            std::vector<std::string>{
                "label 2 of 3 (address 3) was not printed: the printer is out of paper"});
  EXPECT_EQ(printed.error().message, "1 label printed before it; nothing more was sent");
  // done() comes once even when the run stops early.
  EXPECT_EQ(progress.done_calls, 1);
}

TEST_F(LabelRuns, EveryLabelIsAJobAndTheRunSaysHowManyWentOut) {
  write_file("add.dta", testing_support::kBookAddDta);
  write_file("header.dta", testing_support::kBookHeaderDta);
  // No job is refused at 0. Two entries at two copies come to 4 jobs, and the same 4 must show in
  // the report, the announced total and the printed() calls.
  FailingPrinter printer(0);
  const auto printed = runs::print_each_label(entries({1, 2}, 2), sheets::LineKind::code_page,
                                              printer, progress, told.tell());
  ASSERT_TRUE(printed) << printed.error().message;
  EXPECT_EQ(printer.jobs, 4);
  EXPECT_EQ(printed->out, "Printed 4 labels.\n");
  EXPECT_EQ(progress.announced, 4U);
  EXPECT_EQ(progress.printed_labels, 4);
  EXPECT_TRUE(told.lines.empty());
}

TEST_F(LabelRuns, ADryRunCountsTheJobsAndPrintsNothing) {
  write_file("add.dta", testing_support::kBookAddDta);
  write_file("header.dta", testing_support::kBookHeaderDta);
  // Two entries at three copies make the 6 labels of the report.
  RunRequest request = entries({3, 1}, 3);
  request.dry_run = true;
  const auto report =
      runs::dry_run_each_label(request, sheets::LineKind::code_page, progress, told.tell());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->out,
            "Dry run: 6 labels, each a job of its own; nothing was printed or written.\n");
}

const tagsmith::stock::Stock& letter_2x5() {
  // The result refers to an element of the list walked here, so that list must outlive the call. A
  // missing name throws, which GoogleTest reports as a failure of the calling test.
  for (const auto& stock : tagsmith::stock::builtin_stock()) {
    if (stock.name == "letter-2x5") return stock;
  }
  throw std::logic_error("no letter-2x5");
}

// Ten cells a sheet: entries 1 to 3, four copies each, from cell 9 make
// 12 labels on 2 sheets (2, then 10).
TEST_F(LabelRuns, TheCellsAndPagesOfARunAreCheckedBeforeAnythingIsDrawn) {
  write_file("add.dta", testing_support::kBookAddDta);
  write_file("header.dta", testing_support::kBookHeaderDta);
  struct Case {
    const char* name;
    int start;
    const char* pages;
    const char* message;  // empty: a dry run, told
  };
  // Cells count from 1 to 10, so 11 is off the sheet. From cell 9 the first sheet has room for 2
  // of the 12 labels and the second takes 10, so a range from page 3 starts beyond the run.
  const Case cases[] = {
      {"cell past the sheet", 11, "", "--start must be a cell of the sheet: 1 to 10 on letter-2x5"},
      {"pages past the run", 9, "3-", "--pages 3-: the run makes 2 sheets of letter-2x5"},
      {"all of it", 9, "", ""},
      {"its second sheet", 9, "2", ""},
  };
  for (const Case& c : cases) {
    RunRequest request = entries({1, 2, 3}, 4);
    request.start = c.start;
    request.pages = c.pages;
    // Set for the refused cases too, so they show that a dry run still checks cells and pages.
    request.dry_run = true;
    const auto made = runs::sheets_of(request, letter_2x5(), {}, {}, progress, told.tell());
    if (*c.message != '\0') {
      ASSERT_FALSE(made) << c.name;
      EXPECT_EQ(made.error().kind, Error::Kind::wrong_use) << c.name;
      EXPECT_EQ(made.error().message, c.message) << c.name;
      continue;
    }
    ASSERT_TRUE(made) << c.name << ": " << made.error().message;
    // Two cases reach this point. With no pages chosen the report counts all 12 labels on 2
    // sheets; with page 2 it counts that sheet's 10 and names the choice.
    EXPECT_EQ(made->dry_run, std::string(c.pages).empty()
                                 ? "Dry run: 12 labels on 2 sheets of letter-2x5; nothing was "
                                   "printed or written.\n"
                                 : "Dry run: 10 labels on 1 sheet of letter-2x5 (--pages 2 of 2 "
                                   "sheets); nothing was printed or written.\n")
        << c.name;
  }
}

}  // namespace
