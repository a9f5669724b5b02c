/*
 * Converts constants and subselect cells into the binary form of the attribute they are compared
 * with. WHERE_CellValue reads a cell into a Value; WHERE_CheckValue dispatches on a Value's kind
 * and hands texts to CheckText. Each refusal on that path sends its error response before
 * returning false, so a caller must stop without answering again. WHERE_TextToTemporal stands
 * apart: it rewrites a Value in place and adds no WHERE message of its own.
 */
#include "engine/query/where_values.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/store/text_convert.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

template <typename T>
void Put(std::vector<uint8_t>& out, const T& v) {
  // Resizing drops whatever length an earlier value left, so out ends up exactly as long as the
  // type: 2 bytes for an int16_t, 4 for an int32_t.
  out.resize(sizeof v);
  std::memcpy(out.data(), &v, sizeof v);
}

bool IllegalValue(const ATTRIBREC& attribute) {
  RESP_Error("(WHERE) illegal value for attribute '" + attribute.name + "'");
  return false;
}

// The answer to a DATE, TIME or TIMESTAMP text that is not one: only the
// DATE message quotes the attribute's name.
std::string IllegalTemporal(const ATTRIBREC& attribute, const char* text) {
  switch (attribute.type) {
    case DBTK_DATE:
      return std::string("(WHERE) illegal DATE value '") + text + "' given for attribute '" +
             attribute.name + "'";
    case DBTK_TIME:
      return std::string("(WHERE) illegal TIME value '") + text + "' given for attribute " +
             attribute.name;
    default:
      return std::string("(WHERE) illegal TIMESTAMP value '") + text + "' given for attribute " +
             attribute.name;
  }
}

bool CheckText(const ATTRIBREC& attribute, const char* text, bool text_for_binary,
               bool strip_blanks, std::vector<uint8_t>& out) {
  switch (attribute.type) {
    case DBTK_CHARACTER: {
      size_t length = std::strlen(text);
      // The blanks go before the size check: a cell 'ab   ' of 5 characters passes for
      // CHARACTER(2) and yields 3 bytes, the terminating zero included.
      if (strip_blanks)
        while (length > 0 && text[length - 1] == ' ') --length;
      if (!WHERE_CheckTextFits(attribute, text, length)) return false;
      out.assign(text, text + length);
      out.push_back(0);
      return true;
    }
    case DBTK_DATE:
    case DBTK_TIME:
    case DBTK_TIMESTAMP: {
      // Converted in a separate buffer, so out keeps its old content when the text is refused.
      std::vector<uint8_t> value(static_cast<size_t>(TypeStoredSize(attribute.type, 0)));
      if (!StrgToTemporal(attribute.type, text, value.data())) {
        RESP_Error(IllegalTemporal(attribute, text));
        return false;
      }
      out = std::move(value);
      return true;
    }
    case DBTK_BINARY: {
      if (!text_for_binary) return IllegalValue(attribute);
      int32_t maximum = ATTRIB_DeclaredSize(attribute);
      // Room for the two-byte length prefix and the most data the attribute takes; the prefix is
      // written and the vector cut once the length is known. For BINARY(4), size 6, a text that
      // gives 3 bytes of data leaves 5 bytes in out.
      out.assign(static_cast<size_t>(attribute.size > 2 ? attribute.size : 2), 0);
      int32_t length = 0;
      if (!StrgToBinary(text, out.data() + 2, length, maximum)) {
        RESP_Error(std::string("(WHERE) Binary value '") + text + "' invalid for attribute '" +
                   attribute.name + "' (size " + std::to_string(maximum) + ")");
        return false;
      }
      StoreValue(out.data(), static_cast<int16_t>(length));
      out.resize(static_cast<size_t>(length) + 2);
      return true;
    }
    default:
      return IllegalValue(attribute);
  }
}

}  // namespace

bool WHERE_CheckTextFits(const ATTRIBREC& attribute, const char* text, size_t length) {
  if (length <= static_cast<size_t>(ATTRIB_DeclaredSize(attribute))) return true;
  RESP_Error(std::string("(WHERE) string '") + text + "' (size " + std::to_string(length) +
             ") too long for attribute '" + attribute.name + "' (size " +
             std::to_string(ATTRIB_DeclaredSize(attribute)) + ")");
  return false;
}

