#pragma once
// The names of a set of directory entries, for asking whether an entry of the
// same name is among them. Names are equal as the TELNR record equality finds
// them: equal apart from trailing blanks, or equal in the text ordering
// (letter case and umlauts aside). Both are kept as hash keys, so each
// question costs one look-up instead of a pass over every entry.

#include <string>
#include <string_view>

#include "app/name_table.h"

class KeptNames {
 public:
  void Reserve(size_t names);
  void Add(std::string_view name);
  [[nodiscard]] bool Contains(std::string_view name) const;

  // The ordering's key of a name given as its text and a number of
  // trailing blanks: names with equal keys are equal in the text ordering.
  static void OrderKey(std::string_view text, size_t blanks, std::string& key);

 private:
  NameTable exact_;          // without trailing blanks
  NameTable ordered_;        // each byte as the ordering sees it
  mutable std::string key_;  // the ordering's key of the name at hand
};
