// Pictures of printer streams: terminal text drawn by hand, PDF read back
// with poppler's tools, PNG read back pixel by pixel.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "render/output.hpp"
#include "render/stream.hpp"
#include "support/example_label.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_output.hpp"

namespace {

using render::interpret;
using testing_support::example_label;
using testing_support::kDoubleFrame;
using testing_support::kSingleFrame;
using testing_support::ScopedTempDir;
using testing_support::write_file;

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Takes a string rather than a char because one frame character such as ═ is several bytes in
// UTF-8. A count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The example label as a reader sees it, drawn from the label table: wide
// letters take two columns each.
std::string expected_picture(const std::string& tl, const std::string& h, const std::string& tr,
                             const std::string& v, const std::string& dl, const std::string& dh,
                             const std::string& dr, const std::string& bl, const std::string& br) {
  // A row is 52 columns: a border, 50 columns inside and a border again. The rows below have to
  // keep that sum, as 20 + 10 + 20 does for "12 MAIN ST".
  const std::string empty = v + sp(50) + v + "\n";
  const std::string band = dl + repeat(dh, 50) + dr + "\n";
  // A wide letter is written as the letter and a blank, but the last letter's second column is
  // counted in the padding after it. So the 14 letters and blanks of the supplier's name give 27
  // characters, and 12 + 27 + 11 is 50.
  return tl + repeat(h, 50) + tr + "\n" +     // top frame
         v + "  FROM:" + sp(43) + v + "\n" +  //
         v + sp(12) + "A C M E   S U P P L Y   C O" + sp(11) + v + "\n" + v + sp(20) +
         "12 MAIN ST" + sp(20) + v + "\n" +                        //
         v + sp(20) + "SPRINGFIELD" + sp(19) + v + "\n" +          //
         empty + empty + band + band +                             //
         v + "  TO:" + sp(45) + v + "\n" +                         //
         v + sp(16) + "J O H N   S M I T H" + sp(15) + v + "\n" +  //
         v + sp(20) + "45 OAK AVE" + sp(20) + v + "\n" +           //
         v + sp(21) + "RIVERTON" + sp(21) + v + "\n" +             //
         empty + empty +                                           //
         bl + repeat(h, 50) + br + "\n";
}

std::vector<render::Page> pages_of(const std::string& stream) { return interpret(stream).pages; }

TEST(RenderText, ExampleLabelInUtf8) {
  EXPECT_EQ(render::render_text(pages_of(example_label(kDoubleFrame)), true),
            expected_picture("╔", "═", "╗", "║", "╠", "═", "╣", "╚", "╝"));
  EXPECT_EQ(render::render_text(pages_of(example_label(kSingleFrame)), true),
            expected_picture("┌", "─", "┐", "│", "╞", "═", "╡", "└", "┘"));
}

TEST(RenderText, ExampleLabelInAscii) {
  EXPECT_EQ(render::render_text(pages_of(example_label(kDoubleFrame)), false),
            expected_picture("+", "=", "+", "|", "+", "=", "+", "+", "+"));
}

// In double width the corner \xC9 fills columns 0 and 1, the bar \xCD 2 and 3, and \xBB starts at
// 4. The right half of the first corner is drawn as a bar, which gives ╔═══╗, and the blank half
// after ╗ is trimmed. The form feed shows up as the empty line between A and B.
TEST(RenderText, PagesStandABlankLineApartAndWideFramesStayWhole) {
  // The stream has a zero byte as the argument of ESC W, so its length comes from sizeof; a string
  // built from the pointer alone would end there.
  const char stream[] = "\x1BW\x01\xC9\xCD\xBB\x1BW\x00\nA\fB";
  EXPECT_EQ(render::render_text(pages_of(std::string(stream, sizeof stream - 1)), true),
            "╔═══╗\nA\n\nB\n");
}

// ---------------------------------------------------------------------------
// PDF, read back by poppler.

using ToolRun = testing_support::ToolOutput;

// The tool's output with its errors among it.
ToolRun run_tool(const std::string& command) {
  return testing_support::run_tool(command + " 2>&1");
}

// Finds the first line that starts with the name and a colon and returns the rest without its
// leading blanks. A missing field and an empty one both give "", so a comparison with a real value
// fails either way.
std::string info_field(const std::string& info, const std::string& name) {
  std::istringstream lines(info);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(name + ":", 0) == 0) {
      const auto start = line.find_first_not_of(' ', name.size() + 1);
      return start == std::string::npos ? "" : line.substr(start);
    }
  }
  return "";
}

