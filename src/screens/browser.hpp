#pragma once
#include "store/form.hpp"

namespace tagsmith {

// The address list: pages of first lines; a typed number prints that label.
void seleprn(const form* employee, int total, const form* header);

}  // namespace tagsmith
