// Reading a result object.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/error_reporter.h"
#include "common/memory.h"
#include "engine/engine.h"
#include "sqlfront/transport/result.h"
#include "sqlfront/transport/value_text.h"
#include "wire/values.h"

namespace {

// Guards the indexing of types, names and sizes. It says nothing about the row: a cell that cannot
// be read shows up as null bytes from RESDATA_CellAt.
bool ValidColumn(const DBresult& res, int32_t column) {
  return column >= 0 && column < res.data.column_count;
}

// The column must have passed ValidColumn first, since the index is used unchecked.
Token ColumnType(const DBresult& res, int32_t column) {
  return res.data.types[static_cast<size_t>(column)];
}

}  // namespace

int32_t DBresult_status(const DBresult& result) {
  return result.status;
}

// The line feed is added to the stored message itself, so an empty message becomes "\n" and a
// second call adds nothing more.
const char* DBresult_message(DBresult& result) {
  if (result.message.empty() || result.message.back() != '\n') result.message.push_back('\n');
  return result.message.c_str();
}

// For a count answer, decoding puts the engine's count here, so the number can be above zero with
// no rows to read.
int32_t DBresult_ntuples(const DBresult& result) {
  return result.data.row_count;
}

int32_t DBresult_nfields(const DBresult& result) {
  return result.data.column_count;
}

const char* DBresult_fname(const DBresult& result, int32_t column) {
  if (!ValidColumn(result, column)) return "";
  return result.data.names[static_cast<size_t>(column)];
}

// Maps wire tokens to the client's own codes 0 to 7; -1 stands for both a column out of range and
// a type with no code.
int32_t DBresult_ftype(const DBresult& result, int32_t column) {
  if (!ValidColumn(result, column)) return -1;
  switch (ColumnType(result, column)) {
    case DBTK_CHARACTER:
      return 0;
    case DBTK_BINARY:
      return 1;
    case DBTK_SMALLINT:
      return 2;
    case DBTK_INTEGER:
      return 3;
    case DBTK_FLOAT:
      return 4;
    case DBTK_TIME:
      return 5;
    case DBTK_DATE:
      return 6;
    case DBTK_TIMESTAMP:
      return 7;
    default:
      return -1;
  }
}

// Texts are handed out as they lie in the cell; other types are converted on request and the text
// is kept in the result, which is why the result is not const.
const char* DBresult_getvalue(DBresult& result, int32_t row, int32_t column) {
  RESDATA& r = result.data;
  RESDATA_Cell cell = RESDATA_CellAt(r, row, column);
  if (!cell.bytes || !ValidColumn(result, column)) return "";
  Token type = ColumnType(result, column);
  // CHARACTER values, and every value of a set filled with texts, are texts.
  if (type == DBTK_CHARACTER || r.binary == 0) return reinterpret_cast<const char*>(cell.bytes);
  const char* stored = RESDATA_Text(r, row, column);
  std::span<const uint8_t> value(cell.bytes, static_cast<size_t>(cell.length));
  if (type == DBTK_BINARY) {
    // Built anew on every call; the value cannot change, so an equal stored
    // text is handed out again rather than stored twice.
    std::string text = ValueText(type, value);
    if (stored && text == stored) return stored;
  } else if (stored) {
    return stored;
  }
  // The converted string dies with this statement, so the pointer returned must come from the
  // stored copy.
  RESDATA_SetText(r, row, column, ValueText(type, value).c_str());
  return RESDATA_Text(r, row, column);
}

const void* DBresult_getbinary(const DBresult& result, int32_t row, int32_t column) {
  return RESDATA_Value(result.data, row, column);
}

// No size is passed for the destination: the caller must provide room for the whole stored form,
// including a text's NUL or a BINARY value's two length bytes. It stays untouched when there is no
// value.
void DBfillbinary(const DBresult& result, void* destination, int32_t row, int32_t column) {
  RESDATA_Cell cell = RESDATA_CellAt(result.data, row, column);
  if (!cell.bytes || !ValidColumn(result, column) || !destination) return;
  uint8_t* dest = static_cast<uint8_t*>(destination);
  Token type = ColumnType(result, column);
  size_t copy = 0;
  if (type == DBTK_CHARACTER) {
    // Only one byte is written here, with no NUL after it; a character such as 'A' passes
    // unchanged.
    if (result.data.sizes[static_cast<size_t>(column)] == 2) {
      // CHARACTER(1) flags: the bytes 0 and 1 become the characters '0' and '1'.
      uint8_t c = cell.bytes[0];
      dest[0] = c == 0 ? '0' : c == 1 ? '1' : c;
      return;
    }
    copy = std::strlen(reinterpret_cast<const char*>(cell.bytes)) + 1;
  } else if (type == DBTK_BINARY) {
    // The length prefix is copied too: a length of 5 gives 7 bytes, and a negative length counts
    // as 0 and gives 2.
    copy = static_cast<size_t>(std::max<int16_t>(LoadInt16(cell.bytes), 0)) + 2;
  } else {
    const int fixed = TypeStoredSize(type, 0);
    if (fixed < 0) {
      DB_Error("(DBfillbinary) Unknown datatype!\n");
      ClientFaultExit();
    }
    copy = static_cast<size_t>(fixed);
  }
  // A value shorter than its type's layout (never from a checked response)
  // leaves the rest of the destination zero.
  size_t have = std::min(copy, static_cast<size_t>(cell.length));
  // With 8 bytes due and 4 in the cell, 4 are copied and the last 4 zeroed.
  std::memcpy(dest, cell.bytes, have);
  if (have < copy) std::memset(dest + have, 0, copy - have);
}
