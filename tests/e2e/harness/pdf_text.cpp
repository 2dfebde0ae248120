/*
 * Builds a shell command for a PDF tool, runs it through command_output, and turns the text that
 * comes back into words, page sizes or barcode data. Barcodes take two steps: a page is first
 * drawn to a picture beside the PDF, then a reader is run on that picture. Nothing looks at a
 * tool's exit status, so a failed run shows up as an empty or short result.
 */
#include "e2e/harness/pdf_text.hpp"

#include <regex>
#include <sstream>

namespace testing_support {

std::string command_output(const std::string& command) { return run_tool(command).out; }

std::vector<std::vector<PdfWord>> pdf_words(const std::string& pdf) {
  const std::string xml = command_output("pdftotext -bbox '" + pdf + "' - 2>&1");
  std::vector<std::vector<PdfWord>> pages;
  // Groups 1 to 4 are the box and group 5 the text, which stays as the XML has it, entities
  // undecoded.
  const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::size_t at = 0;
  while ((at = xml.find("<page ", at)) != std::string::npos) {
    const std::size_t end = xml.find("</page>", at);
    const std::string page = xml.substr(at, end - at);
    std::vector<PdfWord> words;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), word);
         it != std::sregex_iterator(); ++it) {
      const auto& m = *it;
      words.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    pages.push_back(words);
    // Without a closing tag, end is npos: substr took the rest, and the next find ends the loop.
    at = end;
  }
  return pages;
}

std::vector<std::string> pdf_page_sizes(const std::string& pdf) {
  // The page range makes pdfinfo print a numbered size line for each page, the form the pattern
  // needs.
  const std::string info = command_output("pdfinfo -f 1 -l 999 '" + pdf + "' 2>&1");
  std::vector<std::string> sizes;
  const std::regex size(R"(Page +\d+ size: +([0-9.]+) x ([0-9.]+) pts)");
  for (auto it = std::sregex_iterator(info.begin(), info.end(), size); it != std::sregex_iterator();
       ++it) {
    sizes.push_back((*it)[1].str() + "x" + (*it)[2].str());
  }
  return sizes;
}

// The first exact match wins; the pointer goes into `words`, which must outlive it.
const PdfWord* find_pdf_word(const std::vector<PdfWord>& words, const std::string& text) {
  for (const PdfWord& w : words) {
    if (w.text == text) return &w;
  }
  return nullptr;
}

std::vector<std::string> barcodes_read(const std::string& pdf, bool data_matrix) {
  const std::string png = pdf + ".page";
  // With -singlefile no page number is added to the name, so the picture is exactly png + ".png".
  command_output("pdftoppm -r 300 -f 1 -l 1 -singlefile -png '" + pdf + "' '" + png + "' 2>&1");
  const std::string text =
      data_matrix ? command_output("dmtxread -n -N1 -S2 '" + png + ".png' 2>/dev/null")
                  : command_output("zbarimg --quiet --raw '" + png + ".png' 2>/dev/null");
  std::vector<std::string> found;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty()) found.push_back(line);
  }
  return found;
}

std::string barcode_on_page(const std::string& pdf, int page, BarcodeReader reader) {
  const std::string n = std::to_string(page);
  const std::string picture = pdf + ".p" + n;
  // -gray writes a .pgm and -png a .png, so this choice must agree with the extension each reader
  // opens below.
  const bool grey = reader == BarcodeReader::zxing;
  command_output("pdftoppm -r 300 -f " + n + " -l " + n + " -singlefile " +
                 (grey ? "-gray '" : "-png '") + pdf + "' '" + picture + "' 2>&1");
  std::string out;
  switch (reader) {
    case BarcodeReader::zbar:
      out = command_output("zbarimg --quiet --raw '" + picture + ".png' 2>/dev/null");
      break;
    case BarcodeReader::dmtx:
      out = command_output("dmtxread -n -N1 '" + picture + ".png' 2>/dev/null");
      break;
    case BarcodeReader::zxing:
      out = command_output("/usr/bin/python3 '" TAGSMITH_SOURCE_DIR
                           "/tests/e2e/tools/read_barcodes.py' '" +
                           picture + ".pgm'");
      break;
  }
  // One line end goes, no more: "AB\n\n" gives "AB\n", keeping a line end that belongs to the
  // data.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace testing_support
