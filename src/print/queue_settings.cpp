/*
 * Reads the printer tables of the stock file into a list of queue settings. load_queue_settings
 * opens and bounds the file, parse_queue_settings walks its tables, and read_queue checks the keys
 * of each. The first fault empties the list and is kept with its line, so a caller gets either the
 * whole set or an error, not a part of it.
 */
#include "print/queue_settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/read_all.hpp"
#include "platform/settings.hpp"

namespace tagsmith {
namespace {

// The printer tables are read from the stock file.
constexpr std::size_t kLargestFile = settings::kLargestStockFile;

int line_of(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

QueueFault fault(const std::string& file, int line, const std::string& queue,
                 const std::string& key, const std::string& what) {
  return QueueFault{file, line, queue, key, what};
}

// "4x6in", "102x152mm", "4 x 6 in": the label's width and height in points.
bool parse_label(std::string_view text, double& width, double& height) {
  std::string t;
  for (const char c : text) {
    // Spaces go wherever they stand, so "4 x 6 in" and "4x6in" read alike; a tab is kept.
    if (c != ' ') t += c;
  }
  double scale = 0;
  // The length test refuses a bare unit with no figures before it.
  if (t.size() > 2 && t.ends_with("in")) scale = 72.0;
  if (t.size() > 2 && t.ends_with("mm")) scale = 72.0 / 25.4;
  if (scale == 0) return false;
  t.resize(t.size() - 2);
  const std::size_t x = t.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  const std::string w_text = t.substr(0, x);
  const std::string h_text = t.substr(x + 1);
  const double w = std::strtod(w_text.c_str(), &end);
  if (w_text.empty() || *end != '\0') return false;
  const double h = std::strtod(h_text.c_str(), &end);
  if (h_text.empty() || *end != '\0') return false;
  // No label is longer than a metre and a bit.
  constexpr double kLongest = 1200 * 72 / 25.4;
  // Written as what must hold, so that "nan", which strtod accepts, is refused; "inf" fails the
  // upper bound. The limit applies to the scaled points: "4x6in" gives 288 x 432, well below about
  // 3402.
  if (!(w > 0 && h > 0 && w * scale <= kLongest && h * scale <= kLongest)) return false;
  width = w * scale;
  height = h * scale;
  return true;
}

// Fills setting key by key, so after a fault it may be half filled and must be discarded.
// setting.queue has to be set beforehand, because the fault messages name it.
std::optional<QueueFault> read_queue(const toml::table& table, const std::string& file,
                                     QueueSetting& setting) {
  for (const auto& entry : table) {
    const std::string k(entry.first.str());
    const toml::node& node = entry.second;
    const auto bad = [&](const std::string& what) {
      return fault(file, line_of(node), setting.queue, k, what);
    };
    if (k == "language") {
      const auto* text = node.as_string();
      // A value that is not a string becomes empty, which no format matches, and so gets the same
      // refusal as an unknown word.
      const std::string value = text != nullptr ? text->get() : "";
      // "escp" is this table's own word for raw. parse_print_format does not know it, and the
      // words it does know, "auto" and "raw", are refused here.
      if (value == "escp") {
        setting.format = PrintFormat::raw;
      } else if (const auto f = parse_print_format(value);
                 f && *f != PrintFormat::automatic && *f != PrintFormat::raw) {
        setting.format = *f;
      } else {
        return bad("must be \"zpl\", \"epl\", \"tspl\", \"escp\" or \"pdf\"");
      }
    } else if (k == "dpi") {
      const auto* number = node.as_integer();
      // A non-integer, such as 203.0 or "203", becomes 0 and fails the test below.
      const long long dpi = number != nullptr ? number->get() : 0;
      if (dpi != 203 && dpi != 300 && dpi != 600) return bad("must be 203, 300 or 600");
      setting.dpi = static_cast<int>(dpi);
    } else if (k == "label") {
      const auto* text = node.as_string();
      if (text == nullptr || !parse_label(text->get(), setting.label_width, setting.label_height)) {
        return bad("must be the label's size, as \"4x6in\" or \"102x152mm\"");
      }
      setting.label_text = text->get();
    } else {
      return bad("unknown key (language, dpi and label are the keys)");
    }
  }
  return std::nullopt;
}

}  // namespace

// Leaves out the parts that are empty: a full fault reads "stock.toml:7: [printer.zebra], key dpi:
// must be 203, 300 or 600", a syntax error just the file, line and description.
std::string QueueFault::message() const {
  std::string text = file + ":" + std::to_string(line) + ": ";
  if (!queue.empty()) text += "[" + std::string(kPrinterTable) + "." + queue + "]";
  if (!key.empty()) text += (queue.empty() ? "key " : ", key ") + key;
  if (!queue.empty() || !key.empty()) text += ": ";
  return text + what;
}

// The name must match exactly, case included. The pointer is into queues and is void once that
// vector changes.
const QueueSetting* QueueSettings::find(std::string_view queue) const {
  for (const QueueSetting& q : queues) {
    if (q.queue == queue) return &q;
  }
  return nullptr;
}

QueueSettings parse_queue_settings(std::string_view text, const std::string& file) {
  QueueSettings out;
  toml::table root;
  try {
    root = toml::parse(text, file);
  } catch (const toml::parse_error& error) {
    // A syntax error anywhere in the stock file ends up here, even outside the printer tables.
    out.error = QueueFault{file,
                           static_cast<int>(error.source().begin.line),
                           {},
                           {},
                           std::string(error.description())};
    return out;
  }
  const toml::node* printers = root.get(kPrinterTable);
  if (printers == nullptr) return out;
  const toml::table* table = printers->as_table();
  if (table == nullptr) {
    out.error = QueueFault{file,
                           line_of(*printers),
                           {},
                           {},
                           std::string(kPrinterTable) + " must hold tables, as [printer.NAME]"};
    return out;
  }
  // toml++ keeps a table sorted by key, so with several faults the one reported is first by name,
  // not by line.
  for (const auto& [name, node] : *table) {
    QueueSetting setting;
    setting.queue = std::string(name.str());
    const toml::table* keys = node.as_table();
    if (keys == nullptr) {
      out.error = fault(file, line_of(node), setting.queue, "", "must be a table of keys");
      // Queues already read are dropped too, so one bad table leaves no printer set up.
      out.queues.clear();
      return out;
    }
    if (auto bad = read_queue(*keys, file, setting)) {
      out.error = std::move(bad);
      out.queues.clear();
      return out;
    }
    out.queues.push_back(std::move(setting));
  }
  return out;
}

QueueSettings load_queue_settings(const std::string& path) {
  if (path.empty()) return {};
  // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO; O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st {};
  QueueSettings out;
  // The test is made on the open descriptor, so it is about the very file that is read, even if
  // the path is replaced meanwhile.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uintmax_t>(st.st_size) <= kLargestFile) {
    if (const auto text = read_all(fd, kLargestFile)) out = parse_queue_settings(*text, path);
  }
  ::close(fd);
  return out;
}

std::string user_stock_file() {
  const std::string config = settings::user_config_dir();
  // An empty result is passed on as a path that load_queue_settings answers with no queues.
  return config.empty() ? std::string() : config + "/tagsmith/stock.toml";
}

}  // namespace tagsmith
