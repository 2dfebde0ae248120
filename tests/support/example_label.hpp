#pragma once
// The example label, written out by hand once for every test that needs it:
// header ACME SUPPLY CO / 12 MAIN ST / SPRINGFIELD / - / -, address
// JOHN SMITH / 45 OAK AVE / RIVERTON / - / -, inner width 50, 842 bytes.
#include <array>
#include <cstdint>
#include <string>

namespace testing_support {

// A program's frame bytes, copied from the glyph table by hand so that the
// program's own glyph set is what gets checked.
struct Frame {
  std::uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
  std::uint8_t divider_left, divider_right, divider_fill;
};
inline constexpr Frame kDoubleFrame = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xCC, 0xB9, 0xCD};
inline constexpr Frame kSingleFrame = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC6, 0xB5, 0xCD};

// The five typed lines of each block (empty lines are the newline alone).
inline const std::array<std::string, 5> kExampleHeader = {"ACME SUPPLY CO", "12 MAIN ST",
                                                          "SPRINGFIELD", "", ""};
inline const std::array<std::string, 5> kExampleAddress = {"JOHN SMITH", "45 OAK AVE", "RIVERTON",
                                                           "", ""};

// The files that hold them: header.dta (LF) and add.dta (CR LF).
inline const std::string kExampleHeaderFile = "ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n";
inline const std::string kExampleAddressFile = "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n";

// The label's bytes, line by line from the byte table.
std::string example_label(const Frame& frame);

}  // namespace testing_support
