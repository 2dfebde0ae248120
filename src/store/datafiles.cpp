#include "store/datafiles.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "platform/read_all.hpp"
#include "result/result.hpp"
#include "store/file_lock.hpp"
#include "store/line_reader.hpp"
#include "store/replace_file.hpp"

namespace tagsmith {
namespace {

constexpr std::size_t kPiece = kFieldSize - 1;  // 40 characters a piece

// A piece that ends short of its 40 without a newline (the last line of a
// file, or one shortened by dropped NULs) gets one, so it prints whole and
// is written back as a line of its own; a piece of NULs alone is an empty
// line.
void end_line(char* line, std::size_t length) {
  if (length < kPiece && (length == 0 || line[length - 1] != '\n')) {
    line[length] = '\n';
    line[length + 1] = '\0';
  }
}

std::string address_bytes(const AddressRecord* addresses, int last_index) {
  std::string bytes;
  for (int record = 0; record <= last_index && record < kMaxRecords; ++record) {
    for (int k = 1; k <= 5; ++k) {
      for (const char* c = field(addresses[record], k); *c != '\0'; ++c) {
        if (*c == '\n') bytes.push_back('\r');
        bytes.push_back(*c);
      }
    }
  }
  return bytes;
}

std::uint64_t table_hash(const AddressRecord* addresses, int last) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : address_bytes(addresses, last)) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  return hash;
}

AddressLoad read_addresses(const std::string& path, AddressRecord* addresses) {
  for (int slot = 0; slot < kTableSlots; ++slot) clear_record(addresses[slot]);
  AddressLoad load;
  LineReader reader(path.c_str(), LineReader::Mode::text);
  int linec = 1;
  char piece[kFieldSize];
  bool any = false;
  for (;;) {
    const auto [consumed, length] = reader.read_piece(piece, kPiece);
    if (consumed == 0) break;
    any = true;
    if (linec == 6) {
      if (load.last_index == kMaxRecords - 1) {
        load.cut = true;
        break;
      }
      ++load.last_index;
      linec = 1;
    }
    end_line(piece, length);
    std::memcpy(field(addresses[load.last_index], linec), piece, kFieldSize);
    ++linec;
  }
  load.dropped = reader.dropped();
  // An empty file and one of five empty lines make the same table.
  load.hash = any ? table_hash(addresses, load.last_index) : 0;
  return load;
}

bool same_record(const AddressRecord& a, const AddressRecord& b) {
  for (int k = 1; k <= 5; ++k) {
    if (std::strcmp(field(a, k), field(b, k)) != 0) return false;
  }
  return true;
}

std::string first_line(const AddressRecord& record) {
  std::string line = record.line1;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// The bytes of a regular file, or why they could not be read.
Result<std::string> whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat st {};
  const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  int error = errno;
  std::string bytes;
  if (regular) {
    auto read = read_all(fd);
    if (read) bytes = std::move(*read);
    error = read ? 0 : read.error().error;
  }
  if (fd >= 0) ::close(fd);
  if (!regular || error != 0)
    return failure(std::string("read: ") + std::strerror(error != 0 ? error : EIO));
  return bytes;
}

// A data file held under its lock, with the housekeeping of earlier saves
// done. Without a lock (no right to take one) it is read all the same.
struct LockedFile {
  std::string target;
  std::optional<FileLock> lock;
  std::string reason;              // why there is no target or no lock
  bool refused = false;            // not a file we read or write (a FIFO, a directory)
  std::vector<std::string> notes;  // what the housekeeping found, to be told
};

LockedFile resolved(const char* name) {
  LockedFile file;
  auto target = save_target(name);
  if (!target) {
    file.reason = target.error().message;
    file.refused = file.reason.rfind("refused: ", 0) == 0;
    return file;
  }
  file.target = *target;
  return file;
}

void take_lock(LockedFile& file, bool for_save, LockWait& wait) {
  auto lock = FileLock::take(file.target, for_save, wait);
  if (!lock) {
    file.reason = lock.error().message;
    return;
  }
  file.lock = std::move(*lock);
  if (auto note = finish_interrupted_rewrite(file.target)) file.notes.push_back(*note);
}

LockedFile lock_file(const char* name, bool for_save, LockWait& wait) {
  LockedFile file = resolved(name);
  if (!file.target.empty()) take_lock(file, for_save, wait);
  return file;
}

