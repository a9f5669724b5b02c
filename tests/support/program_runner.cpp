#include "tests/support/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

extern char** environ;

namespace testsupport {

namespace {

bool IsSandboxedVariable(std::string_view name) {
  return name == "LANG" || name.starts_with("LC_") || name == "DBSYS" || name == "HOME" ||
         name == "TAMRIN_PATH" || name.starts_with("TELVANA_");
}

std::vector<std::string> BuildEnvironment(const Sandbox& box, const EnvChanges& changes) {
  std::map<std::string, std::string> env;
  for (char** p = environ; *p; ++p) {
    std::string_view entry = *p;
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    std::string name(entry.substr(0, eq));
    if (!IsSandboxedVariable(name)) env[name] = std::string(entry.substr(eq + 1));
  }
  env["HOME"] = box.home();
  env["TAMRIN_PATH"] = box.tamrin();
  env["TELVANA_ROOT"] = box.root();
  env["TELVANA_FLOPPY"] = box.floppy();
  env["LANG"] = "C";
  for (const auto& [name, value] : changes) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/telvana-test-XXXXXX";
  if (mkdtemp(pattern.data())) dir_ = pattern;
  for (const char* sub : {"/home", "/root", "/floppy", "/tamrin"})
    mkdir((dir_ + sub).c_str(), 0700);
}

Sandbox::~Sandbox() {
  if (!dir_.empty()) host::RemoveTree(dir_);
}

ProgramResult Sandbox::Run(std::string_view input, const EnvChanges& changes,
                           int timeout_seconds) const {
  ProgramResult result;
  std::vector<std::string> env_text = BuildEnvironment(*this, changes);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    result.err = "pipe failed";
    return result;
  }

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    // The program starts with the signal state of a fresh login.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    if (chdir(dir_.c_str()) != 0) _exit(127);
    char* argv[] = {const_cast<char*>(TELVANA_BINARY), nullptr};
    execve(TELVANA_BINARY, argv, envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  // The program may end before it has read all of its input.
  signal(SIGPIPE, SIG_IGN);
  int to_child = in_pipe[1];
  SetNonBlocking(to_child);
  size_t written = 0;
  if (input.empty()) {
    close(to_child);
    to_child = -1;
  }

  const uint64_t deadline = host::MonotonicNanos() + uint64_t(timeout_seconds) * 1000000000ULL;
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  while (out_fd >= 0 || err_fd >= 0) {
    uint64_t now = host::MonotonicNanos();
    if (now >= deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    int n = 0;
    int out_slot = -1, err_slot = -1, in_slot = -1;
    if (out_fd >= 0) fds[out_slot = n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[err_slot = n++] = {err_fd, POLLIN, 0};
    if (to_child >= 0) fds[in_slot = n++] = {to_child, POLLOUT, 0};
    int wait_ms = static_cast<int>((deadline - now) / 1000000ULL) + 1;
    if (poll(fds, static_cast<nfds_t>(n), wait_ms) < 0 && errno != EINTR) break;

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
    drain(out_slot, out_fd, result.out);
    drain(err_slot, err_fd, result.err);
    if (in_slot >= 0 && (fds[in_slot].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(to_child, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        close(to_child);
        to_child = -1;
      }
    }
  }
  for (int fd : {to_child, out_fd, err_fd}) {
    if (fd >= 0) close(fd);
  }

  // A program that closed its outputs may still run: the deadline holds too.
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, result.timed_out ? 0 : WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (done == 0 && host::MonotonicNanos() >= deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
    } else if (done == 0) {
      usleep(1000);
    }
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
