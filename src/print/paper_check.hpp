#pragma once
// A page held against the paper a destination says it takes, before
// anything is sent: a sheet of Letter labels to a 4 x 6 in label printer,
// or a 4 x 6 in label to a queue of Letter only, would print as nothing
// useful.
#include <optional>
#include <string>

#include "print/print_format.hpp"

namespace tagsmith {

// The page, in points, and how it is told: "4 x 6 in (roll-4x6in)".
struct PageToCheck {
  double width = 0;
  double height = 0;
  std::string told;
  bool roll_label = false;  // one label of a roll: --paper letter can place it on Letter
};

// The sizes a destination takes, from its media-supported names (their
// PWG self-describing sizes, custom_min/custom_max as a range), its
// media-size-supported and media-col-database; media-ready is not judged
// by (a driver's queue answers it from the scheduler's own list). Empty
// when the destination tells no size (a raw queue).
std::vector<MediaSize> sizes_taken(const DestinationFacts& facts);

// Why the page cannot go to the destination, naming the page and the
// sizes it takes; empty when it can, or when the destination tells none.
std::optional<std::string> paper_refusal(const DestinationFacts& facts, const PageToCheck& page);

// "8.5 x 11 in", "210 x 297 mm", "2 x 1 to 4.09 x 22 in".
std::string size_text(const MediaSize& size);

}  // namespace tagsmith
