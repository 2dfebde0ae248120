#pragma once
#include <functional>
#include <optional>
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

  // Draws a label's PDF, for a destination that prints PDF;
  // or, where the choice is a label printer's language, the label in it.
  using PdfDrawer = std::function<LabelPdf(const Label& label, const FormatChoice& as)>;
  // The labels are drawn by `draw` rather than by the PDF module (text that
  // the code page lacks goes on the page as typed, and the bytes hold
  // stand-ins for it): they go to no ESC/P queue.
  void draw_pdf_with(PdfDrawer draw) { draw_ = std::move(draw); }
  std::string sent_as() const override;

 private:
  PrintSettings settings_;
  PasswordPrompt ask_;
  Label label_;
  PdfDrawer draw_;
  std::optional<FormatChoice> sent_;  // of the last label, in a printer's language
};

// How a label sent now to the destination would go: the printer's own
// bytes, a PDF, or a label printer's language. Raw when the service cannot
// say; nothing is asked for a password.
FormatChoice label_format(const PrintSettings& settings);

// The choice for a destination: the settings' format, the printer's own
// table, what the destination tells.
FormatChoice format_choice(const PrintSettings& settings, const DestinationFacts& facts);

}  // namespace tagsmith
