/*
 * Writes the text for listing stock, searching it and explaining an unknown name, all from a
 * stock::Catalog that is read and not changed. The listing and the search print through one row
 * helper, so header and entries share their columns, and both name the folders looked in when
 * there is no template database. no_such_stock returns a clause without a line end, for the caller
 * to build into its message.
 */
#include "tagsmith/stock_listing.hpp"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace tagsmith::cli {
namespace {

// Includes the blank before the next column: row pads the name to 21 and adds one.
constexpr int kNameWidth = 22;

std::string layout_of(const stock::Stock& s) {
  return std::to_string(s.across) + " x " + std::to_string(s.down);
}

// setw pads but never cuts, so an entry wider than its column pushes the rest of its line to the
// right.
void row(std::ostringstream& out, const std::string& name, const std::string& page,
         const std::string& label, const std::string& layout, const std::string& rest) {
  out << std::left << std::setw(kNameWidth - 1) << name << ' ' << std::setw(9) << page << ' '
      << std::setw(12) << label << ' ' << std::setw(7) << layout << ' ' << rest << '\n';
}

std::string header(const char* last) {
  std::ostringstream out;
  row(out, "NAME", "PAGE", "LABEL", "LAYOUT", last);
  return out.str();
}

std::string folders(const stock::TemplateDb& db) {
  std::string text;
  // Joins the folders as a sentence does: "a", "a or b", "a, b or c".
  for (std::size_t i = 0; i < db.dirs.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == db.dirs.size() ? " or " : ", ") + db.dirs[i];
  }
  return text.empty() ? "no folder (TAGSMITH_TEMPLATES is empty)" : text;
}

// Changes ASCII letters only; other bytes pass as they are, which leaves UTF-8 text intact.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

// The needle has to be in lower case already. An empty one is found in everything.
bool holds(const std::string& haystack, const std::string& needle) {
  return lower(haystack).find(needle) != std::string::npos;
}

std::string own_origin(const stock::Stock& s) {
  std::string origin = s.origin;
  if (!s.aliases.empty()) {
    origin += "; box codes";
    for (std::size_t i = 0; i < s.aliases.size(); ++i) {
      origin += (i == 0 ? " " : ", ") + s.aliases[i];
    }
  }
  return origin;
}

}  // namespace

std::string stock_listing(const stock::Catalog& all) {
  std::ostringstream out;
  out << header("FROM");
  for (const stock::Stock& s : all.all()) {
    row(out, s.name, s.page_text, s.label_text, layout_of(s), own_origin(s));
  }
  const stock::TemplateDb& db = all.templates();
  if (db.empty()) {
    out << "\nNo label-template database in " << folders(db)
        << ": with Debian's glabels-data package installed, tagsmith also finds the stock of "
           "its templates by brand and part (--stock \"Avery 5160\").\n";
  } else {
    out << "\nThe label-template database in " << folders(db) << " describes "
        << db.templates.size() << " products of " << db.brands() << " brands, " << db.usable()
        << " of them usable: tagsmith stock --search TEXT finds them, --stock \"BRAND PART\" "
           "takes one.\n";
  }
  return out.str();
}

std::string stock_search(const stock::Catalog& all, const std::string& text) {
  const std::string needle = lower(text);
  std::ostringstream out;
  int found = 0;
  for (const stock::Stock& s : all.all()) {
    bool hit = holds(s.name, needle);
    for (const std::string& alias : s.aliases) hit = hit || holds(alias, needle);
    if (!hit) continue;
    // The header waits for the first hit, so a search without one prints just the sentence at the
    // end.
    if (found++ == 0) out << header("DESCRIPTION");
    row(out, s.name, s.page_text, s.label_text, layout_of(s), own_origin(s));
  }
  for (const stock::Template& t : all.templates().templates) {
    // Both forms are tried, so "avery 5160" and "avery-5160" each find the product.
    if (!holds(t.brand + " " + t.part, needle) && !holds(t.name, needle) &&
        !holds(t.description, needle)) {
      continue;
    }
    if (found++ == 0) out << header("DESCRIPTION");
    std::string what = t.brand + " " + t.part + ": " + t.description;
    if (!t.same_as.empty()) what += " (as " + t.brand + " " + t.same_as + ")";
    // A built-in stock goes before the template's own figures, and also before its refusal.
    if (const stock::Stock* builtin = all.builtin_for(t)) {
      row(out, t.name, builtin->page_text, builtin->label_text, layout_of(*builtin),
          what + "; the built-in " + builtin->name + " is used");
    } else if (t.stock) {
      row(out, t.name, t.stock->page_text, t.stock->label_text, layout_of(*t.stock), what);
    } else {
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
  if (const stock::Template* t = all.find_template(name)) {
    // A template that has a stock falls through to the general answer below.
    if (!t->stock) {
      return "the stock " + t->brand + " " + t->part + " (" + t->name +
             ") cannot be used: " + t->refused;
    }
  }
  std::string why = "there is no stock named " + name + " (tagsmith stock lists them";
  if (all.templates().empty()) {
    why += "; with glabels-data installed, its label-template database adds more";
  } else {
    why += ", tagsmith stock --search TEXT finds more";
  }
  return why + ")";
}

}  // namespace tagsmith::cli
