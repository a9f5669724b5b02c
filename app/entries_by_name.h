#pragma once
// The directory's entries by name, as the table finds a row by its name
// (NAME = 'text'): names are equal when they are equal apart from trailing
// blanks; letter case and every other byte count. The import merges the
// entries it kept against this, one look-up per entry instead of a select.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/name_table.h"
#include "tables/telnr_rows.h"

class EntriesByName {
 public:
  // The table's rows, as read from it.
  explicit EntriesByName(TelnrRows rows);

  struct Found {
    size_t at = 0;  // the entry that stands for the name
    int rows = 0;   // how many rows carry the name
  };
  // None when no row carries the name.
  std::optional<Found> Find(std::string_view name) const;
  // What Find gives for the name of the entry at `at`, which stands for it.
  Found At(size_t at) const { return {at, rows_[at]}; }
  // The rows as read: their number, and for each the first row of its name
  // (rows of one name, and only they, share it).
  size_t rows_read() const { return first_of_name_.size(); }
  size_t FirstOfName(size_t row) const { return first_of_name_[row]; }
  const TelnrRows& entries() const { return entries_; }
  // The row's values as they stand now.
  TELNRREC Entry(const Found& found) const { return entries_[found.at]; }
  // The table's row of that name now holds these values (after an update or
  // an insert); a name not yet known counts one row.
  void Set(const TELNRREC& entry);

 private:
  TelnrRows entries_;
  std::vector<int32_t> rows_;            // per entry: the rows that carry its name
  std::vector<uint32_t> first_of_name_;  // per row read
  NameTable by_name_;                    // name without trailing blanks -> index
};