// The non-empty lines of a text, each with its runs of blanks made one.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::string squeezed;
    for (char c : line) {
      if (c == ' ' || c == '\f') {
        // A blank is kept after some other character, so leading blanks vanish and a run becomes
        // one. The form feed counts as a blank because pdftotext ends a page with one.
        if (!squeezed.empty() && squeezed.back() != ' ') squeezed.push_back(' ');
      } else {
        squeezed.push_back(c);
      }
    }
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    if (!squeezed.empty()) out.push_back(squeezed);
  }
  return out;
}

// Gives each test a temporary folder of its own. The PDF is written under a bare file name and
// poppler's tools are run on that same name, so dir_ has to exist before the first write.
class RenderPdf : public ::testing::Test {
 protected:
  // Writes the PDF and returns pdfinfo's answer.
  std::string info(const std::string& pdf) {
    write_file("label.pdf", pdf);
    const ToolRun r = run_tool("pdfinfo label.pdf");
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns a string.
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  ScopedTempDir dir_;
};

TEST_F(RenderPdf, ExampleLabelIsItsOwnSizeAtTenCpiAndSixLpi) {
  const std::string out = info(render::render_pdf(pages_of(example_label(kDoubleFrame))));
  EXPECT_EQ(info_field(out, "Pages"), "1");
  // 52 columns of 0.1 in, 16 lines of 1/6 in.
  EXPECT_EQ(info_field(out, "Page size"), "374.4 x 192 pts");
}

// Double-width letters must come back as ordinary words, "ACME" and not "A C M E", and a frame
// character among them would make the lines differ.
TEST_F(RenderPdf, TextOfTheLabelCanBeExtracted) {
  write_file("label.pdf", render::render_pdf(pages_of(example_label(kDoubleFrame))));
  const ToolRun r = run_tool("pdftotext -layout label.pdf -");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> expected = {"FROM:", "ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD",
                                             "TO:",   "JOHN SMITH",     "45 OAK AVE", "RIVERTON"};
  EXPECT_EQ(text_lines(r.out), expected) << r.out;
}

TEST_F(RenderPdf, LettersAreDejaVuSansMono) {
  write_file("label.pdf", render::render_pdf(pages_of(example_label(kDoubleFrame))));
  const ToolRun r = run_tool("pdffonts label.pdf");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("DejaVuSansMono"), std::string::npos) << r.out;
}

struct Word {
  std::string text;
  double x_min, x_max;
};

// Words and their boxes, as pdftotext -bbox gives them.
std::vector<Word> words(const std::string& pdf) {
  write_file("words.pdf", pdf);
  const ToolRun r = run_tool("pdftotext -bbox words.pdf -");
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<Word> out;
  // Captures the left edge, the right edge and the text. The regex is a named object because the
  // iterators below keep a pointer to it.
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="[-0-9.]+" xMax="([0-9.]+)" yMax="[-0-9.]+">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), word);
       it != std::sregex_iterator(); ++it) {
    out.push_back({(*it)[3].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str())});
  }
  return out;
}

