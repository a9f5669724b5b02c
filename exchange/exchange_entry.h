#pragma once
// One directory entry as the exchange formats carry it, and what a reader
// hands back: the entries the phone book can hold, each with the line or card
// it came from, and the ones it cannot, each with the reason.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

enum Field { kName, kPrivate, kOffice, kMobile, kEmail, kComment, kFieldCount };

// The fields' names as reports show them, and the longest text each column
// of the directory takes (in code page 850 bytes, one per character).
inline constexpr std::array<std::string_view, kFieldCount> kFieldLabels = {
    "Name", "Private", "Office", "Mobile", "Email", "Comment"};
inline constexpr std::array<int, kFieldCount> kFieldMax = {35, 25, 25, 25, 80, 80};

// Texts in code page 850, as the directory stores them, without trailing blanks.
struct Entry {
  std::array<std::string, kFieldCount> fields;
  bool operator==(const Entry&) const = default;
};

struct NumberedEntry {
  int number = 0;  // line (CSV) or card (vCard), from 1
  Entry entry;
};

struct Refusal {
  int number = 0;
  std::string reason;
};

struct ReadResult {
  std::vector<NumberedEntry> entries;
  std::vector<Refusal> refused;
  // Set when the file as a whole cannot be read (a CSV file without a Name
  // column); nothing of it is then taken.
  std::string file_error;
};

}  // namespace exchange
