#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/settings.hpp"
#include "result/result.hpp"
#include "store/address_record.hpp"
#include "store/file_lock.hpp"

namespace tagsmith {

// The store reads and writes; it shows nothing. What happened comes back,
// and the screens decide what to tell the user.

// What a load of add.dta found.
struct AddressLoad {
  int last_index = 0;      // index of the last record in use, at most 39
  bool cut = false;        // the file holds more records than the table takes
  bool dropped = false;    // bytes the table cannot carry (NULs, lone CRs, data after a Ctrl-Z)
  std::uint64_t hash = 0;  // of the records read; 0 for a file without a line
  std::string refused;     // why add.dta was not read (it is not a regular file)
  std::string unlocked;    // why it was read without its lock (another program keeps it)
  std::vector<std::string> notes;  // what else was found beside it, to be told
};

// What a save of add.dta did.
struct AddressSave {
  bool saved = false;                 // add.dta now holds the table
  std::string reason;                 // why not ("write: No space left on device")
  int last_index = 0;                 // index of the last record in use afterwards
  bool taken_in = false;              // records another program saved meanwhile came first
  bool backed_up = false;             // the old file, holding what the table cannot, is add.dta.bak
  std::vector<std::string> left_out;  // first lines of our records that did not fit
  bool changed_meanwhile = false;     // add.dta no longer held what was loaded: nothing written
  std::vector<std::string> notes;     // what else was found beside it, to be told
};

// What a look at add.dta between two screens did.
struct AddressReload {
  bool changed = false;  // another program changed the file; the table is the file's now
  int last_index = 0;
  std::vector<std::string> left_out;  // unsaved records of ours that no longer fit
  std::string unlocked;               // why it was read without its lock (another program keeps it)
};

struct HeaderSave {
  bool saved = false;
  std::string reason;
  std::vector<std::string> notes;
};

struct HeaderLoad {
  std::string refused;   // why header.dta was not read
  std::string unlocked;  // why it was read without its lock
  std::vector<std::string> notes;
};

// Work that a failed save left only in memory.
struct Unsaved {
  std::string file;
  std::string reason;
  int records = 0;  // completed address records not on disk (0 for the header)
};

// Fills `header` from header.dta (binary: only LF ends a line). Fields that
// no line fills hold the empty line; lines after the fifth are not used.
// A load writes nothing while no save is under way: it takes the lock,
// within `wait`, only when a save runs or the file changed as it was read.
void loadhead(AddressRecord* header);
HeaderLoad load_header(AddressRecord* header);
HeaderLoad load_header(AddressRecord* header, LockWait& wait);

// Fills a table of kTableSlots records from add.dta (text: CR dropped, Ctrl-Z
// ends the data); `total` is the index of the last record in use, at most
// 39. Remembers nothing: for a program that only reads.
AddressLoad load_addresses(AddressRecord* addresses);
AddressLoad load_addresses(AddressRecord* addresses, LockWait& wait);

// Every record of add.dta, however many it holds (the table takes 40),
// read as the load reads them and handed to `each` in turn until it
// returns false. Returns the records handed over, or why the file's lock
// could not be had.
Result<std::size_t> each_address(const std::function<bool(const AddressRecord&)>& each);

// Replaces header.dta with the five header lines, LF-terminated. A lock
// broken under the save is found before the file is replaced: the save is
// made again.
HeaderSave writehead(const AddressRecord* header);
HeaderSave writehead(const AddressRecord* header, LockWait& wait);

// One program's address table, the index of its last record in use, and
// what its last load and save saw of add.dta: how a save tells the records
// of another program from its own, and what is still only in memory at
// the end. Tied to the folder that was the working directory when it was
// made, held open, so that a folder renamed meanwhile, or deeper than a
// path can name, is still the same folder.
class AddressBook {
 public:
  AddressBook();
  ~AddressBook();
  AddressBook(AddressBook&& other) noexcept;
  AddressBook& operator=(AddressBook&& other) noexcept;
  AddressBook(const AddressBook&) = delete;
  AddressBook& operator=(const AddressBook&) = delete;

  // How its loads and saves wait for another program's lock.
  void set_lock_wait(LockWait wait) { wait_ = std::move(wait); }

  AddressRecord* records() { return table_.data(); }  // kTableSlots records
  const AddressRecord* records() const { return table_.data(); }
  int last() const { return last_; }
  void set_last(int last) { last_ = last; }

  // Fills the table from add.dta, as load_addresses does, and remembers it.
  AddressLoad load();

  // Saves records 0 to `last`, each stored newline as CR LF, under the
  // file's lock. When another program changed add.dta since this book last
  // read or wrote it, our records that are not on disk yet go after the
  // file's records, and the table becomes what was written. A file longer
  // than the table is never written shorter; one holding bytes the table
  // cannot carry is first kept as add.dta.bak. last() is the result's total
  // afterwards.
  AddressSave save(int last);

  // Makes `records` 0 to `last` (none for -1) the whole of add.dta, and the
  // table, provided the file still holds what `loaded` found; checked under
  // the same lock as the write, so no other program's save can land in
  // between. A file longer than the table is not replaced; one holding
  // bytes the table cannot carry is first kept as add.dta.bak.
  AddressSave replace_if_unchanged(const AddressRecord* records, int last,
                                   const AddressLoad& loaded);

  // When another program changed add.dta, the table becomes the file's
  // records followed by ours that are not saved yet.
  AddressReload reload();

  // writehead, remembered for unsaved_work.
  HeaderSave save_header(const AddressRecord& header);

  // Saves that failed and were not followed by one that succeeded.
  std::vector<Unsaved> unsaved_work() const;

 private:
  bool in_its_folder() const;
  bool disk_matches(int last) const;
  void note_on_disk(int on_disk, int total);
  AddressSave write(int last);
  AddressSave write_once(int last, bool& lost);
  AddressSave replace_once(const AddressRecord* records, int last, const AddressLoad& loaded,
                           bool& lost);

  int folder_ = -1;  // the folder's descriptor
  std::array<AddressRecord, kTableSlots> table_{};
  int last_ = 0;
  // Records 0 to on_disk_ of the table are the file's, when disk_known_.
  bool disk_known_ = false;
  int on_disk_ = -1;
  std::uint64_t known_hash_ = 0;  // of records 0 to on_disk_: is it the same table?
  int unsaved_ = 0;               // completed records not on disk
  std::string address_failure_;
  std::string header_failure_;
  LockWait wait_;
};

// File names, in the current directory.
inline constexpr const char* kAddressFile = settings::kAddressFile;
inline constexpr const char* kAddressBackup = "add.dta.bak";
inline constexpr const char* kHeaderFile = settings::kHeaderFile;

}  // namespace tagsmith
