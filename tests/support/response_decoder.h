#pragma once
// Engine responses decoded for tests, independently of the client's decoder:
// the status, an error's message, a count, or a result set's column headers
// with every cell's payload as it was sent.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/engine_harness.h"

namespace test_support {

struct ResultColumn {
  std::string name;
  uint8_t type = 0;
  int32_t size = 0;
  bool operator==(const ResultColumn&) const = default;
};

struct DecodedResponse {
  uint8_t status = 0;                    // 0 when there are no bytes
  std::string error;                     // status '0'
  int32_t count = 0;                     // status '3'
  std::vector<ResultColumn> columns;     // status '2' and '4'
  std::vector<std::vector<Bytes>> rows;  // cell payloads as sent
  // The bytes are exactly one response of the status: nothing missing or
  // malformed, nothing left over.
  bool complete = false;

  // A CHARACTER cell without its NUL and trailing blanks.
  std::string Text(size_t row, size_t column) const;
  int32_t Int(size_t row, size_t column) const { return Cell<int32_t>(row, column); }
  int16_t Short(size_t row, size_t column) const { return Cell<int16_t>(row, column); }
  double Real(size_t row, size_t column) const { return Cell<double>(row, column); }
  // One column of every row, as trimmed texts or numbers.
  std::vector<std::string> TextColumn(size_t column) const;
  std::vector<int32_t> IntColumn(size_t column) const;
  std::vector<std::string> ColumnNames() const;

 private:
  // The cell's first bytes as a value; zero bytes where the cell is shorter.
  template <typename T>
  T Cell(size_t row, size_t column) const {
    T value{};
    const Bytes& cell = rows.at(row).at(column);
    std::memcpy(&value, cell.data(), std::min(sizeof value, cell.size()));
    return value;
  }
};

// Decodes what the bytes hold as far as they are well formed.
DecodedResponse DecodeResponse(const Bytes& bytes);

}  // namespace test_support
