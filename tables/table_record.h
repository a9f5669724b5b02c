#pragma once
// What every table record shares: a self-sized header (the record's first
// int is its size in bytes, so record lists copy records without knowing
// their type), the operation code for the modules' dispatch, the table
// number, and the two equality functions of the table.
//
// The header is 20 bytes, as in the stored record images of the data group
// file: size, operation code, table number and 8 bytes that are always zero.
// The equality functions are therefore not kept in the record itself; they
// are found through the table number, which keeps records trivially copyable
// and their images free of addresses.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline constexpr int32_t kTelnrTable = 1000;
inline constexpr int32_t kPasswdTable = 2000;

struct TABLEHDR {
  int32_t size;   // of the whole record, in bytes
  int32_t iDB;    // operation code of the module's dispatch
  int32_t table;  // kTelnrTable or kPasswdTable
  uint8_t reserved[8];

  // 1 when the text equals the record's identifier, trailing blanks ignored.
  [[nodiscard]] int KeyEqual(const char* key) const;
  // 1 when the two records are of one table and equal by its second key.
  [[nodiscard]] int Equal(const TABLEHDR& other) const;
};
static_assert(sizeof(TABLEHDR) == 20);

// Zero-fills the record after its operation code (which stays as it is) and
// sets size and table number. Zero bytes behind texts keep stored images
// free of leftovers of other values.
void TABLE_InitHeader(void* record, int32_t size, int32_t table);

// A text field as far as it goes: up to its terminator, and never past the
// end of its buffer even when a damaged image lacks the terminator.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Stores a text into a field, cut to the buffer and terminated.
template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}