bool there(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// No save is under way: none holds the lock file, no rewrite in place
// has its copy out (nor left the note that judged one, which the lock's
// holder clears).
bool no_save_under_way(const std::string& target) {
  const std::string copy = in_place_copy_name(target);
  return !there(exclusive_lock_name(target)) && !there(copy) && !there(copy + "-judged");
}

struct Seen {
  bool there = false;
  struct stat st {};
  bool same_as(const Seen& o) const {
    return there == o.there &&
           (!there || (st.st_dev == o.st.st_dev && st.st_ino == o.st.st_ino &&
                       st.st_size == o.st.st_size && st.st_mtim.tv_sec == o.st.st_mtim.tv_sec &&
                       st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec &&
                       st.st_ctim.tv_sec == o.st.st_ctim.tv_sec &&
                       st.st_ctim.tv_nsec == o.st.st_ctim.tv_nsec));
  }
};

Seen seen_now(const std::string& target) {
  Seen seen;
  seen.there = ::stat(target.c_str(), &seen.st) == 0;
  return seen;
}

// Reads `target` without writing anything: while no save is under way, and
// unchanged from before the read to after it, so never half a rewrite in
// place. A save on this machine is kept off meanwhile by a shared lock on
// the lock file (a lock, not a write). False: read again under the lock.
bool read_without_lock(const std::string& target, const std::function<void()>& read) {
  const int fd = ::open(lock_file_name(target).c_str(),
                        O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  bool quiet = true;
  if (fd >= 0) {
    struct flock shared {};
    shared.l_type = F_RDLCK;
    shared.l_whence = SEEK_SET;
    quiet = ::fcntl(fd, F_OFD_SETLK, &shared) == 0 || (errno != EAGAIN && errno != EACCES);
  }
  if (quiet) quiet = no_save_under_way(target);
  if (quiet) {
    const Seen before = seen_now(target);
    read();
    quiet = before.same_as(seen_now(target)) && no_save_under_way(target);
  }
  if (fd >= 0) ::close(fd);
  return quiet;
}

// A load: the file as no save left it half-done. The lock is taken only
// when a save is under way or the file changed as it was read; without
// lock files no save ever ran here. A lock that cannot be had is said.
LockedFile read_for_load(const char* name, LockWait& wait, const std::function<void()>& read) {
  LockedFile file = resolved(name);
  if (file.target.empty()) {
    read();
    return file;
  }
  if (read_without_lock(file.target, read)) return file;
  if (there(lock_file_name(file.target))) {
    take_lock(file, false, wait);
  }
  read();
  return file;
}

// How the file on disk relates to what we knew: `ours_from` is the first
// table record that the file does not hold yet.
struct Comparison {
  bool changed = false;
  int ours_from = 0;
};

// `known`: records 0 to it of the table are the file's as we last saw it;
// nullopt for a table not read or written here.
Comparison compare(const AddressRecord* addresses, int last_index, const AddressRecord* disk,
                   const AddressLoad& load, std::optional<int> known) {
  Comparison c;
  if (!known) {
    // Not a table read here: it is what is to be written.
    c.ours_from = 0;
    return c;
  }
  // The file holds our table's first records, at least those we knew of
  // (more when a save whose outcome we did not see went through).
  bool prefix = load.last_index >= *known && load.last_index <= last_index;
  for (int r = 0; prefix && r <= load.last_index; ++r) prefix = same_record(addresses[r], disk[r]);
  if (prefix) {
    c.ours_from = load.last_index + 1;
    return c;
  }
  c.changed = true;
  c.ours_from = *known + 1;
  return c;
}

// Asked just before the file is replaced: the lock is still ours.
CommitCheck still_ours(const LockedFile& file) {
  return [&file]() -> Result<> {
    if (file.lock && !file.lock->still_held()) return failure(lock_lost_reason(file.target));
    return {};
  };
}

// Replaces the locked file with records 0 to count2, first keeping the old
// file as add.dta.bak when it holds bytes the table cannot carry. The
// reason when either write failed.
Result<> write_table(const LockedFile& file, const AddressRecord* addresses, int last_index,
                     const AddressLoad& load, bool& backed_up) {
  if (load.dropped) {
    const Result<std::string> old_bytes = whole_file(file.target);
    struct stat st {};
    const mode_t mode = ::stat(file.target.c_str(), &st) == 0 ? (st.st_mode & 0666) : 0600;
    // A backup killed earlier left its temporary file; only the holder of
    // this lock makes them.
    if (const auto backup = save_target(kAddressBackup)) remove_stale_temporaries(*backup);
    const Result<> kept = old_bytes
                              ? replace_file(kAddressBackup, *old_bytes, mode, still_ours(file))
                              : tl::unexpected(old_bytes.error());
    if (!kept) return failure(std::string(kAddressBackup) + " " + kept.error().message);
    backed_up = true;
  }
  return replace_file(file.target, address_bytes(addresses, last_index), 0666, still_ours(file));
}

// A lock broken under a save: nothing was written, and the save is made
// again from the file as it is now.
bool lost_lock(const LockedFile& file) { return file.lock && !file.lock->still_held(); }
constexpr int kSaveAttempts = 3;

// The table becomes the file's records, then ours (slots `first` to `last`
// of it) after them, as far as the table takes them; those that do not fit
// are named. Returns the new index of the last record in use.
int merge_theirs_first(AddressRecord* addresses, int first, int last, const AddressRecord* disk,
                       const AddressLoad& load, std::vector<std::string>& left_out) {
  first = std::max(first, 0);
  const int count = std::max(0, last - first + 1);
  AddressRecord ours[kTableSlots];
  std::copy(addresses + first, addresses + first + count, ours);
  std::copy(disk, disk + kTableSlots, addresses);
  int in_use = load.last_index;
  for (int i = 0; i < count; ++i) {
    if (!load.cut && in_use < kMaxRecords - 1) {
      addresses[++in_use] = ours[i];
    } else {
      left_out.push_back(first_line(ours[i]));
    }
  }
  return in_use;
}

}  // namespace

void loadhead(AddressRecord* header) { load_header(header); }

HeaderLoad load_header(AddressRecord* header) {
  LockWait wait;
  return load_header(header, wait);
}

HeaderLoad load_header(AddressRecord* header, LockWait& wait) {
  HeaderLoad result;
  const LockedFile file = read_for_load(kHeaderFile, wait, [header] {
    clear_record(*header);
    LineReader reader(kHeaderFile, LineReader::Mode::binary);
    char piece[kFieldSize];
    for (int linec = 1; linec <= 5; ++linec) {
      const auto [consumed, length] = reader.read_piece(piece, kPiece);
      if (consumed == 0) break;
      end_line(piece, length);
      std::memcpy(field(*header, linec), piece, kFieldSize);
    }
  });
  result.notes = file.notes;
  if (file.refused) {
    clear_record(*header);
    result.refused = file.reason;
  } else if (!file.target.empty() && !file.lock && !file.reason.empty()) {
    result.unlocked = file.reason;
  }
  return result;
}

AddressLoad load_addresses(AddressRecord* addresses) {
  LockWait wait;
  return load_addresses(addresses, wait);
}

AddressLoad load_addresses(AddressRecord* addresses, LockWait& wait) {
  AddressLoad load;
  const LockedFile file = read_for_load(
      kAddressFile, wait, [&load, addresses] { load = read_addresses(kAddressFile, addresses); });
  if (file.refused) load.refused = file.reason;
  if (!file.target.empty() && !file.lock && !file.reason.empty()) load.unlocked = file.reason;
  load.notes = file.notes;
  return load;
}

Result<std::size_t> each_address(const std::function<bool(const AddressRecord&)>& each) {
  LockWait wait;
  LockedFile file = resolved(kAddressFile);
  if (!file.target.empty() && there(lock_file_name(file.target))) {
    take_lock(file, false, wait);
    if (!file.lock) return failure(file.reason);
  }
  LineReader reader(kAddressFile, LineReader::Mode::text);
  AddressRecord record{};
  clear_record(record);
  int linec = 1;
  std::size_t count = 0;
  char piece[kFieldSize];
  for (;;) {
    const auto [consumed, length] = reader.read_piece(piece, kPiece);
    if (consumed == 0) break;
    end_line(piece, length);
    std::memcpy(field(record, linec), piece, kFieldSize);
    if (++linec == 6) {
      ++count;
      if (!each(record)) return count;
      clear_record(record);
      linec = 1;
    }
  }
  // A last record of fewer than five lines is a record, as the load reads it.
  if (linec > 1) {
    ++count;
    each(record);
  }
  return count;
}

AddressBook::AddressBook() : folder_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  for (AddressRecord& record : table_) clear_record(record);
}

