// Feeds arbitrary bytes to the CSV and vCard readers (the first byte picks
// the format: even CSV, odd vCard). The input is read where libFuzzer put it,
// exactly its size, so AddressSanitizer catches any read past its end.
// Checks on what was accepted:
//   - every entry is holdable: a name, every value within its column, every
//     byte one the field entry accepts (checked against the console's own
//     Char_Allowed, not the reader's rule), no trailing blank;
//   - entries and refusals are numbered from 1, in order, each number used
//     once, and no number beyond the input's lines (CSV) or cards (vCard);
//   - writing the accepted entries and reading that back gives exactly them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "app/console_input.h"
#include "exchange/csv.h"
#include "exchange/holdable.h"
#include "exchange/vcard.h"

namespace {

[[noreturn]] void Fail(const char* what, int number) {
  std::fprintf(stderr, "exchange_fuzzer: %s (entry %d)\n", what, number);
  std::abort();
}

void CheckHoldable(const exchange::NumberedEntry& numbered) {
  const exchange::Entry& entry = numbered.entry;
  if (entry.fields[exchange::kName].empty()) Fail("an entry without a name", numbered.number);
  for (int field = 0; field < exchange::kFieldCount; ++field) {
    const std::string& text = entry.fields[field];
    if (text.size() > static_cast<size_t>(exchange::kFieldMax[field])) {
      Fail("a value longer than its column", numbered.number);
    }
    if (!text.empty() && text.back() == ' ') Fail("a trailing blank", numbered.number);
    for (char c : text) {
      if (!Char_Allowed(kFieldCharacters, static_cast<unsigned char>(c))) {
        Fail("a byte the field entry refuses", numbered.number);
      }
    }
  }
  if (!exchange::HoldProblem(entry).empty())
    Fail("the reader's own rule refuses it", numbered.number);
}

size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool vcard = (data[0] & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const exchange::ReadResult result = vcard ? exchange::VcardRead(text) : exchange::CsvRead(text);

  // Lines: every line end (CR, LF) could start one more. Cards: every
  // BEGIN, in any letter case, at most the number of colons.
  const size_t limit = vcard ? Count(text, ":") : Count(text, "\n") + Count(text, "\r") + 1;
  std::set<int> numbers;
  int previous_entry = 0;
  for (const exchange::NumberedEntry& numbered : result.entries) {
    CheckHoldable(numbered);
    if (numbered.number <= previous_entry) Fail("entries out of order", numbered.number);
    previous_entry = numbered.number;
    if (!numbers.insert(numbered.number).second) Fail("a number used twice", numbered.number);
  }
  for (const exchange::Refusal& refusal : result.refused) {
    if (refusal.reason.empty()) Fail("a refusal without a reason", refusal.number);
    if (!numbers.insert(refusal.number).second) Fail("a number used twice", refusal.number);
  }
  if (!numbers.empty() &&
      (*numbers.begin() < 1 || static_cast<size_t>(*numbers.rbegin()) > limit)) {
    Fail("a number outside the input", *numbers.rbegin());
  }
  if (!result.file_error.empty() && (!result.entries.empty() || !result.refused.empty())) {
    Fail("a refused file with entries", 0);
  }

  std::vector<exchange::Entry> entries;
  for (const exchange::NumberedEntry& numbered : result.entries) entries.push_back(numbered.entry);
  const std::string written = vcard ? exchange::VcardWrite(entries) : exchange::CsvWrite(entries);
  const exchange::ReadResult back =
      vcard ? exchange::VcardRead(written) : exchange::CsvRead(written);
  if (!back.refused.empty() || !back.file_error.empty()) Fail("its own file is refused", 0);
  if (back.entries.size() != entries.size()) Fail("its own file loses entries", 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!(back.entries[i].entry == entries[i]))
      Fail("its own file changes an entry", static_cast<int>(i));
  }
  return 0;
}
