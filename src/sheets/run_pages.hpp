#pragma once
// The sheets (pages) of a run of labels on stock: how many its labels
// fill from a starting cell, which of them --pages chooses, and the labels
// on those.
#include <cstddef>
#include <string>

#include "sheets/ranges.hpp"

namespace tagsmith::sheets {

class RunPages {
 public:
  // `labels` from cell `start` (from 1) of sheets of `cells` cells.
  RunPages(std::size_t labels, int start, int cells, Ranges chosen = {});

  // Sheets the whole run fills (one, for a run of no labels).
  std::size_t sheets() const { return sheets_; }
  std::size_t labels() const { return labels_; }
  // Sheet n (from 1) is drawn.
  bool drawn(std::size_t n) const { return chosen_.contains(n); }
  // Once `done` sheets are made, none after them is drawn.
  bool past_last(std::size_t done) const { return done >= chosen_.last(); }
  // The chosen sheets that the run fills, and the labels on them.
  std::size_t chosen_sheets() const;
  std::size_t chosen_labels() const;
  bool all() const { return chosen_.all(); }
  const std::string& chosen_text() const { return chosen_.text(); }
  // Labels on sheet n (from 1).
  std::size_t labels_on(std::size_t n) const;

 private:
  std::size_t labels_;
  std::size_t start_;
  std::size_t cells_;
  std::size_t sheets_;
  Ranges chosen_;
};

}  // namespace tagsmith::sheets
