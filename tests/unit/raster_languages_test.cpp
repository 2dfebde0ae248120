// Label printer languages: a label made one bit a dot (black is black, no
// grey), its bytes in ZPL II, EPL2 and TSPL as the manuals give them, read
// back by the tests' own reader; labels in a row that are the same are
// one format with its count; barcodes on whole dots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layouts/barcode.hpp"
#include "raster/bitmap.hpp"
#include "raster/languages.hpp"
#include "support/label_language_reader.hpp"

namespace raster {
namespace {

using testing_support::PrintedLabel;

// 10 x 2 dots: the first row's first and last dot, the whole second row.
Bitmap small_label() {
  Bitmap b = blank_bitmap(10, 2);
  b.set_black(0, 0);
  b.set_black(9, 0);
  for (int x = 0; x < 10; ++x) b.set_black(x, 1);
  return b;
}

std::vector<std::uint8_t> dots_of(const PrintedLabel& label) { return label.black; }
std::vector<std::uint8_t> dots_of(const Bitmap& b) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) out.push_back(b.black(x, y) ? 1 : 0);
  return out;
}

TEST(RasterLanguages, EplSetsTheSizeWritesTheGraphicWithZeroForInkAndCounts) {
  // Rows of 2 bytes: 1000 0000 0100 0000 and 1111 1111 1100 0000, sent
  // inverted (a 0 bit prints); the padding past 10 dots stays white (1).
  // The gap is 3 mm: 3 x 203 / 25.4 = 23.98, 24 dots.
  const std::string want =
      "\nN\nq10\nQ2,24\nGW0,0,2,2," + std::string("\x7F\xBF\x00\x3F", 4) + "\nP3\n";
  EXPECT_EQ(epl_label(small_label(), 203, 3), want);
}

TEST(RasterLanguages, TsplSetsTheSizeInMillimetresAndPrintsTheCount) {
  // 10 dots at 203 dpi are 1.25 mm, 2 dots 0.25 mm, to a hundredth.
  const std::string data("\x7F\xBF\x00\x3F", 4);
  EXPECT_EQ(tspl_label(small_label(), 203, 2),
            "SIZE 1.25 mm,0.25 mm\r\nGAP 3 mm,0 mm\r\nDIRECTION 0,0\r\nREFERENCE 0,0\r\nCLS\r\n"
            "BITMAP 0,0,2,2,0," +
                data + "\r\nPRINT 1,2\r\n");
}

TEST(RasterLanguages, ZplSetsWidthAndLengthAndSendsOneCompressedGraphicWithItsCrc) {
  const std::string zpl = zpl_label(small_label(), 203, 4);
  // ^GFA: 4 bytes in all, 2 a row, the data as Z64.
  EXPECT_EQ(zpl.rfind("^XA\n^PW10\n^LL2\n^LH0,0\n^FO0,0^GFA,4,4,2,:Z64:", 0), 0u) << zpl;
  EXPECT_NE(zpl.find("^FS\n^PQ4\n^XZ\n"), std::string::npos) << zpl;
  const auto read = testing_support::read_zpl(zpl);
  ASSERT_EQ(read.problem, "");
  ASSERT_EQ(read.labels.size(), 1u);
  EXPECT_EQ(read.labels[0].copies, 4);
  EXPECT_EQ(dots_of(read.labels[0]), dots_of(small_label()));
}

TEST(RasterLanguages, TheReadersCrcIsZebrasOwn) {
  // From a label Zebra's own designer wrote: the data and its CRC.
  EXPECT_EQ(testing_support::zpl_crc(
                "eJxjYBjBoACN/gChGB9A6QMQmhlGN0BodijND9XGB6XloLQNlLaA0hWDyhoYDQEAihAQIA=="),
            0x2B9Fu);
}