TEST_F(RenderPdf, LettersStandInTheirColumns) {
  const std::vector<Word> found = words(render::render_pdf(pages_of(example_label(kDoubleFrame))));
  // Returns the first word with that text. A missing word is reported and gives a Word with both
  // edges at zero, so the test goes on to its other checks.
  auto find = [&found](const std::string& text) {
    for (const Word& w : found) {
      if (w.text == text) return w;
    }
    ADD_FAILURE() << "no word " << text;
    return Word{};
  };
  // ACME SUPPLY CO: columns 13 to 40, two columns a letter.
  EXPECT_NEAR(find("ACME").x_min, 13 * 7.2, 0.5);
  EXPECT_NEAR(find("CO").x_max, 41 * 7.2, 0.5);
  // 12 MAIN ST: columns 21 to 30.
  EXPECT_NEAR(find("12").x_min, 21 * 7.2, 0.5);
  EXPECT_NEAR(find("ST").x_max, 31 * 7.2, 0.5);
}

TEST_F(RenderPdf, DoubleWidthLineMeasuresTwiceANormalOne) {
  // The blank after the second ESC W is its argument: its lowest bit is clear, which ends double
  // width, and it prints nothing. Unlike a zero byte, it does not end the string literal.
  const std::string stream = "\x1BW\x01WIDEWORD\x1BW \nWIDEWORD\n";
  const std::vector<Word> found = words(render::render_pdf(pages_of(stream)));
  ASSERT_EQ(found.size(), 2u);
  const double wide = found[0].x_max - found[0].x_min;
  const double normal = found[1].x_max - found[1].x_min;
  EXPECT_NEAR(normal, 8 * 7.2, 0.5);
  EXPECT_NEAR(wide, 2 * normal, 0.5);
}

TEST_F(RenderPdf, ThreeLabelsGiveThreePages) {
  const std::string label = example_label(kDoubleFrame);
  // The labels are joined with nothing between them, so the page breaks have to come from the
  // labels themselves, and the end of the third must not open a fourth page.
  const std::string out = info(render::render_pdf(pages_of(label + label + label)));
  EXPECT_EQ(info_field(out, "Pages"), "3");
}

TEST_F(RenderPdf, SheetSizesOnRequest) {
  render::PdfOptions a4;
  a4.paper = render::Paper::a4;
  EXPECT_EQ(
      info_field(info(render::render_pdf(pages_of(example_label(kDoubleFrame)), a4)), "Page size"),
      "595.276 x 841.89 pts (A4)");
  render::PdfOptions letter;
  letter.paper = render::Paper::letter;
  EXPECT_EQ(info_field(info(render::render_pdf(pages_of(example_label(kDoubleFrame)), letter)),
                       "Page size"),
            "612 x 792 pts (letter)");
}

TEST_F(RenderPdf, LabelStandsWhereAsked) {
  render::PdfOptions at;
  at.paper = render::Paper::a4;
  at.left_mm = 50;
  at.top_mm = 20;
  const std::vector<Word> found =
      words(render::render_pdf(pages_of(example_label(kDoubleFrame)), at));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].text, "FROM:");
  // FROM: begins in column 3, after the border and two blanks. 50 mm is 141.73 points and three
  // columns add 21.6, so the word starts at 163.33.
  EXPECT_NEAR(found[0].x_min, 50 * 72 / 25.4 + 3 * 7.2, 0.5);
}

TEST_F(RenderPdf, LabelPdfForThePrintService) {
  const std::string pdf = render::label_pdf(example_label(kDoubleFrame));
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  const std::string out = info(pdf);
  EXPECT_EQ(info_field(out, "Pages"), "1");
  EXPECT_EQ(info_field(out, "Page size"), "374.4 x 192 pts");
  EXPECT_STREQ(render::kPdfMimeType, "application/pdf");
  EXPECT_THROW(render::label_pdf(""), render::RenderError);
  // The form feed does make a page here, but one without print, and that is refused like a stream
  // that gives no page at all.
  EXPECT_THROW(render::label_pdf("\x1BG\x1BH\f"), render::RenderError);
}

// ---------------------------------------------------------------------------
// PNG, decoded by cairo.

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // Darker than mid grey.
  bool dark(double x, double y) const {
    // floor() has to come before the cast, which rounds towards zero: -0.4 would become pixel 0
    // and pass as inside the image.
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    if (px < 0 || py < 0 || px >= width || py >= height) return false;
    const std::uint32_t p = pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(px)];
    const int grey = (static_cast<int>((p >> 16) & 0xFF) + static_cast<int>((p >> 8) & 0xFF) +
                      static_cast<int>(p & 0xFF)) /
                     3;
    return grey < 128;
  }
};

