// Placeholder: the console layer (CP850/UTF-8, echo) is being built.
#include "platform/console.h"

#include <cstdio>

namespace host {

int ConsoleGetChar() {
  int c = std::getchar();
  return c == EOF ? kEndOfInput : c;
}
void ConsoleWrite(std::string_view t) { std::fwrite(t.data(), 1, t.size(), stdout); }
void ConsoleWriteErr(std::string_view t) { std::fwrite(t.data(), 1, t.size(), stderr); }
void ConsoleFlush() { std::fflush(stdout); }
void ConsoleEchoOff() {}
void ConsoleEchoOn() {}

}  // namespace host
