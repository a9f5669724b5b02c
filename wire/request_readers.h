#pragma once
// The engine's request readers. Each takes the running offset and the
// request and returns the new offset, or -1 (the request ended where a token
// was expected) or -2 (syntax error, message written to the caller's text).
// No reader looks past the request's length: a length field that runs past
// the end is a syntax error with the reader's "unexpected end" message.
// Names and strings point into the request (no copy); they stay valid while
// the request does.

#include <cstdint>
#include <string>

#include "wire/tokens.h"

struct RequestView {
  const uint8_t* bytes;
  int32_t length;
};

// At exactly the end yields ';' without advancing; beyond the end -2.
[[nodiscard]] int REQ_GetToken(int offset, RequestView req, Token& token, std::string& message);
// At the end -1 (no message); beyond -2; another code -2 with
// "Syntax error: %s expected (found %s)".
[[nodiscard]] int REQ_Expect(int offset, RequestView req, Token expected, std::string& message);
// int16 n, then n bytes holding a NUL-terminated text.
[[nodiscard]] int REQ_GetName(int offset, RequestView req, const char*& text, std::string& message);
[[nodiscard]] int REQ_GetString(int offset, RequestView req, const char*& text,
                                std::string& message);
// int16 n, then n bytes of any content.
[[nodiscard]] int REQ_GetData(int offset, RequestView req, const uint8_t*& bytes, int& n,
                              std::string& message);
[[nodiscard]] int REQ_GetInt(int offset, RequestView req, int32_t& value, std::string& message);
[[nodiscard]] int REQ_GetFloat(int offset, RequestView req, double& value, std::string& message);
[[nodiscard]] int REQ_ExpectName(int offset, RequestView req, const char*& text,
                                 std::string& message);
[[nodiscard]] int REQ_ExpectInt(int offset, RequestView req, int32_t& value, std::string& message);
