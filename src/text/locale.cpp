/*
 * Compares the locale's codeset name with exactly "UTF-8"; any other spelling counts as no.
 */
#include "text/locale.hpp"

#include <langinfo.h>

#include <cstring>

namespace tagsmith::text {

bool utf8_locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace tagsmith::text