struct PngReader {
  const std::string* bytes;
  std::size_t at = 0;
};

cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // The position never exceeds the size, so the subtraction cannot wrap round. A request for more
  // than is left copies nothing and leaves cairo with a surface in an error state.
  if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes->data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

Image decode(const std::string& png) {
  PngReader reader{&png};
  // cairo returns a surface object even on failure, so the status decides whether it is read, and
  // it is destroyed in both cases. A failed decode gives a 0 by 0 image.
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read_png, &reader);
  Image image;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    image.width = cairo_image_surface_get_width(s);
    image.height = cairo_image_surface_get_height(s);
    // cairo may pad its rows, so the next row lies one stride further on, not width * 4 bytes. The
    // copy in pixels has no padding, and pixel (x, y) is at y * width + x.
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        std::uint32_t p;
        std::memcpy(
            &p, data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4,
            4);
        image.pixels.push_back(p);
      }
    }
  }
  cairo_surface_destroy(s);
  return image;
}

class RenderPng : public ::testing::TestWithParam<double> {};

// At 150 dpi the label is 5.2 * 150 = 780 by 16 / 6 * 150 = 400 pixels, and at 300 dpi it is 1560
// by 800.
TEST_P(RenderPng, SizeAndFrameCornersAtTheirPixels) {
  const double dpi = GetParam();
  const Image image = decode(render::render_png(pages_of(example_label(kDoubleFrame)), dpi));
  const double s = dpi / 72;
  EXPECT_EQ(image.width, static_cast<int>(std::lround(5.2 * dpi)));
  EXPECT_EQ(image.height, static_cast<int>(std::lround(16.0 / 6 * dpi)));

  // Each corner glyph's lines turn at its cell's centre, a double line's
  // two strokes the gap either side of it.
  const double g = render::DrawOptions{}.double_gap;
  struct Corner {
    int column, row;
    int sx, sy;  // which way is outwards
  };
  for (const Corner c :
       {Corner{0, 0, -1, -1}, Corner{51, 0, 1, -1}, Corner{0, 15, -1, 1}, Corner{51, 15, 1, 1}}) {
    const double cx = (c.column + 0.5) * 7.2;
    const double cy = (c.row + 0.5) * 12;
    SCOPED_TRACE(::testing::Message() << "corner at column " << c.column << ", row " << c.row);
    EXPECT_TRUE(image.dark((cx + c.sx * g) * s, (cy + c.sy * g) * s)) << "outer corner";
    EXPECT_TRUE(image.dark((cx - c.sx * g) * s, (cy - c.sy * g) * s)) << "inner corner";
    // A light centre tells two strokes from one thick one. The point 1.5 further out, checked
    // next, shows that the outer stroke is not too thick.
    EXPECT_FALSE(image.dark(cx * s, cy * s)) << "between the strokes";
    EXPECT_FALSE(image.dark((cx + c.sx * (g + 1.5)) * s, (cy + c.sy * (g + 1.5)) * s))
        << "outside the frame";
  }
  EXPECT_FALSE(image.dark(0, 0));
}

TEST_P(RenderPng, FrameLinesRunUnbroken) {
  const double s = GetParam() / 72;
  const Image image = decode(render::render_png(pages_of(example_label(kDoubleFrame)), GetParam()));
  const double g = render::DrawOptions{}.double_gap;
  // The outer stroke of the top line, corner to corner, and of the left
  // border from top to bottom (past the divider band's ends).
  // Quarter-point steps.
  for (int step = 0; 3.6 - g + step / 4.0 <= 51.5 * 7.2 + g; ++step) {
    const double x = 3.6 - g + step / 4.0;
    ASSERT_TRUE(image.dark(x * s, (6 - g) * s)) << "top line broken at " << x << " pt";
  }
  for (int step = 0; 6 - g + step / 4.0 <= 15.5 * 12 + g; ++step) {
    const double y = 6 - g + step / 4.0;
    ASSERT_TRUE(image.dark((3.6 - g) * s, y * s)) << "left border broken at " << y << " pt";
  }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, RenderPng, ::testing::Values(150.0, 300.0),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param)) + "dpi";
                         });

