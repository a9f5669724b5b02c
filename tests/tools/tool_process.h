#pragma once
// Runs build/tamrin-sql as a child process with pipes on its standard
// streams, so a test can feed it statements, wait for what it prints, and
// end it the hard way (SIGKILL) at a chosen moment.

#include <signal.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"

namespace dbfiles_test {

#ifndef TAMRIN_SQL_BINARY
#error "TAMRIN_SQL_BINARY must name the tamrin-sql program"
#endif

class ToolProcess : public test_support::ChildProcess {
 public:
  // Starts tamrin-sql with the arguments in the directory, with HOME and
  // TAMRIN_PATH pointing there and the C locale.
  ToolProcess(const std::vector<std::string>& args, const std::string& dir)
      : ChildProcess(TAMRIN_SQL_BINARY, args, {"HOME=" + dir, "TAMRIN_PATH=" + dir, "LANG=C"},
                     dir) {}

  void Send(std::string_view text) { ChildProcess::Send(text, DeadlineIn(30)); }

  // Reads the program's output until standard output holds the text
  // `count` times; false when the program ends or time runs out first.
  bool WaitForOutput(std::string_view text, int count, int timeout_seconds = 30) {
    return ChildProcess::WaitForOutput(text, count, DeadlineIn(timeout_seconds));
  }

  void Kill() { Signal(SIGKILL); }

  // Closes the input, reads everything and waits for the end: the exit
  // status, or 128 + the signal that ended it; -1 after the timeout.
  int Wait(int timeout_seconds = 30) {
    test_support::ChildEnd end = Finish(DeadlineIn(timeout_seconds));
    if (end.timed_out) return -1;
    return end.signal ? 128 + end.signal : end.exit_status;
  }
};

}  // namespace dbfiles_test
