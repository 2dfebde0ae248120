#pragma once
// Sheets of labels go to the print service as one PDF job, the stock's page
// as the job's media; to a label printer, in its language. Printer
// streams (descriptor 4, ESC/P queues) take printer bytes only, never a
// sheet.
#include <chrono>
#include <optional>
#include <string>

#include "print/paper_check.hpp"
#include "print/print_format.hpp"
#include "print/print_settings.hpp"
#include "stock/stock.hpp"

namespace tagsmith::sheets {

// The media name of the stock's page, as the print service takes it.
std::string media_name(const stock::Stock& stock);

// Why the sheets did not simply print.
struct SheetJobNews {
  bool waiting = false;  // accepted, but held or stopped: the job stays queued
  std::string why;
  bool unconfirmed = false;  // sent whole; the deadline passed before the service said more
  bool on_its_way = false;   // queued or printing when we stopped looking: no fault
};

// Sends the document (a PDF, or the labels in a label printer's language,
// as `format` says) to the destination of the settings as one job, within
// the printer timeout, once its page is held against the paper the
// destination takes; empty when it was accepted and nothing is to be told.
std::optional<SheetJobNews> send_sheet_job(std::string document, PrintFormat format,
                                           const stock::Stock& stock,
                                           const PrintSettings& settings);

// How the sheets go to the settings' destination: a PDF, or a label
// printer's language where it speaks one (its table in the stock file, or
// what it tells); raw (refused) for an ESC/P queue.
FormatChoice sheet_format(const PrintSettings& settings);

// The stock's page as it is told: "4 x 6 in label of roll-4x6in".
PageToCheck page_of(const stock::Stock& stock);

}  // namespace tagsmith::sheets
