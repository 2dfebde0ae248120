/*
 * Reads TOML stock files into Stock and StockAdjustment records, and gives up the whole result at
 * the first fault. load_stock_file opens and vets the file, then passes its text to
 * parse_stock_file, which goes through the top-level tables by line. The read_ helpers convert one
 * value or table and return a Fault that knows only its key and line; parse_stock_file adds the
 * file and table name. read_stock ends with check_geometry, which needs all the figures filled in
 * because it compares them with one another.
 */
#include "stock/stock_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/read_all.hpp"
#include "platform/settings.hpp"
#include "print/queue_settings.hpp"
#include "text/escaped.hpp"
#include "text/utf8.hpp"

namespace tagsmith::stock {
namespace {

// Published figures are rounded to a tenth of a millimetre.
constexpr double kTolerance = 0.1 * kPointsPerMm;

// A key listed here must also be read in read_stock, or it would be accepted and then ignored.
constexpr std::array<std::string_view, 10> kKeys = {
    "page", "label", "across", "down", "left", "top", "pitch_x", "pitch_y", "padding", "offset"};
// The keys without a usable default. Padding and offset are left out because Stock's own initial
// values serve when they are absent.
constexpr std::array<std::string_view, 8> kRequired = {"page", "label", "across",  "down",
                                                       "left", "top",   "pitch_x", "pitch_y"};

int line_of(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// A fault within one table. An empty optional of this type means success throughout the readers
// below.
struct Fault {
  std::string key;
  std::string what;
  int line = 0;
};

// Sets `out` only on success. A missing key has no node of its own, so its fault points at the
// line of the table.
std::optional<Fault> read_string(const toml::table& table, std::string_view key, std::string& out) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return Fault{std::string(key), "missing", line_of(table)};
  const auto* text = node->as_string();
  if (text == nullptr) {
    return Fault{std::string(key), "must be a quoted text with its unit, as \"0.5in\"",
                 line_of(*node)};
  }
  out = text->get();
  return std::nullopt;
}

// Owns the descriptor, so that each return in load_stock_file after the open closes it. Copying is
// disabled because two owners would close the same number twice, and by then it could belong to
// another file.
struct Closer {
  explicit Closer(int descriptor) : fd(descriptor) {}
  int fd;
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  ~Closer() { ::close(fd); }
};

// Takes the size without its sign, since an offset of -1300mm is refused for its magnitude just as
// 1300mm is.
std::string too_long(double points) {
  return format_length(std::fabs(points)) + " is longer than any stock has (at most " +
         format_length(kLongestLength) + ")";
}

// Bounds the magnitude but accepts negative lengths; read_adjustment and check_geometry refuse
// those where they make no sense. Once read_string has succeeded the key is known to exist, so
// looking it up again for its line cannot give null.
std::optional<Fault> read_length(const toml::table& table, std::string_view key, double& out) {
  std::string text;
  if (auto fault = read_string(table, key, text)) return fault;
  const auto parsed = parse_length(text);
  if (!parsed.value) return Fault{std::string(key), parsed.error, line_of(*table.get(key))};
  if (std::fabs(*parsed.value) > kLongestLength) {
    return Fault{std::string(key), too_long(*parsed.value), line_of(*table.get(key))};
  }
  out = *parsed.value;
  return std::nullopt;
}

std::optional<Fault> read_count(const toml::table& table, std::string_view key, int& out) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return Fault{std::string(key), "missing", line_of(table)};
  const auto* number = node->as_integer();
  if (number == nullptr) return Fault{std::string(key), "must be a whole number", line_of(*node)};
  const std::int64_t value = number->get();
  // The range is tested on the 64-bit value before it is narrowed: 4294967297 cast to a 32-bit int
  // first would become 1 and pass.
  if (value < 1 || value > kMostAcrossOrDown) {
    return Fault{
        std::string(key),
        "must be from 1 to " + std::to_string(kMostAcrossOrDown) + ", not " + std::to_string(value),
        line_of(*node)};
  }
  out = static_cast<int>(value);
  return std::nullopt;
}

// `text` receives the size as written, which read_stock keeps for the listing, and it is set even
// when parsing then fails. Signs are not judged here: a zero or negative side within the bound
// goes through to check_geometry.
std::optional<Fault> read_size(const toml::table& table, std::string_view key, bool named_pages,
                               Size& out, std::string& text) {
  if (auto fault = read_string(table, key, text)) return fault;
  const auto parsed = parse_size(text, named_pages);
  if (!parsed.value) return Fault{std::string(key), parsed.error, line_of(*table.get(key))};
  const double longest = std::max(std::fabs(parsed.value->width), std::fabs(parsed.value->height));
  if (longest > kLongestLength) {
    return Fault{std::string(key), too_long(longest), line_of(*table.get(key))};
  }
  out = *parsed.value;
  return std::nullopt;
}

std::optional<Fault> read_offset(const toml::table& table, Size& out) {
  std::string text;
  if (auto fault = read_string(table, "offset", text)) return fault;
  const auto parsed = parse_offset(text);
  if (!parsed.value) return Fault{"offset", parsed.error, line_of(*table.get("offset"))};
  // Either part may be negative, as a shift can go left or up, so the larger magnitude is what
  // counts against the bound.
  const double longest = std::max(std::fabs(parsed.value->width), std::fabs(parsed.value->height));
  if (longest > kLongestLength) {
    return Fault{"offset", too_long(longest), line_of(*table.get("offset"))};
  }
  out = *parsed.value;
  return std::nullopt;
}

// A table of nothing but offset and padding adjusts stock defined elsewhere.
bool adjusts_only(const toml::table& table) {
  // all_of is true for an empty range, so without this line an empty table would pass as an
  // adjustment that changes nothing. Instead it goes to read_stock, which reports its missing
  // page.
  if (table.empty()) return false;
  return std::all_of(table.begin(), table.end(), [](const auto& entry) {
    return entry.first.str() == "offset" || entry.first.str() == "padding";
  });
}

// A key that is absent leaves its optional unset, which keeps "padding not given" apart from a
// padding of zero. The sign of the padding is tested here because an adjustment has no label size
// and does not go through check_geometry in parse_stock_file.
std::optional<Fault> read_adjustment(const toml::table& table, StockAdjustment& adjustment) {
  if (table.get("padding") != nullptr) {
    double padding = 0;
    if (auto fault = read_length(table, "padding", padding)) return fault;
    if (padding < 0)
      return Fault{"padding", "must not be negative", line_of(*table.get("padding"))};
    adjustment.padding = padding;
    adjustment.padding_line = line_of(*table.get("padding"));
  }
  if (table.get("offset") != nullptr) {
    Size offset;
    if (auto fault = read_offset(table, offset)) return fault;
    adjustment.offset = offset;
    adjustment.offset_line = line_of(*table.get("offset"));
  }
  return std::nullopt;
}

std::optional<Fault> read_stock(const toml::table& table, Stock& stock) {
  // Unknown keys first: a misspelt key would otherwise show up as a missing one.
  std::vector<std::pair<int, std::string>> unknown;
  for (const auto& [key, node] : table) {
    if (std::find(kKeys.begin(), kKeys.end(), key.str()) == kKeys.end()) {
      unknown.emplace_back(line_of(node), std::string(key.str()));
    }
  }
  // The TOML table iterates in key order, not file order, so the unknown keys are collected and
  // the one on the lowest line is reported. Pairs compare by line first, then by name for keys
  // that share a line.
  if (!unknown.empty()) {
    const auto first = std::min_element(unknown.begin(), unknown.end());
    return Fault{first->second, "unknown key", first->first};
  }
  // All required keys are looked for before a value is read, so a missing key is reported ahead of
  // a malformed one.
  for (const auto key : kRequired) {
    if (table.get(key) == nullptr) return Fault{std::string(key), "missing", line_of(table)};
  }
  std::optional<Fault> fault;
  if ((fault = read_size(table, "page", true, stock.page, stock.page_text))) return fault;
  if ((fault = read_size(table, "label", false, stock.label, stock.label_text))) return fault;
  if ((fault = read_count(table, "across", stock.across))) return fault;
  if ((fault = read_count(table, "down", stock.down))) return fault;
  if ((fault = read_length(table, "left", stock.left))) return fault;
  if ((fault = read_length(table, "top", stock.top))) return fault;
  if ((fault = read_length(table, "pitch_x", stock.pitch_x))) return fault;
  if ((fault = read_length(table, "pitch_y", stock.pitch_y))) return fault;
  // The test for presence matters: read_length treats an absent key as a fault, while here absence
  // keeps the default padding.
  if (table.get("padding") != nullptr) {
    if ((fault = read_length(table, "padding", stock.padding))) return fault;
  }
  if (table.get("offset") != nullptr) {
    if ((fault = read_offset(table, stock.offset))) return fault;
  }
  // The key at fault may not be in the table. A label 3 mm high is about 8.5 points, less than
  // twice the default padding of 4.5, so the fault names padding even if the file never set it;
  // the table's line is then used.
  if (const auto geometry = check_geometry(stock)) {
    const toml::node* node = table.get(geometry->key);
    return Fault{geometry->key, geometry->what, node ? line_of(*node) : line_of(table)};
  }
  return std::nullopt;
}

std::string ordinal(int n) {
  if (n == 1) return "1st";
  if (n == 2) return "2nd";
  if (n == 3) return "3rd";
  return std::to_string(n) + "th";
}

// Fault of one direction of the grid: sizes, overlap, the page's edges.
std::optional<GeometryFault> check_axis(double page, double label, int count, double start,
                                        double pitch, const char* label_key, const char* start_key,
                                        const char* pitch_key, const char* count_key,
                                        const char* edge) {
  if (label <= 0) return GeometryFault{label_key, "a label must be larger than zero"};
  if (start < 0) return GeometryFault{start_key, "the first label starts off the page"};
  // The pitch has no meaning for a single label, so it is compared with the label only when there
  // are more. The tolerance lets figures rounded to a tenth of a millimetre touch or overlap by
  // that much.
  if (count > 1 && pitch < label - kTolerance) {
    return GeometryFault{pitch_key, "labels overlap: the pitch " + format_length(pitch) +
                                        " is less than the label's " + format_length(label)};
  }
  if (start + label > page + kTolerance) {
    return GeometryFault{start_key,
                         std::string("the first label leaves the page at its ") + edge + " edge"};
  }
  // The far edge of the last label, with count - 1 pitches before it. Three labels of 189 points
  // from 13.5 at a pitch of 198 end at 13.5 + 396 + 189 = 598.5, inside a page of 612.
  const double end = start + (count - 1) * pitch + label;
  if (end > page + kTolerance) {
    return GeometryFault{count > 1 ? pitch_key : count_key,
                         "the " + ordinal(count) + " label " + count_key + " ends at " +
                             format_length(end) + ", beyond the page's " + edge + " edge at " +
                             format_length(page)};
  }
  return std::nullopt;
}

}  // namespace

