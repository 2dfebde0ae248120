#include "book_edits/book_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "store/datafiles.hpp"
#include "store/line_reader.hpp"
#include "store/paths.hpp"
#include "store/replace_file.hpp"

namespace tagsmith::book {
namespace {

// total is 0 for one record and for none; only the file tells them apart.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool address_file_has_lines() {
  LineReader reader(kAddressFile, LineReader::Mode::text);
  char piece[kFieldSize];
  return reader.read_piece(piece, kFieldSize - 1).consumed > 0;
}

SaveOutcome outcome_of(const AddressSave& save, const AddressFile& file) {
  SaveOutcome outcome;
  for (const auto& note : save.notes) {
    if (std::find(file.notes.begin(), file.notes.end(), note) == file.notes.end()) {
      outcome.notes.push_back(note);
    }
  }
  outcome.count = static_cast<std::size_t>(save.last_index) + 1;
  if (save.taken_in) {
    outcome.notes.push_back(std::string(kAddressFile) +
                            " was changed by another program meanwhile; its addresses are kept "
                            "and these follow them");
  }
  if (save.backed_up) {
    outcome.notes.push_back(std::string("the old ") + kAddressFile +
                            " held bytes the address table cannot carry; it is kept as " +
                            kAddressBackup);
  }
  if (!save.saved) {
    std::string problem = std::string(kAddressFile) + " was not saved: " + save.reason;
    if (!save.left_out.empty()) {
      problem = std::to_string(save.left_out.size()) +
                " of the addresses did not fit and were not saved (" + std::to_string(kMaxRecords) +
                " at most):";
      for (const auto& line : save.left_out) problem += " \"" + line + "\"";
    }
    outcome.error = Error{problem};
  }
  return outcome;
}

// The whole table holding `entries` from slot 0, the other slots empty.
std::vector<AddressRecord> table_of(const Entries& entries) {
  std::vector<AddressRecord> table(kTableSlots);
  for (auto& record : table) clear_record(record);
  std::copy(entries.begin(), entries.end(), table.begin());
  return table;
}

}  // namespace

AddressFile load_addresses() {
  AddressFile file;
  // One command, one wait: its load and its save share the 10 seconds.
  file.book.set_lock_wait(LockWait(LockWait::Scope::whole_command));
  const AddressLoad load = file.book.load();
  if (!load.refused.empty()) {
    throw Unreadable(std::string(kAddressFile) + " was not read: " + load.refused);
  }
  // Read without the lock, it might be half a save: not used.
  if (!load.unlocked.empty()) {
    throw Unreadable(std::string(kAddressFile) + " was not read: " + load.unlocked);
  }
  file.notes = load.notes;
  file.last_index = load.last_index;
  file.cut = load.cut;
  file.loaded = load;
  if (address_file_has_lines()) {
    file.entries.assign(file.book.records(), file.book.records() + load.last_index + 1);
  }
  return file;
}

AddressRecord load_header(std::vector<std::string>& notes) {
  AddressRecord header;
  const HeaderLoad load = tagsmith::load_header(&header);
  if (!load.refused.empty()) {
    throw Unreadable(std::string(kHeaderFile) + " was not read: " + load.refused);
  }
  if (!load.unlocked.empty()) {
    throw Unreadable(std::string(kHeaderFile) + " was not read: " + load.unlocked);
  }
  notes = load.notes;
  return header;
}

AddressRecord load_header() {
  std::vector<std::string> notes;
  return load_header(notes);
}

std::optional<std::string> missing_header() {
  struct stat st {};
  if (::lstat(kHeaderFile, &st) == 0 || errno != ENOENT) return std::nullopt;
  return std::string("there is no ") + kHeaderFile +
         " in the current directory: the FROM block is empty"
         " (tagsmith header --set L1 L2 L3 L4 L5 writes one)";
}

SaveOutcome append_addresses(AddressFile& file, const Entries& records) {
  // The empty file's slot 0 is taken by the first record, so the table is
  // a new one rather than the loaded one grown.
  if (file.entries.empty()) {
    // Another program's first save came first: ours go after its records.
    const AddressSave save = file.book.replace_if_unchanged(
        table_of(records).data(), static_cast<int>(records.size()) - 1, file.loaded);
    if (!save.changed_meanwhile) return outcome_of(save, file);
    file = load_addresses();
    if (file.entries.empty()) return replace_addresses(file, records);
  }
  const auto first = static_cast<std::size_t>(file.last_index) + 1;
  std::copy(records.begin(), records.end(), file.book.records() + first);
  const int last_index = file.last_index + static_cast<int>(records.size());
  return outcome_of(file.book.save(last_index), file);
}

SaveOutcome replace_addresses(AddressFile& file, const Entries& entries) {
  const std::vector<AddressRecord> table = table_of(entries);
  const AddressSave save = file.book.replace_if_unchanged(
      table.data(), static_cast<int>(entries.size()) - 1, file.loaded);
  if (save.changed_meanwhile) {
    SaveOutcome outcome;
    outcome.error = Error{save.reason};
    outcome.changed_meanwhile = true;
    return outcome;
  }
  SaveOutcome outcome = outcome_of(save, file);
  if (entries.empty()) outcome.count = 0;
  return outcome;
}

Result<> save_header(const AddressRecord& header) {
  const HeaderSave save = writehead(&header);
  if (save.saved) return {};
  return failure(std::string(kHeaderFile) + " was not saved: " + save.reason);
}

Result<> check_not_data_file(const std::string& path) {
  // Every name on the way, link by link: a link named add.dta is a book too.
  std::vector<std::string> names{path};
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(names.back().c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(names.back().c_str(), link.data(), link.size() - 1);
    if (length < 0) break;
    link.resize(static_cast<std::size_t>(length));
    std::string folder = directory_of(names.back());
    names.push_back(link.front() == '/' || folder == "." ? link : folder.append("/").append(link));
  }
  const std::string& end = names.back();
  for (const char* name : {kAddressFile, kHeaderFile}) {
    const std::string what = name == kHeaderFile ? "the FROM header" : "the address book";
    // The current folder's own file, through any name or link; or, while it
    // does not exist yet, its name in this directory.
    if (same_file(end, name) || (base_name(end) == name && same_file(directory_of(end), "."))) {
      return failure("refused: " + path + " is " + (path == name ? what : name + (", " + what)) +
                     " itself");
    }
    // Any other folder's: by its name anywhere on the way, or the file
    // itself under another name there.
    const std::string own = directory_of(end).append("/").append(name);
    std::string found;
    for (const std::string& step : names) {
      if (base_name(step) == name) found = step;
    }
    if (found.empty() && same_file(end, own)) found = own;
    if (found.empty()) continue;
    const bool exists = ::access(found.c_str(), F_OK) == 0;
    std::string told = "refused: " + path + (exists ? " is " : " would be ");
    if (found != path) told += found + ", ";
    told += what + " of the folder " + directory_of(found);
    return failure(told);
  }
  return {};
}

}  // namespace tagsmith::book
