#pragma once
// The directory's entries by name, as the table finds a row by its name
// (NAME = 'text'): names are equal when they are equal apart from trailing
// blanks; letter case and every other byte count. The import merges the
// entries it kept against this, one look-up per entry instead of a select.

#include <string_view>
#include <vector>

#include "app/name_table.h"
#include "tables/telnr_record.h"

class EntriesByName {
 public:
  struct Found {
    TELNRREC entry{};  // the row's values as they stand now
    int rows = 0;      // how many rows carry the name
  };

  // An entry read from the table.
  void Add(const TELNRREC& entry);
  // The table's row of that name now holds these values (after an update or
  // an insert); a name not yet known counts one row.
  void Set(const TELNRREC& entry);
  // Null when no row carries the name. Valid until the next Add or Set.
  Found* Find(std::string_view name);

  void Reserve(size_t entries);

 private:
  Found& Slot(const TELNRREC& entry);

  std::vector<Found> found_;
  NameTable by_name_;  // name without trailing blanks -> index in found_
};
