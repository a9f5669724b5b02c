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
#include "sqlfront/wire/request_readers.h"

namespace tamrin {

// Engine null values.
inline constexpr int16_t kNullSmallint = -32768;
inline constexpr int32_t kNullInteger = -2147483647;
inline constexpr double kNullFloat = -1e+20;
inline constexpr int16_t kNullYear = 1800;

void VALUE_StoreNull(const ATTRIBREC& attribute, uint8_t* row);

// A CHARACTER(n) value of at most n characters, blank-padded to n and ended
// by a zero byte at position n.
void VALUE_StorePaddedText(const ATTRIBREC& attribute, const char* text, size_t length,
                           uint8_t* row);

// How a statement words the failures of its literal values. The statements
// differ only in the illegal short value, which INSERT shows in quotes.
struct LiteralMessages {
  const char* statement;  // "(INSERT)", "(UPDATE)"
  bool quoted_short_value;
};
inline constexpr LiteralMessages kInsertLiterals{"(INSERT)", true};
inline constexpr LiteralMessages kUpdateLiterals{"(UPDATE)", false};

// An integer literal: SMALLINT (range-checked), INTEGER, or FLOAT as a double.
int VALUE_StoreInteger(const ATTRIBREC& attribute, int32_t value, uint8_t* row,
                       const LiteralMessages& words, std::string& message);
// A float literal: FLOAT only.
int VALUE_StoreFloat(const ATTRIBREC& attribute, double value, uint8_t* row,
                     const LiteralMessages& words, std::string& message);
// A text literal: CHARACTER (at most n characters, blank-padded), BINARY
// (its text form), DATE, TIME and TIMESTAMP (their text forms).
int VALUE_StoreText(const ATTRIBREC& attribute, const char* text, uint8_t* row,
                    const LiteralMessages& words, std::string& message);
// Reads one literal token ('d', 'e' or 'f' with its payload) at the offset
// and stores it. The new offset, or -1 with the message.
int VALUE_ReadLiteral(int offset, RequestView request, const ATTRIBREC& attribute, uint8_t* row,
                      const LiteralMessages& words, std::string& message);

// The payload of a typed value of the attribute's own type: CHARACTER a text
// with its zero byte (length 1: the empty text, stored without padding),
// BINARY its stored form (int16 length and bytes) of at most n + 2 bytes,
// the other types at least their fixed size (copied as they are).
// `statement` is the statement's name in parentheses ("(INSERT STD)").
int VALUE_StorePayload(const ATTRIBREC& attribute, const uint8_t* payload, int size, uint8_t* row,
                       const char* statement, std::string& message);
// Reads a typed value (type code and payload) at the offset, checks its type
// against the attribute and stores it. The new offset, or -1 with the message.
int VALUE_ReadTypedValue(int offset, RequestView request, const ATTRIBREC& attribute,
                         const std::string& table_name, uint8_t* row, const char* statement,
                         std::string& message);

}  // namespace tamrin