// Builds, for example, "my.toml:12: stock [a], key page: missing", and leaves out the line, stock
// or key when unknown. The parts that can carry text from the file or path go through printable,
// so control characters in them do not reach the terminal raw.
std::string StockError::message() const {
  std::string text = printable(file);
  if (line > 0) text += ":" + std::to_string(line);
  text += ": ";
  if (!stock.empty()) text += "stock [" + printable(stock) + "]";
  if (!key.empty()) text += (stock.empty() ? "key " : ", key ") + printable(key);
  if (!stock.empty() || !key.empty()) text += ": ";
  return text + printable(what);
}

// The parameter does not hide the namespace of the same name: a name before :: is looked up only
// among namespaces and types.
std::string printable(std::string_view text) { return text::escaped(text); }

// Returns the first fault found, so the order decides which message a user sees. Size bounds and
// counts come before the grid checks, which do arithmetic on them. It repeats limits the readers
// enforce, so a Stock filled in by other means meets the same rules.
std::optional<GeometryFault> check_geometry(const Stock& stock) {
  if (stock.page.width <= 0 || stock.page.height <= 0) {
    return GeometryFault{"page", "the page must be larger than zero"};
  }
  // Bounds no real stock reaches, so that no stock can make a picture of
  // absurd size or take for ever to draw.
  const double page_side = std::max(stock.page.width, stock.page.height);
  if (!(page_side <= kLongestLength)) return GeometryFault{"page", too_long(page_side)};
  const double label_side = std::max(stock.label.width, stock.label.height);
  if (!(label_side <= kLongestLength)) return GeometryFault{"label", too_long(label_side)};
  // A side of zero or less is passed over here, so that check_axis can give its plainer message
  // about labels larger than zero.
  if (stock.label.width > 0 && stock.label.height > 0 &&
      std::min(stock.label.width, stock.label.height) < kShortestLabel) {
    return GeometryFault{"label", "a label is at least " + format_length(kShortestLabel) +
                                      " a side; no stock has smaller"};
  }
  // Both counts are bounded before cells() multiplies them, and neither can be zero, which
  // cell_rect relies on when it divides by `across`.
  for (const auto& [key, count] : {std::pair{"across", stock.across}, {"down", stock.down}}) {
    if (count < 1 || count > kMostAcrossOrDown) {
      return GeometryFault{key, "must be from 1 to " + std::to_string(kMostAcrossOrDown) +
                                    ", not " + std::to_string(count)};
    }
  }
  if (stock.cells() > kMostLabels) {
    return GeometryFault{"down", std::to_string(stock.across) + " x " + std::to_string(stock.down) +
                                     " is " + std::to_string(stock.cells()) +
                                     " labels a sheet; no stock has more than " +
                                     std::to_string(kMostLabels)};
  }
  for (const auto& [key, length] :
       {std::pair{"left", stock.left},
        {"top", stock.top},
        {"pitch_x", stock.pitch_x},
        {"pitch_y", stock.pitch_y},
        {"padding", stock.padding},
        {"offset", std::max(std::fabs(stock.offset.width), std::fabs(stock.offset.height))}}) {
    // Written as a negated "at most" so that NaN is refused too: every ordered comparison with NaN
    // is false, and a plain "greater than" would let it through.
    if (!(std::fabs(length) <= kLongestLength)) return GeometryFault{key, too_long(length)};
  }
  // The two axes are checked apart with the same rules, across first. The offset is not passed in,
  // so these checks concern the sheet as described, before cell_rect shifts the labels.
  if (auto fault = check_axis(stock.page.width, stock.label.width, stock.across, stock.left,
                              stock.pitch_x, "label", "left", "pitch_x", "across", "right")) {
    return fault;
  }
  if (auto fault = check_axis(stock.page.height, stock.label.height, stock.down, stock.top,
                              stock.pitch_y, "label", "top", "pitch_y", "down", "bottom")) {
    return fault;
  }
  if (stock.padding < 0) return GeometryFault{"padding", "must not be negative"};
  // Equality is refused as well: a label 36 points high with padding of 18 has a room of exactly
  // zero, and place would scale its picture to nothing.
  if (2 * stock.padding >= std::min(stock.label.width, stock.label.height)) {
    return GeometryFault{"padding", "leaves no room inside the label"};
  }
  return std::nullopt;
}

