#pragma once
// Running a program as a whole process for the job benchmark: with its
// input piped in, or on a pseudo-terminal for a full-screen program, timing
// it from the fork to its end (or to a text it shows) and reading its
// resident set while it waits.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct ProcessCommand {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::vector<std::string> env;   // the whole environment, NAME=VALUE
  std::string input;              // piped to standard input, then closed
};

struct ProcessResult {
  bool ran = false;       // started, and ended on its own
  double seconds = 0;     // fork to end, or to the awaited text
  std::string output;     // standard output (the terminal's output on a pty)
  long resident_kb = -1;  // VmRSS when the awaited text appeared
};

// A child with its standard input and output on pipes and its standard
// error on /dev/null: the parent's ends of the pipes.
struct PipedChild {
  pid_t pid = -1;
  int in = -1;   // written by the parent
  int out = -1;  // read by the parent
};
// Starts the program so (the command's input is not written); false when
// no pipe could be made.
bool StartPiped(const ProcessCommand& command, PipedChild& child);

// Pipes the input in, reads standard output to its end; standard error is
// dropped. Timed from the fork to the process's end.
ProcessResult RunPiped(const ProcessCommand& command);

// Starts the program with pipes, waits until its standard output contains
// `shown`, takes the time and the resident set there, then writes the input
// and lets it end.
ProcessResult RunUntilShown(const ProcessCommand& command, const std::string& shown);

// On a pseudo-terminal of 80x24: for each step, writes its keys and waits
// until the terminal's output (since that step) contains its text. The time
// runs from the fork to the last step's text (or to the end when the last
// step waits for nothing); the resident set is read at the first step's text.
struct TerminalStep {
  std::string keys;
  std::string shown;  // empty: wait for the end of the process
};
ProcessResult RunOnTerminal(const ProcessCommand& command, const std::vector<TerminalStep>& steps);

// The path of a program found in PATH, if any.
std::optional<std::string> FindProgram(const std::string& name);
