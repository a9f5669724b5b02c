/*
 * Builds a response by appending to one process-wide buffer that the writers here share through
 * RESP_Buffer. A response starts with a status byte, and the payload writers append behind it in
 * call order. Nothing is patched afterwards, so the order of the calls is the layout on the wire.
 */
#include "wire/response_writer.h"

#include <algorithm>
#include <string>

#include "wire/request_buffer.h"
#include "wire/values.h"

GrowingBuffer& RESP_Buffer() {
  static GrowingBuffer buffer;
  return buffer;
}

void RESP_Reset() {
  RESP_Buffer().Reset();
}

void RESP_AddBytes(const void* bytes, int32_t n) {
  RESP_Buffer().Append(bytes, n);
}

void RESP_AddByte(uint8_t b) {
  RESP_Buffer().AppendByte(b);
}

void RESP_AddInt(int32_t v) {
  RESP_Buffer().Append(&v, 4);
}

void RESP_AddString(std::string_view text) {
  size_t len = std::min(text.size(), static_cast<size_t>(kMaxTokenText));
  // The count includes the NUL: "AB" goes out as 3, 'A', 'B', 0, and an empty text as 1, 0.
  int16_t n = static_cast<int16_t>(len + 1);
  GrowingBuffer& b = RESP_Buffer();
  b.Append(&n, 2);
  b.Append(text.data(), static_cast<int32_t>(len));
  b.AppendByte(0);
}

void RESP_AddBinary(const uint8_t* stored_value) {
  int16_t m = LoadInt16(stored_value);
  // A negative stored length is sent as an empty value. With 3 data bytes, n is 5 and m is 3, so 7
  // bytes are appended.
  if (m < 0) m = 0;
  int16_t n = static_cast<int16_t>(m + 2);
  GrowingBuffer& b = RESP_Buffer();
  b.Append(&n, 2);
  b.Append(&m, 2);
  b.Append(stored_value + 2, m);
}

void RESP_AddTokString(Token tag, std::string_view text) {
  RESP_AddByte(tag);
  RESP_AddString(text);
}

void RESP_Ok() {
  RESP_AddByte(RESP_STATUS_OK);
}

void RESP_Count(int32_t n) {
  RESP_AddByte(RESP_STATUS_COUNT);
  RESP_AddInt(n);
}

void RESP_Tuples() {
  RESP_AddByte(RESP_STATUS_TUPLES);
}

void RESP_TuplesCut() {
  RESP_AddByte(RESP_STATUS_TUPLES_CUT);
}

void RESP_Error(std::string_view message) {
  RESP_AddByte(RESP_STATUS_ERROR);
  RESP_AddTokString(DBTK_ERRMSG, message);
}

void RESP_ErrorDetail(std::string_view message, std::string_view detail) {
  // Composed in a growable text, so a long name in the detail is never cut
  // short here; only the wire's int16 length limits it (RESP_AddString).
  std::string text;
  text.reserve(message.size() + 1 + detail.size());
  text.append(message);
  text.push_back('\n');
  text.append(detail);
  RESP_Error(text);
}
