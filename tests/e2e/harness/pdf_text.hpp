#pragma once
// What poppler reads back from a PDF the companion wrote: each word and
// its box (pdftotext -bbox), the page sizes (pdfinfo), and barcodes read
// from a picture of the page (pdftoppm, then zbarimg or dmtxread).
#include <string>
#include <vector>

#include "support/tool_output.hpp"

namespace testing_support {

struct PdfWord {
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // points from the page's top left
  double centre_x() const { return (x0 + x1) / 2; }
  double centre_y() const { return (y0 + y1) / 2; }
  // The font size: DejaVu Sans stands 0.928 em above its baseline and
  // 0.236 em below, and poppler's box spans both.
  double font_size() const { return (y1 - y0) / (0.928 + 0.236); }
};

// The words of each page.
std::vector<std::vector<PdfWord>> pdf_words(const std::string& pdf);

// "612x792" for each page.
std::vector<std::string> pdf_page_sizes(const std::string& pdf);

const PdfWord* find_pdf_word(const std::vector<PdfWord>& words, const std::string& text);

// The standard output of a fixed command on files of the test's own.
std::string command_output(const std::string& command);

// The data of each barcode on page 1, read from a 300 dpi picture of it:
// zbarimg reads Code 128 and QR, dmtxread Data Matrix.
std::vector<std::string> barcodes_read(const std::string& pdf, bool data_matrix);

// Who reads a barcode back: zbarimg (linear symbols and QR), dmtxread
// (Data Matrix), zxing-cpp (PDF417, which zbar does not read).
enum class BarcodeReader { zbar, dmtx, zxing };

// What the reader gives back of the one barcode on page `page` (from 1),
// byte for byte, without the line end it puts after it.
std::string barcode_on_page(const std::string& pdf, int page, BarcodeReader reader);

}  // namespace testing_support
