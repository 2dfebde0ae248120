// Any records and any selection: every framed line of the label is the
// label's width plus its two borders on paper, the label leaves the
// printer with both modes off at the top of the next form, and the picture
// drawn from the label model is the cells the interpreter reads from its
// bytes.
//
// Stored lines hold printable bytes (0x20-0x7E, 0x80-0xFF) of any length up
// to the field limit, with or without their newline. Control bytes are left
// out on purpose: a stored byte reaches the printer unchanged, so an ESC in
// a data file is a printer command by design, not a layout fault.
#include <cstdint>
#include <cstring>
#include <string>

#include "check.hpp"
#include "label/glyphs.hpp"
#include "label/label.hpp"
#include "render/label_page.hpp"
#include "render/stream.hpp"
#include "store/address_record.hpp"
#include "support/paper.hpp"

namespace {

using tagsmith::AddressRecord;

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  std::uint8_t next() { return pos < size ? data[pos++] : 0; }
};

void fill_line(char* line, Input& in) {
  const std::uint8_t shape = in.next();
  const int text = (shape & 0x7F) % 41;  // characters before the newline
  // A 40-character piece of a longer file line has no room for one.
  const bool newline = text < 40 && (shape & 0x80) == 0;
  int length = 0;
  for (; length < text; ++length) {
    std::uint8_t byte = in.next();
    if (byte < 0x20 || byte == 0x7F) byte = static_cast<std::uint8_t>(byte + 0x20);
    line[length] = static_cast<char>(byte);
  }
  if (newline || length == 0) line[length++] = '\n';
  line[length] = '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const std::uint8_t choice = in.next();
  const tagsmith::GlyphSet& glyphs =
      (choice & 1) != 0 ? tagsmith::single_line_glyphs : tagsmith::double_line_glyphs;
  const int total = (choice >> 1) % tagsmith::kMaxRecords;
  const auto chosen = static_cast<std::int16_t>(in.next() % (total + 1));

  AddressRecord header{};
  static AddressRecord addresses[tagsmith::kTableSlots];
  for (int k = 1; k <= 5; ++k) fill_line(tagsmith::field(header, k), in);
  for (int slot = 0; slot <= total; ++slot) {
    for (int k = 1; k <= 5; ++k) fill_line(tagsmith::field(addresses[slot], k), in);
  }

  const std::string bytes = tagsmith::label_stream(glyphs, addresses, &header, chosen);
  const int length = tagsmith::label_width(addresses, &header, chosen);
  FUZZ_CHECK(length >= 50 && length <= 84 && length % 2 == 0);

  const testing_support::Paper paper = testing_support::print_on_paper(bytes);
  FUZZ_CHECK(paper.problems.empty());
  FUZZ_CHECK(paper.pages.size() == 1);
  FUZZ_CHECK(paper.unfinished.lines.empty() && paper.pending.chars.empty());
  FUZZ_CHECK(!paper.double_width && !paper.double_strike);
  const auto& lines = paper.pages[0].lines;
  FUZZ_CHECK(lines.size() == 17);
  for (std::size_t i = 0; i < 16; ++i) {
    FUZZ_CHECK(lines[i].columns() == length + 2);
    FUZZ_CHECK(!lines[i].double_width_at_end);
    for (const auto& c : lines[i].chars) FUZZ_CHECK(c.double_strike);
  }
  FUZZ_CHECK(lines[16].chars.empty());

  // The interpreter makes room a cell ahead of its print: only printed
  // cells are compared.
  const auto trimmed = [](render::Page page) {
    for (auto& row : page.rows) {
      while (!row.empty() && row.back() == render::Cell{}) row.pop_back();
    }
    while (!page.rows.empty() && page.rows.back().empty()) page.rows.pop_back();
    return page.rows;
  };
  const render::Interpretation read = render::interpret(bytes);
  FUZZ_CHECK(read.pages.size() == 1);
  const tagsmith::Label label = tagsmith::label_of(glyphs, addresses, header, chosen);
  FUZZ_CHECK(trimmed(render::label_page(label)) == trimmed(read.pages[0]));
  return 0;
}
