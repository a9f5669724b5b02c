#include "tests/support/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/clock.h"
#include "tests/support/child_process.h"

namespace test_support {

namespace {

// Reads what the terminal shows for up to `ms` milliseconds.
void Drain(int master, std::string& shown, int ms) {
  pollfd fd{master, POLLIN, 0};
  if (poll(&fd, 1, ms) <= 0) return;
  char buffer[1024];
  const ssize_t n = read(master, buffer, sizeof buffer);
  if (n > 0) shown.append(buffer, static_cast<size_t>(n));
}

}  // namespace

TerminalResult RunInTerminal(const Sandbox& box, const std::vector<std::string>& args,
                             const std::string& prompt, const std::string& keys,
                             int timeout_seconds) {
  return RunProgramInTerminal(TELVANA_BINARY, args, box.Environment(), box.dir(), {{prompt, keys}},
                              timeout_seconds);
}

TerminalResult RunProgramInTerminal(const std::string& program,
                                    const std::vector<std::string>& args,
                                    std::vector<std::string> env, const std::string& dir,
                                    const std::vector<TerminalStep>& steps, int timeout_seconds) {
  TerminalResult result;
  int master = -1, terminal = -1;
  if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) return result;
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    for (int fd : {0, 1, 2}) dup2(terminal, fd);
    if (terminal > 2) close(terminal);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(terminal);
  const uint64_t deadline = ChildProcess::DeadlineIn(timeout_seconds);
  size_t step = 0;
  size_t seen = 0;  // where the next step's text is looked for
  int status = 0;
  bool ended = false;
  while (host::MonotonicNanos() < deadline) {
    Drain(master, result.shown, 20);
    if (step < steps.size()) {
      const size_t at = result.shown.find(steps[step].wait_for, seen);
      if (at != std::string::npos) {
        const std::string& keys = steps[step].keys;
        (void)!write(master, keys.data(), keys.size());  // a short write shows as a failed test
        seen = at + steps[step].wait_for.size();
        ++step;
      }
    }
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
  }
  if (ended) {
    for (int i = 0; i < 10; ++i) Drain(master, result.shown, 10);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    termios mode{};
    result.echo_at_end = tcgetattr(master, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
  } else {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(master);
  return result;
}

}  // namespace test_support
