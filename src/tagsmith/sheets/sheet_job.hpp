#pragma once
// Sheets of labels go to the print service as one PDF job, the stock's page
// as the job's media. Printer streams (descriptor 4, raw queues) take
// printer bytes only, never a sheet.
#include <chrono>
#include <optional>
#include <string>

#include "tagsmith/stock/stock.hpp"

namespace tagsmith::sheets {

// The media name of the stock's page, as the print service takes it.
std::string media_name(const stock::Stock& stock);

// Why the sheets did not simply print.
struct SheetJobNews {
  bool waiting = false;  // accepted, but held or stopped: the job stays queued
  std::string why;
};

// Sends the PDF to the default destination as one job, within the printer
// timeout; empty when it was accepted and nothing is to be told.
std::optional<SheetJobNews> send_sheet_job(std::string pdf, const stock::Stock& stock,
                                           std::chrono::milliseconds timeout);

}  // namespace tagsmith::sheets
