/*
 * Turns the stock catalog into text for the terminal: the full listing, search results, the
 * figures of one stock, and the message for a name that is not found. Nothing is printed here;
 * each function builds a string and its caller writes or throws it. The listing and the search
 * share one row layout and one account of where a stock came from. The catalog holds stock of its
 * own and a database of label templates, which may be empty, and the texts change to suit.
 */
#include "companion/stock_listing.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "companion/usage.hpp"
#include "stock/stock_file.hpp"

namespace tagsmith::cli {
namespace {

// Width of the name column with its closing space, so a name has 21 places.
constexpr int kNameWidth = 22;

std::string layout_of(const stock::Stock& s) {
  return std::to_string(s.across) + " x " + std::to_string(s.down);
}

// Names and descriptions come from files: a control character in them is
// shown escaped, never sent to the terminal.
void row(std::ostringstream& out, const std::string& name, const std::string& page,
         const std::string& label, const std::string& layout, const std::string& rest,
         int name_width = kNameWidth) {
  // setw pads but does not cut: a longer name pushes the rest of its line to the right and stays
  // whole.
  out << std::left << std::setw(name_width - 1) << stock::printable(name) << ' ' << std::setw(9)
      << stock::printable(page) << ' ' << std::setw(12) << stock::printable(label) << ' '
      << std::setw(7) << layout << ' ' << stock::printable(rest) << '\n';
}

std::string header(const char* last, int name_width = kNameWidth) {
  std::ostringstream out;
  row(out, "NAME", "PAGE", "LABEL", "LAYOUT", last, name_width);
  return out.str();
}

// Joins the folders as prose: three of them read "a, b or c", and two read "a or b".
std::string folders(const stock::TemplateDb& db) {
  std::string text;
  for (std::size_t i = 0; i < db.dirs.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == db.dirs.size() ? " or " : ", ") + db.dirs[i];
  }
  return text;
}

std::string lower(std::string text) {
  // Changes only A to Z. Bytes of other letters, as in UTF-8 text, stay as they are, so those
  // match only in the same case.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

// Only the haystack is lowered here, so `needle` must have been through lower() already.
bool holds(const std::string& haystack, const std::string& needle) {
  return lower(haystack).find(needle) != std::string::npos;
}

std::string own_origin(const stock::Stock& s) {
  std::string origin = s.origin;
  // One adjustment is named, and the offset's source comes before the padding's. stock_details
  // shows the two apart.
  const std::string& adjusted = s.offset_origin.empty() ? s.padding_origin : s.offset_origin;
  if (!adjusted.empty()) origin += ", adjusted by " + adjusted;
  if (!s.aliases.empty()) {
    origin += "; box codes";
    for (std::size_t i = 0; i < s.aliases.size(); ++i) {
      origin += (i == 0 ? " " : ", ") + s.aliases[i];
    }
  }
  return origin;
}

// A line number marks stock defined in a stock file, shown as "FILE:12". Without one, and not
// built in, the stock came from a template.
std::string defined_at(const stock::Stock& s) {
  if (s.origin == "built-in") return "built in";
  if (s.origin_line > 0) return s.origin + ":" + std::to_string(s.origin_line);
  return "template " + s.origin;
}

// A move along one direction: "0.5mm right", "1mm up", "0".
std::string shift(double points, const char* forward, const char* back) {
  // Zero has no direction. Otherwise the sign picks the word and the length is shown without it,
  // so a negative height reads as "up".
  if (points == 0) return "0";
  return stock::format_length(std::fabs(points)) + " " + (points > 0 ? forward : back);
}

void figure(std::ostringstream& out, const char* what, const std::string& value,
            const std::string& from) {
  out << std::left << std::setw(9) << what << std::setw(34) << stock::printable(value) << ' '
      << stock::printable(from) << '\n';
}

}  // namespace

std::string stock_details(const stock::Stock& s) {
  using stock::format_length;
  std::ostringstream out;
  out << stock::printable(s.name);
  if (!s.aliases.empty()) {
    std::string codes;
    for (const std::string& alias : s.aliases) codes += (codes.empty() ? "" : ", ") + alias;
    out << " (box codes " << stock::printable(codes) << ")";
  }
  out << '\n';
  const std::string from = defined_at(s);
  std::string page = format_length(s.page.width) + " x " + format_length(s.page.height);
  // The page's own text is added only where it says something that the measured size does not.
  if (!s.page_text.empty() && s.page_text != page) page += " (" + s.page_text + ")";
  figure(out, "page", page, from);
  figure(out, "label", format_length(s.label.width) + " x " + format_length(s.label.height), from);
  figure(out, "grid", std::to_string(s.across) + " across, " + std::to_string(s.down) + " down",
         from);
  figure(out, "margins", "left " + format_length(s.left) + ", top " + format_length(s.top), from);
  figure(out, "pitch", format_length(s.pitch_x) + " across, " + format_length(s.pitch_y) + " down",
         from);
  // Padding and offset can be adjusted apart from the definition, so each names its own source
  // when it has one.
  figure(out, "padding", format_length(s.padding),
         s.padding_origin.empty() ? from : "adjusted by " + s.padding_origin);
  figure(out, "offset",
         shift(s.offset.width, "right", "left") + ", " + shift(s.offset.height, "down", "up"),
         s.offset_origin.empty() ? from : "adjusted by " + s.offset_origin);
  return out.str();
}

std::string stock_listing(const stock::Catalog& all) {
  std::ostringstream out;
  // The names' column as wide as the longest, so that a line of built-in
  // stock fits 80 columns.
  std::size_t longest = 4;
  for (const stock::Stock& s : all.all()) longest = std::max(longest, s.name.size());
  // Starts from 4, the length of "NAME", and stops at 21, so one long name cannot widen every
  // line. A longest name of 14 gives 16: the name and two spaces.
  const int name_width = static_cast<int>(std::min<std::size_t>(longest, kNameWidth - 1)) + 2;
  out << header("FROM", name_width);
  for (const stock::Stock& s : all.all()) {
    row(out, s.name, s.page_text, s.label_text, layout_of(s), own_origin(s), name_width);
  }
  const stock::TemplateDb& db = all.templates();
  std::ostringstream about;
  if (db.empty()) {
    about << (db.dirs.empty() ? "No label-template database: TAGSMITH_TEMPLATES names no folder."
                              : "No label-template database in " + folders(db) + ".")
          << " With Debian's glabels-data package installed, tagsmith also finds the stock of "
             "its templates by brand and part (--stock \"Avery 5160\").";
  } else {
    about << "The label-template database in " << folders(db) << " describes "
          << db.templates.size() << " products of " << db.brands() << " brands, " << db.usable()
          << " of them usable: tagsmith stock --search TEXT finds them, --stock \"BRAND PART\" "
             "takes one.";
  }
  // A paragraph that fits the terminal, as the help does.
  out << '\n' << wrap_help(about.str()) << '\n';
  return out.str();
}

std::string stock_search(const stock::Catalog& all, const std::string& text) {
  const std::string needle = lower(text);
  std::ostringstream out;
  int found = 0;
  for (const stock::Stock& s : all.all()) {
    // One match in the name or in a box code is enough, and the stock is still listed once.
    bool hit = holds(s.name, needle);
    for (const std::string& alias : s.aliases) hit = hit || holds(alias, needle);
    if (!hit) continue;
    // The header waits for the first hit, in either loop, so a search that finds nothing prints
    // only the message at the end.
    if (found++ == 0) out << header("DESCRIPTION");
    row(out, s.name, s.page_text, s.label_text, layout_of(s), own_origin(s));
  }
  for (const stock::Template& t : all.templates().templates) {
    // Brand and part are joined before the search, so "avery 5160" matches across the two.
    if (!holds(t.brand + " " + t.part, needle) && !holds(t.name, needle) &&
        !holds(t.description, needle)) {
      continue;
    }
    if (found++ == 0) out << header("DESCRIPTION");
    std::string what = t.brand + " " + t.part + ": " + t.description;
    if (!t.same_as.empty()) what += " (as " + t.brand + " " + t.same_as + ")";
    // Built-in stock comes before the template's own, so the row shows the built-in figures and
    // says that they are used.
    if (const stock::Stock* builtin = all.builtin_for(t)) {
      row(out, t.name, builtin->page_text, builtin->label_text, layout_of(*builtin),
          what + "; the built-in " + builtin->name + " is used");
    } else if (t.stock) {
      row(out, t.name, t.stock->page_text, t.stock->label_text, layout_of(*t.stock), what);
    } else {
      // A template that cannot be used is still listed, with dashes for its figures and the
      // reason.
      row(out, t.name, "-", "-", "-", what + "; cannot be used: " + t.refused);
    }
  }
  if (found == 0) {
    out << "No stock or template holds \"" << text << "\"";
    if (all.templates().empty()) {
      out << " (the label-template database is not installed: " << folders(all.templates())
          << " hold none)";
    }
    out << ".\n";
  }
  return out.str();
}

std::string no_such_stock(const stock::Catalog& all, const std::string& name) {
  // A template that is known but unusable gets its own reason, which helps more than a guess at
  // another name.
  if (const stock::Template* t = all.find_template(name)) {
    if (!t->stock) {
      return stock::printable("the stock " + t->brand + " " + t->part + " (" + t->name +
                              ") cannot be used: " + t->refused);
    }
  }
  // Near names are sought among stock and templates alike, so a slip in a template's name is met
  // with a suggestion too.
  std::vector<std::string> names;
  for (const stock::Stock& s : all.all()) names.push_back(s.name);
  for (const stock::Template& t : all.templates().templates) names.push_back(t.name);
  const std::string near = nearest_name(name, names);
  std::string why = "there is no stock named " + stock::printable(name);
  if (!near.empty()) why += "; did you mean " + near + "?";
  why += " (tagsmith stock lists them";
  if (all.templates().empty()) {
    why += "; with glabels-data installed, its label-template database adds more";
  } else {
    why += ", tagsmith stock --search TEXT finds more";
  }
  return why + ")";
}

}  // namespace tagsmith::cli
