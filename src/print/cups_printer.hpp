#pragma once
#include <string>

#include "print/printer.hpp"

namespace tagsmith {

// Each label is one raw job on the print service's default destination.
class CupsPrinter final : public PrinterStream {
 public:
  void put(std::uint8_t byte) override { job_.push_back(static_cast<char>(byte)); }
  std::optional<std::string> end_label() override;

 private:
  std::string job_;
};

}  // namespace tagsmith
