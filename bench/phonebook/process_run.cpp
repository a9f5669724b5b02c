/*
 * Forks a child, connects it by pipes or a pseudo-terminal, and gathers its output while a steady
 * clock runs from just before the fork. StartPiped serves both pipe runners: RunPiped interleaves
 * writing and reading in its own poll loop, while RunUntilShown and RunOnTerminal build on
 * AwaitText and ReadSome, which append to the result's output string. Piped input is closed before
 * the output is drained to its end, because a program that reads to end of file does not finish
 * earlier.
 */
#include "bench/phonebook/process_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// A hung program must not hang the benchmark.
constexpr int kWaitLimitMs = 60000;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The pointers borrow the strings' own storage, so texts must outlive the result unchanged. The
// closing null is how execve finds the end of the list.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

[[noreturn]] void Exec(const ProcessCommand& command) {
  // An ignored signal stays ignored across execve, so the default is restored here.
  signal(SIGPIPE, SIG_DFL);  // the benchmark ignores it; the program must not
  std::vector<char*> argv = Pointers(command.argv);
  std::vector<char*> envp = Pointers(command.env);
  execve(argv[0], argv.data(), envp.data());
  // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied from
  // the parent; RunPiped reads 127 as not run.
  _exit(127);
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Reads what is there within the time limit; false at the end of the output.
bool ReadSome(int fd, std::string& into, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  // A timeout returns true with nothing appended, so a caller's loop needs its own clock to end on
  // a silent program.
  if (ready <= 0) return ready == 0;
  char buffer[65536];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<size_t>(n));
  return true;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Waits for `shown` to appear in out after position from; false at the end
// of the output or after the time limit.
bool AwaitText(int fd, std::string& out, size_t from, const std::string& shown) {
  auto start = Clock::now();
  // Each round searches everything since from, so a text split between two reads is still found.
  while (out.find(shown, from) == std::string::npos) {
    if (Since(start) * 1000 > kWaitLimitMs) return false;
    if (!ReadSome(fd, out, 1000)) return false;
  }
  return true;
}

// Waits for the process's end; one that does not end in time is killed.
// False when it had to be killed.
bool Reap(pid_t pid) {
  auto start = Clock::now();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Since(start) * 1000 > kWaitLimitMs) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    usleep(200);
  }
  return true;
}

void DrainAndReap(int fd, std::string& out, pid_t pid, ProcessResult& result) {
  auto start = Clock::now();
  while (Since(start) * 1000 < kWaitLimitMs && ReadSome(fd, out, 1000)) {
  }
  // Closing first keeps a program that is still writing from blocking on a full pipe while Reap
  // waits.
  close(fd);
  if (!Reap(pid)) result.ran = false;
}

}  // namespace

bool StartPiped(const ProcessCommand& command, PipedChild& child) {
  int in[2], out[2];
  if (pipe(in) != 0) return false;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  child.pid = fork();
  if (child.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    // If the child kept this write end, it would never see end of file on its own standard input.
    close(in[1]);
    close(out[0]);
    Exec(command);
  }
  // The parent drops the child's ends; holding out[1] would keep reads of out[0] from ever
  // reaching the end.
  close(in[0]);
  close(out[1]);
  child.in = in[1];
  child.out = out[0];
  return true;
}

ProcessResult RunPiped(const ProcessCommand& command) {
  ProcessResult result;
  auto start = Clock::now();
  PipedChild child;
  if (!StartPiped(command, child)) return result;
  // Input and output go at the same time: a long input (a script of many
  // statements) must not block against output the program is writing.
  fcntl(child.in, F_SETFL, O_NONBLOCK);
  size_t written = 0;
  bool input_open = true;
  if (command.input.empty()) {
    close(child.in);
    input_open = false;
  }
  for (;;) {
    // poll skips a negative descriptor, so closed input no longer wakes the loop.
    pollfd p[2] = {{child.out, POLLIN, 0}, {input_open ? child.in : -1, POLLOUT, 0}};
    if (poll(p, 2, kWaitLimitMs) <= 0) break;
    if (input_open && (p[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(child.in, command.input.data() + written, command.input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // EAGAIN and EINTR are retried next round. Another error, such as EPIPE from a program that
      // stopped reading, abandons the rest of the input, but output is still collected.
      if (n < 0 && errno != EAGAIN && errno != EINTR) written = command.input.size();
      if (written == command.input.size()) {
        close(child.in);
        input_open = false;
      }
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[65536];
      ssize_t n = read(child.out, buffer, sizeof buffer);
      if (n <= 0) break;
      result.output.append(buffer, static_cast<size_t>(n));
    }
  }
  if (input_open) close(child.in);
  close(child.out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  result.seconds = Since(start);
  // Death by a signal or status 127 counts as not run; an exit status of 1 still counts as run.
  result.ran = WIFEXITED(status) && WEXITSTATUS(status) != 127;
  return result;
}

ProcessResult RunUntilShown(const ProcessCommand& command, const std::string& shown) {
  ProcessResult result;
  auto start = Clock::now();
  PipedChild child;
  if (!StartPiped(command, child)) return result;
  result.ran = AwaitText(child.out, result.output, 0, shown);
  result.seconds = Since(start);
  if (result.ran) result.resident_kb = ResidentKb(child.pid);
  // Written only after the measurements, so a program waiting for input is still alive when its
  // memory is read.
  WriteAll(child.in, command.input);
  close(child.in);
  DrainAndReap(child.out, result.output, child.pid, result);
  return result;
}

ProcessResult RunOnTerminal(const ProcessCommand& command, const std::vector<TerminalStep>& steps) {
  ProcessResult result;
  winsize size{24, 80, 0, 0};
  int master = -1;
  auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return result;
  if (pid == 0) Exec(command);
  result.ran = true;
  for (size_t i = 0; i < steps.size() && result.ran; ++i) {
    // Taken before the keys are sent, so text from an earlier screen cannot satisfy this step.
    const size_t from = result.output.size();
    WriteAll(master, steps[i].keys);
    if (steps[i].shown.empty()) break;
    result.ran = AwaitText(master, result.output, from, steps[i].shown);
    if (i == 0 && result.ran) result.resident_kb = ResidentKb(pid);
    result.seconds = Since(start);
  }
  const bool waits_for_end = !steps.empty() && steps.back().shown.empty();
  // The terminal's output ends with an error once the process is gone.
  while (ReadSome(master, result.output, 1000)) {
    if (Since(start) * 1000 > kWaitLimitMs) break;
  }
  close(master);
  // Reap stands first so that the child is collected in either case; being killed counts as
  // failure only when the last step waits for the end.
  if (!Reap(pid) && waits_for_end) result.ran = false;
  if (waits_for_end) result.seconds = Since(start);
  return result;
}

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}