TEST(RasterLanguages, EachLanguageReadsBackAsTheBitmapItWasMadeFrom) {
  Bitmap b = blank_bitmap(37, 11);  // a width off the byte
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 37; ++x)
      if ((x * 7 + y * 3) % 5 == 0) b.set_black(x, y);
  for (const int dpi : {203, 300, 600}) {
    const auto zpl = testing_support::read_zpl(zpl_label(b, dpi, 1));
    const auto epl = testing_support::read_epl(epl_label(b, dpi, 1));
    const auto tspl = testing_support::read_tspl(tspl_label(b, dpi, 1), dpi);
    for (const auto* read : {&zpl, &epl, &tspl}) {
      ASSERT_EQ(read->problem, "");
      ASSERT_EQ(read->labels.size(), 1u);
      EXPECT_EQ(read->labels[0].width, 37) << dpi;
      EXPECT_EQ(read->labels[0].height, 11) << dpi;
      EXPECT_EQ(dots_of(read->labels[0]), dots_of(b)) << dpi;
    }
  }
}

TEST(RasterLanguages, LabelsInARowThatAreTheSameAreOneFormatWithItsCount) {
  std::string out;
  LabelWriter writer(Language::zpl, 203, [&out](std::string_view bytes) { out.append(bytes); });
  Bitmap other = small_label();
  other.set_black(5, 0);
  writer.label(small_label());
  writer.label(small_label());
  writer.label(small_label());
  writer.label(other);
  writer.label(small_label());
  writer.finish();
  EXPECT_EQ(writer.labels(), 5);
  const auto read = testing_support::read_zpl(out);
  ASSERT_EQ(read.problem, "");
  ASSERT_EQ(read.labels.size(), 3u);
  EXPECT_EQ(read.labels[0].copies, 3);
  EXPECT_EQ(read.labels[1].copies, 1);
  EXPECT_EQ(dots_of(read.labels[1]), dots_of(other));
  EXPECT_EQ(read.labels[2].copies, 1);
}

TEST(RasterLanguages, TheLabelIsItsSizeInDotsAndGreyIsNeverHalftoned) {
  // 2 x 1 in at 203 dpi: 406 x 203 dots. A 40% grey is white, a 60% grey
  // black, every dot of each.
  const Bitmap b = rasterise(144, 72, 203, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_rectangle(cr, 0, 0, 72, 72);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_rectangle(cr, 72, 0, 72, 72);
    cairo_fill(cr);
  });
  ASSERT_EQ(b.width, 406);
  ASSERT_EQ(b.height, 203);
  int black_left = 0, black_right = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) (x < 203 ? black_left : black_right) += b.black(x, y);
  EXPECT_EQ(black_left, 0);
  EXPECT_EQ(black_right, 203 * 203);
}

// One rasteriser for a run: each label starts on white paper, whatever
// the label before it drew, and a label of another size gets its own dots.
TEST(RasterLanguages, ALabelDrawnAfterAnotherKeepsNothingOfIt) {
  Rasteriser rasteriser;
  Bitmap b;
  rasteriser.draw(
      144, 72, 203, [](cairo_t* cr) { cairo_paint(cr); }, b);
  ASSERT_EQ(b.width, 406);
  ASSERT_EQ(b.height, 203);
  EXPECT_TRUE(b.black(0, 0) && b.black(405, 202));
  // A 1 in square in the top left corner: 203 x 203 dots and no more.
  rasteriser.draw(
      144, 72, 203,
      [](cairo_t* cr) {
        cairo_rectangle(cr, 0, 0, 72, 72);
        cairo_fill(cr);
      },
      b);
  int black = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) black += b.black(x, y);
  EXPECT_EQ(black, 203 * 203);
  EXPECT_FALSE(b.black(203, 0));
  // Half the size: 203 x 102 dots, all white.
  rasteriser.draw(
      72, 36, 203, [](cairo_t*) {}, b);
  EXPECT_EQ(b, blank_bitmap(203, 102));
}

