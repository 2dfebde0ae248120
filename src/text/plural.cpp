/*
 * Builds count phrases for messages; zero takes the plural, as in "0 labels".
 */
#include "text/plural.hpp"

namespace tagsmith::text {

std::string count_of(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace tagsmith::text
