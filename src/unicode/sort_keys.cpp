/*
 * Turns text into byte strings whose plain comparison gives ICU's root collation order, with one
 * collator made in the constructor and used by each key call. When that collator cannot be made,
 * key hands back the text itself, so callers still get a usable order.
 */
#include "unicode/sort_keys.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tagsmith::book {

struct SortKeys::Collation {
  std::unique_ptr<icu::Collator> collator;
};

SortKeys::SortKeys() : collation_(std::make_unique<Collation>()) {
  UErrorCode status = U_ZERO_ERROR;
  collation_->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) {
    collation_->collator.reset();
    return;
  }
  collation_->collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
}

// Defined here, where Collation is complete, because unique_ptr cannot delete a type that is only
// declared.
SortKeys::~SortKeys() = default;

std::string SortKeys::key(const std::string& text) {
  // Without ICU's collation data, the bytes themselves.
  if (!collation_->collator) return text;
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  // A first guess: "abc" gets 3 * 4 + 16 = 28 bytes. When the key is longer, getSortKey returns
  // the length it needs, and the next pass has exactly that room.
  std::string key(text.size() * 4 + 16, '\0');
  for (;;) {
    const int32_t length = collation_->collator->getSortKey(
        unicode, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length <= static_cast<int32_t>(key.size())) {
      // Without the terminating zero.
      key.resize(length > 0 ? static_cast<std::size_t>(length) - 1 : 0);
      return key;
    }
    key.resize(static_cast<std::size_t>(length));
  }
}

}  // namespace tagsmith::book
