// Password entry on a real terminal: what is typed is not shown, and the
// terminal gets its echo back however the entry ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_runner.h"

namespace {

using namespace std::chrono_literals;

// The program with a pseudo-terminal as its controlling terminal and all
// three standard streams. The test keeps the terminal's other side open, so
// it can look at the terminal's mode while the program runs and after it.
class TerminalSession {
 public:
  explicit TerminalSession(const test_support::Sandbox& box) {
    if (openpty(&master_, &terminal_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    std::vector<std::string> env = {"HOME=" + box.home(), "TAMRIN_PATH=" + box.tamrin(),
                                    "TELVANA_ROOT=" + box.root(), "TELVANA_FLOPPY=" + box.floppy(),
                                    "LANG=C"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      setsid();
      ioctl(terminal_, TIOCSCTTY, 0);
      for (int fd : {0, 1, 2}) dup2(terminal_, fd);
      if (terminal_ > 2) close(terminal_);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      if (chdir(box.dir().c_str()) != 0) _exit(127);
      char* argv[] = {const_cast<char*>(TELVANA_BINARY), nullptr};
      execve(TELVANA_BINARY, argv, envp.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~TerminalSession() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (terminal_ >= 0) close(terminal_);
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Reads what the terminal shows until it holds the text; all of it since
  // the last call is returned.
  std::string ReadUntil(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (pending_.find(text) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 100) > 0) {
        char buffer[1024];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) pending_.append(buffer, static_cast<size_t>(n));
      }
    }
    EXPECT_NE(pending_.find(text), std::string::npos) << "waiting for: " << text;
    size_t end = pending_.find(text);
    end = end == std::string::npos ? pending_.size() : end + text.size();
    std::string shown = pending_.substr(0, end);
    pending_.erase(0, end);
    return shown;
  }

  bool EchoOn() const {
    termios mode{};
    tcgetattr(terminal_, &mode);
    return (mode.c_lflag & ECHO) != 0;
  }

  // Waits until the echo is in the wanted state (the program switches it
  // right after printing the prompt); false when it never gets there.
  bool WaitForEcho(bool on) const {
    for (int i = 0; i < 200 && EchoOn() != on; ++i) std::this_thread::sleep_for(10ms);
    return EchoOn() == on;
  }

  // The exit status, or -1 when the program had to be killed.
  int WaitForExit() {
    for (int i = 0; i < 2000; ++i) {
      int status = 0;
      // Drain the terminal so the program never blocks on a full buffer.
      char buffer[1024];
      while (read(master_, buffer, sizeof buffer) > 0) {
      }
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string pending_;
};

// Brings the session to a password prompt: the one of "n", or the one at
// start-up of a directory that has a password.
void ReachPasswordPrompt(TerminalSession& session, bool at_start_up) {
  if (at_start_up) {
    session.ReadUntil("# Password: ");
  } else {
    session.ReadUntil("> ");
    session.Type("n\n");
    session.ReadUntil("# New Password: ");
  }
}

void SetPassword(const test_support::Sandbox& box) {
  test_support::ProgramResult set = box.Run("n\nsesam-1234\nq\n");
  ASSERT_NE(set.out.find("password changed"), std::string::npos) << set.out;
}

TEST(PasswordTerminal, TheTypedPasswordIsNotShownAndEchoComesBack) {
  for (bool at_start_up : {false, true}) {
    SCOPED_TRACE(at_start_up ? "start-up" : "new password");
    test_support::Sandbox box;
    if (at_start_up) SetPassword(box);
    TerminalSession session(box);
    ReachPasswordPrompt(session, at_start_up);
    ASSERT_TRUE(session.WaitForEcho(false));
    session.Type("sesam-1234\n");
    std::string shown = session.ReadUntil(at_start_up ? "password ok\r\n" : "password changed\r\n");
    EXPECT_EQ(shown.find("sesam"), std::string::npos) << shown;
    EXPECT_TRUE(session.WaitForEcho(true));
    session.ReadUntil("> ");
    session.Type("t\n");
    EXPECT_EQ(session.ReadUntil("entries\r\n"), "t\r\n0 entries\r\n") << "typing shows again";
    session.Type("q\n");
    EXPECT_EQ(session.WaitForExit(), 1);
  }
}

TEST(PasswordTerminal, EchoComesBackWhenTheEntryNeverEnds) {
  const struct {
    const char* how;
    const char* keys;
  } cases[] = {
      {"end of input", "\x04"},    // the end-of-file key at the start of the line
      {"interrupt", "sesam\x03"},  // the interrupt key half-way: SIGINT
  };
  for (bool at_start_up : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.how) + (at_start_up ? " at start-up" : " at new password"));
      test_support::Sandbox box;
      if (at_start_up) SetPassword(box);
      TerminalSession session(box);
      ReachPasswordPrompt(session, at_start_up);
      ASSERT_TRUE(session.WaitForEcho(false));
      session.Type(c.keys);
      EXPECT_EQ(session.WaitForExit(), 1);
      EXPECT_TRUE(session.EchoOn());
    }
  }
}

}  // namespace
