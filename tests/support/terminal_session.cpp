#include "tests/support/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace test_support {

using namespace std::chrono_literals;

TerminalSession::TerminalSession(const Sandbox& box, const TerminalOptions& options) {
  if (openpty(&master_, &terminal_, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty failed";
    return;
  }
  std::vector<std::string> env = box.Environment(options.env);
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
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(s, SIG_DFL);
    if (options.file_size_limit) {
      rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                   static_cast<rlim_t>(*options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (chdir(box.dir().c_str()) != 0) _exit(127);
    char* argv[] = {const_cast<char*>(TELVANA_BINARY), nullptr};
    execve(TELVANA_BINARY, argv, envp.data());
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TerminalSession::~TerminalSession() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (terminal_ >= 0) close(terminal_);
}

void TerminalSession::Type(const std::string& keys) {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void TerminalSession::Drain() {
  char buffer[1024];
  for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
    pending_.append(buffer, static_cast<size_t>(n));
}

std::string TerminalSession::ReadUntil(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (pending_.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 100) > 0) Drain();
  }
  EXPECT_NE(pending_.find(text), std::string::npos) << "waiting for: " << text;
  size_t end = pending_.find(text);
  end = end == std::string::npos ? pending_.size() : end + text.size();
  std::string shown = pending_.substr(0, end);
  pending_.erase(0, end);
  return shown;
}

bool TerminalSession::EchoOn() const {
  termios mode{};
  tcgetattr(terminal_, &mode);
  return (mode.c_lflag & ECHO) != 0;
}

bool TerminalSession::WaitForEcho(bool on) const {
  for (int i = 0; i < 200 && EchoOn() != on; ++i) std::this_thread::sleep_for(10ms);
  return EchoOn() == on;
}

void TerminalSession::Signal(int signal_number) {
  if (pid_ > 0 && !exited_) kill(pid_, signal_number);
}

int TerminalSession::WaitForExit() {
  for (int i = 0; i < 2000; ++i) {
    int status = 0;
    // Drained so the program never blocks on a full terminal buffer.
    Drain();
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      Drain();
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

}  // namespace test_support
