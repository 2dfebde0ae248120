/*
 * Works by bytes, not characters, so a two-byte é becomes two question marks, both counted in the
 * width.
 */
#include "text/printable.hpp"

namespace tagsmith::text {

std::string printable(std::string_view text, std::size_t width) {
  std::string out;
  for (const char c : text) {
    if (out.size() == width) break;
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(byte < 0x20 || byte >= 0x7F ? '?' : c);
  }
  return out;
}

}  // namespace tagsmith::text
