#pragma once
#include <functional>
#include <string>
#include <utility>

#include "print/cups/cups_password.hpp"
#include "print/cups/render_module.hpp"
#include "print/print_format.hpp"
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
  void put(const Label& label) override { label_ = label; }
  Result<> end_label() override;
  Delivery deliver_label() override;

  // The labels were made to be drawn (their text holds what the code page
  // lacks, and their bytes stand-ins for it): they go to no raw queue.
  void pictures_only() { pictures_only_ = true; }

 private:
  PrintSettings settings_;
  PasswordPrompt ask_;
  Label label_;
  bool pictures_only_ = false;
};

// How a label sent now to the default destination would go: the printer's
// own bytes, or a PDF. Raw when the service cannot say; nothing is asked
// for a password.
PrintFormat label_format(const PrintSettings& settings);

}  // namespace tagsmith
