#pragma once
// Where a run's sheets go as they are drawn (a PDF, a picture, a label
// printer's language), and what the run made once it is finished.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "sheets/pdf_stream.hpp"
#include "sheets/run_pages.hpp"
#include "sheets/sheet_output.hpp"
#include "stock/stock.hpp"

namespace tagsmith::runs {

// The bytes of a PDF (or of a label printer's labels) as they are made;
// it may throw, and the run ends with its exception.
using Write = sheets::SheetOutput::Write;

struct SheetsMade {
  stock::Stock stock;
  int sheets = 0;
  int labels = 0;
  // A dry run made nothing: what it would have made, to be told.
  std::string dry_run;
  // A picture, or a PDF held whole when it could not be spooled.
  std::string held;
  // A PDF of drawn labels spools here instead, however long it grows.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> spool{nullptr, &std::fclose};
  // The document's bytes, for a print job.
  std::string bytes();
};

class SheetTarget {
 public:
  // `to`, where given, takes a PDF's or a printer language's bytes as they
  // are made; else a PDF spools to a temporary file and the rest is held.
  SheetTarget(const stock::Stock& stock, const sheets::SheetFormat& format,
              const sheets::RunPages& pages, const Write& to);
  SheetTarget(const SheetTarget&) = delete;
  SheetTarget& operator=(const SheetTarget&) = delete;

  // What a sheet stream calls with each full sheet.
  auto draw() {
    return [this](const sheets::Paint& paint, int sheet) { output_.sheet(paint, sheet); };
  }
  sheets::SheetOutput& output() { return output_; }
  // Ends the output (a write to `to` that failed is thrown again here);
  // the sheets and labels the chosen pages hold.
  SheetsMade finish();

 private:
  sheets::OutputSink sink(const sheets::SheetFormat& format, const Write& to);
  SheetsMade made_;
  std::exception_ptr write_failed_;
  sheets::OutputSink sink_;
  sheets::SheetOutput output_;
  const sheets::RunPages& pages_;
};

// What a dry run would have made, told; nothing is drawn.
SheetsMade dry_run_of(const sheets::RunPages& pages, const stock::Stock& stock);

}  // namespace tagsmith::runs
