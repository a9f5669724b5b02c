#pragma once
// Values that take part in a WHERE filter: constants of the request and the
// values of a subselect's rows, checked against an attribute and turned into
// its binary form.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/store/catalog.h"
#include "wire/resdata.h"
#include "wire/values.h"

namespace tamrin {

struct UpperRef;

// The one tagged value of WHERE: the constants and subselect values the
// builder checks, and the operands of the per-row evaluation. `kind` says
// which field holds the value; a BINARY value and a text are held by
// pointer, so a value lives no longer than what it points into.
struct Value {
  enum class Kind : uint8_t {
    Text,
    Integer,
    Float,
    Date,
    Time,
    Timestamp,
    Binary,
    Boolean,  // a comparison's or row set's result in the evaluation
    RowList,  // an upper attribute whose enclosing select is on no one row
    Unknown
  };
  Kind kind = Kind::Unknown;
  const char* text = nullptr;
  int32_t integer = 0;
  double real = 0;
  DBDATE date{};
  DBTIME time{};
  DBDATI dati{};
  const uint8_t* binary = nullptr;
  bool boolean = false;
  // A subselect's CHARACTER value carries the padding of its column; it is
  // checked and used without its trailing blanks, which no comparison sees.
  bool from_subselect = false;
  // RowList: the upper attribute and its reference.
  const ATTRIBREC* attribute = nullptr;
  UpperRef* upper = nullptr;
};

// Reads a stored value of the type at `p` into `v` (its kind and the field
// of that kind; a BINARY value by pointer), for any value struct with these
// kinds and fields. False, leaving `v` as it is, for an unknown type.
template <typename V>
[[nodiscard]] bool WHERE_ReadStored(Token type, const uint8_t* p, V& v) {
  using Kind = typename V::Kind;
  switch (type) {
    case DBTK_CHARACTER:
      v.kind = Kind::Text;
      v.text = reinterpret_cast<const char*>(p);
      return true;
    case DBTK_SMALLINT:
      v.kind = Kind::Integer;
      v.integer = LoadInt16(p);
      return true;
    case DBTK_INTEGER:
      v.kind = Kind::Integer;
      v.integer = LoadInt32(p);
      return true;
    case DBTK_FLOAT:
      v.kind = Kind::Float;
      v.real = LoadDouble(p);
      return true;
    case DBTK_DATE:
      v.kind = Kind::Date;
      v.date = LoadValue<DBDATE>(p);
      return true;
    case DBTK_TIME:
      v.kind = Kind::Time;
      v.time = LoadValue<DBTIME>(p);
      return true;
    case DBTK_TIMESTAMP:
      v.kind = Kind::Timestamp;
      v.dati = LoadValue<DBDATI>(p);
      return true;
    case DBTK_BINARY:
      v.kind = Kind::Binary;
      v.binary = p;
      return true;
    default:
      return false;
  }
}

// The text of `v` converted to the value of a DATE, TIME or TIMESTAMP kind
// (v's kind and field set). False, with the conversion's report and `v` as
// it was, when the text is not such a value.
[[nodiscard]] bool WHERE_TextToTemporal(Value& v, Value::Kind kind);

// Checks the value against the attribute and converts it into `out`;
// CHARACTER keeps the text as given (not padded). A text is accepted for a
// BINARY attribute only when `text_for_binary` is set (a constant in a
// comparison). False after an error response.
[[nodiscard]] bool WHERE_CheckValue(const ATTRIBREC& attribute, const Value& value,
                                    bool text_for_binary, std::vector<uint8_t>& out);

// A text of `length` characters fits the CHARACTER attribute. Otherwise
// answers "(WHERE) string '<text>' (size <length>) too long for attribute
// ..." and returns false.
[[nodiscard]] bool WHERE_CheckTextFits(const ATTRIBREC& attribute, const char* text, size_t length);

// A LIKE pattern can match a value of the attribute: its bytes other than '%'
// fit. Each '%' may stand for nothing, so a pattern longer than the attribute
// ("%" around a name of the column's full width) still matches values.
// Otherwise answers as WHERE_CheckTextFits with the whole pattern.
[[nodiscard]] bool WHERE_CheckPatternFits(const ATTRIBREC& attribute, std::string_view pattern);

// The value of one cell of a subselect's result, read by the column's type.
Value WHERE_CellValue(const RESDATA& result, int32_t row, int32_t column);

}  // namespace tamrin
