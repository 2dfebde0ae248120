#pragma once
// Text from files and the command line, made safe to echo to a terminal:
// what would move the cursor, reorder the line (U+202E and the other
// bidirectional controls) or hide itself is shown as an escape.
#include <cstddef>
#include <string>
#include <string_view>

namespace tagsmith::text {

// Control characters and bytes that are no UTF-8 as \xNN, C1 controls as
// \u00NN, format characters (Unicode's Cf: bidirectional controls,
// zero-width characters, the byte-order mark) and the line and paragraph
// separators as <U+XXXX>; all else as it is. A newline stays when
// `keep_newlines` is set.
std::string escaped(std::string_view utf8, bool keep_newlines = false);

// The bytes at the end of `utf8` that begin a character not yet complete
// (0 to 3): a stream escapes what comes before them and waits for the rest.
std::size_t unfinished_tail(std::string_view utf8);

}  // namespace tagsmith::text
