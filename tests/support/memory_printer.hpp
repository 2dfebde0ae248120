#pragma once
// A printer stream that keeps labels in memory.
#include <optional>
#include <string>

#include "print/printer.hpp"

namespace tagsmith {

class MemoryPrinter final : public PrinterStream {
 public:
  void put(std::uint8_t byte) override { bytes.push_back(static_cast<char>(byte)); }
  Result<> end_label() override {
    ++labels;
    if (failure) return tl::unexpected(Error{*failure});
    return {};
  }
  std::string bytes;
  unsigned labels = 0;
  std::optional<std::string> failure;  // what end_label reports
};

}  // namespace tagsmith
