#pragma once
// Values into row images, shared by the statements that write rows.
//
// - Null values: what an INSERT stores for an attribute it leaves out.
// - Literal values of SQL statements (INSERT, UPDATE): an integer, float or
//   text token converted to the attribute's type.
// - Typed values of client-built requests (INSERT STD, INSERT LOAD, UPDATE
//   STD): a type code and the value's binary layout, checked against the
//   attribute and copied.
//
// Each operation writes only the attribute's bytes of the image (row +
// attribute offset). On failure it returns 0 (or -1 for the readers) with
// the statement's whole error message in `message`; the image may then hold
// part of the value.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/store/catalog.h"
#include "wire/request_readers.h"

namespace tamrin {

// Engine null values.
inline constexpr int16_t kNullSmallint = -32768;
inline constexpr int32_t kNullInteger = -2147483647;
inline constexpr double kNullFloat = -1e+20;
inline constexpr int16_t kNullYear = 1800;

void VALUE_StoreNull(const ATTRIBREC& attribute, uint8_t* row);

// How a statement words the failures of its literal values. The statements
// differ only in the illegal short value, which INSERT shows in quotes.
struct LiteralMessages {
  const char* statement;  // "(INSERT)", "(UPDATE)"
  bool quoted_short_value;
};
inline constexpr LiteralMessages kInsertLiterals{"(INSERT)", true};
inline constexpr LiteralMessages kUpdateLiterals{"(UPDATE)", false};

// Reads one literal token ('d', 'e' or 'f' with its payload) at the offset
// and stores it: an integer into SMALLINT (range-checked), INTEGER or FLOAT,
// a float into FLOAT only, a text into CHARACTER (at most n characters,
// blank-padded), or as the text form of a BINARY, DATE, TIME or TIMESTAMP
// value. The new offset, or -1 with the message.
[[nodiscard]] int VALUE_ReadLiteral(int offset, RequestView request, const ATTRIBREC& attribute,
                                    uint8_t* row, const LiteralMessages& words,
                                    std::string& message);

// Reads a typed value (type code and payload) at the offset, checks its type
// against the attribute and stores it. The payload of the attribute's own
// type: CHARACTER a text with its zero byte (length 1: the empty text,
// stored without padding), BINARY its stored form (int16 length and bytes)
// of at most n + 2 bytes, the other types at least their fixed size (copied
// as they are). `statement` is the statement's name in parentheses ("(INSERT
// STD)"). The new offset, or -1 with the message.
[[nodiscard]] int VALUE_ReadTypedValue(int offset, RequestView request, const ATTRIBREC& attribute,
                                       const std::string& table_name, uint8_t* row,
                                       const char* statement, std::string& message);

}  // namespace tamrin
