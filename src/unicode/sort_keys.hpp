#pragma once
// Keys that sort text as people expect a list sorted: letters by the
// alphabet whatever their case and accents, numbers by their value ("2100"
// before "10623"), from ICU's root collation. Keys compare as bytes.
#include <memory>
#include <string>

namespace tagsmith::book {

class SortKeys {
 public:
  SortKeys();
  ~SortKeys();
  SortKeys(const SortKeys&) = delete;
  SortKeys& operator=(const SortKeys&) = delete;
  // The key of valid UTF-8 text.
  std::string key(const std::string& text);

 private:
  struct Collation;
  std::unique_ptr<Collation> collation_;
};

}  // namespace tagsmith::book
