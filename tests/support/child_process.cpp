/*
 * Starts a program with pipes on its standard streams and moves data both ways from a single
 * thread. Exchange does one poll round: it appends what has arrived to out and err and writes what
 * fits of the pending input. Send, WaitForOutput and Finish are loops around it, each with its own
 * stopping condition. A descriptor of -1 means that the stream is closed, which is how these loops
 * notice the end. Finish collects the child and sets reaped_, after which the destructor no longer
 * kills or waits.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"

namespace test_support {

namespace {

// Storing -1 makes a second call harmless; the number may by then belong to another open file.
void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The search resumes behind each hit, so hits do not overlap: "aa" counts twice in "aaaa".
int Occurrences(const std::string& haystack, std::string_view needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size()))
    ++n;
  return n;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& dir) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<std::string> env_text = env;
  std::vector<char*> argv, envp;
  // The pointers are taken once argv_text is complete, since further growth could move the
  // strings.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Starting from -1 lets the cleanup close just the pipes that were made.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]}) CloseIfOpen(*fd);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The copies made by dup2 survive execve, while the O_CLOEXEC originals close. Otherwise the
    // child would hold the write end of its own input and never see it end.
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // A session of its own, without a controlling terminal: a program that
    // asks on /dev/tty finds none, however the tests were started.
    setsid();
    // The program starts with the signal state of a fresh login.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals stay ignored through execve, and the parent ignores SIGPIPE once a
    // ChildProcess has started.
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers inherited from the parent.
    _exit(127);
  }
  // While the parent held the write ends, reading the outputs would never reach their end.
  CloseIfOpen(in[0]);
  CloseIfOpen(out[1]);
  CloseIfOpen(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  if (pid_ < 0) {
    CloseInput();
    CloseIfOpen(out_);
    CloseIfOpen(err_);
    return;
  }
  // The program may end before it has read all of its input.
  signal(SIGPIPE, SIG_IGN);
  // POLLOUT promises only some room, so a large blocking write could stall while the child waits
  // for its output to be read.
  fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  CloseInput();
  CloseIfOpen(out_);
  CloseIfOpen(err_);
}

uint64_t ChildProcess::DeadlineIn(int seconds) {
  return host::MonotonicNanos() + uint64_t(seconds) * 1000000000ULL;
}

void ChildProcess::CloseInput() {
  CloseIfOpen(in_);
}

void ChildProcess::Signal(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

bool ChildProcess::Exchange(std::string_view& pending, uint64_t deadline) {
  const uint64_t now = host::MonotonicNanos();
  if (now >= deadline) return false;
  pollfd fds[3];
  int n = 0;
  int out_slot = -1, err_slot = -1, in_slot = -1;
  if (out_ >= 0) fds[out_slot = n++] = {out_, POLLIN, 0};
  if (err_ >= 0) fds[err_slot = n++] = {err_, POLLIN, 0};
  // An idle pipe is writable, so polling it with nothing to send would return at once each time.
  if (in_ >= 0 && !pending.empty()) fds[in_slot = n++] = {in_, POLLOUT, 0};
  if (n == 0) return false;
  // Adding 1 keeps the last fraction of a millisecond from becoming a zero timeout and a busy
  // loop.
  const int wait_ms = static_cast<int>((deadline - now) / 1000000ULL) + 1;
  if (poll(fds, static_cast<nfds_t>(n), wait_ms) < 0) return errno == EINTR;

  auto drain = [&](int slot, int& fd, std::string& into) {
    // A hang-up may leave data in the pipe, so only a read of 0 bytes or an error closes the
    // stream.
    if (slot < 0 || !(fds[slot].revents & (POLLIN | POLLHUP | POLLERR))) return;
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      CloseIfOpen(fd);
    }
  };
  drain(out_slot, out_, out);
  drain(err_slot, err_, err);
  if (in_slot >= 0 && (fds[in_slot].revents & (POLLOUT | POLLERR | POLLHUP))) {
    ssize_t put = write(in_, pending.data(), pending.size());
    if (put > 0) pending.remove_prefix(static_cast<size_t>(put));
    if (put < 0 && errno != EAGAIN && errno != EINTR) CloseInput();
  }
  return true;
}

void ChildProcess::Send(std::string_view text, uint64_t deadline) {
  while (in_ >= 0 && !text.empty() && Exchange(text, deadline)) {
  }
}

bool ChildProcess::WaitForOutput(std::string_view text, int count, uint64_t deadline) {
  std::string_view nothing;
  // The count covers all output since the start, so waiting for a second prompt takes 2.
  while (Occurrences(out, text) < count) {
    if (!Exchange(nothing, deadline)) return false;
  }
  return true;
}

ChildEnd ChildProcess::Finish(uint64_t deadline) {
  ChildEnd end;
  // A program that reads to the end of its input would otherwise not finish.
  CloseInput();
  if (pid_ <= 0) return end;
  std::string_view nothing;
  while ((out_ >= 0 || err_ >= 0) && Exchange(nothing, deadline)) {
  }
  if ((out_ >= 0 || err_ >= 0) && host::MonotonicNanos() >= deadline) {
    end.timed_out = true;
    kill(pid_, SIGKILL);
  }
  CloseIfOpen(out_);
  CloseIfOpen(err_);

  // A program that closed its outputs may still run: the deadline holds too.
  int status = 0;
  for (;;) {
    // After SIGKILL the wait may block; before it, WNOHANG keeps the deadline in force.
    pid_t done = waitpid(pid_, &status, end.timed_out ? 0 : WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) break;
    if (done == 0 && host::MonotonicNanos() >= deadline) {
      end.timed_out = true;
      kill(pid_, SIGKILL);
    } else if (done == 0) {
      usleep(1000);
    }
  }
  reaped_ = true;
  if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

}  // namespace test_support
