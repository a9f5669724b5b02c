#include "app/entries_by_name.h"

#include "client/text_tools.h"

namespace {

std::string_view Key(std::string_view name) {
  return STR_WithoutTrailingBlanks(name);
}

}  // namespace

EntriesByName::EntriesByName(std::vector<TELNRREC> rows) : entries_(std::move(rows)) {
  rows_.assign(entries_.size(), 0);
  by_name_.Reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    int32_t& at = by_name_.Put(Key(FieldText(entries_[i].Name)), static_cast<int32_t>(i));
    // A name seen before: the later row stands for it, and counts one more.
    const int32_t seen = rows_[static_cast<size_t>(at)];
    at = static_cast<int32_t>(i);
    rows_[i] = seen + 1;
  }
}

TELNRREC* EntriesByName::Find(std::string_view name, int& rows) {
  const int32_t* at = by_name_.Find(Key(name));
  rows = at ? rows_[static_cast<size_t>(*at)] : 0;
  return at ? &entries_[static_cast<size_t>(*at)] : nullptr;
}

void EntriesByName::Set(const TELNRREC& entry) {
  const int32_t next = static_cast<int32_t>(entries_.size());
  const int32_t at = by_name_.Put(Key(FieldText(entry.Name)), next);
  if (at == next) {
    entries_.push_back(entry);
    rows_.push_back(1);
  } else {
    entries_[static_cast<size_t>(at)] = entry;
  }
}
