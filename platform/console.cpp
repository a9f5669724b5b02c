#include "platform/console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console_hooks.h"
#include "platform/cp850.h"
#include "platform/quit_signals.h"
#include "platform/text_format.h"

namespace host {

namespace {

// ---- terminal mode --------------------------------------------------------
// Kept in plain statics: the restore runs inside signal handlers.

struct termios g_original_mode;
volatile sig_atomic_t g_echo_off = 0;

void RestoreAtExit() {
  ConsoleRestoreTerminal();
}

// Signals that end the process by default and that nobody else handles get a
// handler that restores the terminal first and then lets the signal do what it
// would have done. The engine's own handlers end through ImmediateExit, which
// restores too.
void RestoreAndRedeliver(int signal_number) {
  ConsoleRestoreTerminal();
  // The handler was installed with SA_RESETHAND: the default action is back,
  // and the signal is delivered once this handler returns.
  raise(signal_number);
}

void ArmRestoreOnEveryEnd() {
  static bool armed = false;
  if (armed) return;
  armed = true;
  std::atexit(RestoreAtExit);
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) continue;
    struct sigaction sa {};
    sa.sa_handler = RestoreAndRedeliver;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &sa, nullptr);
  }
}

// ---- hooks and locale ------------------------------------------------------

ConsoleByteSource& InputSource() {
  static ConsoleByteSource source;
  return source;
}

ConsoleOutputSink& OutputSink() {
  static ConsoleOutputSink sink;
  return sink;
}

std::optional<bool>& Utf8Override() {
  static std::optional<bool> value;
  return value;
}

