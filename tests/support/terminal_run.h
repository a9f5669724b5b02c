#pragma once
// Runs build/telvana with a pseudo-terminal as its controlling terminal and
// as its three standard streams, as a user at a console starts it.

#include <string>
#include <vector>

#include "tests/support/program_runner.h"

namespace test_support {

struct TerminalResult {
  std::string shown;         // everything the terminal showed
  int exit_status = -1;      // -1 when killed or timed out
  int signal = 0;            // the signal that ended the program, if one did
  bool echo_at_end = false;  // the terminal's echo after the program ended
};

// One exchange with the program: wait until the terminal shows the text
// (after what the step before waited for), then type the keys.
struct TerminalStep {
  std::string wait_for;
  std::string keys;
};

// Starts the program with the arguments, exactly the environment given
// ("NAME=value" texts) and the directory, goes through the steps in order and
// waits for the end (killing the program after the timeout).
TerminalResult RunProgramInTerminal(const std::string& program,
                                    const std::vector<std::string>& args,
                                    std::vector<std::string> env, const std::string& dir,
                                    const std::vector<TerminalStep>& steps,
                                    int timeout_seconds = 30);

// build/telvana with the arguments in the sandbox's directory and
// environment: waits until the terminal shows `prompt`, types `keys`, and
// waits for the end.
TerminalResult RunInTerminal(const Sandbox& box, const std::vector<std::string>& args,
                             const std::string& prompt, const std::string& keys,
                             int timeout_seconds = 30);

}  // namespace test_support
