/*
 * Reads the parts of an engine response one after another by handing each request to the shared
 * encoded reader, with the error wording that fits a response. Each reader takes an offset and
 * returns the next one, or a negative code with the reason in message. Callers such as the row set
 * decoder feed each result into the next call, so they must test for a negative value before going
 * on.
 */
#include "sqlfront/transport/response_readers.h"

#include "wire/encoded_reader.h"

namespace {

constexpr const char* kBeyondEnd = "Syntax error: token expected (offset beyond the end of query)";
constexpr const char* kNameEnd = "Syntax error: <name> expected (unexpected end of query)";
constexpr const char* kStringEnd =
    "Syntax error: <string value> expected (unexpected end of query)";

// Rewraps the same bytes and length for the shared reader; nothing is copied.
encoded::View In(ResponseView rsp) {
  return {rsp.bytes, rsp.length};
}

}  // namespace

int RSP_GetToken(int offset, ResponseView rsp, Token& token, std::string& message) {
  return encoded::GetToken(offset, In(rsp), token, message, kBeyondEnd);
}

int RSP_Expect(int offset, ResponseView rsp, Token expected, std::string& message) {
  return encoded::Expect(offset, In(rsp), expected, message, kBeyondEnd);
}

int RSP_GetInt(int offset, ResponseView rsp, int32_t& value, std::string& message) {
  return encoded::GetFixed(offset, In(rsp), value, message,
                           "Syntax error: <integer value> expected (unexpected end of query)");
}

int RSP_GetShort(int offset, ResponseView rsp, int16_t& value, std::string& message) {
  return encoded::GetFixed(offset, In(rsp), value, message,
                           "Syntax error: <short value> expected (unexpected end of query)");
}

int RSP_GetFloat(int offset, ResponseView rsp, double& value, std::string& message) {
  return encoded::GetFixed(offset, In(rsp), value, message,
                           "Syntax error: <float value> expected (unexpected end of query)");
}

int RSP_GetString(int offset, ResponseView rsp, const char*& text, std::string& message) {
  return encoded::GetText(offset, In(rsp), text, message, kStringEnd);
}

// Differs from RSP_GetString only in the message given when the text runs past the end.
int RSP_GetName(int offset, ResponseView rsp, const char*& text, std::string& message) {
  return encoded::GetText(offset, In(rsp), text, message, kNameEnd);
}

// The row set decoder comes here when its own quick read finds that a value does not fit, to
// obtain the failure code and message.
int RSP_GetData(int offset, ResponseView rsp, const uint8_t*& bytes, int& n, std::string& message) {
  return encoded::GetPayload(offset, In(rsp), false, bytes, n, message, kNameEnd);
}

// Expects the error token and then its string. A negative return lets callers put their own
// wording in place of text.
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
  // Code -1 leaves text empty; any other failure puts the reader's message there.
  text = next == -1 ? std::string() : message;
  return next;
}
