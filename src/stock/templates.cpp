/*
 * Turns glabels XML template files into a TemplateDb of label stocks, where a template ends up
 * either usable or with the reason it is refused. load_templates drives it: the paper sizes of all
 * folders are gathered first, since read_geometry looks page sizes up by id. Each template file
 * then goes through read_file, read_xml and parse_templates into db.templates, and resolve_aliases
 * runs last, when every possible target is in. Failures travel as text: those of a file go to
 * db.problems, those of a template to its refused field, and the load goes on. stock_key gives the
 * one spelling by which templates are added, found and aliased.
 */
#include "stock/templates.hpp"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "platform/read_all.hpp"
#include "platform/settings.hpp"
#include "stock/stock_file.hpp"

namespace tagsmith::stock {
namespace {

constexpr const char* kSystemDir = "/usr/share/libglabels-3.0/templates";
constexpr const char* kPaperFile = "paper-sizes.xml";
// A file far larger than the whole database is no template file.
constexpr std::uintmax_t kLargestFile = settings::kLargestTemplateFile;

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// xmlFreeParserCtxt leaves the tree at myDoc alone, so read_xml has to take that pointer over
// itself.
struct ParserFree {
  void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};

// A document, or why there is none.
struct XmlDocument {
  // Null exactly when problem holds a text. Every xmlNode pointer handed about below points into
  // this tree and dies with it.
  Doc doc;
  std::string problem;
};

// The files are data only: no network, no DTD fetched, libxml2's own size
// limits kept, and no entities of their own. glabels' files declare none, and
// one 50 KB entity named 3000 times would be 150 MB once expanded: the parse
// stops at the first declaration, before any reference is read.
XmlDocument read_xml(std::string_view xml) {
  // Tested before the size is narrowed to the int that libxml2 takes.
  if (xml.size() > kLargestFile) return {nullptr, "too large for a template file"};
  const std::unique_ptr<xmlParserCtxt, ParserFree> parser(
      xmlCreateMemoryParserCtxt(xml.data(), static_cast<int>(xml.size())));
  if (!parser || parser->sax == nullptr) return {nullptr, "not an XML file"};
  // NOERROR and NOWARNING keep libxml2 from printing to stderr; the caller tells the problem
  // instead.
  xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  std::string entity;
  // The handler must be a plain function pointer and so can capture nothing: the entity's name
  // comes back through _private, which points at the local string for the length of the parse.
  parser->_private = &entity;
  parser->sax->entityDecl = [](void* context, const xmlChar* name, int, const xmlChar*,
                               const xmlChar*, xmlChar*) {
    auto* stopped = static_cast<xmlParserCtxt*>(context);
    *static_cast<std::string*>(stopped->_private) = reinterpret_cast<const char*>(name);
    xmlStopParser(stopped);
  };
  xmlParseDocument(parser.get());
  // Taken over whatever the outcome, so that the partial tree of a failed parse is freed too;
  // clearing myDoc leaves the tree a single owner.
  Doc doc(parser->myDoc);
  parser->myDoc = nullptr;
  // Asked before wellFormed: a parse stopped halfway may also count as malformed, and the entity
  // is the more exact reason.
  if (!entity.empty()) {
    return {nullptr, "it declares an entity (" + entity + "), which template files do not use"};
  }
  if (!doc || parser->wellFormed == 0) return {nullptr, "not an XML file"};
  return {std::move(doc), {}};
}

// The type comes first because text and comment nodes are children too. The comparison minds case.
bool named(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// xmlGetProp hands out a copy that the caller must free. A missing attribute is nullopt, an empty
// one is an empty string.
std::optional<std::string> attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// The fallback stands in only for a missing attribute: nx="" stays empty, and read_geometry then
// refuses it as a count.
std::string attribute_or(const xmlNode* node, const char* name, const std::string& fallback = {}) {
  return attribute(node, name).value_or(fallback);
}

// Visits direct children only, in document order; deeper elements of the same name are not seen.
template <typename F>
void each_child(const xmlNode* node, const char* name, F&& f) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (named(child, name)) f(child);
  }
}

int count_children(const xmlNode* node, const char* name) {
  int n = 0;
  each_child(node, name, [&n](const xmlNode*) { ++n; });
  return n;
}

// True when value has no more decimals than scale allows, with 1e-4 of slack for rounding in the
// conversion from points. At scale 1000, 2.625 in gives 2625 and passes; 99.1 mm is 3.901575 in,
// gives 3901.575 and fails.
bool round_figure(double value, double scale) {
  return std::fabs(value * scale - std::round(value * scale)) < 1e-4;
}

std::string figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// "2.625x1in", "99.1x38.1mm": the unit the figures are round in.
std::string size_text(const Size& size) {
  const double w_in = size.width / kPointsPerInch, h_in = size.height / kPointsPerInch;
  const double w_mm = size.width / kPointsPerMm, h_mm = size.height / kPointsPerMm;
  // Inches win when both units are round: 4x2in is also 101.6x50.8mm, and is told as 4x2in.
  if (!(round_figure(w_in, 1000) && round_figure(h_in, 1000)) && round_figure(w_mm, 10) &&
      round_figure(h_mm, 10)) {
    return figure(w_mm) + "x" + figure(h_mm) + "mm";
  }
  if (round_figure(w_in, 1000) && round_figure(h_in, 1000)) {
    return figure(w_in) + "x" + figure(h_in) + "in";
  }
  // Round in neither unit: millimetres, cut to four significant digits by figure.
  return figure(w_mm) + "x" + figure(h_mm) + "mm";
}

// Goes by the id and not the measures: an "Other" page of 612 by 792 points is told as 8.5x11in,
// not as letter.
std::string page_text(const std::string& id, const Size& size) {
  if (id == "A4") return "a4";
  if (id == "US-Letter") return "letter";
  return size_text(size);
}

// The length attribute, or why it is not one.
struct Length {
  double points = 0;
  std::string fault;
};
// Callers must look at fault before points. A missing optional length is 0 without a fault, while
// a malformed one is a fault even when optional. The sign is not checked here.
Length length_of(const xmlNode* node, const char* name, bool required) {
  const auto text = attribute(node, name);
  if (!text) return {0, required ? std::string("it gives no ") + name : std::string()};
  const auto value = template_length(*text);
  if (!value) return {0, std::string("its ") + name + " \"" + *text + "\" is not a length"};
  return {*value, {}};
}

// Null means only that the shape is none of these four; read_geometry still has to ask for
// Label-rectangle.
const char* shape_refusal(const xmlNode* label) {
  if (named(label, "Label-round")) return "round labels: Tagsmith places rectangular ones";
  if (named(label, "Label-ellipse")) return "oval labels: Tagsmith places rectangular ones";
  if (named(label, "Label-cd")) return "CD or DVD labels: Tagsmith places rectangular ones";
  if (named(label, "Label-path")) return "labels of a drawn outline: Tagsmith places rectangles";
  return nullptr;
}

// Matches on the prefix, so a label of an unknown shape is counted and refused for its shape, not
// reported as no label at all.
bool is_label(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE &&
         xmlStrncmp(node->name, reinterpret_cast<const xmlChar*>("Label-"), 6) == 0;
}

// The stock of a template with its own geometry, or why it has none.
std::string read_geometry(const xmlNode* node, const PaperSizes& papers, Stock& stock) {
  // An empty return means success. The stock is filled in step by step, so after a refusal it is
  // half filled and the caller must drop it.
  const std::string size_id = attribute_or(node, "size");
  if (size_id == "Other" || size_id == "roll") {
    const Length w = length_of(node, "width", true), h = length_of(node, "height", true);
    if (!w.fault.empty()) return w.fault;
    if (!h.fault.empty()) return h.fault;
    stock.page = {w.points, h.points};
  } else {
    const auto paper = papers.find(size_id);
    if (paper == papers.end())
      return "its page size \"" + size_id + "\" is not one the database names";
    stock.page = paper->second;
  }
  stock.page_text = page_text(size_id, stock.page);
  std::vector<const xmlNode*> labels;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (is_label(child)) labels.push_back(child);
  }
  if (labels.empty()) return "it describes no label";
  if (labels.size() > 1) return "it has labels of several shapes on one sheet";
  const xmlNode* label = labels.front();
  if (const char* why = shape_refusal(label)) return why;
  if (!named(label, "Label-rectangle")) return "its labels are of a shape Tagsmith does not know";
  const Length w = length_of(label, "width", true), h = length_of(label, "height", true);
  if (!w.fault.empty()) return w.fault;
  if (!h.fault.empty()) return h.fault;
  stock.label = {w.points, h.points};
  stock.label_text = size_text(stock.label);
  const int layouts = count_children(label, "Layout");
  if (layouts == 0) return "it gives no layout of its labels";
  if (layouts > 1) {
    return "its labels lie in " + std::to_string(layouts) +
           " grids on the sheet: Tagsmith places one grid";
  }
  // Exactly one Layout is left at this point, so the callback runs once and layout is not null
  // afterwards.
  const xmlNode* layout = nullptr;
  each_child(label, "Layout", [&layout](const xmlNode* l) { layout = l; });
  // A missing count means 1. The whole text must be a number from 1 to 1000: "3.5" stops at the
  // point and is refused, as are "0" and "1001". The output is written only on success.
  const auto count = [&](const char* name, int& out) -> std::string {
    const std::string text = attribute_or(layout, name, "1");
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 1000) {
      return std::string("its layout's ") + name + " \"" + text + "\" is not a count of labels";
    }
    out = value;
    return {};
  };
  std::string fault;
  if (!(fault = count("nx", stock.across)).empty()) return fault;
  if (!(fault = count("ny", stock.down)).empty()) return fault;
  // All four are optional and 0 when missing. A missing pitch is filled in below for a single
  // column or row only; otherwise the 0 goes on to check_geometry.
  for (auto [name, out] : {std::pair<const char*, double*>{"x0", &stock.left},
                           {"y0", &stock.top},
                           {"dx", &stock.pitch_x},
                           {"dy", &stock.pitch_y}}) {
    const Length l = length_of(layout, name, false);
    if (!l.fault.empty()) return l.fault;
    *out = l.points;
  }
  // A single column or row needs no pitch; some templates give 0 there.
  if (stock.across == 1 && stock.pitch_x <= 0) stock.pitch_x = stock.label.width;
  if (stock.down == 1 && stock.pitch_y <= 0) stock.pitch_y = stock.label.height;
  // Last, because it judges the figures together, with the pitches filled in just above.
  if (const auto bad = check_geometry(stock)) return "its figures do not fit: " + bad->what;
  return {};
}

