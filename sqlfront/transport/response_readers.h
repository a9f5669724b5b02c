#pragma once
// The client's readers of engine responses, twins of the engine's request
// readers. Each takes the running offset and the response and returns the
// new offset, or -1 (the response ended where a token was expected) or -2
// (syntax error, message written to the caller's text). No reader looks past
// the response's length: a length field that runs past the end is a syntax
// error with the reader's "unexpected end" message.

#include <cstdint>
#include <string>

#include "wire/tokens.h"

struct ResponseView {
  const uint8_t* bytes;
  int32_t length;
};

// At exactly the end yields ';' without advancing; beyond the end -2.
[[nodiscard]] int RSP_GetToken(int offset, ResponseView rsp, Token& token, std::string& message);
// At the end -1 (no message); beyond -2; another code -2 with
// "Syntax error: %s expected (found %s)".
[[nodiscard]] int RSP_Expect(int offset, ResponseView rsp, Token expected, std::string& message);
[[nodiscard]] int RSP_GetInt(int offset, ResponseView rsp, int32_t& value, std::string& message);
[[nodiscard]] int RSP_GetShort(int offset, ResponseView rsp, int16_t& value, std::string& message);
[[nodiscard]] int RSP_GetFloat(int offset, ResponseView rsp, double& value, std::string& message);
// int16 n, then n bytes holding a text that ends with its NUL.
[[nodiscard]] int RSP_GetString(int offset, ResponseView rsp, const char*& text,
                                std::string& message);
[[nodiscard]] int RSP_GetName(int offset, ResponseView rsp, const char*& text,
                              std::string& message);
// int16 n, then n bytes of any content.
[[nodiscard]] int RSP_GetData(int offset, ResponseView rsp, const uint8_t*& bytes, int& n,
                              std::string& message);
// The error-message token: 'b', then a string. On failure the text is the
// reader's message.
[[nodiscard]] int RSP_GetErrorText(int offset, ResponseView rsp, std::string& text,
                                   std::string& message);
