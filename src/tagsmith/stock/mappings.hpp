#pragma once
// Column mappings kept by name in the stock file, for CSV files whose
// columns are not line1 to line5, up to eight lines:
//   [map.shop]
//   line1 = "{First name} {Last name}"
//   line4 = "{City}, {Province} {Zip}"
#include <array>
#include <string>
#include <variant>

namespace tagsmith::stock {

using LineTemplates = std::array<std::string, 8>;

// The mapping named `name` in the file, or why there is none (file:line).
std::variant<LineTemplates, std::string> load_mapping(const std::string& path,
                                                      const std::string& name);

}  // namespace tagsmith::stock
