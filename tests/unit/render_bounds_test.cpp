// The interpreter's bounds: the carriage stops at the edges of the largest
// page however far a stream moves it, a stream may be fed in any pieces,
// and past the pages, cells and pixels a stream may make it is refused
// with the bound named.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "render/output.hpp"
#include "render/stream.hpp"
#include "support/example_label.hpp"

namespace {

using render::interpret;
using render::Interpretation;
using render::Page;
using render::StreamReader;
using render::StreamTooLarge;
using namespace std::string_literals;

// COUNT copies of BYTE, fed a mebibyte at a time: four gigabytes cost no
// memory and no disk.
void feed_run(StreamReader& reader, char byte, std::uint64_t count) {
  // One block is built and fed again and again, so memory stays at a mebibyte whatever the count.
  const std::string block(std::size_t{1} << 20, byte);
  while (count > 0) {
    // The last piece may be shorter: 2^32 - 1 bytes are 4095 full blocks and one of 1,048,575.
    const std::uint64_t n = std::min<std::uint64_t>(count, block.size());
    reader.feed(std::string_view(block.data(), n));
    count -= n;
  }
}

// Each cell of each page, as one string, for comparing two readings.
std::string dump(const Interpretation& printed) {
  std::string out = std::to_string(printed.unknown_commands) + " " +
                    std::to_string(printed.clipped_cells) + (printed.cut_short ? " cut\n" : "\n");
  for (const Page& page : printed.pages) {
    for (const auto& row : page.rows) {
      for (const render::Cell& c : row) {
        out += static_cast<char>(c.byte);
        // Each attribute has its own bit, so each combination gives its own character: bold and
        // double width are 4 + 1, written as '5'.
        out += static_cast<char>('0' + (c.double_width ? 1 : 0) + (c.covered ? 2 : 0) +
                                 (c.bold ? 4 : 0) + (c.underline ? 8 : 0) + (c.italic ? 16 : 0));
      }
      out += '\n';
    }
    out += "--\n";
  }
  return out;
}

std::string first_row(const Page& page) {
  std::string out;
  if (page.rows.empty()) return out;
  for (const render::Cell& c : page.rows[0]) out += static_cast<char>(c.byte);
  // Drops the blanks at the end. For a row of blanks the search gives npos, and npos + 1 wraps to
  // 0, so the result is empty.
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

TEST(RenderBounds, TwoToThe32MinusOneLineFeedsStopAtTheLastLine) {
  StreamReader reader;
  // As a signed 32-bit number this count is -1, so a line counter that wrapped would put the A
  // back near the top and not clip it.
  feed_run(reader, '\n', (std::uint64_t{1} << 32) - 1);
  reader.feed("A\fHELLO");
  const Interpretation printed = reader.finish();
  EXPECT_EQ(printed.clipped_cells, 1u);  // the A, below the last line
  ASSERT_EQ(printed.pages.size(), 2u);
  // The form feed ends a page on which nothing was printed, and that page still counts.
  EXPECT_TRUE(printed.pages[0].empty());
  EXPECT_EQ(first_row(printed.pages[1]), "HELLO");
}

TEST(RenderBounds, TabsPastTwoToThe31ColumnsStopAtTheRightEdge) {
  StreamReader reader;
  // At 8 columns a tab this is column 2,147,483,728, 80 past 2^31.
  feed_run(reader, '\t', 268'435'466);
  // The A is lost at the edge; the carriage return must still bring the B to the first column.
  reader.feed("A\rB");
  const Interpretation printed = reader.finish();
  EXPECT_EQ(printed.clipped_cells, 1u);
  ASSERT_EQ(printed.pages.size(), 1u);
  EXPECT_EQ(first_row(printed.pages[0]), "B");
}

TEST(RenderBounds, TheLastLineAndColumnStillPrint) {
  const std::string last_line = std::string(render::kMaxRows - 1, '\n') + "A";
  const Interpretation a = interpret(last_line);
  ASSERT_EQ(a.pages.size(), 1u);
  EXPECT_EQ(a.pages[0].row_count(), render::kMaxRows);
  EXPECT_EQ(a.clipped_cells, 0u);
  // One line feed more than above, and the A falls below the last line.
  EXPECT_EQ(interpret(std::string(render::kMaxRows, '\n') + "A").clipped_cells, 1u);

  // 170 tab stops reach the last column's stop; the carriage goes no further.
  const std::string far = std::string(169, '\t') + "       A";
  // Counting columns from 0, 169 tabs reach 1352 and seven spaces 1359, where the A takes the last
  // column. The 170th tab in the check below would stand at 1360, just off the page.
  const Interpretation b = interpret(far);
  ASSERT_EQ(b.pages.size(), 1u);
  EXPECT_EQ(b.pages[0].columns(), render::kMaxColumns);
  EXPECT_EQ(interpret(std::string(170, '\t') + "A").clipped_cells, 1u);
  // A single backspace from the edge prints in the last column, so the tabs beyond the edge were
  // not remembered.
  EXPECT_EQ(interpret(std::string(100000, '\t') + "\bA").pages[0].columns(), render::kMaxColumns);
}

// Streams with every kind of command, cut into pieces anywhere.
TEST(RenderBounds, PiecesReadAsTheWholeStream) {
  // The literals are split because a hex escape takes in each hex digit after it: "\x1B" directly
  // followed by B would be read as one number. The s suffix keeps the zero bytes inside. The last
  // stream announces five data bytes and ends after two.
  std::vector<std::string> streams = {
      testing_support::example_label(testing_support::kDoubleFrame),
      testing_support::example_label(testing_support::kSingleFrame),
      "AB\x1BK\x03\x00xyzCD\x1B*\x21\x02\x00"
      "abcdefEF\x1B(U\x01\x00\x05GH"s,
      "\x1B"
      "B\x01\x02\x00I\x1B"
      "b\x01\x05\x06\x00J\x1B"
      "C\x00\x0BK\x1B"
      "C\x05L"s,
      "\x1BW\x01wide\x1BW\x00 \x0E"
      "so\n\x1B-\x01under\x1B-\x00\x1BG\x1B"
      "E\x1B"
      "4x\x1B@y"s,
      "\x1BK\x05\x00"
      "ab"s,
  };
  std::mt19937 rng(7);  // NOLINT(cert-msc32-c,cert-msc51-cpp): fixed, so a failure replays
  std::uniform_int_distribution<int> byte(0, 255);
  const std::string favourites = "\x1B\x1B\x1BWGHEF-45@\n\r\f\b\t\x0E\x14K*(CBb\x00"s;
  for (int i = 0; i < 100; ++i) {
    std::string s;
    for (int n = 0; n < 300; ++n) {
      const int b = byte(rng);
      // About half the bytes come from the favourites, where the escape stands three times, so
      // that random streams often form commands; the rest are drawn from all 256 values.
      s.push_back(b < 128 ? favourites[static_cast<std::size_t>(b) % favourites.size()]
                          : static_cast<char>(byte(rng)));
    }
    streams.push_back(s);
  }
  for (const std::string& stream : streams) {
    const std::string whole = dump(interpret(stream));
    StreamReader by_byte;
    // One byte at a time cuts each command at each possible place.
    for (const char c : stream) by_byte.feed(std::string_view(&c, 1));
    EXPECT_EQ(dump(by_byte.finish()), whole);
    StreamReader by_pieces;
    std::size_t at = 0;
    while (at < stream.size()) {
      // A piece may be empty, which must change nothing. The last one may ask for more than is
      // left: substr shortens it, and at then passes the end and stops the loop.
      const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 9)(rng);
      by_pieces.feed(std::string_view(stream).substr(at, n));
      at += n;
    }
    EXPECT_EQ(dump(by_pieces.finish()), whole);
  }
}

// Each page ends in a form feed, and the last one does not begin a further page: pages(1000) gives
// 1000 pages.
std::string pages(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += "X\f";
  return out;
}

TEST(RenderBounds, AThousandPagesAndNoMore) {
  EXPECT_EQ(interpret(pages(render::kMaxPages)).pages.size(), 1000u);
  const char* why =
      "the printer stream prints more than 1000 pages; tagsmith draws at most 1000 "
      "from one stream";
  // The extra X begins page 1001. The second stream is refused for its form feeds alone, though it
  // prints nothing.
  for (const std::string& stream : {pages(render::kMaxPages) + "X", std::string(1'000'000, '\f')}) {
    try {
      interpret(stream);
      // Reached when nothing was thrown. An exception of another type is not caught here and fails
      // the test too.
      ADD_FAILURE() << "taken: " << stream.size() << " bytes";
    } catch (const StreamTooLarge& e) {
      EXPECT_STREQ(e.what(), why);
    }
  }
}

// LINES lines printed to the right edge: each holds 1361 cells.
std::string full_lines(int lines) {
  std::string line(render::kMaxColumns, 'x');
  line += "\r\n";
  std::string out;
  for (int r = 0; r < lines; ++r) out += line;
  return out;
}

TEST(RenderBounds, CellsOfOneStreamAreBounded) {
  // 770 x 1361 = 1,047,970 cells: taken; one line more is not.
  const Interpretation most = interpret(full_lines(770));
  ASSERT_EQ(most.pages.size(), 1u);
  EXPECT_EQ(most.pages[0].row_count(), 770);
  // 771 lines make 1,049,331 cells, over the 1,048,576 allowed. Twice 400 lines make 1,088,800 on
  // two pages, neither of which is over by itself, so the count runs across the whole stream.
  for (const std::string& stream :
       {full_lines(771), full_lines(400) + "\f" + full_lines(400), full_lines(render::kMaxRows)}) {
    try {
      interpret(stream);
      ADD_FAILURE() << "taken: " << stream.size() << " bytes";
    } catch (const StreamTooLarge& e) {
      EXPECT_STREQ(e.what(),
                   "the printer stream's pages hold more than 1048576 character cells; tagsmith "
                   "draws at most that many from one stream");
    }
  }
}

TEST(RenderBounds, PicturePixelsAreBounded) {
  const std::string far = std::string(169, '\t') + "       A";
  // The printing reaches the last column and the last line while the stream keeps within the cell
  // bound, so it is the size of the picture that gets refused.
  const Interpretation corners =
      interpret("A" + far + std::string(render::kMaxRows - 1, '\n') + "A" + far);
  ASSERT_EQ(corners.pages.size(), 1u);
  try {
    // 19720 x 31900 is about 629 million pixels. Both sides are under 32000, so the pixel total is
    // what refuses it.
    render::render_png(corners.pages, 145);
    ADD_FAILURE() << "a PNG of 629 million pixels was drawn";
  } catch (const render::RenderError& e) {
    EXPECT_STREQ(e.what(),
                 "the picture would be 19720 x 31900 pixels at 145 dpi, more than a PNG may have "
                 "(50000000 pixels, 32000 a side); give a lower --dpi");
  }
  // 2720 x 4400 pixels: within the bound, drawn.
  const std::string png = render::render_png(corners.pages, 20);
  // The first byte of a PNG signature is not a letter; the name follows it.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
