#pragma once
// The platform as it stands, with one part replaced: each scoped double
// below installs itself through the one platform seam.
#include "platform/platform.hpp"

namespace conio {
struct Console;
}

namespace testing_support {

inline tagsmith::Platform with_console(conio::Console* console) {
  tagsmith::Platform p = tagsmith::platform();
  p.console = console;
  return p;
}

inline tagsmith::Platform with_files(const tagsmith::FileOps* files) {
  tagsmith::Platform p = tagsmith::platform();
  p.files = files;
  return p;
}

inline tagsmith::Platform with_clock(const tagsmith::Clock* clock) {
  tagsmith::Platform p = tagsmith::platform();
  p.clock = clock;
  return p;
}

}  // namespace testing_support
