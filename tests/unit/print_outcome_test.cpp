// What the user is told after a label leaves: the job's state read, the
// printer timeout setting, the list screen's sending line and the message
// screen that drops keys typed before it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/conio.hpp"
#include "platform/platform.hpp"
#include "print/cups/job_state.hpp"
#include "print/print_settings.hpp"
#include "print/printer.hpp"
#include "print/printer_timeout.hpp"
#include "screens/browser.hpp"
#include "screens/message.hpp"
#include "store/address_record.hpp"
#include "support/platform_parts.hpp"
#include "support/screen_text.hpp"

namespace tagsmith {
namespace {

using testing_support::trimmed_row;

struct JobCase {
  // It becomes part of the gtest test name, so it must be unique in the table and hold only
  // letters and digits.
  const char* name;
  // Filled in order: job-state, the job's reasons, the job's message, printer-state, the printer's
  // message, and a flag that is true in every row. In HeldForRetry the message "jammed" wins over
  // the reason keyword beside it.
  JobStatus status;
  // True when the time to look is up. It turns the same status into another verdict: job-state 5
  // with "job-printing" is undecided while false and on_its_way once true.
  bool final;
  JobVerdict verdict;
  const char* what;  // null: no message
  // Compared only when what is set, so the rows without a message leave both null.
  const char* why;
};

// IPP job-state: 3 pending, 4 held, 5 processing, 6 stopped, 7 canceled,
// 8 aborted, 9 completed; printer-state: 3 idle, 4 processing, 5 stopped.
const JobCase kJobCases[] = {
    {"Completed", {9, "", "", 3, "", true}, false, JobVerdict::fine, nullptr, nullptr},
    {"PendingOnAnIdlePrinterIsAskedAgain",
     {3, "", "", 3, "", true},
     false,
     JobVerdict::undecided,
     nullptr,
     nullptr},
    // Not printed yet when the time to look is up: on its way, never
    // "printed".
    {"QueuedBehindOthersAtTheEnd",
     {3, "", "", 4, "", true},
     true,
     JobVerdict::on_its_way,
     "The label is on its way to the printer.",
     "the job is queued"},
    {"PrintingAtTheEnd",
     {5, "job-printing", "", 4, "", true},
     true,
     JobVerdict::on_its_way,
     "The label is on its way to the printer.",
     "the printer is printing it"},
    {"PrintingBeforeTheEndIsAskedAgain",
     {5, "job-printing", "", 4, "", true},
     false,
     JobVerdict::undecided,
     nullptr,
     nullptr},
    {"HeldIsToldInWords",
     {4, "job-hold-until-specified", "", 3, "", true},
     false,
     JobVerdict::waiting,
     "The label is waiting to be printed.",
     "the job is held until someone releases it"},
    {"HeldForAPassword",
     {4, "cups-held-for-authentication", "", 3, "", true},
     false,
     JobVerdict::waiting,
     "The label is waiting to be printed.",
     "the job is held until a password is given"},
    {"StoppedWithReasonsOnly",
     {6, "job-stopped, printer-stopped", "", 5, "", true},
     false,
     JobVerdict::waiting,
     "The label is waiting to be printed.",
     "the job is stopped; the printer is stopped"},
    {"PausedQueue",
     {3, "", "", 5, "out of labels", true},
     false,
     JobVerdict::waiting,
     "The label is waiting to be printed.",
     "out of labels"},
    {"StoppedPrinterWithoutWords",
     {3, "", "", 5, "", true},
     false,
     JobVerdict::waiting,
     "The label is waiting to be printed.",
     "the printer is stopped"},
    {"WaitingForRetryWithReasonsOnly",
     {4, "resources-are-not-ready", "", 3, "", true},
     false,
     JobVerdict::waiting,
     "The label is waiting to be printed.",
     "the printer is not ready for it yet"},
    {"HeldForRetry",
     {4, "job-hold-until-specified", "jammed", 3, "", true},
     false,
     JobVerdict::waiting,
     "The label is waiting to be printed.",
     "jammed"},
    {"JobStopped",
     {6, "", "", 5, "cover open", true},
     false,
     JobVerdict::waiting,
     "The label is waiting to be printed.",
     "cover open"},
    {"Aborted",
     {8, "aborted-by-system", "jammed", 3, "", true},
     false,
     JobVerdict::failed,
     "The label was not printed.",
     "jammed"},
    {"AbortedWithOnlyReasons",
     {8, "aborted-by-system", "", 3, "", true},
     false,
     JobVerdict::failed,
     "The label was not printed.",
     "aborted-by-system"},
    {"Cancelled",
     {7, "", "", 3, "", true},
     true,
     JobVerdict::failed,
     "The label was not printed.",
     "the job was cancelled"},
};

class JudgeJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(JudgeJob, Verdict) {
  const JobCase& c = GetParam();
  // The judgement depends on the status and the flag alone, so the table needs no print service or
  // clock.
  const JobJudgement got = judge_job(c.status, c.final);
  EXPECT_EQ(got.verdict, c.verdict);
  // Checks both directions, a missing message and an unwanted one. It has to be an ASSERT, because
  // the lines below dereference news.
  ASSERT_EQ(got.news.has_value(), c.what != nullptr);
  if (c.what != nullptr) {
    EXPECT_EQ(got.news->what, c.what);
    EXPECT_EQ(got.news->why, c.why);
  }
}

// The generator names each test after its row, so a failure reads
// States/JudgeJob.Verdict/PausedQueue instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(States, JudgeJob, ::testing::ValuesIn(kJobCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JobReasons, KnownKeywordsInWordsOthersAsTheyAre) {
  EXPECT_EQ(reasons_in_words("job-hold-until-specified"),
            "the job is held until someone releases it");
  // Both keywords have the same wording, and it is told once rather than twice.
  EXPECT_EQ(reasons_in_words("printer-stopped, printer-stopped-partly"), "the printer is stopped");
  // Keywords arrive separated by commas and leave joined by semicolons; one that is not known
  // passes through unchanged instead of being lost.
  EXPECT_EQ(reasons_in_words("job-incoming, some-new-keyword"),
            "the print service is still receiving the job; some-new-keyword");
  EXPECT_EQ(reasons_in_words(""), "");
  // The keyword a job left for a retry carries.
  EXPECT_EQ(reasons_in_words("resources-are-not-ready"), "the printer is not ready for it yet");
  EXPECT_EQ(reasons_in_words("job-queued, resources-are-not-ready"),
            "the job is queued; the printer is not ready for it yet");
  // Both calls use job-state 3 and differ only in the reason, so it is the keyword that decides
  // and not the state.
  EXPECT_TRUE(still_incoming({3, "job-incoming", "", 3, "", true}));
  EXPECT_FALSE(still_incoming({3, "job-queued", "", 3, "", true}));
}

// Sets TAGSMITH_PRINTER_TIMEOUT for one test and puts the old value back.
class TimeoutSetting {
 public:
  explicit TimeoutSetting(const char* value) {
    // The old value is copied into a string before the variable is changed, since setenv may
    // invalidate the pointer getenv returned.
    if (const char* old = std::getenv(kName)) old_ = old;
    if (value != nullptr) {
      ::setenv(kName, value, 1);
    } else {
      ::unsetenv(kName);
    }
  }
  ~TimeoutSetting() {
    // An empty old_ means the variable was not set before, so it is removed again; a variable that
    // was set to "" holds a value and is put back as "".
    if (old_) {
      ::setenv(kName, old_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  // A copy would restore the variable a second time, perhaps after another test had changed it.
  TimeoutSetting(const TimeoutSetting&) = delete;
  TimeoutSetting& operator=(const TimeoutSetting&) = delete;

 private:
  static constexpr const char* kName = "TAGSMITH_PRINTER_TIMEOUT";
  std::optional<std::string> old_;
};

TEST(PrinterTimeout, SettingAndItsDefault) {
  using std::chrono::milliseconds;
  // Seconds in, milliseconds out, fractions allowed: "0.5" gives 500. Zero, negative numbers, nan,
  // inf, "1e9" and text with anything after the number, as in "5s", all fall back to 30000, while
  // a full day, "86400", is accepted.
  const struct {
    const char* value;
    long long ms;
  } cases[] = {
      {nullptr, 30000}, {"", 30000},    {"5", 5000},         {"0.5", 500},  {"120", 120000},
      {"0", 30000},     {"-3", 30000},  {"abc", 30000},      {"5s", 30000}, {"nan", 30000},
      {"inf", 30000},   {"1e9", 30000}, {"86400", 86400000},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so the old value is back before the next case sets its own.
    const TimeoutSetting setting(c.value);
    EXPECT_EQ(read_print_settings().settings.timeout, milliseconds(c.ms))
        << (c.value ? c.value : "(unset)");
  }
  EXPECT_EQ(timeout_text(milliseconds(30000)), "30 s");
  // 1500 ms is not a whole number of seconds, so it is shown in milliseconds rather than rounded.
  EXPECT_EQ(timeout_text(milliseconds(1500)), "1500 ms");
}

// Keys typed ahead; discarding drops them, and records what the screen
// showed at that moment.
class TypeaheadKeys final : public conio::KeySource {
 public:
  std::optional<conio::Key> next_key() override {
    // Running out of keys throws instead of waiting, so a screen that asks for one key too many
    // ends the test rather than hanging it.
    if (keys.empty()) throw conio::InputEnded(conio::EndReason::end_of_input);
    const std::uint8_t key = keys.front();
    keys.pop_front();
    return conio::Key{key, false};
  }
  void discard_typed() override {
    keys.clear();
    // Stores a copy, since the console's screen goes on changing afterwards. The number of copies
    // also tells how often typed keys were discarded.
    screens_at_discard.push_back(conio::current().screen);
  }
  std::deque<std::uint8_t> keys;
  std::vector<conio::Screen> screens_at_discard;
};

// Makes its own console the current one for as long as it lives, fed from keys. A test fills keys
// before it calls the screen under test and reads screen() afterwards.
class TypeaheadConsole {
 public:
  TypeaheadConsole() : installed_(testing_support::with_console(&console_)) {
    console_.keys = &keys;
  }
  // The console points at this object's keys and the platform at this object's console; a copy
  // would still point into the original.
  TypeaheadConsole(const TypeaheadConsole&) = delete;
  TypeaheadConsole& operator=(const TypeaheadConsole&) = delete;
  TypeaheadKeys keys;
  conio::Screen& screen() { return console_.screen; }

 private:
  conio::Console console_;
  // Declared last, so it is destroyed first, while the console it was given a pointer to still
  // exists.
  ScopedPlatform installed_;
};

TEST(MessageScreen, KeysTypedBeforeItAppearedAreDropped) {
  TypeaheadConsole console;
  console.keys.keys = {'x', ' ', '\r'};
  // Any of the three waiting keys would have satisfied the prompt and let the call return. The
  // throw shows they were gone and that the screen then asked for a new one.
  EXPECT_THROW(conio::message_screen("The label was not printed.", "the printer is jammed"),
               conio::InputEnded);
  ASSERT_EQ(console.keys.screens_at_discard.size(), 1u);
  const conio::Screen& shown = console.keys.screens_at_discard[0];
  // The rows come from the copy taken at the discard, so they show the message was already drawn
  // when the keys were dropped, not just afterwards.
  EXPECT_EQ(trimmed_row(shown, 10), "         The label was not printed.");
  EXPECT_EQ(trimmed_row(shown, 12), "         the printer is jammed");
  EXPECT_EQ(trimmed_row(shown, 16), "         Press any key to continue.");
}

// A printer that looks at the screen when the label is handed over.
class WatchingPrinter final : public PrinterStream {
 public:
  void put(const tagsmith::Label&) override {}
  Result<> end_label() override { return {}; }
  Delivery deliver_label() override {
    // Copied during the call, because the sending line has to be on screen while the label is
    // being handed over and later drawing may replace it.
    screen_at_delivery = conio::current().screen;
    // With news set the delivery fails and carries that text as its error; without it the label
    // counts as delivered.
    if (news) return tl::unexpected(*news);
    return {};
  }
  std::optional<UndeliveredLabel> news;
  std::optional<conio::Screen> screen_at_delivery;
};

// One row of the test below. Inside WatchingPrinter, above, the same name is the return type of
// deliver_label; from here on it means this struct in this namespace.
struct Delivery {
  std::optional<UndeliveredLabel> news;
  std::vector<std::string> message_rows;  // rows 10 and 12 after; empty: no message
};

TEST(ListScreen, SendingLineThenWhatBecameOfTheLabel) {
  AddressRecord addresses[kTableSlots]{};
  AddressRecord header{};
  for (AddressRecord& f : addresses) clear_record(f);
  clear_record(header);
  const Delivery cases[] = {
      {std::nullopt, {}},
      {UndeliveredLabel{"The label is waiting to be printed.", "out of labels"},
       {"         The label is waiting to be printed.", "         out of labels"}},
      {UndeliveredLabel{"The printer is not taking data.", "It took nothing for 30 s."},
       {"         The printer is not taking data.", "         It took nothing for 30 s."}},
  };
  for (const Delivery& c : cases) {
    // A new console and printer for each case, so no screen copy or leftover key from the previous
    // one is counted.
    TypeaheadConsole console;
    WatchingPrinter printer;
    printer.news = c.news;
    // The whole input: enough to have a label sent, with nothing left for a message screen to
    // read.
    console.keys.keys = {'1', '\r'};
    bool ended = false;
    try {
      browse_and_print({printer, double_line_glyphs}, addresses, 0, &header);
    } catch (const conio::InputEnded&) {
      // Tells the two ways out apart: true if a key was asked for after these two were used up,
      // false if browse_and_print returned by itself.
      ended = true;
    }
    // Also proves that the label was handed over at all; without that there would be no screen to
    // look at.
    ASSERT_TRUE(printer.screen_at_delivery.has_value());
    EXPECT_EQ(trimmed_row(*printer.screen_at_delivery, 25), "Sending the label to the printer...");
    if (c.message_rows.empty()) {
      EXPECT_FALSE(ended) << "a printed label must cost no key press";
      // No discard means no message screen came up, so keys typed ahead survive a label that went
      // well.
      EXPECT_TRUE(console.keys.screens_at_discard.empty());
    } else {
      EXPECT_TRUE(ended);  // the message waits for a key, and none is left
      ASSERT_EQ(console.keys.screens_at_discard.size(), 1u);
      // The live screen is read after the call has ended, so the message must still be standing
      // there when the keys run out.
      EXPECT_EQ(trimmed_row(console.screen(), 10), c.message_rows[0]);
      EXPECT_EQ(trimmed_row(console.screen(), 12), c.message_rows[1]);
    }
  }
}

}  // namespace
}  // namespace tagsmith
