#pragma once
// The directory's entries by name, as the table finds a row by its name
// (NAME = 'text'): names are equal when they are equal apart from trailing
// blanks; letter case and every other byte count. The import merges the
// entries it kept against this, one look-up per entry instead of a select.

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/name_table.h"
#include "tables/telnr_record.h"

class EntriesByName {
 public:
  // The table's rows, as read from it.
  explicit EntriesByName(std::vector<TELNRREC> rows);

  // The row's values as they stand now, null when no row carries the name;
  // `rows` tells how many rows carry it. Valid until the next Set.
  TELNRREC* Find(std::string_view name, int& rows);
  // The table's row of that name now holds these values (after an update or
  // an insert); a name not yet known counts one row.
  void Set(const TELNRREC& entry);

 private:
  std::vector<TELNRREC> entries_;
  std::vector<int32_t> rows_;  // per entry: the rows that carry its name
  NameTable by_name_;          // name without trailing blanks -> index
};