// Replaces in place, so a template keeps the position of the one it supersedes and names stay
// unique, which lets TemplateDb::find stop at its first match.
void add(TemplateDb& db, Template t) {
  const auto same = std::find_if(db.templates.begin(), db.templates.end(),
                                 [&t](const Template& o) { return o.name == t.name; });
  if (same != db.templates.end()) {
    *same = std::move(t);
  } else {
    db.templates.push_back(std::move(t));
  }
}

// The whole file, or why not: a FIFO or a device named .xml is never waited on.
std::optional<std::string> read_file(const std::filesystem::path& path, std::string& problem) {
  // O_NONBLOCK makes opening a FIFO return at once, and O_NOCTTY keeps a terminal from becoming
  // the controlling one. The kind is then checked on the open descriptor, so the file judged is
  // the file read, even if the path changes meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    problem = path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = path.string() + ": not a regular file";
  } else if (const auto read = read_all(fd, kLargestFile); !read) {
    // An error of 0 from read_all marks the size limit, as there is no errno to tell.
    problem = path.string() + ": " +
              (read.error().error == 0 ? "too large for a template file"
                                       : std::strerror(read.error().error));
  } else {
    text = *read;
  }
  ::close(fd);
  return text;
}

// The template files of a folder; those of the right name that are not
// files (a dangling link, a FIFO) are problems, a folder that is not there is not.
std::vector<std::filesystem::path> template_files(const std::string& dir,
                                                  std::vector<std::string>& problems) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  std::filesystem::directory_iterator entries(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    problems.push_back(dir + ": " + ec.message());
  }
  // When the folder could not be opened, entries already equals the end and the loop is skipped.
  // increment(ec) does not throw on a read error but moves to the end, so the files found so far
  // are kept.
  for (; entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
    const auto& entry = *entries;
    const auto& path = entry.path();
    const std::string ext = path.extension().string();
    if ((ext != ".xml" && ext != ".template") || path.filename() == kPaperFile) continue;
    // Follows links, so a link to a regular file counts as one. Folders with a matching name are
    // passed over silently.
    if (entry.is_regular_file(ec)) {
      files.push_back(path);
    } else if (!entry.is_directory(ec)) {
      problems.push_back(
          path.string() + ": " +
          (entry.is_symlink(ec) && !entry.exists(ec) ? "a link to nothing" : "not a regular file"));
    }
  }
  // Directory order is unspecified, and a later template replaces an earlier one of the same name:
  // sorting makes b.xml win over a.xml on every machine.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::optional<double> template_length(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  double scale = 1;
  for (const auto& [unit, points] : {std::pair<std::string_view, double>{"pt", 1.0},
                                     {"in", kPointsPerInch},
                                     {"mm", kPointsPerMm},
                                     {"cm", 10 * kPointsPerMm},
                                     {"pc", 12.0}}) {
    // The text must be longer than the unit, so a bare "in" is not stripped to nothing but fails
    // as a number below.
    if (text.size() > unit.size() && text.substr(text.size() - unit.size()) == unit) {
      scale = points;
      text.remove_suffix(unit.size());
      break;
    }
  }
  // std::from_chars takes a leading minus but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  // The whole rest must be the number, with a point whatever the locale: "1,5in" stops at the
  // comma and is refused. The finite check is needed because from_chars also reads "inf" and
  // "nan".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value * scale;
}

