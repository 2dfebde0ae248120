#pragma once
// Labels of a small address book, byte by byte as they must reach the
// printer: header ACME SUPPLY CO / 12 MAIN ST / SPRINGFIELD / - / -, and
// entries 1 A N OTHER / 1 HILL RD, 2 JOHN SMITH / 45 OAK AVE / RIVERTON,
// 3 JANE DOE / 7 ELM RD / AUSTIN (the other lines empty). Every first line
// is short, so every label is 50 columns inside its frame.
#include <string>

namespace testing_support {

inline const std::string kBookHeaderDta = "ACME SUPPLY CO\n12 MAIN ST\nSPRINGFIELD\n\n\n";
inline const std::string kBookAddDta =
    "A N OTHER\r\n1 HILL RD\r\n\r\n\r\n\r\n"
    "JOHN SMITH\r\n45 OAK AVE\r\nRIVERTON\r\n\r\n\r\n"
    "JANE DOE\r\n7 ELM RD\r\nAUSTIN\r\n\r\n\r\n";

enum class FrameKind { double_line, single_line };

// The whole label of entry 2 or 3.
std::string book_label(int entry, FrameKind frame);

}  // namespace testing_support
