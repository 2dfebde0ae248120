// The cost of saving a full address table (40 records) beyond its fsyncs:
// the lock (its note and the thread that keeps it fresh), the re-read and
// comparison, the temporary file, its write, the check that the lock is
// still ours and the rename. The save's two fsyncs (the data file and its
// folder; the lock note is not flushed) are left out through the file seam
// (their cost is the disk's), and counted. The real save is timed too, for
// scale.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "store/datafiles.hpp"
#include "store/file_ops.hpp"

namespace {

int g_fsyncs = 0;
int counted_fsync(int) {
  ++g_fsyncs;
  return 0;
}

double median_us(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

std::vector<double> time_saves(tagsmith::AddressBook& book, int runs) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const tagsmith::AddressSave result = book.save(39);
    const auto end = std::chrono::steady_clock::now();
    if (!result.saved) {
      std::fprintf(stderr, "save failed: %s\n", result.reason.c_str());
      std::exit(2);
    }
    samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  return samples;
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "tagsmith-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) return 2;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  tagsmith::AddressBook book;
  tagsmith::AddressRecord* addresses = book.records();
  for (int r = 0; r < tagsmith::kTableSlots; ++r) {
    tagsmith::clear_record(addresses[r]);
    for (int k = 1; k <= 5; ++k) {
      std::snprintf(tagsmith::field(addresses[r], k), tagsmith::kFieldSize,
                    "Record %02d line %d of an address, long\n", r, k);
    }
  }
  book.save(39);
  book.load();  // a table the store knows, as in the program

  tagsmith::FileOps no_fsync = tagsmith::system_file_ops();
  no_fsync.fsync = counted_fsync;
  double beyond = 0;
  bool two_fsyncs = false;
  {
    tagsmith::Platform with_no_fsync = tagsmith::platform();
    with_no_fsync.files = &no_fsync;
    const tagsmith::ScopedPlatform ops(with_no_fsync);
    time_saves(book, 50);  // warm up
    g_fsyncs = 0;
    const int runs = 1000;
    beyond = median_us(time_saves(book, runs));
    std::printf(
        "save of 40 records with lock and re-read, data-file fsyncs left out: %.0f us median"
        " (%d left out a save, the data file's and its folder's; limit 1000 us)\n",
        beyond, g_fsyncs / runs);
    two_fsyncs = g_fsyncs == 2 * runs;
    std::printf("fsyncs a save: %.2f (target 2) %s\n", static_cast<double>(g_fsyncs) / runs,
                two_fsyncs ? "met" : "NOT MET");
  }
  const double with_fsync = median_us(time_saves(book, 50));
  std::printf("the same save with its fsyncs on this disk: %.0f us median\n", with_fsync);

  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  return beyond <= 1000 && two_fsyncs ? 0 : 1;
}