StockFile parse_stock_file(std::string_view text, const std::string& file) {
  StockFile result;
  toml::table root;
  try {
    root = toml::parse(text, file);
  } catch (const toml::parse_error& error) {
    result.error = StockError{file,
                              {},
                              {},
                              std::string(error.description()),
                              static_cast<int>(error.source().begin.line)};
    return result;
  }
  // The root table iterates by name, so the entries are sorted by line. This gives `stock` and
  // `adjustments` their file order and makes the reported fault the topmost one among the tables.
  std::vector<std::pair<int, std::string>> order;
  for (const auto& [key, node] : root) order.emplace_back(line_of(node), std::string(key.str()));
  std::sort(order.begin(), order.end());
  for (const auto& [line, name] : order) {
    if (name == kMappingsTable) continue;  // column mappings, not stock
    if (name == kDesignsTable) continue;   // label designs, read on their own
    if (name == kPrinterTable) {
      // The printers' own settings: a fault there is the file's, as any.
      const QueueSettings printers = parse_queue_settings(text, file);
      if (printers.error) {
        // Clearing the result first drops the stock gathered so far, so an error is not returned
        // along with part of a file. The other fault branches in this loop do the same.
        result = {};
        const QueueFault& f = *printers.error;
        result.error =
            StockError{file, f.queue.empty() ? "" : std::string(kPrinterTable) + "." + f.queue,
                       f.key, f.what, f.line};
        return result;
      }
      continue;
    }
    // The name came from root itself, so get finds a node; as_table gives null when that node is a
    // plain value, such as a key written above the first table.
    const toml::table* table = root.get(name)->as_table();
    if (table == nullptr) {
      result = {};
      result.error = StockError{file, name, {}, "must be a table of keys, as [" + name + "]", line};
      return result;
    }
    // A name that escaping would change is refused outright, because later messages, such as the
    // one from too_small, insert the stock's name as it stands.
    if (printable(name) != name) {
      result = {};
      result.error =
          StockError{file, name, {}, "a stock name must not hold control characters", line};
      return result;
    }
    // One further key changes the meaning of a table: offset and padding alone adjust, but adding
    // `left` makes it a full definition that needs all the required keys.
    if (adjusts_only(*table)) {
      StockAdjustment adjustment;
      adjustment.name = name;
      adjustment.file = file;
      adjustment.line = line;
      if (auto fault = read_adjustment(*table, adjustment)) {
        result = {};
        result.error = StockError{file, name, fault->key, fault->what, fault->line};
        return result;
      }
      result.adjustments.push_back(std::move(adjustment));
      continue;
    }
    Stock stock;
    stock.name = name;
    stock.origin = file;
    stock.origin_line = line;
    if (auto fault = read_stock(*table, stock)) {
      result = {};
      result.error = StockError{file, name, fault->key, fault->what, fault->line};
      return result;
    }
    result.stock.push_back(std::move(stock));
  }
  return result;
}

