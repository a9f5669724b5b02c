// Null values, literal values and typed values into row images.
#include "engine/store/row_values.h"

#include <cstring>

#include "engine/store/text_convert.h"
#include "wire/values.h"

namespace tamrin {

namespace {

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// The length comes separately from the text because the two can differ: a binary value is shown
// only up to its first zero byte, while the size in the message still counts all its data bytes.
std::string TooLong(const char* statement, const char* text, size_t length, const ATTRIBREC& a) {
  return std::string(statement) + " Value '" + text + "' (size " + std::to_string(length) +
         ") too long for attribute '" + a.name + "' (size " +
         std::to_string(ATTRIB_DeclaredSize(a)) + ")";
}

// What follows the statement's name when a DATE, TIME or TIMESTAMP text is
// not one; the text and a closing quote come after it.
const char* InvalidTemporal(Token type) {
  switch (type) {
    case DBTK_DATE:
      return " Invalid date-value '";
    case DBTK_TIME:
      return " Invalid time-value '";
    default:
      return " Invalid timestamp-value '";
  }
}

std::string IllegalType(const LiteralMessages& words, const ATTRIBREC& a) {
  return std::string(words.statement) + " Illegal value-type for attribute '" + a.name + "'";
}

std::string IllegalValue(const LiteralMessages& words) {
  return std::string(words.statement) + " Syntax error: illegal value";
}

// The data bytes of a binary value as a message shows them: up to the
// first zero byte.
std::string DataAsText(const uint8_t* bytes, int32_t n) {
  // The string is built from an explicit count, since binary data need not end in a zero byte.
  // When find meets none it returns npos, and substr then keeps the whole text.
  std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  return text.substr(0, text.find('\0'));
}

void StoreBinary(uint8_t* dest, const uint8_t* bytes, int32_t length) {
  // The layout is a 2-byte length followed by the data. Bytes of the field beyond that length keep
  // what they held before, so readers must go by the stored length.
  StoreValue(dest, static_cast<int16_t>(length));
  if (length > 0) std::memcpy(dest + 2, bytes, static_cast<size_t>(length));
}

// A CHARACTER(n) value of at most n characters, blank-padded to n and ended
// by a zero byte at position n.
void StorePaddedText(const ATTRIBREC& a, const char* text, size_t length, uint8_t* row) {
  uint8_t* dest = row + a.offset;
  size_t n = static_cast<size_t>(ATTRIB_DeclaredSize(a));
  // Callers check the length first: n - length is unsigned and would wrap to a huge count for a
  // longer text. With n = 5, "ab" fills bytes 0 and 1, blanks fill 2 to 4, and the zero goes to
  // byte 5, so the field needs n + 1 bytes.
  std::memcpy(dest, text, length);
  std::memset(dest + length, ' ', n - length);
  dest[n] = 0;
}

// An integer literal: SMALLINT (range-checked), INTEGER, or FLOAT as a double.
int StoreInteger(const ATTRIBREC& a, int32_t value, uint8_t* row, const LiteralMessages& words,
                 std::string& message) {
  uint8_t* dest = row + a.offset;
  switch (a.type) {
    case DBTK_SMALLINT:
      // Checked before the narrowing cast below, which would otherwise turn 40000 into -25536
      // without notice.
      if (value < -32768 || value > 32767) {
        std::string shown = std::to_string(value);
        message = std::string(words.statement) + " Illegal short-value " +
                  (words.quoted_short_value ? Quoted(shown) : shown) + " given for attribute '" +
                  a.name + "'";
        return 0;
      }
      StoreValue(dest, static_cast<int16_t>(value));
      return 1;
    case DBTK_INTEGER:
      StoreValue(dest, value);
      return 1;
    case DBTK_FLOAT:
      // A double holds every 32-bit integer exactly, so nothing is lost here.
      StoreValue(dest, static_cast<double>(value));
      return 1;
    default:
      message = IllegalType(words, a);
      return 0;
  }
}

// A float literal: FLOAT only.
int StoreFloat(const ATTRIBREC& a, double value, uint8_t* row, const LiteralMessages& words,
               std::string& message) {
  if (a.type != DBTK_FLOAT) {
    message = IllegalType(words, a);
    return 0;
  }
  StoreValue(row + a.offset, value);
  return 1;
}

// A text literal: CHARACTER (at most n characters, blank-padded), BINARY
// (its text form), DATE, TIME and TIMESTAMP (their text forms).
int StoreText(const ATTRIBREC& a, const char* text, uint8_t* row, const LiteralMessages& words,
              std::string& message) {
  uint8_t* dest = row + a.offset;
  std::string statement = words.statement;
  switch (a.type) {
    case DBTK_CHARACTER: {
      size_t length = std::strlen(text);
      if (length > static_cast<size_t>(ATTRIB_DeclaredSize(a))) {
        message = TooLong(words.statement, text, length, a);
        return 0;
      }
      StorePaddedText(a, text, length, row);
      return 1;
    }
    case DBTK_BINARY: {
      int32_t length = 0;
      if (!StrgToBinary(text, dest + 2, length, ATTRIB_DeclaredSize(a))) {
        message = statement + " Binary value '" + text + "' invalid for attribute '" + a.name +
                  "' (size " + std::to_string(ATTRIB_DeclaredSize(a)) + ")";
        return 0;
      }
      StoreValue(dest, static_cast<int16_t>(length));
      return 1;
    }
    case DBTK_DATE:
    case DBTK_TIME:
    case DBTK_TIMESTAMP:
      if (!StrgToTemporal(a.type, text, dest)) {
        message = statement + InvalidTemporal(a.type) + text + "'";
        return 0;
      }
      return 1;
    default:
      message = IllegalType(words, a);
      return 0;
  }
}

// The payload of a typed value of the attribute's own type (see
// VALUE_ReadTypedValue).
int StorePayload(const ATTRIBREC& a, const uint8_t* payload, int size, uint8_t* row,
                 const char* statement, std::string& message) {
  uint8_t* dest = row + a.offset;
  // Built only for a message: a bulk load stores millions of values.
  auto prefix = [&] { return std::string(statement) + " Value for attribute '" + a.name + "'"; };
  switch (a.type) {
    case DBTK_CHARACTER: {
      // The text must be whole: ended by its zero byte, with none before.
      if (size < 1 || payload[size - 1] != 0) {
        message = prefix() + " is not ended by a zero byte";
        return 0;
      }
      const char* text = reinterpret_cast<const char*>(payload);
      size_t length = std::strlen(text);
      if (length != static_cast<size_t>(size - 1)) {
        message = prefix() + " holds a zero byte before its end";
        return 0;
      }
      if (size > a.size) {
        message = TooLong(statement, text, length, a);
        return 0;
      }
      // The empty text is stored as the zero byte alone.
      if (length == 0)
        dest[0] = 0;
      else
        StorePaddedText(a, text, length, row);
      return 1;
    }
    case DBTK_BINARY: {
      if (size > a.size) {
        message = TooLong(statement, DataAsText(payload + 2, size - 2).c_str(),
                          static_cast<size_t>(size - 2), a);
        return 0;
      }
      // The stored value carries its own length, which readers trust: it
      // must lie inside the payload.
      int16_t length = size >= 2 ? LoadInt16(payload) : int16_t{-1};
      if (length < 0 || length > size - 2) {
        message = std::string(statement) + " Binary value for attribute '" + a.name +
                  "' invalid (length " + std::to_string(length) + " in " + std::to_string(size) +
                  " bytes)";
        return 0;
      }
      StoreBinary(dest, payload + 2, length);
      return 1;
    }
    default:
      if (size < a.size) {
        message = prefix() + " too short (size " + std::to_string(size) + ", " +
                  std::to_string(a.size) + " expected)";
        return 0;
      }
      std::memcpy(dest, payload, static_cast<size_t>(a.size));
      return 1;
  }
}

}  // namespace

// A null has no flag of its own: it is a reserved pattern in the value's own bytes. For CHARACTER
// that is a zero first byte, the same as an empty typed text, and for BINARY a length of 0, the
// same as an empty binary value. The rest of such a field is not cleared.
void VALUE_StoreNull(const ATTRIBREC& a, uint8_t* row) {
  uint8_t* dest = row + a.offset;
  switch (a.type) {
    case DBTK_CHARACTER:
      dest[0] = 0;
      break;
    case DBTK_BINARY:
      StoreValue(dest, int16_t{0});
      break;
    case DBTK_SMALLINT:
      StoreValue(dest, kNullSmallint);
      break;
    case DBTK_INTEGER:
      StoreValue(dest, kNullInteger);
      break;
    case DBTK_FLOAT:
      StoreValue(dest, kNullFloat);
      break;
    case DBTK_DATE:
      StoreValue(dest, DBDATE{kNullYear, 1, 1});
      break;
    case DBTK_TIME:
      StoreValue(dest, DBTIME{0, 0, 0});
      break;
    case DBTK_TIMESTAMP:
      StoreValue(dest, DBDATI{kNullYear, 1, 1, 0, 0, 0, 0, 0});
      break;
    default:
      break;
  }
}

// Reads a token and its payload, then lets the token choose the Store function, which in turn
// checks the attribute's type. Returns the offset just after the value, so a caller can go on
// reading there, or -1 with the message set.
int VALUE_ReadLiteral(int offset, RequestView request, const ATTRIBREC& a, uint8_t* row,
                      const LiteralMessages& words, std::string& message) {
  Token token = 0;
  std::string detail;
  int next = REQ_GetToken(offset, request, token, detail);
  // Kept apart from next, because a value can be read in full and still not fit the attribute. For
  // 40000 given to a SMALLINT, next is a valid offset but stored stays false.
  bool stored = false;
  if (next >= 0) {
    switch (token) {
      case DBTK_INTEGERVAL: {
        int32_t value = 0;
        next = REQ_GetInt(next, request, value, detail);
        if (next >= 0) stored = StoreInteger(a, value, row, words, message);
        break;
      }
      case DBTK_FLOATVAL: {
        double value = 0;
        next = REQ_GetFloat(next, request, value, detail);
        if (next >= 0) stored = StoreFloat(a, value, row, words, message);
        break;
      }
      case DBTK_STRINGVAL: {
        const char* text = nullptr;
        next = REQ_GetString(next, request, text, detail);
        if (next >= 0) stored = StoreText(a, text, row, words, message);
        break;
      }
      default:
        // Also the end of the request where a value should follow.
        message = IllegalValue(words);
        return -1;
    }
  }
  // Reached also when the token itself could not be read, since the switch is then skipped. The
  // reader's own detail goes on a second line of the message.
  if (next < 0) {
    // A value whose payload runs past the end of the request.
    message = IllegalValue(words) + "\n" + detail;
    return -1;
  }
  // On a refusal the Store function has already written the message, so it is left alone here.
  return stored ? next : -1;
}

int VALUE_ReadTypedValue(int offset, RequestView request, const ATTRIBREC& a,
                         const std::string& table_name, uint8_t* row, const char* statement,
                         std::string& message) {
  Token type = 0;
  int next = REQ_GetToken(offset, request, type, message);
  if (next < 0) return -1;
  // The type must match exactly, with no conversion: an INTEGER value for a FLOAT attribute is
  // refused here, whereas VALUE_ReadLiteral would store an integer literal as a double.
  // StorePayload relies on this, as it interprets the payload by the attribute's type alone.
  if (type != a.type) {
    message = std::string(statement) + " Wrong type of attribute '" + a.name + "' in table '" +
              table_name + "' (" + static_cast<char>(a.type) + "/" + static_cast<char>(type) + ")";
    return -1;
  }
  const uint8_t* payload = nullptr;
  int size = 0;
  // Read failures put their text directly into the caller's message, without the statement name
  // that the other errors carry.
  next = REQ_GetData(next, request, payload, size, message);
  if (next < 0) return -1;
  if (!StorePayload(a, payload, size, row, statement, message)) return -1;
  return next;
}

}  // namespace tamrin
