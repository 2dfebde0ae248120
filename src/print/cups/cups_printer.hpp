#pragma once
#include <string>
#include <utility>

#include "print/cups/cups_password.hpp"
#include "print/print_settings.hpp"
#include "print/printer.hpp"

namespace tagsmith {

// Each label is one job on the print service's default destination (the
// printer's bytes, or a PDF page where the destination prints PDF), with
// one deadline (the printer timeout) for the whole of it; once accepted,
// the job's state is looked at briefly so that a label left waiting or
// failed is told.
class CupsPrinter final : public PrinterStream {
 public:
  CupsPrinter(const PrintSettings& settings, PasswordPrompt ask)
      : settings_(settings), ask_(std::move(ask)) {}
  void put(std::uint8_t byte) override { job_.push_back(static_cast<char>(byte)); }
  std::optional<std::string> end_label() override;
  std::optional<LabelNews> deliver_label() override;

 private:
  PrintSettings settings_;
  PasswordPrompt ask_;
  std::string job_;
};

}  // namespace tagsmith
