/*
 * Reads a request through the encoded:: readers, adding the message for one that ends too early.
 * The offset one call returns is where the next starts, so a negative result must be tested before
 * it is passed on.
 */
#include "wire/request_readers.h"

#include "wire/encoded_reader.h"

namespace {

constexpr const char* kBeyondEnd = "Syntax error: token expected (offset beyond the end of squery)";
constexpr const char* kNameEnd = "Syntax error: <name> expected (unexpected end of squery)";
constexpr const char* kStringEnd =
    "Syntax error: <string value> expected (unexpected end of squery)";

// Copies just pointer and length, so a text found through this temporary view still points into
// the request afterwards.
encoded::View In(RequestView req) {
  return {req.bytes, req.length};
}

}  // namespace

int REQ_GetToken(int offset, RequestView req, Token& token, std::string& message) {
  return encoded::GetToken(offset, In(req), token, message, kBeyondEnd);
}

int REQ_Expect(int offset, RequestView req, Token expected, std::string& message) {
  return encoded::Expect(offset, In(req), expected, message, kBeyondEnd);
}

int REQ_GetName(int offset, RequestView req, const char*& text, std::string& message) {
  return encoded::GetText(offset, In(req), text, message, kNameEnd);
}

int REQ_GetString(int offset, RequestView req, const char*& text, std::string& message) {
  return encoded::GetText(offset, In(req), text, message, kStringEnd);
}

// Data cut short gets the same message as a name.
int REQ_GetData(int offset, RequestView req, const uint8_t*& bytes, int& n, std::string& message) {
  return encoded::GetPayload(offset, In(req), false, bytes, n, message, kNameEnd);
}

int REQ_GetInt(int offset, RequestView req, int32_t& value, std::string& message) {
  return encoded::GetFixed(offset, In(req), value, message,
                           "Syntax error: <integer value> expected (unexpected end of squery)");
}

int REQ_GetFloat(int offset, RequestView req, double& value, std::string& message) {
  return encoded::GetFixed(offset, In(req), value, message,
                           "Syntax error: <float value> expected (unexpected end of squery)");
}

// With the token at 10 and "abc" behind it, the length 4 fills 11 and 12, the text starts at 13
// and the result is 17.
int REQ_ExpectName(int offset, RequestView req, const char*& text, std::string& message) {
  int next = REQ_Expect(offset, req, DBTK_IDENTIFIER, message);
  if (next < 0) return next;
  return REQ_GetName(next, req, text, message);
}

// A failed token check returns before the value is read, passing -1 or -2 on unchanged.
int REQ_ExpectInt(int offset, RequestView req, int32_t& value, std::string& message) {
  int next = REQ_Expect(offset, req, DBTK_INTEGERVAL, message);
  if (next < 0) return next;
  return REQ_GetInt(next, req, value, message);
}
