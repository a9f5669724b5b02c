#include "app/entries_by_name.h"

#include "client/text_tools.h"

namespace {

std::string Key(std::string_view name) {
  return std::string(STR_WithoutTrailingBlanks(name));
}

}  // namespace

void EntriesByName::Add(const TELNRREC& entry) {
  Found& found = by_name_[Key(FieldText(entry.Name))];
  found.entry = entry;
  ++found.rows;
}

void EntriesByName::Set(const TELNRREC& entry) {
  Found& found = by_name_[Key(FieldText(entry.Name))];
  found.entry = entry;
  if (found.rows == 0) found.rows = 1;
}

EntriesByName::Found* EntriesByName::Find(std::string_view name) {
  auto it = by_name_.find(Key(name));
  return it == by_name_.end() ? nullptr : &it->second;
}
