#pragma once
// Sheets of labels go to the print service as one PDF job, the stock's page
// as the job's media. Printer streams (descriptor 4, raw queues) take
// printer bytes only, never a sheet.
#include <optional>
#include <string>

#include "tagsmith/stock/stock.hpp"

namespace tagsmith::sheets {

// The media name of the stock's page, as the print service takes it.
std::string media_name(const stock::Stock& stock);

// Sends the PDF to the default destination; the reason when it was not
// accepted.
std::optional<std::string> send_sheet_job(const std::string& pdf, const stock::Stock& stock);

}  // namespace tagsmith::sheets
