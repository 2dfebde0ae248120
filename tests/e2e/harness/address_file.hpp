#pragma once
// add.dta as the end-to-end tests read it: records of five CR LF lines.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/harness/screens.hpp"

namespace testing_support {

// The records of a well-formed address file, or nothing when the bytes are
// not whole records of CR LF lines.
std::optional<std::vector<Lines>> address_records(const std::string& bytes);

// One record as the program writes it.
std::string record_bytes(const Lines& record);

// A record whose first line is `name` and whose other lines are empty.
Lines named_record(const std::string& name);

// From the menu: one record named `name` added as record number `count`
// (what the count line shows), answered "n", then back at the menu.
::testing::AssertionResult add_one(PtySession& s, const std::string& name, int count);

// Names in a folder that a save may leave for a while: its temporary files
// and the copy of a rewrite in place.
std::set<std::string> save_leftovers(const std::string& dir);

}  // namespace testing_support
