#pragma once
// Runs build/tamrin-sql as a child process with pipes on its standard
// streams, so a test can feed it statements, wait for what it prints, and
// end it the hard way (SIGKILL) at a chosen moment.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace dbfiles_test {

#ifndef TAMRIN_SQL_BINARY
#error "TAMRIN_SQL_BINARY must name the tamrin-sql program"
#endif

class ToolProcess {
 public:
  // Starts tamrin-sql with the arguments in the directory, with HOME and
  // TAMRIN_PATH pointing there and the C locale.
  ToolProcess(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> env = {"HOME=" + dir, "TAMRIN_PATH=" + dir, "LANG=C"};
    std::vector<std::string> argv_text = {TAMRIN_SQL_BINARY};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      if (chdir(dir.c_str()) != 0) _exit(127);
      std::vector<char*> argv, envp;
      for (std::string& a : argv_text) argv.push_back(a.data());
      argv.push_back(nullptr);
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      execve(TAMRIN_SQL_BINARY, argv.data(), envp.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~ToolProcess() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    CloseInput();
    for (int fd : {out_, err_})
      if (fd >= 0) close(fd);
  }
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  void Send(std::string_view text) {
    while (in_ >= 0 && !text.empty()) {
      ssize_t n = write(in_, text.data(), text.size());
      if (n <= 0) break;
      text.remove_prefix(static_cast<size_t>(n));
    }
  }
  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // Reads the program's output until standard output holds the text
  // `count` times; false when the program ends or time runs out first.
  bool WaitForOutput(std::string_view text, int count, int timeout_seconds = 30) {
    const uint64_t deadline = host::MonotonicNanos() + uint64_t(timeout_seconds) * 1000000000ULL;
    while (Occurrences(out, text) < count) {
      if (host::MonotonicNanos() >= deadline || !ReadSome(100)) return false;
    }
    return true;
  }

  void Kill() { Signal(SIGKILL); }
  void Signal(int signal_number) { kill(pid_, signal_number); }

  // Closes the input, reads everything and waits for the end: the exit
  // status, or 128 + the signal that ended it; -1 after the timeout.
  int Wait(int timeout_seconds = 30) {
    CloseInput();
    const uint64_t deadline = host::MonotonicNanos() + uint64_t(timeout_seconds) * 1000000000ULL;
    while ((out_ >= 0 || err_ >= 0) && host::MonotonicNanos() < deadline) ReadSome(100);
    if (out_ >= 0 || err_ >= 0) kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    if (out_ >= 0 || err_ >= 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
  }

  std::string out;
  std::string err;

 private:
  static int Occurrences(const std::string& haystack, std::string_view needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + needle.size()))
      ++n;
    return n;
  }

  // One round of reading; false once both outputs have ended.
  bool ReadSome(int wait_ms) {
    pollfd fds[2];
    int n = 0;
    int out_slot = -1, err_slot = -1;
    if (out_ >= 0) fds[out_slot = n++] = {out_, POLLIN, 0};
    if (err_ >= 0) fds[err_slot = n++] = {err_, POLLIN, 0};
    if (n == 0) return false;
    if (poll(fds, static_cast<nfds_t>(n), wait_ms) <= 0) return true;
    auto drain = [&](int slot, int& fd, std::string& into) {
      if (slot < 0 || !(fds[slot].revents & (POLLIN | POLLHUP | POLLERR))) return;
      char buffer[4096];
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) {
        into.append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fd);
        fd = -1;
      }
    };
    drain(out_slot, out_, out);
    drain(err_slot, err_, err);
    return true;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
};

}  // namespace dbfiles_test
