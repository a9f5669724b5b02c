/*
 * Takes a request apart piece by piece, with the caller carrying the offset from one reader to the
 * next. Each reader checks its range before it touches the bytes, and a negative result must be
 * tested before it is passed on as an offset. Names, strings and data share GetPayload, and the
 * pointers they hand out lead into the request's own bytes, so they are valid only as long as
 * those bytes are. The two combined readers at the end check a token and then read the value
 * behind it.
 */
#include "sqlfront/wire/request_readers.h"

#include "common/error_reporter.h"
#include "sqlfront/wire/values.h"

namespace {

constexpr const char* kNameEnd = "Syntax error: <name> expected (unexpected end of squery)";
constexpr const char* kStringEnd = "Syntax error: <string value> expected (unexpected end of squery)";

// Compares by subtraction, because offset + needed could overflow; the two tests before it keep
// the difference from being negative.
bool Remaining(int offset, RequestView req, int needed) {
  return offset >= 0 && offset <= req.length && req.length - offset >= needed;
}

// Reads int16 n and the n bytes after it; with a text, the bytes must end in NUL.
int GetPayload(int offset, RequestView req, bool text, const uint8_t*& bytes, int& n,
               std::string& message, const char* end_message) {
  if (!Remaining(offset, req, 2)) {
    message = end_message;
    return -2;
  }
  int16_t len = LoadInt16(req.bytes + offset);
  // The order matters: the last byte is looked at only after the length has proved to lie inside
  // the request. The length of a text includes its NUL, so "AB" at offset 10 has len 3, its NUL at
  // 14 and the next offset 15; an empty text has len 1.
  if (len < 0 || !Remaining(offset + 2, req, len) || (text && (len < 1 || req.bytes[offset + 2 + len - 1] != 0))) {
    message = end_message;
    return -2;
  }
  bytes = req.bytes + offset + 2;
  n = len;
  return offset + 2 + len;
}

}  // namespace

int REQ_GetToken(int offset, RequestView req, Token& token, std::string& message) {
  // The offset stays at the end, so a repeated call yields DBTK_END again; a reading loop has to
  // stop on the token, not on a negative result.
  if (offset == req.length) {
    token = DBTK_END;
    return offset;
  }
  if (offset < 0 || offset > req.length) {
    message = "Syntax error: token expected (offset beyond the end of squery)";
    return -2;
  }
  token = req.bytes[offset];
  return offset + 1;
}

int REQ_Expect(int offset, RequestView req, Token expected, std::string& message) {
  // The message is left untouched here, which lets a caller tell a request that has simply ended
  // from one with a wrong token.
  if (offset == req.length) return -1;
  if (offset < 0 || offset > req.length) {
    message = "Syntax error: token expected (offset beyond the end of squery)";
    return -2;
  }
  Token found = req.bytes[offset];
  if (found != expected) {
    message = DB_Format("Syntax error: %s expected (found %s)", REQ_TokenName(expected),
                        REQ_TokenName(found));
    return -2;
  }
  return offset + 1;
}

int REQ_GetName(int offset, RequestView req, const char*& text, std::string& message) {
  const uint8_t* bytes;
  int n;
  int next = GetPayload(offset, req, true, bytes, n, message, kNameEnd);
  // On failure the caller's pointer keeps its former value, so it must not be used without testing
  // the result.
  if (next >= 0) text = reinterpret_cast<const char*>(bytes);
  return next;
}

int REQ_GetString(int offset, RequestView req, const char*& text, std::string& message) {
  const uint8_t* bytes;
  int n;
  int next = GetPayload(offset, req, true, bytes, n, message, kStringEnd);
  if (next >= 0) text = reinterpret_cast<const char*>(bytes);
  return next;
}

int REQ_GetData(int offset, RequestView req, const uint8_t*& bytes, int& n, std::string& message) {
  return GetPayload(offset, req, false, bytes, n, message, kNameEnd);
}

int REQ_GetInt(int offset, RequestView req, int32_t& value, std::string& message) {
  if (!Remaining(offset, req, 4)) {
    message = "Syntax error: <integer value> expected (unexpected end of squery)";
    return -2;
  }
  value = LoadInt32(req.bytes + offset);
  return offset + 4;
}

int REQ_GetFloat(int offset, RequestView req, double& value, std::string& message) {
  if (!Remaining(offset, req, 8)) {
    message = "Syntax error: <float value> expected (unexpected end of squery)";
    return -2;
  }
  value = LoadDouble(req.bytes + offset);
  return offset + 8;
}

int REQ_ExpectName(int offset, RequestView req, const char*& text, std::string& message) {
  // A request that ends before the token gives -1 without a message; one that ends behind it gives
  // -2 with the message of REQ_GetName.
  int next = REQ_Expect(offset, req, DBTK_IDENTIFIER, message);
  if (next < 0) return next;
  return REQ_GetName(next, req, text, message);
}

int REQ_ExpectInt(int offset, RequestView req, int32_t& value, std::string& message) {
  int next = REQ_Expect(offset, req, DBTK_INTEGERVAL, message);
  if (next < 0) return next;
  return REQ_GetInt(next, req, value, message);
}