// Columns from the first to the last dark pixel of a band of rows.
double ink_width(const Image& image, double y0, double y1) {
  // A band without ink leaves these two as they are and gives -width, which cannot pass for a real
  // width.
  int first = image.width, last = -1;
  for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.dark(x, y)) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return last - first + 1;
}

TEST(RenderPngText, DoubleWidthLineMeasuresTwiceANormalOne) {
  const Image image =
      decode(render::render_png(pages_of("\x1BW\x01MMMMMMMM\x1BW \nMMMMMMMM\n"), 300));
  const double s = 300.0 / 72;
  const double wide = ink_width(image, 0, 12 * s);
  const double normal = ink_width(image, 12 * s, 24 * s);
  // Eight cells are 8 * 7.2 * 300 / 72 = 240 pixels. Asking for more than 192 of them rules out a
  // blank or broken line before the ratio is judged.
  EXPECT_GT(normal, 8 * 7.2 * s * 0.8);
  EXPECT_NEAR(wide / normal, 2.0, 0.1);
}

TEST(RenderPngText, PagesStandOneUnderTheOther) {
  const std::string label = example_label(kDoubleFrame);
  const Image image = decode(render::render_png(pages_of(label + label), 150));
  EXPECT_EQ(image.width, 780);
  EXPECT_EQ(image.height, 400 * 2 + 25);  // a blank line between
}

TEST(RenderPngText, PixelsPastThePageAreWhiteToo) {
  // One line at 100 dpi is 16 2/3 pixels: the 17th row is part page, part beyond.
  const Image image = decode(render::render_png(pages_of("A\n"), 100));
  ASSERT_EQ(image.height, 17);
  for (int x = 0; x < image.width; ++x) {
    // The top byte is masked off because it holds no colour. A pixel left at 0 would read as
    // black.
    EXPECT_EQ(image.pixels[static_cast<std::size_t>(16 * image.width + x)] & 0xFFFFFFu, 0xFFFFFFu)
        << x;
  }
}

TEST(RenderPngText, ResolutionOutOfRangeIsRefused) {
  EXPECT_THROW(render::render_png(pages_of(example_label(kDoubleFrame)), 0), render::RenderError);
  EXPECT_THROW(render::render_png(pages_of(std::string(1000, 'x')), 2400), render::RenderError);
  EXPECT_THROW(render::render_png({}, 150), render::RenderError);
}

TEST(RenderSvg, ExampleLabelAtItsSize) {
  const std::string svg = render::render_svg(pages_of(example_label(kDoubleFrame)));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  // The unit is part of the match, since a bare 374.4 would be read as pixels and not points.
  EXPECT_NE(svg.find("width=\"374.4pt\""), std::string::npos) << svg.substr(0, 400);
  EXPECT_NE(svg.find("height=\"192pt\""), std::string::npos) << svg.substr(0, 400);
}

TEST(RenderAny, RandomStreamsDrawWithoutHarm) {
  std::mt19937 rng(7);  // NOLINT(cert-msc32-c,cert-msc51-cpp): fixed, so a failure replays
  for (int run = 0; run < 40; ++run) {
    std::string stream;
    const int length = std::uniform_int_distribution<int>(1, 400)(rng);
    for (int i = 0; i < length; ++i) {
      stream.push_back(static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng)));
    }
    const auto pages = pages_of(stream);
    // render_png refuses an empty list of pages, and a stream without print or form feed gives
    // one.
    if (pages.empty()) continue;
    EXPECT_FALSE(render::render_pdf(pages).empty());
    EXPECT_FALSE(render::render_png(pages, 20).empty());
  }
}

}  // namespace