bool WHERE_CheckPatternFits(const ATTRIBREC& attribute, std::string_view pattern) {
  const auto fixed = static_cast<size_t>(
      std::count_if(pattern.begin(), pattern.end(), [](char c) { return c != '%'; }));
  if (fixed <= static_cast<size_t>(ATTRIB_DeclaredSize(attribute))) return true;
  // This call cannot succeed, since the whole pattern is at least as long as its fixed part; it
  // only produces the message. For CHARACTER(5), '%abcde%' passes above with 5 fixed bytes, while
  // '%abcdef%' has 6 and is refused with size 8. The string copy supplies the terminating zero
  // that a string_view need not have.
  return WHERE_CheckTextFits(attribute, std::string(pattern).c_str(), pattern.size());
}

bool WHERE_CheckValue(const ATTRIBREC& attribute, const Value& value, bool text_for_binary,
                      std::vector<uint8_t>& out) {
  using Kind = Value::Kind;
  switch (value.kind) {
    case Kind::Integer:
      if (attribute.type == DBTK_SMALLINT) {
        // Checked before the cast, which would otherwise turn 40000 into -25536 and compare rows
        // with the wrong number.
        if (value.integer < -32768 || value.integer > 32767) {
          RESP_Error("(WHERE) illegal SMALLINT-value '" + std::to_string(value.integer) +
                     "' for attribute '" + attribute.name + "'");
          return false;
        }
        Put(out, static_cast<int16_t>(value.integer));
        return true;
      }
      if (attribute.type == DBTK_INTEGER) {
        Put(out, value.integer);
        return true;
      }
      if (attribute.type == DBTK_FLOAT) {
        // A double holds every 32-bit integer exactly, so nothing is rounded here.
        Put(out, static_cast<double>(value.integer));
        return true;
      }
      return IllegalValue(attribute);
    case Kind::Float:
      if (attribute.type != DBTK_FLOAT) return IllegalValue(attribute);
      Put(out, value.real);
      return true;
    case Kind::Text:
      return CheckText(attribute, value.text, text_for_binary, value.from_subselect, out);
    case Kind::Date:
      if (attribute.type != DBTK_DATE) return IllegalValue(attribute);
      Put(out, value.date);
      return true;
    case Kind::Time:
      if (attribute.type != DBTK_TIME) return IllegalValue(attribute);
      Put(out, value.time);
      return true;
    case Kind::Timestamp:
      if (attribute.type != DBTK_TIMESTAMP) return IllegalValue(attribute);
      Put(out, value.dati);
      return true;
    // Binary, Boolean, RowList and Unknown values end here, among them a cell that WHERE_CellValue
    // left Unknown.
    default:
      return IllegalValue(attribute);
  }
}

bool WHERE_TextToTemporal(Value& v, Value::Kind kind) {
  // Any kind other than Date and Time is converted as a Timestamp.
  Token type = kind == Value::Kind::Date   ? DBTK_DATE
               : kind == Value::Kind::Time ? DBTK_TIME
                                           : DBTK_TIMESTAMP;
  uint8_t stored[sizeof(DBDATI)] = {};
  if (!StrgToTemporal(type, v.text, stored)) return false;
  // Read by kind rather than through WHERE_ReadStored: its CHARACTER branch
  // would keep a pointer into this local buffer, and the optimizer cannot
  // see that the branch is never taken here.
  if (type == DBTK_DATE) {
    v.kind = Value::Kind::Date;
    v.date = LoadValue<DBDATE>(stored);
  } else if (type == DBTK_TIME) {
    v.kind = Value::Kind::Time;
    v.time = LoadValue<DBTIME>(stored);
  } else {
    v.kind = Value::Kind::Timestamp;
    v.dati = LoadValue<DBDATI>(stored);
  }
  return true;
}

Value WHERE_CellValue(const RESDATA& result, int32_t row, int32_t column) {
  Value v;
  const uint8_t* cell = RESDATA_Value(result, row, column);
  if (!cell) return v;
  // An unknown type leaves the value Unknown, which the callers refuse.
  (void)WHERE_ReadStored(result.types[static_cast<size_t>(column)], cell, v);
  // Makes CheckText drop the trailing blanks later. v.text still points at the cell itself, so the
  // cell has to outlive v.
  v.from_subselect = v.kind == Value::Kind::Text;
  return v;
}

}  // namespace tamrin
