#pragma once
#include <functional>

#include "store/form.hpp"

namespace tagsmith {

// Looks at add.dta before a label is printed: when another program changed
// it since the list was drawn, the table (the one the list shows) and
// `total` become the file's, and it returns true.
using Reread = std::function<bool(int& total)>;

// The address list: pages of first lines; a typed number prints that label
// as the file holds it then. A number that names another address than the
// list showed, or none, prints nothing: the clerk is told and the list is
// drawn again from the file.
void seleprn(const form* employee, int total, const form* header);
void seleprn(const form* employee, int total, const form* header, const Reread& reread);

}  // namespace tagsmith
