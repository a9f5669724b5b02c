#pragma once
// Value comparison and LIKE matching: every place in the engine that orders
// or tests values goes through here. Values are given by pointer to their
// binary form. An unknown type or comparison code is an internal fault: it
// is reported and the engine ends through its emergency exit.

#include <cstddef>
#include <cstdint>

#include "wire/tokens.h"
#include "wire/values.h"

namespace tamrin {

struct ATTRIBREC;
struct ROWHDR;

// Three-way comparison (-1, 0, +1) of two values of one type.
int CmpData(Token type, const uint8_t* a, const uint8_t* b);
// 1 when the comparison code ('N','O','P','Q','R','S', and 'V' for text) holds.
int CmpValues(Token code, Token type, const uint8_t* left, const uint8_t* right);
// One attribute of two rows: CHARACTER as plain unsigned byte strings.
int CmpAttrib(const ATTRIBREC& attribute, const ROWHDR& a, const ROWHDR& b);

int CmpStrg(const char* a, const char* b);
int CmpDouble(double a, double b);
int CmpDate(const DBDATE& a, const DBDATE& b);
int CmpTime(const DBTIME& a, const DBTIME& b);
int CmpDati(const DBDATI& a, const DBDATI& b);

int CmpStringValues(Token code, const char* left, const char* right);
int CmpShortValues(Token code, int16_t left, int16_t right);
int CmpIntValues(Token code, int32_t left, int32_t right);
int CmpDoubleValues(Token code, double left, double right);
int CmpDateValues(Token code, const DBDATE& left, const DBDATE& right);
int CmpTimeValues(Token code, const DBTIME& left, const DBTIME& right);
int CmpDatiValues(Token code, const DBDATI& left, const DBDATI& right);
// BINARY values: int16 length, then the bytes.
int CmpBinaryValues(Token code, const uint8_t* left, const uint8_t* right);

// 1 when the value matches the pattern: '%' is the only wildcard and stands
// for any run of bytes; case and trailing blanks count. Time is bounded by
// value length times pattern length.
[[nodiscard]] int StrgLike(const char* value, const char* pattern);

}  // namespace tamrin
