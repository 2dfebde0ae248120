#pragma once
// The printer stream: where a label goes, one label at a time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "label/label_model.hpp"
#include "result/result.hpp"

namespace tagsmith {

// What became of a label that did not simply print.
enum class LabelOutcome {
  not_printed,  // it never will: nothing reached the printer, or the job failed
  waiting,      // the service holds it: a held job, a paused queue
  on_its_way,   // queued or printing when we stopped looking; not a fault
  unconfirmed,  // sent whole, and the deadline passed before the service said it printed
  stalled,      // a printer stream that stalled midway
};

// What the user is told about a label that did not simply print: the
// headline and its reason.
struct UndeliveredLabel {
  std::string what;
  std::string why;
  LabelOutcome fate = LabelOutcome::not_printed;
};

inline constexpr const char* kNotPrinted = "The label was not printed.";

// The news of a label that never printed, and why.
inline UndeliveredLabel not_printed(std::string why) {
  return UndeliveredLabel{kNotPrinted, std::move(why)};
}

// A label delivered, or the news of one that did not simply print.
using Delivery = tl::expected<void, UndeliveredLabel>;

// Where delivered labels went, when that is not known to be paper: "Sent"
// into a pipe, whose reader may never print them.
struct DeliveredTo {
  std::string verb;   // "Sent"
  std::string where;  // "into descriptor 4, a pipe"
  std::string fate;   // what is not known: "whether they were printed is up to its reader"
};

class PrinterStream {
 public:
  virtual ~PrinterStream() = default;
  // The label whole: its ESC/P bytes (escp_bytes) for a printer that
  // reads them, the label drawn for one that does not.
  virtual void put(const Label& label) = 0;
  // The label is complete: deliver it, or say why it could not be.
  virtual Result<> end_label() = 0;
  // As end_label, with a headline of its own where "not printed" is not
  // the whole story (a printer that stalled midway, a label left waiting).
  // May throw what the print settings' stop signal ends a wait with.
  virtual Delivery deliver_label() {
    if (auto ended = end_label(); !ended) {
      return tl::unexpected(not_printed(std::move(ended.error().message)));
    }
    return {};
  }
  // Where delivered labels went; nothing when a printer or the print
  // service took them.
  virtual std::optional<DeliveredTo> delivered_to() const { return std::nullopt; }
  // How the last label went where that is worth telling: " in ZPL at 203
  // dpi" when it went to a label printer in its language; empty otherwise.
  virtual std::string sent_as() const { return {}; }
};

}  // namespace tagsmith
