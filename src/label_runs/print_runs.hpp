#pragma once
// A run of labels printed: label by label on a printer stream, as the
// label programs print them, or its sheets as one job for the print
// service (a PDF, or a label printer's language).
#include "book_edits/actions.hpp"
#include "label_runs/run_request.hpp"
#include "print/print_settings.hpp"
#include "print/printer.hpp"
#include "result/result.hpp"
#include "sheets/csv_batch.hpp"
#include "stock/stock.hpp"

namespace tagsmith::runs {

// Each label one job on `printer`, its lines as `kind` makes them; the
// first that fails ends the run, with the labels printed before it told.
Result<book::Report> print_each_label(const RunRequest& request, sheets::LineKind kind,
                                      PrinterStream& printer, RunProgress& progress,
                                      const Tell& tell);

// What printing each label would do, checked; nothing is printed.
Result<book::Report> dry_run_each_label(const RunRequest& request, sheets::LineKind kind,
                                        RunProgress& progress, const Tell& tell);

// The run's sheets on `stock`, sent to the settings' destination as one
// job: in its label printer's language at its dots, else as a PDF.
Result<book::Report> print_sheet_run(const RunRequest& request, const stock::Stock& stock,
                                     const PrintSettings& settings, RunProgress& progress,
                                     const Tell& tell);

}  // namespace tagsmith::runs
