/*
 * Keeps each name under two keys in two hash tables, one for each kind of equality. Contains tries
 * the exact key first and builds the ordering's key only when that fails. Add and Contains share
 * the buffer key_, so even const look-ups on one object must not run at the same time.
 */
#include "app/kept_names.h"

#include <array>

#include "client/text_tools.h"

namespace {

// For each byte the smallest byte the text ordering finds equal to it, taken
// from the ordering itself so that both always agree.
const std::array<char, 256>& OrderKeys() {
  static const std::array<char, 256> keys = [] {
    std::array<char, 256> table{};
    for (int c = 1; c < 256; ++c) {
      const char a[2] = {static_cast<char>(c), 0};
      table[c] = static_cast<char>(c);
      // Going upwards makes the first hit the smallest: if 65 is the lowest byte equal to 97, both
      // get key 65.
      for (int d = 1; d < c; ++d) {
        const char b[2] = {static_cast<char>(d), 0};
        if (STR_Compare(a, b) == 0) {
          table[c] = static_cast<char>(d);
          break;
        }
      }
    }
    return table;
  }();
  return keys;
}

}  // namespace

void KeptNames::OrderKey(std::string_view text, size_t blanks, std::string& key) {
  const std::array<char, 256>& keys = OrderKeys();
  key.assign(text);
  for (char& c : key) c = keys[static_cast<unsigned char>(c)];
  // Blanks count in this key: "AB" with 2 blanks gives the same key as "AB  " with 0.
  key.append(blanks, keys[static_cast<unsigned char>(' ')]);
}

void KeptNames::Reserve(size_t names) {
  exact_.Reserve(names);
  ordered_.Reserve(names);
}

void KeptNames::Add(std::string_view name) {
  exact_.Put(STR_WithoutTrailingBlanks(name), 0);
  OrderKey(name, 0, key_);
  ordered_.Put(key_, 0);
}

bool KeptNames::Contains(std::string_view name) const {
  if (exact_.Find(STR_WithoutTrailingBlanks(name))) return true;
  OrderKey(name, 0, key_);
  return ordered_.Find(key_) != nullptr;
}
