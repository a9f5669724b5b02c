#pragma once
// A program run as a child process with pipes on its three standard streams:
// a test feeds its input, reads what it prints, signals it and waits for its
// end. Input is written while the outputs are read, so neither side can
// block the other however much they exchange.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// How a child ended.
struct ChildEnd {
  int exit_status = -1;  // the status passed to exit, or -1 when killed
  int signal = 0;        // the signal that ended it, if one did
  bool timed_out = false;
};

class ChildProcess {
 public:
  // Starts the program in the directory with exactly the environment given
  // ("NAME=value" texts), every signal at its default and none blocked.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env, const std::string& dir);
  // A child still running is killed and waited for.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when the pipes or the process could not be made.
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Writes the text to the program's input, reading its outputs meanwhile.
  // Stops early when the program no longer reads (the input is then closed)
  // or at the deadline (a MonotonicNanos value).
  void Send(std::string_view text, uint64_t deadline);
  void CloseInput();

  // Reads until standard output holds the text `count` times; false when
  // the outputs end or the deadline passes first.
  bool WaitForOutput(std::string_view text, int count, uint64_t deadline);

  void Signal(int signal_number);

  // Closes the input, reads the outputs to their end and waits for the
  // program. At the deadline it is killed and the end is marked timed out.
  ChildEnd Finish(uint64_t deadline);

  // The moment `seconds` from now, as a deadline.
  static uint64_t DeadlineIn(int seconds);

  std::string out;
  std::string err;

 private:
  // One round of waiting on the open streams, at most until the deadline;
  // false once nothing is open any more.
  bool Exchange(std::string_view& pending, uint64_t deadline);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
};

}  // namespace test_support
