/*
 * Asks on the given stream until an answer is understood, then has replace_file write its letter
 * and a newline. Each line read passes through classify, whose 0 sends the loop round again. End
 * of input and a failed write both end in status 1.
 */
#include "setup_program/setup.hpp"

#include <cctype>
#include <istream>
#include <ostream>

#include "store/replace_file.hpp"

namespace tagsmith {
namespace {

// 'C', 'M', or 0 for an answer we do not understand.
char classify(const std::string& answer) {
  // Whitespace goes even from inside the word, and case is folded: " Co Lour" becomes "colour" and
  // gives 'C', while an empty line gives 0.
  std::string word;
  for (char c : answer) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  if (word == "c" || word == "colour" || word == "color") return 'C';
  if (word == "m" || word == "mono" || word == "monochrome") return 'M';
  return 0;
}

}  // namespace

int run_config(std::istream& in, std::ostream& out, const std::string& path) {
  out << "Tagsmith setup\n";
  char choice = 0;
  while (choice == 0) {
    out << "Is your display colour or monochrome? Type C or M and press Enter: " << std::flush;
    std::string answer;
    // Without this way out, ended input would leave choice at 0 and the loop would ask for ever.
    if (!std::getline(in, answer)) {
      out << "\nNo answer was given; " << path << " was not written.\n";
      return 1;
    }
    choice = classify(answer);
    if (choice == 0) out << "Please answer C (colour) or M (monochrome).\n";
  }
  // Replaced whole or not at all: a half-written file would read as black.
  if (const auto written = replace_file(path, std::string{choice, '\n'}); !written) {
    out << "Could not write " << path << " (" << written.error().message << "); it is as it was.\n";
    return 1;
  }
  out << "Wrote " << path << ": " << choice << " ("
      << (choice == 'C' ? "bright white on blue" : "bright white on black") << ").\n";
  return 0;
}

}  // namespace tagsmith
