// Pictures of the example label: the printer stream read into cells, then
// drawn as a PDF and as a PNG at 150 dpi (targets: under 5 ms and under
// 20 ms). The label's bytes come from the label code itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "label/label.hpp"
#include "render/output.hpp"
#include "render/stream.hpp"
#include "store/address_record.hpp"

namespace {

using tagsmith::AddressRecord;

void set_lines(AddressRecord& record, const char* const (&lines)[5]) {
  for (int k = 1; k <= 5; ++k) {
    std::snprintf(tagsmith::field(record, k), tagsmith::kFieldSize, "%s\n", lines[k - 1]);
  }
}

const std::string& example_stream() {
  static const std::string bytes = [] {
    AddressRecord header{};
    AddressRecord addresses[tagsmith::kTableSlots]{};
    set_lines(header, {"ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "", ""});
    set_lines(addresses[0], {"JOHN SMITH", "45 OAK AVE", "RIVERTON", "", ""});
    return tagsmith::label_stream(tagsmith::double_line_glyphs, addresses, &header, 0);
  }();
  return bytes;
}

void report_target(benchmark::State& state, double target_ms) {
  state.counters["target_ms"] = target_ms;
}

void BM_InterpretExample(benchmark::State& state) {
  for (auto _ : state) {
    render::Interpretation printed = render::interpret(example_stream());
    benchmark::DoNotOptimize(printed.pages.data());
  }
  if (example_stream().size() != 842) state.SkipWithError("the example label is not 842 bytes");
}
BENCHMARK(BM_InterpretExample)->Unit(benchmark::kMicrosecond);

void BM_ExampleToPdf(benchmark::State& state) {
  const auto pages = render::interpret(example_stream()).pages;
  render::render_pdf(pages);  // fontconfig's first look-up is not the figure
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string pdf = render::render_pdf(pages);
    size = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
  report_target(state, 5);
}
BENCHMARK(BM_ExampleToPdf)->Unit(benchmark::kMillisecond);

void BM_ExampleToPng150(benchmark::State& state) {
  const auto pages = render::interpret(example_stream()).pages;
  render::render_png(pages, 150);
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string png = render::render_png(pages, 150);
    size = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
  report_target(state, 20);
}
BENCHMARK(BM_ExampleToPng150)->Unit(benchmark::kMillisecond);

// What the print service would be handed: stream in, PDF out.
void BM_LabelPdf(benchmark::State& state) {
  render::label_pdf(example_stream());
  for (auto _ : state) {
    const std::string pdf = render::label_pdf(example_stream());
    benchmark::DoNotOptimize(pdf.data());
  }
  report_target(state, 5);
}
BENCHMARK(BM_LabelPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
