#pragma once
// A printer stream that keeps labels in memory.
#include <optional>
#include <string>

#include "print/printer.hpp"

namespace testing_support {

class MemoryPrinter final : public tagsmith::PrinterStream {
 public:
  void put(const tagsmith::Label& label) override { bytes += tagsmith::escp_bytes(label); }
  tagsmith::Result<> end_label() override {
    ++labels;
    if (failure) return tl::unexpected(tagsmith::Error{*failure});
    return {};
  }
  std::string bytes;
  unsigned labels = 0;
  std::optional<std::string> failure;  // what end_label reports
};

}  // namespace testing_support