AddressBook::~AddressBook() {
  if (folder_ >= 0) ::close(folder_);
}

AddressBook::AddressBook(AddressBook&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      table_(other.table_),
      last_(other.last_),
      disk_known_(other.disk_known_),
      on_disk_(other.on_disk_),
      known_hash_(other.known_hash_),
      unsaved_(other.unsaved_),
      address_failure_(std::move(other.address_failure_)),
      header_failure_(std::move(other.header_failure_)),
      wait_(std::move(other.wait_)) {}

AddressBook& AddressBook::operator=(AddressBook&& other) noexcept {
  if (this != &other) {
    if (folder_ >= 0) ::close(folder_);
    folder_ = std::exchange(other.folder_, -1);
    table_ = other.table_;
    last_ = other.last_;
    disk_known_ = other.disk_known_;
    on_disk_ = other.on_disk_;
    known_hash_ = other.known_hash_;
    unsaved_ = other.unsaved_;
    address_failure_ = std::move(other.address_failure_);
    header_failure_ = std::move(other.header_failure_);
    wait_ = std::move(other.wait_);
  }
  return *this;
}

// The files are opened by name in the working directory: what was learnt
// holds while that is still the book's folder, whatever its path now.
bool AddressBook::in_its_folder() const {
  struct stat ours {};
  struct stat here {};
  return folder_ >= 0 && ::fstat(folder_, &ours) == 0 && ::stat(".", &here) == 0 &&
         ours.st_dev == here.st_dev && ours.st_ino == here.st_ino;
}

// The table is the one this book read or wrote here, perhaps with records
// added after those.
bool AddressBook::disk_matches(int last_index) const {
  return disk_known_ && in_its_folder() && on_disk_ <= last_index &&
         table_hash(table_.data(), on_disk_) == known_hash_;
}

void AddressBook::note_on_disk(int on_disk, int total) {
  disk_known_ = true;
  on_disk_ = on_disk;
  known_hash_ = table_hash(table_.data(), on_disk);
  unsaved_ = std::max(0, total - on_disk);
}

AddressLoad AddressBook::load() {
  AddressLoad load = load_addresses(table_.data(), wait_);
  address_failure_.clear();
  note_on_disk(load.last_index, load.last_index);
  last_ = load.last_index;
  return load;
}

AddressSave AddressBook::save(int last_index) {
  AddressSave result = write(last_index);
  last_ = result.last_index;
  return result;
}

AddressSave AddressBook::write(int last_index) {
  AddressSave result;
  for (int attempt = 1;; ++attempt) {
    bool lost = false;
    AddressSave once = write_once(last_index, lost);
    once.taken_in = once.taken_in || result.taken_in;
    once.backed_up = once.backed_up || result.backed_up;
    once.left_out.insert(once.left_out.begin(), result.left_out.begin(), result.left_out.end());
    for (const auto& note : result.notes) {
      if (std::find(once.notes.begin(), once.notes.end(), note) == once.notes.end()) {
        once.notes.push_back(note);
      }
    }
    unsaved_ += static_cast<int>(result.left_out.size());
    result = std::move(once);
    if (!lost || attempt == kSaveAttempts) return result;
    last_index = result.last_index;
  }
}

AddressSave AddressBook::write_once(int last_index, bool& lost) {
  AddressRecord* addresses = table_.data();
  AddressSave result;
  result.last_index = last_index;
  // Records of the table not on disk, should this save fail.
  auto unsaved_after_failure = [&](int last) {
    const int on_disk = disk_matches(last) ? on_disk_ : -1;
    unsaved_ = std::max(0, last - on_disk);
    address_failure_ = result.reason;
  };
  const LockedFile file = lock_file(kAddressFile, true, wait_);
  result.notes = file.notes;
  if (!file.lock) {
    result.reason = file.reason;
    unsaved_after_failure(last_index);
    return result;
  }
  AddressRecord disk[kTableSlots];
  const AddressLoad load = read_addresses(file.target, disk);
  const Comparison c =
      compare(addresses, last_index, disk, load,
              disk_matches(last_index) ? std::optional<int>(on_disk_) : std::nullopt);
  if (c.changed) {
    // The file's records first, then ours that it does not hold.
    const int last =
        merge_theirs_first(addresses, c.ours_from, last_index, disk, load, result.left_out);
    result.taken_in = true;
    last_index = last;
    result.last_index = last;
    note_on_disk(load.last_index, last_index);
  }
  if (load.cut && last_index <= load.last_index) {
    // Nothing of ours to add, and the file must not be written shorter.
    result.saved = result.left_out.empty();
    if (!result.saved) result.reason = "the address table is full";
    note_on_disk(load.last_index, last_index);
    unsaved_ += static_cast<int>(result.left_out.size());
    address_failure_ = result.reason;
    return result;
  }
  if (auto written = write_table(file, addresses, last_index, load, result.backed_up); !written) {
    result.reason = written.error().message;
    lost = lost_lock(file);
    unsaved_after_failure(last_index);
    return result;
  }
  result.saved = result.left_out.empty();
  if (!result.saved) result.reason = "the address table is full";
  note_on_disk(last_index, last_index);
  unsaved_ = static_cast<int>(result.left_out.size());
  address_failure_ = result.reason;
  return result;
}

AddressSave AddressBook::replace_if_unchanged(const AddressRecord* addresses, int last_index,
                                              const AddressLoad& loaded) {
  AddressSave result;
  for (int attempt = 1;; ++attempt) {
    bool lost = false;
    result = replace_once(addresses, last_index, loaded, lost);
    if (!lost || attempt == kSaveAttempts) return result;
  }
}

AddressSave AddressBook::replace_once(const AddressRecord* addresses, int last_index,
                                      const AddressLoad& loaded, bool& lost) {
  AddressSave result;
  result.last_index = last_index;
  const LockedFile file = lock_file(kAddressFile, true, wait_);
  result.notes = file.notes;
  if (!file.lock) {
    result.reason = file.reason;
    return result;
  }
  AddressRecord disk[kTableSlots];
  const AddressLoad now = read_addresses(file.target, disk);
  if (now.hash != loaded.hash || now.last_index != loaded.last_index || now.cut != loaded.cut ||
      now.dropped != loaded.dropped) {
    result.changed_meanwhile = true;
    result.reason = std::string(kAddressFile) + " changed since it was read";
    return result;
  }
  if (now.cut) {
    result.reason = "it holds more records than the table takes and is never written shorter";
    return result;
  }
  if (auto written = write_table(file, addresses, last_index, now, result.backed_up); !written) {
    result.reason = written.error().message;
    lost = lost_lock(file);
    return result;
  }
  result.saved = true;
  if (addresses != table_.data()) std::copy(addresses, addresses + kTableSlots, table_.begin());
  last_ = last_index;
  note_on_disk(last_index, last_index);
  address_failure_.clear();
  return result;
}

AddressReload AddressBook::reload() {
  AddressRecord* addresses = table_.data();
  const int total = last_;
  AddressReload result;
  result.last_index = total;
  if (!disk_matches(total)) return result;
  AddressRecord disk[kTableSlots];
  AddressLoad load;
  const LockedFile file = read_for_load(
      kAddressFile, wait_, [&load, &disk] { load = read_addresses(kAddressFile, disk); });
  if (!file.target.empty() && !file.lock && !file.reason.empty()) result.unlocked = file.reason;
  const Comparison c = compare(addresses, total, disk, load, on_disk_);
  if (!c.changed) {
    if (c.ours_from - 1 > on_disk_) note_on_disk(c.ours_from - 1, total);
    return result;
  }
  // The file's records, then ours still unsaved after them.
  const int last = merge_theirs_first(addresses, c.ours_from, total, disk, load, result.left_out);
  result.changed = true;
  result.last_index = last;
  last_ = last;
  note_on_disk(load.last_index, last);
  unsaved_ += static_cast<int>(result.left_out.size());
  return result;
}

HeaderSave writehead(const AddressRecord* header) {
  LockWait wait;
  return writehead(header, wait);
}

HeaderSave writehead(const AddressRecord* header, LockWait& wait) {
  std::string bytes;
  for (int k = 1; k <= 5; ++k) bytes += field(*header, k);
  for (int attempt = 1;; ++attempt) {
    HeaderSave result;
    const LockedFile file = lock_file(kHeaderFile, true, wait);
    result.notes = file.notes;
    if (!file.lock) {
      result.reason = file.reason;
    } else if (auto written = replace_file(file.target, bytes, 0666, still_ours(file)); !written) {
      result.reason = written.error().message;
      if (lost_lock(file) && attempt < kSaveAttempts) continue;
    } else {
      result.saved = true;
    }
    return result;
  }
}

HeaderSave AddressBook::save_header(const AddressRecord& header) {
  HeaderSave result = writehead(&header, wait_);
  header_failure_ = result.reason;
  return result;
}

std::vector<Unsaved> AddressBook::unsaved_work() const {
  std::vector<Unsaved> work;
  if (!address_failure_.empty() && unsaved_ > 0) {
    work.push_back({kAddressFile, address_failure_, unsaved_});
  }
  if (!header_failure_.empty()) work.push_back({kHeaderFile, header_failure_, 0});
  return work;
}

}  // namespace tagsmith
