/*
 * Works out how a run's labels fall on sheets when the first sheet may be partly used, and counts
 * what the chosen ranges take.
 */
#include "sheets/run_pages.hpp"

#include <algorithm>

namespace tagsmith::sheets {

RunPages::RunPages(std::size_t labels, int start, int cells, Ranges chosen)
    : labels_(labels),
      start_(static_cast<std::size_t>(std::max(start, 1))),
      cells_(static_cast<std::size_t>(std::max(cells, 1))),
      chosen_(std::move(chosen)) {
  // Starting at cell 4 of 10 leaves 7 cells; 25 labels then need 1 + (18 + 9) / 10 = 3 sheets.
  const std::size_t first = cells_ + 1 - std::min(start_, cells_);
  sheets_ = labels_ <= first ? 1 : 1 + (labels_ - first + cells_ - 1) / cells_;
}

std::size_t RunPages::labels_on(std::size_t n) const {
  if (n < 1 || n > sheets_) return 0;
  const std::size_t first = cells_ + 1 - std::min(start_, cells_);
  if (n == 1) return std::min(labels_, first);
  const std::size_t before = first + (n - 2) * cells_;
  // Sheet 3 of that run has 17 labels before it and holds 8.
  return std::min(cells_, labels_ - std::min(labels_, before));
}

std::size_t RunPages::chosen_sheets() const { return chosen_.count_up_to(sheets_); }

std::size_t RunPages::chosen_labels() const {
  if (chosen_.all()) return labels_;
  std::size_t labels = 0;
  for (std::size_t n = 1; n <= std::min(sheets_, chosen_.last()); ++n) {
    if (chosen_.contains(n)) labels += labels_on(n);
  }
  return labels;
}

}  // namespace tagsmith::sheets
