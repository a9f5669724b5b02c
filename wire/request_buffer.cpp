/*
 * Builds a request in one process-wide buffer, each writer putting its bytes straight behind those
 * already there. Calls must therefore come in request order: reset, command, then tokens.
 */
#include "wire/request_buffer.h"

#include <cstring>

#include "common/error_reporter.h"
#include "platform/process.h"
#include "wire/values.h"

GrowingBuffer& DBquery_buffer() {
  static GrowingBuffer buffer;
  return buffer;
}

void DBquery_reset() {
  DBquery_buffer().Reset();
}

void DBquery_addbytes(const void* bytes, int32_t n) {
  DBquery_buffer().Append(bytes, n);
}

void DBquery_addcmd(uint8_t command) {
  DBquery_buffer().AppendByte(command);
}

void DBquery_addtok(Token code) {
  DBquery_buffer().AppendByte(code);
}

void DBquery_addtokstring(Token code, const char* text) {
  size_t len = std::strlen(text);
  // Tested before the narrowing cast below: 32766 characters plus the NUL give 32767, the largest
  // int16.
  if (len > static_cast<size_t>(kMaxTokenText)) {
    // Only a programming error of a direct builder gets here.
    DB_Error("(DBquery_addtokstring) Text too long (%d characters, max = %d)\n",
             static_cast<int>(len), kMaxTokenText);
    host::ImmediateExit(1);
  }
  // The text travels with its NUL.
  DBquery_addtokdata(code, text, static_cast<int16_t>(len + 1));
}

void DBquery_addtokint(Token code, int32_t value) {
  GrowingBuffer& b = DBquery_buffer();
  b.AppendByte(code);
  b.Append(&value, 4);
}

void DBquery_addtokfloat(Token code, double value) {
  GrowingBuffer& b = DBquery_buffer();
  b.AppendByte(code);
  b.Append(&value, 8);
}

// Writes code, length in host byte order, then payload: "abc" sent as text takes 1 + 2 + 4 = 7
// bytes, and n = 0 leaves the first three.
void DBquery_addtokdata(Token code, const void* bytes, int16_t n) {
  GrowingBuffer& b = DBquery_buffer();
  b.AppendByte(code);
  b.Append(&n, 2);
  b.Append(bytes, n);
}
