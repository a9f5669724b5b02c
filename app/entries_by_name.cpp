/*
 * Pairs the table's rows with a hash from name to row index, so that finding a name needs no pass
 * over the rows. The constructor fills the index and the counts in one pass, Find reads both, and
 * Set keeps them in step with later writes. The number in by_name_ is an index into entries_ and
 * rows_ alike, so those two must grow together.
 */
#include "app/entries_by_name.h"

#include <utility>

#include "client/text_tools.h"

namespace {

std::string_view Key(std::string_view name) {
  return STR_WithoutTrailingBlanks(name);
}

}  // namespace

EntriesByName::EntriesByName(TelnrRows rows) : entries_(std::move(rows)) {
  const size_t count = entries_.size();
  rows_.assign(count, 0);
  first_of_name_.resize(count);
  by_name_.Reserve(count);
  for (size_t i = 0; i < count; ++i) {
    int32_t& at = by_name_.Put(entries_.Name(i).text, static_cast<int32_t>(i));
    // A name seen before: the later row stands for it, and counts one more.
    const auto seen = static_cast<size_t>(at);
    // Rows named A, B, A give first_of_name_ 0, 1, 0 and rows_ 1, 1, 2, and A then leads to row 2.
    first_of_name_[i] = seen == i ? static_cast<uint32_t>(i) : first_of_name_[seen];
    rows_[i] = rows_[seen] + 1;
    at = static_cast<int32_t>(i);
  }
}

std::optional<EntriesByName::Found> EntriesByName::Find(std::string_view name) const {
  const int32_t* at = by_name_.Find(Key(name));
  if (!at) return std::nullopt;
  const size_t i = static_cast<size_t>(*at);
  return Found{i, rows_[i]};
}

void EntriesByName::Set(const TELNRREC& entry) {
  const int32_t next = static_cast<int32_t>(entries_.size());
  const int32_t at = by_name_.Put(Key(FieldText(entry.Name)), next);
  if (at == next) {
    // first_of_name_ does not grow here: it covers the rows read, and rows_read() is its size.
    entries_.Append(entry);
    rows_.push_back(1);
  } else {
    entries_.Put(static_cast<size_t>(at), entry);
  }
}
