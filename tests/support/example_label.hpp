#pragma once
// The example label (header ACME SUPPLY CO / 12 MAIN ST / SPRINGFIELD and
// address JOHN SMITH / 45 OAK AVE / RIVERTON, inner width 50) as its 842
// printer bytes, written out from the byte table, for tests of what reads
// printer streams.
#include <string>

namespace testing_support {

enum class FrameStyle { double_line, single_line };

std::string example_label_stream(FrameStyle style = FrameStyle::double_line);

}  // namespace testing_support