StockFile load_stock_file(const std::string& path, bool must_exist) {
  auto refused = [&path](const std::string& why) {
    return StockFile{{}, {}, StockError{path, {}, {}, why, 0}};
  };
  // Not blocking: a FIFO with no writer would hold the open for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // errno is copied at once, since later calls may overwrite it. Only a missing file is excused,
    // and only when it was optional; one that exists but cannot be opened is an error either way.
    const int error = errno;
    if (error == ENOENT && !must_exist) return {};
    return refused(std::strerror(error));
  }
  const Closer closing{fd};
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file examined is the one read even if the
  // path is replaced in between.
  if (::fstat(fd, &st) != 0) return refused(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) {
    const char* what = S_ISDIR(st.st_mode)                          ? "a directory"
                       : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "not a regular file";
    return refused(std::string("is ") + what + ", not a stock file");
  }
  const std::string too_large = "is larger than any stock file (at most " +
                                std::to_string(kLargestStockFile / 1024) + " KiB)";
  // Refuses by the reported size before reading. The limit is passed to read_all as well, because
  // the file can grow after fstat.
  if (static_cast<std::uintmax_t>(st.st_size) > kLargestStockFile) return refused(too_large);
  const auto text = read_all(fd, kLargestStockFile);
  // An error number of 0 means no system call failed and the limit was passed, so this test must
  // come before the one that asks strerror for a reason.
  if (!text && text.error().error == 0) return refused(too_large);
  if (!text) return refused(std::string("cannot be read: ") + std::strerror(text.error().error));
  return parse_stock_file(*text, path);
}

std::string default_stock_file() { return user_stock_file(); }

}  // namespace tagsmith::stock
