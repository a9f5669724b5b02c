#include "app/cli_password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>

#include "app/directory_files.h"
#include "app/password_hash.h"
#include "client/current_time.h"
#include "client/date_time.h"
#include "platform/console.h"
#include "platform/cp850.h"
#include "tables/file_helpers.h"
#include "tables/group_file.h"
#include "tables/passwd_module.h"

namespace {

// While the echo is off, an ending signal (Ctrl-C, a hang-up, a kill) puts
// the terminal back before the process ends by it, so the user's shell does
// not go on without echo. Only async-signal-safe calls in the handler.
volatile sig_atomic_t quiet_fd = -1;
termios quiet_saved{};

void RestoreAndEnd(int signal_number) {
  if (quiet_fd >= 0) (void)tcsetattr(quiet_fd, TCSANOW, &quiet_saved);  // all a handler can do
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The controlling terminal, opened for the one question.
class Terminal {
 public:
  Terminal() : fd_(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~Terminal() {
    EchoOn();
    if (fd_ >= 0) close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool open_ok() const { return fd_ >= 0; }

  void Write(std::string_view text) const {
    while (!text.empty()) {
      const ssize_t n = write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      text.remove_prefix(static_cast<size_t>(n));
    }
  }

  void EchoOff() {
    if (tcgetattr(fd_, &saved_) != 0) return;
    quiet_saved = saved_;
    quiet_fd = fd_;
    for (int s : kEndingSignals) std::signal(s, RestoreAndEnd);
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    echo_off_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }

  void EchoOn() {
    if (echo_off_) (void)tcsetattr(fd_, TCSAFLUSH, &saved_);  // best effort on the way out
    echo_off_ = false;
    if (quiet_fd == fd_) {
      for (int s : kEndingSignals) std::signal(s, SIG_DFL);
      quiet_fd = -1;
    }
  }

  // One line without its line end; false when the input ended before any.
  bool ReadLine(std::string& line) const {
    line.clear();
    char c = 0;
    for (;;) {
      const ssize_t n = read(fd_, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return !line.empty();
      if (c == '\n') break;
      // A password is at most 35 characters; anything beyond the buffer of
      // the field entry is dropped, as the console does.
      if (line.size() < 9999) line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

 private:
  int fd_;
  termios saved_{};
  bool echo_off_ = false;
};

// The typed text in code page 850, as the console delivers it to the
// interactive password entry.
std::string TypedPassword(Terminal& terminal, bool& answered) {
  // The echo goes off before the prompt shows, so nothing typed in answer
  // to it can appear (keys typed before the prompt are dropped with it).
  terminal.EchoOff();
  terminal.Write("# Password: ");
  std::string raw;
  raw.reserve(10000);  // never moved while it grows, so no copy is left behind
  answered = terminal.ReadLine(raw) && !raw.empty();
  terminal.EchoOn();
  terminal.Write("\n");
  std::string typed = host::ConsoleUsesUtf8() ? host::Utf8ToCp850(raw) : raw;
  Password_Wipe(raw);
  return typed;
}

// A wrong try gets the number above every one stored, so it is always recorded.
void RecordWrongTry(AppState& app, int16_t highest) {
  PASSWDREC attempt{};
  PASSWD_Init(attempt);
  attempt.Subnummer = static_cast<int16_t>(std::max<int>(highest, kPasswordRow) + 1);
  DATI_Now(attempt.At);
  DBHANDLE& handle = *app.directory;
  if (!PASSWD_Insert(attempt, handle)) return;
  if (!Group_File_Save(handle, kDirectoryFile, kDirectoryGroup)) {
    host::ConsolePrintfErr("error saving telvana to file '%s'!\n",
                           FILE_Shown_Path(kDirectoryFile).c_str());
  }
}

}  // namespace

bool Cli_CheckPassword(AppState& app) {
  DBHANDLE& handle = *app.directory;
  PASSWDREC row{};
  PASSWD_Init(row);
  std::string stored_hash;
  bool has_password = false;
  int16_t highest = kPasswordRow;
  if (PASSWD_Select_All(row, handle)) {
    while (PASSWD_Fetch_All(row)) {
      highest = std::max(highest, row.Subnummer);
      if (row.Subnummer == kPasswordRow) {
        has_password = true;
        stored_hash = std::string(FieldText(row.Password));
      }
    }
  }
  if (!has_password) return true;

  Terminal terminal;
  if (!terminal.open_ok()) {
    host::ConsoleWriteErr(
        "telvana: the directory has a password and there is no terminal to ask it on\n");
    return false;
  }
  bool answered = false;
  std::string typed = TypedPassword(terminal, answered);
  const bool right = answered && Password_Verify(typed, stored_hash) == 1;
  Password_Wipe(typed);
  if (right) return true;
  if (!answered) {
    host::ConsoleWriteErr("telvana: no password given\n");
    return false;
  }
  host::ConsoleWriteErr("invalid password!\n");
  RecordWrongTry(app, highest);
  return false;
}
