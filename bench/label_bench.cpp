// In-process costs of printing: one label built into memory, and the
// address list's full first page drawn on the screen model.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "label/glyphs.hpp"
#include "label/label.hpp"
#include "print/printer.hpp"
#include "screens/browser.hpp"
#include "store/address_record.hpp"
#include "support/memory_keys.hpp"
#include "support/memory_printer.hpp"

namespace {

using tagsmith::AddressRecord;

void set_lines(AddressRecord& record, const char* l1, const char* l2, const char* l3,
               const char* l4, const char* l5) {
  const char* lines[] = {l1, l2, l3, l4, l5};
  for (int k = 1; k <= 5; ++k)
    std::snprintf(tagsmith::field(record, k), tagsmith::kFieldSize, "%s\n", lines[k - 1]);
}

void BM_LabelIntoMemory(benchmark::State& state) {
  AddressRecord header{};
  AddressRecord addresses[tagsmith::kTableSlots]{};
  set_lines(header, "ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "", "");
  set_lines(addresses[0], "JOHN SMITH", "45 OAK AVE", "RIVERTON", "", "");

  std::string bytes;
  for (auto _ : state) {
    bytes = tagsmith::label_stream(tagsmith::double_line_glyphs, addresses, &header, 0);
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  if (bytes.size() != 842) state.SkipWithError("the example label is not 842 bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 842);
}
BENCHMARK(BM_LabelIntoMemory);

// The browser on a table of 21 entries: page 1 lists all of them, then the
// prompt; the answer "q" ends it without printing.
void BM_BrowserPageOf21(benchmark::State& state) {
  AddressRecord header{};
  AddressRecord addresses[tagsmith::kTableSlots]{};
  set_lines(header, "ACME SUPPLY CO", "12 MAIN ST", "SPRINGFIELD", "", "");
  for (int slot = 0; slot < 21; ++slot) {
    char name[32];
    std::snprintf(name, sizeof name, "CUSTOMER NUMBER %02d LTD", slot + 1);
    set_lines(addresses[slot], name, "1 HIGH STREET", "SOMEWHERE", "", "");
  }

  testing_support::ScopedConsole console;
  testing_support::MemoryPrinter printer;
  for (auto _ : state) {
    console.keys().type("q\r");
    tagsmith::browse_and_print({printer, tagsmith::double_line_glyphs}, addresses, 20, &header);
    benchmark::DoNotOptimize(console.screen().cell(1, 1));
  }
  // The last page drawn must be the full one: entry 21 on row 21.
  if (console.screen().row_text(21).find("21        CUSTOMER NUMBER 21 LTD") == std::string::npos ||
      !printer.bytes.empty()) {
    state.SkipWithError("the page of 21 entries was not drawn as expected");
  }
}
BENCHMARK(BM_BrowserPageOf21);

}  // namespace

BENCHMARK_MAIN();
