#pragma once
// A run of labels laid on the cells of a stock's sheets or roll: framed as
// the printer prints them, from their text in a layout, or as the shop's
// own design. Every label is checked before anything is drawn; the sheets
// are drawn as they fill, so only one sheet's labels are held.
#include "label_runs/run_request.hpp"
#include "label_runs/sheet_target.hpp"
#include "result/result.hpp"
#include "sheets/sheet_output.hpp"
#include "stock/stock.hpp"

namespace tagsmith::runs {

// The layout's choice of barcodes, checked against the request before any
// file is read.
Result<> check_layout(const RunRequest& request);

// The run's sheets on `stock` (placed on its paper) in `format`; a PDF or
// a printer's language goes to `to` as it is made when given. A dry run
// draws nothing and says what it would have made.
Result<SheetsMade> sheets_of(const RunRequest& request, const stock::Stock& stock,
                             const sheets::SheetFormat& format, const Write& to,
                             RunProgress& progress, const Tell& tell);

}  // namespace tagsmith::runs
