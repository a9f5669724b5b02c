#include "app/entries_by_name.h"

#include "client/text_tools.h"

namespace {

std::string_view Key(std::string_view name) {
  return STR_WithoutTrailingBlanks(name);
}

}  // namespace

void EntriesByName::Reserve(size_t entries) {
  found_.reserve(entries);
  by_name_.Reserve(entries);
}

EntriesByName::Found& EntriesByName::Slot(const TELNRREC& entry) {
  const int32_t next = static_cast<int32_t>(found_.size());
  const int32_t at = by_name_.Put(Key(FieldText(entry.Name)), next);
  if (at == next) found_.emplace_back();
  return found_[static_cast<size_t>(at)];
}

void EntriesByName::Add(const TELNRREC& entry) {
  Found& found = Slot(entry);
  found.entry = entry;
  ++found.rows;
}

void EntriesByName::Set(const TELNRREC& entry) {
  Found& found = Slot(entry);
  found.entry = entry;
  if (found.rows == 0) found.rows = 1;
}

EntriesByName::Found* EntriesByName::Find(std::string_view name) {
  const int32_t* at = by_name_.Find(Key(name));
  return at ? &found_[static_cast<size_t>(*at)] : nullptr;
}
