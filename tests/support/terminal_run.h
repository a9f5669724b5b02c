#pragma once
// Runs build/telvana with a pseudo-terminal as its controlling terminal and
// as its three standard streams, as a user at a console starts it.

#include <string>
#include <vector>

#include "tests/support/program_runner.h"

namespace test_support {

struct TerminalResult {
  std::string shown;     // everything the terminal showed
  int exit_status = -1;  // -1 when killed or timed out
};

// Starts the program with the arguments in the sandbox's directory and
// environment, waits until the terminal shows `prompt`, types `keys`, and
// waits for the end (killing the program after the timeout).
TerminalResult RunInTerminal(const Sandbox& box, const std::vector<std::string>& args,
                             const std::string& prompt, const std::string& keys,
                             int timeout_seconds = 30);

}  // namespace test_support
