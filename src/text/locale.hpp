#pragma once
// Whether the terminal's text is UTF-8, as the locale says (LC_CTYPE as
// set by the program's setlocale).

namespace tagsmith::text {

bool utf8_locale();

}  // namespace tagsmith::text
