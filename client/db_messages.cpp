/*
 * Formats each message once and routes it by the shared direct flag, either to the error reporter
 * or into the bounded buffer. Switching the flag or printing the buffer leaves the collected text
 * in place until DB_Messages_Clear.
 */
#include "client/db_messages.h"

#include <cstdarg>

#include "client/db_client_state.h"
#include "common/error_reporter.h"
#include "platform/text_format.h"

namespace {

// With 990 characters held, a text of 20 adds its first 9; at 999 further texts are dropped whole.
void Collect(std::string& buffer, const std::string& text) {
  constexpr size_t kMax = kClientErrorBufferMax;
  if (buffer.size() + text.size() <= kMax) {
    buffer += text;
  } else if (buffer.size() < kMax) {
    buffer.append(text, 0, kMax - buffer.size());
  }
}

}  // namespace

void DB_Messages_Collect() {
  TheDbClient().direct = 0;
}

void DB_Messages_Direct() {
  TheDbClient().direct = 1;
}

void DB_Print_Error() {
  // The collected text holds statements and engine messages: never a format.
  DB_Error("%s", TheDbClient().error_buffer.c_str());
}

void DB_Message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = host::FormatTextV(format, args);
  va_end(args);
  DbClientState& client = TheDbClient();
  if (client.direct)
    DB_Error("%s", text.c_str());
  else
    Collect(client.error_buffer, text);
}

void DB_Messages_Clear() {
  TheDbClient().error_buffer.clear();
}

const std::string& DB_Messages_Text() {
  return TheDbClient().error_buffer;
}
