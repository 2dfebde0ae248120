#pragma once
// Column mappings kept by name in the stock file, for CSV files whose
// columns are not line1 to line5, up to eight lines:
//   [map.shop]
//   line1 = "{First name} {Last name}"
//   line4 = "{City}, {Province} {Zip}"
//   barcode = "{Order}"
#include <array>
#include <string>
#include <variant>

namespace tagsmith::stock {

using LineTemplates = std::array<std::string, 8>;

struct Mapping {
  LineTemplates lines;
  std::string barcode;  // each label's barcode, if the mapping gives one
};

// The mapping named `name` in the file, or why there is none (file:line).
std::variant<Mapping, std::string> load_mapping(const std::string& path, const std::string& name);

}  // namespace tagsmith::stock