TEST(RasterLanguages, LanguagesByNameAndTheHeadsResolutions) {
  EXPECT_EQ(language_named("ZPL"), Language::zpl);
  EXPECT_EQ(language_named("epl"), Language::epl);
  EXPECT_EQ(language_named("Tspl"), Language::tspl);
  EXPECT_EQ(language_named("escp"), std::nullopt);
  EXPECT_TRUE(is_head_dpi(203) && is_head_dpi(300) && is_head_dpi(600));
  EXPECT_FALSE(is_head_dpi(150) || is_head_dpi(204));
}

// The runs of one row of dots: black, white, black, ... from the first black.
std::vector<int> runs_of_row(const Bitmap& b, int y, int& first_black) {
  std::vector<int> runs;
  first_black = -1;
  for (int x = 0; x < b.width; ++x) {
    const bool ink = b.black(x, y);
    if (first_black < 0) {
      if (!ink) continue;
      first_black = x;
      runs.push_back(0);
    }
    if ((runs.size() % 2 == 1) != ink) runs.push_back(0);
    ++runs.back();
  }
  if (!runs.empty() && runs.size() % 2 == 0) runs.pop_back();  // the white after the last bar
  return runs;
}

TEST(RasterLanguages, BarcodesStandOnWholeDotsWithTheirQuietZone) {
  using namespace tagsmith::layouts;
  const Encoded encoded = encode(Symbology::code128, "ORD-10042");
  ASSERT_TRUE(encoded.symbol);
  const Symbol& symbol = *encoded.symbol;
  // A module of 0.3 mm is 2.4 dots at 203 dpi: it must print as 2, every
  // bar a multiple of 2, whatever fraction of a dot the label starts at.
  const Fitted fitted{0.3 * 72 / 25.4, 36};
  for (const double shift : {0.0, 0.13, 0.37}) {
    const Bitmap b = rasterise(288, 72, 203, [&](cairo_t* cr) {
      cairo_translate(cr, shift, 0);
      draw_symbol(cr, symbol, fitted, 10.2, 10);
    });
    int first = -1;
    const std::vector<int> runs = runs_of_row(b, 40, first);
    ASSERT_FALSE(runs.empty());
    int modules = 0;
    for (const int run : runs) {
      EXPECT_EQ(run % 2, 0) << "a bar or space of " << run << " dots, shift " << shift;
      modules += run / 2;
    }
    // The bars span the symbol less its quiet zones (10 modules each side).
    EXPECT_EQ(modules, static_cast<int>(symbol.width) - 20) << shift;
    // The quiet zone: ten modules of white before the first bar.
    const int origin = static_cast<int>(std::lround((10.2 + shift) * 203 / 72));
    EXPECT_EQ(first - origin, 20) << shift;
  }
}

TEST(RasterLanguages, BarcodesOnALabelTurnedOnTheStockStandOnWholeDotsToo) {
  using namespace tagsmith::layouts;
  const Encoded encoded = encode(Symbology::code128, "ORD-10042");
  ASSERT_TRUE(encoded.symbol);
  const Symbol& symbol = *encoded.symbol;
  const Fitted fitted{0.3 * 72 / 25.4, 36};
  // Turned a quarter: the bars run across, the modules down the label.
  const Bitmap b = rasterise(72, 288, 203, [&](cairo_t* cr) {
    cairo_translate(cr, 60.3, 5.1);
    cairo_rotate(cr, M_PI / 2);
    draw_symbol(cr, symbol, fitted, 0, 0);
  });
  // The bars span x from 60.3 - 36 to 60.3 pt (69 to 170 dots): the dots
  // down x = 120, laid along a row.
  Bitmap column = blank_bitmap(b.height, 1);
  for (int y = 0; y < b.height; ++y)
    if (b.black(120, y)) column.set_black(y, 0);
  int first = -1;
  const std::vector<int> runs = runs_of_row(column, 0, first);
  ASSERT_FALSE(runs.empty());
  for (const int run : runs) EXPECT_EQ(run % 2, 0) << "a bar or space of " << run << " dots";
}

}  // namespace
}  // namespace raster
