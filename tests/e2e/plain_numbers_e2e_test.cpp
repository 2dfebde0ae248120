// Every number on tagsmith's command line is plain decimal: "010" is not
// octal 8, "0X1F" not hex 31. Anything else is refused, naming the option,
// with status 2 and nothing done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "e2e/harness/address_file.hpp"
#include "e2e/harness/command.hpp"
#include "e2e/harness/companion.hpp"
#include "e2e/harness/pty_session.hpp"
#include "support/folder_files.hpp"

namespace {

using testing_support::Command;
using testing_support::CommandResult;
using testing_support::TempDir;

// 31 entries, so that octal 010 and hex 0X1F would each name one.
std::string address_book() {
  std::string bytes;
  for (int i = 1; i <= 31; ++i)
    bytes +=
        testing_support::record_bytes(testing_support::named_record("PERSON" + std::to_string(i)));
  return bytes;
}

void write_files(const TempDir& dir) {
  testing_support::write_files(dir, "FROM\n\n\n\n\n", address_book());
}

using testing_support::tagsmith;

// A command line with one number in it, "@" where the number goes, and the
// name the refusal must give.
struct NumberSlot {
  const char* name;
  std::vector<std::string> args;
  const char* option;
};

void PrintTo(const NumberSlot& s, std::ostream* os) { *os << s.name; }

std::vector<std::string> with_value(const std::vector<std::string>& args, const std::string& v) {
  std::vector<std::string> out;
  for (const std::string& a : args) {
    if (a == "@") {
      out.push_back(v);
    } else if (a == "@,10") {
      out.push_back(v + ",10");
    } else {
      out.push_back(a);
    }
  }
  return out;
}

const NumberSlot kWholeSlots[] = {
    {"DeleteEntry", {"delete", "@"}, "N:"},
    {"DeleteSecondEntry", {"delete", "2", "@"}, "N:"},
    {"EditEntry", {"edit", "@", "--line", "1", "NEW"}, "N:"},
    {"EditLine", {"edit", "1", "--line", "@", "NEW"}, "--line:"},
    {"PrintEntry", {"print", "@"}, "N:"},
    {"PrintCopies", {"print", "--copies", "@", "1"}, "--copies:"},
    {"PreviewEntry", {"preview", "@"}, "N:"},
    {"PreviewStart",
     {"preview", "--stock", "letter-2x5", "--start", "@", "1", "-o", "s.pdf"},
     "--start:"},
    {"PreviewCopies",
     {"preview", "--stock", "letter-2x5", "--copies", "@", "1", "-o", "s.pdf"},
     "--copies:"},
    {"PrintStart", {"print", "--stock", "letter-2x5", "--start", "@", "1"}, "--start:"},
};

const NumberSlot kDecimalSlots[] = {
    {"RenderDpi", {"render", "--dpi", "@", "-o", "a.png", "add.dta"}, "--dpi:"},
    {"PreviewDpi", {"preview", "--dpi", "@", "-o", "a.png", "1"}, "--dpi:"},
    {"StockDpi", {"stock", "--test", "letter-2x5", "--dpi", "@", "-o", "a.png"}, "--dpi:"},
    {"PreviewAt", {"preview", "--paper", "a4", "--at", "@,10", "-o", "a.pdf", "1"}, "--at:"},
};

// Octal, hex, binary, exponents, signs, spaces, points, nothing, too large.
const char* const kNotWhole[] = {"010", "0X1F", "0x10", "0b11", "1e2", "+3",
                                 " 3",  "3 ",   "3.0",  "",     "-1",  "99999999999999999999",
                                 "1,5", "٣",    "three"};
const char* const kNotDecimal[] = {"010", "0X1F", "0x10", "1e2", "+3",  " 3",    "",      "-1",
                                   "1.",  ".5",   "nan",  "inf", "2/3", "0x1p4", "150dpi"};

class NotWhole : public ::testing::TestWithParam<std::tuple<NumberSlot, const char*>> {};
class NotDecimal : public ::testing::TestWithParam<std::tuple<NumberSlot, const char*>> {};

void expect_refused(const NumberSlot& slot, const std::string& value) {
  TempDir dir;
  write_files(dir);
  const CommandResult r = tagsmith(dir, with_value(slot.args, value));
  EXPECT_TRUE(r.status.exited);
  EXPECT_EQ(r.status.code, 2) << r.err;
  EXPECT_NE(r.err.find(slot.option), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(value), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.read("add.dta"), address_book());
  for (const char* made : {"a.png", "a.pdf", "s.pdf"}) {
    EXPECT_NE(::access(dir.file(made).c_str(), F_OK), 0) << made;
  }
}

TEST_P(NotWhole, RefusedByName) {
  expect_refused(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

TEST_P(NotDecimal, RefusedByName) {
  expect_refused(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

std::string case_name(const std::tuple<NumberSlot, const char*>& c, std::size_t index) {
  return std::string(std::get<0>(c).name) + "_" + std::to_string(index);
}

INSTANTIATE_TEST_SUITE_P(Options, NotWhole,
                         ::testing::Combine(::testing::ValuesIn(kWholeSlots),
                                            ::testing::ValuesIn(kNotWhole)),
                         [](const auto& info) { return case_name(info.param, info.index); });
INSTANTIATE_TEST_SUITE_P(Options, NotDecimal,
                         ::testing::Combine(::testing::ValuesIn(kDecimalSlots),
                                            ::testing::ValuesIn(kNotDecimal)),
                         [](const auto& info) { return case_name(info.param, info.index); });

// The numbers that are plain decimal mean what they say.
TEST(PlainNumbers, TenIsTenAndThirtyOneIsThirtyOne) {
  TempDir dir;
  write_files(dir);
  const CommandResult r = tagsmith(dir, {"delete", "10", "31"});
  ASSERT_EQ(r.status.code, 0) << r.err;
  EXPECT_NE(r.out.find("Deleted entry 10: PERSON10\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Deleted entry 31: PERSON31\n"), std::string::npos) << r.out;
  const auto records = testing_support::address_records(dir.read("add.dta"));
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 29u);
  EXPECT_EQ((*records)[7][0], "PERSON8");
  EXPECT_EQ((*records)[9][0], "PERSON11");
}

TEST(PlainNumbers, AFractionOfAMillimetreAndAResolutionAreTaken) {
  TempDir dir;
  write_files(dir);
  const CommandResult pdf =
      tagsmith(dir, {"preview", "--paper", "a4", "--at", "12.5,0", "-o", "a.pdf", "1"});
  EXPECT_EQ(pdf.status.code, 0) << pdf.err;
  const CommandResult png = tagsmith(dir, {"preview", "--dpi", "72.5", "-o", "a.png", "1"});
  EXPECT_EQ(png.status.code, 0) << png.err;
  EXPECT_EQ(dir.read("a.png").substr(1, 3), "PNG");
}

}  // namespace
