#pragma once
// Values that take part in a WHERE filter: constants of the request and the
// values of a subselect's rows, checked against an attribute and turned into
// its binary form.

#include <cstdint>
#include <vector>

#include "engine/store/catalog.h"
#include "sqlfront/wire/resdata.h"
#include "sqlfront/wire/values.h"

namespace tamrin {

struct FilterValue {
  enum class Kind : uint8_t { Text, Integer, Float, Date, Time, Timestamp, Binary, Unknown };
  Kind kind = Kind::Unknown;
  const char* text = nullptr;
  int32_t integer = 0;
  double real = 0;
  DBDATE date{};
  DBTIME time{};
  DBDATI dati{};
  // A subselect's CHARACTER value carries the padding of its column; it is
  // checked and used without its trailing blanks, which no comparison sees.
  bool from_subselect = false;
};

// Checks the value against the attribute and converts it into `out`;
// CHARACTER keeps the text as given (not padded). A text is accepted for a
// BINARY attribute only when `text_for_binary` is set (a constant in a
// comparison). False after an error response.
bool WHERE_CheckValue(const ATTRIBREC& attribute, const FilterValue& value, bool text_for_binary,
                      std::vector<uint8_t>& out);

// The value of one cell of a subselect's result, read by the column's type.
FilterValue WHERE_CellValue(const RESDATA& result, int32_t row, int32_t column);

}  // namespace tamrin
