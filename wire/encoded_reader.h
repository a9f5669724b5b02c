#pragma once
// What the engine's request readers and the client's response readers share:
// the bounds checks and the reads of one token, a fixed-size value and a
// length-prefixed payload of an encoded message. The two sides differ only in
// their texts, which each passes in. Each read returns the new offset, or -1
// (the message ended where a token was expected) or -2 (syntax error, the
// text in message); none looks past the message's length.

#include <cstdint>
#include <string>

#include "common/error_reporter.h"
#include "wire/tokens.h"
#include "wire/values.h"

namespace encoded {

struct View {
  const uint8_t* bytes;
  int32_t length;
};

[[nodiscard]] inline bool Remaining(int offset, View in, int needed) {
  return offset >= 0 && offset <= in.length && in.length - offset >= needed;
}

// At exactly the end yields ';' without advancing; beyond the end -2.
[[nodiscard]] inline int GetToken(int offset, View in, Token& token, std::string& message,
                                  const char* beyond_end) {
  if (offset == in.length) {
    token = DBTK_END;
    return offset;
  }
  if (offset < 0 || offset > in.length) {
    message = beyond_end;
    return -2;
  }
  token = in.bytes[offset];
  return offset + 1;
}

// At the end -1 (no message); beyond -2; another code -2 with
// "Syntax error: %s expected (found %s)".
[[nodiscard]] inline int Expect(int offset, View in, Token expected, std::string& message,
                                const char* beyond_end) {
  if (offset == in.length) return -1;
  if (offset < 0 || offset > in.length) {
    message = beyond_end;
    return -2;
  }
  Token found = in.bytes[offset];
  if (found != expected) {
    message = DB_Format("Syntax error: %s expected (found %s)", REQ_TokenName(expected),
                        REQ_TokenName(found));
    return -2;
  }
  return offset + 1;
}

template <typename T>
[[nodiscard]] int GetFixed(int offset, View in, T& value, std::string& message,
                           const char* end_message) {
  if (!Remaining(offset, in, static_cast<int>(sizeof(T)))) {
    message = end_message;
    return -2;
  }
  value = LoadValue<T>(in.bytes + offset);
  return offset + static_cast<int>(sizeof(T));
}

// int16 n and the n bytes after it; with text, the bytes must end in NUL.
[[nodiscard]] inline int GetPayload(int offset, View in, bool text, const uint8_t*& bytes, int& n,
                                    std::string& message, const char* end_message) {
  if (!Remaining(offset, in, 2)) {
    message = end_message;
    return -2;
  }
  int16_t len = LoadInt16(in.bytes + offset);
  if (len < 0 || !Remaining(offset + 2, in, len) ||
      (text && (len < 1 || in.bytes[offset + 2 + len - 1] != 0))) {
    message = end_message;
    return -2;
  }
  bytes = in.bytes + offset + 2;
  n = len;
  return offset + 2 + len;
}

// A payload holding a NUL-terminated text, which text then points to.
[[nodiscard]] inline int GetText(int offset, View in, const char*& text, std::string& message,
                                 const char* end_message) {
  const uint8_t* bytes;
  int n;
  int next = GetPayload(offset, in, true, bytes, n, message, end_message);
  if (next >= 0) text = reinterpret_cast<const char*>(bytes);
  return next;
}

}  // namespace encoded