bool CodesetIsUtf8(std::string_view locale_name) {
  size_t dot = locale_name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = locale_name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string lower;
  for (char c : codeset) {
    lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return lower == "utf-8" || lower == "utf8";
}

// ---- input -----------------------------------------------------------------

class ConsoleInput {
 public:
  int GetChar() {
    // A signal that asked for the end answers every prompt from now on as
    // the end of input does, whatever was typed ahead.
    if (QuitRequestedBy() != 0) ended_ = true;
    if (ended_) return kEndOfInput;
    while (pending_pos_ >= pending_.size()) {
      explicit_bzero(pending_.data(), pending_.size());
      pending_.clear();
      pending_pos_ = 0;
      if (ended_) return kEndOfInput;
      int byte = NextRawByte();
      bool utf8 = ConsoleUsesUtf8();
      if (byte == kEndOfInput) {
        ended_ = true;
        if (utf8) decoder_.Finish(pending_);
        continue;
      }
      if (!utf8) return byte;
      decoder_.Feed(static_cast<uint8_t>(byte), pending_);
    }
    return static_cast<unsigned char>(pending_[pending_pos_++]);
  }

  // Overwrites every input byte already handed out, and what earlier reads
  // left beyond the current one; the bytes not read yet stay.
  void ForgetHandedOut() {
    explicit_bzero(buffer_, buffer_pos_);
    explicit_bzero(buffer_ + buffer_used_, sizeof buffer_ - buffer_used_);
    explicit_bzero(pending_.data(), pending_pos_);
  }

  bool ended() const { return ended_; }

  void Restart() {
    ended_ = false;
    decoder_ = Utf8ToCp850Decoder{};
    pending_.clear();
    pending_pos_ = 0;
    buffer_used_ = buffer_pos_ = 0;
  }

 private:
  int NextRawByte() {
    if (ConsoleByteSource& source = InputSource()) {
      int byte = source();
      return byte < 0 ? kEndOfInput : (byte & 0xFF);
    }
    if (buffer_pos_ == buffer_used_) {
      std::fflush(stdout);
      if (!WaitForInput()) return kEndOfInput;
      ssize_t n;
      do {
        n = read(STDIN_FILENO, buffer_, sizeof buffer_);
      } while (n < 0 && errno == EINTR && QuitRequestedBy() == 0);
      // A read error ends the input like its end does: nothing more will come.
      if (n <= 0) return kEndOfInput;
      buffer_used_ = static_cast<size_t>(n);
      buffer_pos_ = 0;
    }
    return static_cast<unsigned char>(buffer_[buffer_pos_++]);
  }

  // Waits until standard input has something to read (its end included);
  // false when a signal asked for the end first.
  static bool WaitForInput() {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {QuitWakeDescriptor(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    // The wake descriptor is readable only after a request; a failing poll
    // leaves the read to find out what the input holds.
    while (QuitRequestedBy() == 0) {
      if (poll(fds, count, -1) >= 0 || errno != EINTR) return QuitRequestedBy() == 0;
    }
    return false;
  }

  bool ended_ = false;
  Utf8ToCp850Decoder decoder_;
  std::string pending_;  // decoded bytes not yet handed out
  size_t pending_pos_ = 0;
  char buffer_[4096]{};
  size_t buffer_used_ = 0;
  size_t buffer_pos_ = 0;
};

ConsoleInput& Input() {
  static ConsoleInput input;
  return input;
}

// ---- output ----------------------------------------------------------------

void WriteTo(ConsoleStream stream, std::string_view cp850_text) {
  std::string converted;
  std::string_view bytes = cp850_text;
  if (ConsoleUsesUtf8()) {
    converted = Cp850ToUtf8(cp850_text);
    bytes = converted;
  }
  if (ConsoleOutputSink& sink = OutputSink()) {
    sink(stream, bytes);
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stream == ConsoleStream::kOut ? stdout : stderr);
}

}  // namespace

int ConsoleGetChar() {
  return Input().GetChar();
}

bool ConsoleInputEnded() {
  return Input().ended();
}

bool ConsoleInputIsTerminal() {
  return !InputSource() && isatty(STDIN_FILENO);
}

void ConsoleForgetTypedInput() {
  Input().ForgetHandedOut();
}

void ConsoleWrite(std::string_view cp850_text) {
  WriteTo(ConsoleStream::kOut, cp850_text);
}
void ConsoleWriteErr(std::string_view cp850_text) {
  WriteTo(ConsoleStream::kErr, cp850_text);
}

std::string ConsoleHostText(std::string_view host_text) {
  if (!ConsoleUsesUtf8()) return std::string(host_text);
  return Utf8ToCp850(host_text, '?');
}

void ConsolePrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  ConsoleWrite(text);
}

void ConsolePrintfErr(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  ConsoleWriteErr(text);
}

void ConsoleEchoOff() {
  // Typed input from a test source is no terminal's.
  if (InputSource() || !isatty(STDIN_FILENO)) return;
  struct termios mode {};
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
  ArmRestoreOnEveryEnd();
  if (!g_echo_off) {
    g_original_mode = mode;
    // Marked before the change: a signal in between restores a mode that
    // was not yet changed, which is harmless.
    g_echo_off = 1;
  }
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

void ConsoleEchoOn() {
  if (InputSource() || !isatty(STDIN_FILENO)) return;
  struct termios mode {};
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
  mode.c_lflag |= ECHO;
  tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  g_echo_off = 0;
}

void ConsoleRestoreTerminal() {
  if (!g_echo_off) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &g_original_mode);
  g_echo_off = 0;
}

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value && *value) return CodesetIsUtf8(value);
  }
  return false;
}

bool ConsoleUsesUtf8() {
  if (Utf8Override()) return *Utf8Override();
  static const bool from_locale =
      LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return from_locale;
}

void ConsoleSetInputSource(ConsoleByteSource source) {
  InputSource() = std::move(source);
  Input().Restart();
}

void ConsoleSetOutputSink(ConsoleOutputSink sink) {
  OutputSink() = std::move(sink);
}

void ConsoleSetUtf8(std::optional<bool> use_utf8) {
  Utf8Override() = use_utf8;
}

}  // namespace host
