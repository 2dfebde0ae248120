#pragma once
// The printer stream: where the bytes of a label go, one label at a time.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tagsmith {

// What the user is told about a label that did not simply print: the
// headline and its reason.
struct LabelNews {
  std::string what;
  std::string why;
};

inline constexpr const char* kNotPrinted = "The label was not printed.";

class PrinterStream {
 public:
  virtual ~PrinterStream() = default;
  // One byte of the label, passed on unchanged.
  virtual void put(std::uint8_t byte) = 0;
  // The label is complete: deliver it. Returns why it could not be, if so.
  virtual std::optional<std::string> end_label() = 0;
  // As end_label, with a headline of its own where "not printed" is not
  // the whole story (a printer that stalled midway, a label left waiting).
  // May throw conio::InputEnded when an ending signal comes meanwhile.
  virtual std::optional<LabelNews> deliver_label() {
    if (auto reason = end_label()) return LabelNews{kNotPrinted, std::move(*reason)};
    return std::nullopt;
  }
};

PrinterStream* install_printer(PrinterStream* printer);  // returns the previous one

void prn_put(std::uint8_t byte);
std::optional<std::string> prn_end_label();
std::optional<LabelNews> prn_deliver_label();

// Keeps labels in memory; tests read them from here.
class MemoryPrinter final : public PrinterStream {
 public:
  void put(std::uint8_t byte) override { bytes.push_back(static_cast<char>(byte)); }
  std::optional<std::string> end_label() override {
    ++labels;
    return failure;
  }
  std::string bytes;
  unsigned labels = 0;
  std::optional<std::string> failure;  // what end_label reports
};

// Puts a memory printer in place for its lifetime.
class ScopedPrinter {
 public:
  ScopedPrinter() : previous_(install_printer(&printer)) {}
  ~ScopedPrinter() { install_printer(previous_); }
  ScopedPrinter(const ScopedPrinter&) = delete;
  ScopedPrinter& operator=(const ScopedPrinter&) = delete;
  MemoryPrinter printer;

 private:
  PrinterStream* previous_;
};

}  // namespace tagsmith
