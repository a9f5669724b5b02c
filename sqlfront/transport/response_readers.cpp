#include "sqlfront/transport/response_readers.h"

#include "common/error_reporter.h"
#include "sqlfront/wire/values.h"

namespace {

constexpr const char* kBeyondEnd = "Syntax error: token expected (offset beyond the end of query)";
constexpr const char* kNameEnd = "Syntax error: <name> expected (unexpected end of query)";
constexpr const char* kStringEnd =
    "Syntax error: <string value> expected (unexpected end of query)";

bool Remaining(int offset, ResponseView rsp, int needed) {
  return offset >= 0 && offset <= rsp.length && rsp.length - offset >= needed;
}

// Reads int16 n and the n bytes after it; a text must end with its NUL.
int GetPayload(int offset, ResponseView rsp, bool text, const uint8_t*& bytes, int& n,
               std::string& message, const char* end_message) {
  if (!Remaining(offset, rsp, 2)) {
    message = end_message;
    return -2;
  }
  int16_t len = LoadInt16(rsp.bytes + offset);
  if (len < 0 || !Remaining(offset + 2, rsp, len) ||
      (text && (len < 1 || rsp.bytes[offset + 2 + len - 1] != 0))) {
    message = end_message;
    return -2;
  }
  bytes = rsp.bytes + offset + 2;
  n = len;
  return offset + 2 + len;
}

template <typename T>
int GetFixed(int offset, ResponseView rsp, T& value, std::string& message, const char* end) {
  if (!Remaining(offset, rsp, static_cast<int>(sizeof(T)))) {
    message = end;
    return -2;
  }
  value = LoadValue<T>(rsp.bytes + offset);
  return offset + static_cast<int>(sizeof(T));
}

}  // namespace

int RSP_GetToken(int offset, ResponseView rsp, Token& token, std::string& message) {
  if (offset == rsp.length) {
    token = DBTK_END;
    return offset;
  }
  if (offset < 0 || offset > rsp.length) {
    message = kBeyondEnd;
    return -2;
  }
  token = rsp.bytes[offset];
  return offset + 1;
}

int RSP_Expect(int offset, ResponseView rsp, Token expected, std::string& message) {
  if (offset == rsp.length) return -1;
  if (offset < 0 || offset > rsp.length) {
    message = kBeyondEnd;
    return -2;
  }
  Token found = rsp.bytes[offset];
  if (found != expected) {
    message = DB_Format("Syntax error: %s expected (found %s)", REQ_TokenName(expected),
                        REQ_TokenName(found));
    return -2;
  }
  return offset + 1;
}

int RSP_GetInt(int offset, ResponseView rsp, int32_t& value, std::string& message) {
  return GetFixed(offset, rsp, value, message,
                  "Syntax error: <integer value> expected (unexpected end of query)");
}

int RSP_GetShort(int offset, ResponseView rsp, int16_t& value, std::string& message) {
  return GetFixed(offset, rsp, value, message,
                  "Syntax error: <short value> expected (unexpected end of query)");
}

int RSP_GetFloat(int offset, ResponseView rsp, double& value, std::string& message) {
  return GetFixed(offset, rsp, value, message,
                  "Syntax error: <float value> expected (unexpected end of query)");
}

int RSP_GetString(int offset, ResponseView rsp, const char*& text, std::string& message) {
  const uint8_t* bytes;
  int n;
  int next = GetPayload(offset, rsp, true, bytes, n, message, kStringEnd);
  if (next >= 0) text = reinterpret_cast<const char*>(bytes);
  return next;
}

int RSP_GetName(int offset, ResponseView rsp, const char*& text, std::string& message) {
  const uint8_t* bytes;
  int n;
  int next = GetPayload(offset, rsp, true, bytes, n, message, kNameEnd);
  if (next >= 0) text = reinterpret_cast<const char*>(bytes);
  return next;
}

int RSP_GetData(int offset, ResponseView rsp, const uint8_t*& bytes, int& n, std::string& message) {
  return GetPayload(offset, rsp, false, bytes, n, message, kNameEnd);
}

int RSP_GetErrorText(int offset, ResponseView rsp, std::string& text, std::string& message) {
  int next = RSP_Expect(offset, rsp, DBTK_ERRMSG, message);
  if (next >= 0) {
    const char* s;
    next = RSP_GetString(next, rsp, s, message);
    if (next >= 0) {
      text = s;
      return next;
    }
  }
  text = next == -1 ? std::string() : message;
  return next;
}