// A gap is only remembered, and written when the next kept character arrives, so no key begins or
// ends with '-': " Avery #5160 " gives "avery-5160". A key put through again comes out unchanged,
// which find relies on when handed a name that is already a key. Points are kept; bytes outside
// ASCII count as gaps.
std::string stock_key(std::string_view text) {
  std::string key;
  bool gap = false;
  for (const char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
    const bool upper = c >= 'A' && c <= 'Z';
    if (keep || upper) {
      if (gap && !key.empty()) key += '-';
      key += upper ? static_cast<char>(c - 'A' + 'a') : c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return key;
}

PaperSizes parse_paper_sizes(std::string_view xml, std::string* problem) {
  PaperSizes papers;
  const XmlDocument parsed = read_xml(xml);
  const Doc& doc = parsed.doc;
  if (!doc) {
    if (problem != nullptr) *problem = parsed.problem;
    return papers;
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr) return papers;
  each_child(root, "Paper-size", [&papers](const xmlNode* paper) {
    const Length w = length_of(paper, "width", true), h = length_of(paper, "height", true);
    const auto id = attribute(paper, "id");
    // An entry without an id or with a bad length is passed over without a problem; a repeated id
    // takes the later size.
    if (id && w.fault.empty() && h.fault.empty()) papers[*id] = {w.points, h.points};
  });
  return papers;
}

void parse_templates(std::string_view xml, const std::string& file, const PaperSizes& papers,
                     TemplateDb& db) {
  const XmlDocument parsed = read_xml(xml);
  const Doc& doc = parsed.doc;
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (root == nullptr) {
    // There are two ways to get here: no document, with its own reason, or a document without a
    // root element.
    db.problems.push_back(file + ": " + (doc ? "not an XML file" : parsed.problem));
    return;
  }
  if (!named(root, "Glabels-templates")) return;  // vendors, categories: not templates
  each_child(root, "Template", [&](const xmlNode* node) {
    Template t;
    t.brand = attribute_or(node, "brand");
    t.part = attribute_or(node, "part");
    t.description = attribute_or(node, "_description", attribute_or(node, "description"));
    t.file = file;
    t.name = stock_key(t.brand + " " + t.part);
    if (t.brand.empty() || t.part.empty()) return;  // nothing to find it by
    // Only the name of the target is kept here, as the target may stand later in this file or in
    // another one. Any geometry the alias carries is not read.
    if (const auto equiv = attribute(node, "equiv")) {
      t.same_as = *equiv;
      add(db, std::move(t));
      return;
    }
    Stock stock;
    stock.name = t.name;
    stock.origin = file;
    t.refused = read_geometry(node, papers, stock);
    if (t.refused.empty()) t.stock = std::move(stock);
    add(db, std::move(t));
  });
}

// Each alias is followed to a template with geometry of its own. same_as is never cleared, so
// chains can be walked again through aliases already resolved and the order of the templates does
// not matter. Nothing is added meanwhile, which keeps the pointers valid.
void resolve_aliases(TemplateDb& db) {
  for (Template& t : db.templates) {
    if (t.same_as.empty()) continue;
    // Follow the chain, guarding against loops in the data.
    const Template* target = &t;
    std::set<const Template*> seen;
    // With A the same as B and B the same as A, the walk goes A, B, A; the second insert of A
    // fails and the loop ends on a template that is still an alias, which is refused below.
    while (target != nullptr && !target->same_as.empty() && seen.insert(target).second) {
      target = db.find(stock_key(target->brand + " " + target->same_as));
    }
    if (target == nullptr || !target->same_as.empty()) {
      t.refused = "it is the same as " + t.brand + " " + t.same_as +
                  ", which the database does not describe";
      continue;
    }
    if (t.description.empty()) t.description = target->description;
    // Empty when the target is usable; otherwise the alias is refused for the target's reason.
    t.refused = target->refused;
    if (target->stock) {
      t.stock = *target->stock;
      // The copy brought the target's name along. Its origin stays the file that describes the
      // geometry.
      t.stock->name = t.name;
    }
  }
}

// The pointer is into templates and holds only until that vector changes; null when no name
// matches.
const Template* TemplateDb::find(std::string_view name) const {
  const std::string key = stock_key(name);
  for (const Template& t : templates) {
    if (t.name == key) return &t;
  }
  return nullptr;
}

// Counted by key, so "Avery" and "AVERY" are one brand.
int TemplateDb::brands() const {
  std::set<std::string> names;
  for (const Template& t : templates) names.insert(stock_key(t.brand));
  return static_cast<int>(names.size());
}

// An alias counts only once resolve_aliases has given it a stock.
int TemplateDb::usable() const {
  return static_cast<int>(
      std::count_if(templates.begin(), templates.end(), [](const Template& t) { return t.stock; }));
}

std::vector<std::string> template_dirs() {
  std::vector<std::string> dirs;
  // A variable that is set replaces the default folders altogether, even when it names none.
  if (const char* path = std::getenv(settings::kTemplatesVariable)) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      // Empty pieces are skipped: "/a::/b" gives "/a" and "/b".
      if (colon != 0) dirs.emplace_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    return dirs;
  }
  // The user's folder comes after the system's, so its templates and paper sizes replace those of
  // the same name.
  dirs.emplace_back(kSystemDir);
  if (const std::string config = settings::user_config_dir(); !config.empty()) {
    dirs.push_back(config + "/libglabels/templates");
  }
  return dirs;
}

TemplateDb load_templates(const std::vector<std::string>& dirs) {
  TemplateDb db;
  db.dirs = dirs;
  // The letter and A4 pages, should no folder bring its paper sizes.
  PaperSizes papers{{"A4", {210 * kPointsPerMm, 297 * kPointsPerMm}}, {"US-Letter", {612, 792}}};
  // A folder named twice is read once, and its problems told once.
  std::vector<std::string> folders;
  for (const std::string& dir : dirs) {
    if (std::find(folders.begin(), folders.end(), dir) == folders.end()) folders.push_back(dir);
  }
  for (const std::string& dir : folders) {
    const std::filesystem::path paper_file = std::filesystem::path(dir) / kPaperFile;
    std::error_code ec;
    // symlink_status does not follow links: a missing paper file is passed over quietly, while a
    // dangling link goes on to read_file and is told as a problem.
    if (!std::filesystem::exists(std::filesystem::symlink_status(paper_file, ec))) continue;
    std::string problem;
    if (const auto text = read_file(paper_file, problem)) {
      for (auto& [id, size] : parse_paper_sizes(*text, &problem)) papers[id] = size;
      // read_file puts the path into its problems, the parser does not; text is set here, so the
      // problem is the parser's and needs the path.
      if (!problem.empty()) problem = paper_file.string().append(": ").append(problem);
    }
    if (!problem.empty()) db.problems.push_back(problem);
  }
  // A second pass over the folders, so a template may use a paper size that only a later folder
  // defines.
  for (const std::string& dir : folders) {
    for (const auto& path : template_files(dir, db.problems)) {
      std::string problem;
      const auto text = read_file(path, problem);
      if (!text) {
        db.problems.push_back(problem);
        continue;
      }
      parse_templates(*text, path.string(), papers, db);
    }
  }
  resolve_aliases(db);
  return db;
}

}  // namespace tagsmith::stock
