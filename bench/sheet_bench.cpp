// Forty labels on a Letter sheet of 2 x 5, from the label code's bytes to
// the PDF of four sheets (target: under 50 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "label/glyphs.hpp"
#include "label/label.hpp"
#include "render/label_page.hpp"
#include "render/stream.hpp"
#include "sheets/pdf_stream.hpp"
#include "sheets/sheet_layout.hpp"
#include "sheets/sheet_output.hpp"
#include "sheets/sheet_stream.hpp"
#include "stock/catalog.hpp"
#include "store/address_record.hpp"

namespace {

using tagsmith::AddressRecord;

// At ten labels to a 2 x 5 sheet, 40 labels fill exactly four sheets, with no partly filled one.
constexpr int kLabels = 40;

// Fields count from 1 and the vector from 0, so field 1 takes lines[0]. The vector must hold at
// least five entries; an empty one still stores its newline. snprintf cuts text that would overrun
// the field, and the newline is then lost with the tail.
void set_lines(AddressRecord& record, const std::vector<std::string>& lines) {
  for (int k = 1; k <= 5; ++k) {
    std::snprintf(tagsmith::field(record, k), tagsmith::kFieldSize, "%s\n",
                  lines[static_cast<std::size_t>(k - 1)].c_str());
  }
}

void BM_FortyLabelsOnLetter2x5ToPdf(benchmark::State& state) {
  AddressRecord header{};
  set_lines(header, {"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "", ""});
  std::vector<AddressRecord> addresses(kLabels);
  for (int i = 0; i < kLabels; ++i) {
    set_lines(addresses[static_cast<std::size_t>(i)],
              {"CUSTOMER " + std::to_string(i + 1), std::to_string(i + 10) + " OAK AVE", "RIVERTON",
               "", ""});
  }
  const tagsmith::stock::Catalog catalog = tagsmith::stock::Catalog::with_file({});
  const tagsmith::stock::Stock& stock = *catalog.find("letter-2x5");
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Built afresh inside the timed loop, because sheets.add() below takes each page by move; this
    // also puts building the labels into the measured time.
    std::vector<render::Page> pages;
    pages.reserve(kLabels);
    for (int i = 0; i < kLabels; ++i) {
      pages.push_back(render::label_page(
          tagsmith::label_of(tagsmith::double_line_glyphs, addresses.data(), header, i)));
    }
    // As the command line draws them: each sheet a PDF page as it fills.
    std::string pdf;
    tagsmith::sheets::OutputSink sink(&pdf);
    tagsmith::sheets::PdfStream document(stock.page, sink);
    tagsmith::sheets::FramedPainter painter(stock.padding);
    // The callback holds document by reference, so document must outlive sheets; it passes each
    // paint on as one page and ignores the number.
    tagsmith::sheets::SheetStream<render::Page> sheets(
        stock, 1, painter,
        [&document](const tagsmith::sheets::Paint& paint, int) { document.page(paint); });
    for (render::Page& label : pages) sheets.add(std::move(label));
    // Sheets end first, while document can still take a page from the callback; the size is read
    // only after both have finished.
    sheets.finish();
    document.finish();
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pdf_bytes"] = static_cast<double>(bytes);
  // Reported beside the timing only; a slower run does not fail.
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_FortyLabelsOnLetter2x5ToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
