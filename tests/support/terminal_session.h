#pragma once
// build/telvana with a pseudo-terminal as its controlling terminal and all
// three standard streams, the way a user at a console runs it. The test keeps
// the terminal's other side open, so it can type, read what is shown, look
// at the terminal's mode while the program runs and after it, and signal
// the program.

#include <sys/types.h>

#include <optional>
#include <string>

#include "tests/support/program_runner.h"

namespace test_support {

struct TerminalOptions {
  EnvChanges env;
  // A limit on the size of the files the program writes, in bytes
  // (RLIMIT_FSIZE, like ulimit -f).
  std::optional<long long> file_size_limit;
};

class TerminalSession {
 public:
  explicit TerminalSession(const Sandbox& box, const TerminalOptions& options = {});
  // A program still running is killed and waited for.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void Type(const std::string& keys);

  // Reads what the terminal shows until it holds the text (20 s at most); all
  // of it since the last call is returned, up to and including the text.
  std::string ReadUntil(const std::string& text);

  bool EchoOn() const;
  // Waits until the echo is in the wanted state (the program switches it
  // right after printing the prompt); false when it never gets there.
  bool WaitForEcho(bool on) const;

  void Signal(int signal_number);

  // The exit status, or -1 when the program was killed or had to be.
  // What it showed meanwhile is kept for Shown().
  int WaitForExit();

  // Everything the terminal showed and ReadUntil has not handed out yet.
  const std::string& Shown() const { return pending_; }

 private:
  void Drain();

  int master_ = -1;
  int terminal_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string pending_;
};

}  // namespace test_support
