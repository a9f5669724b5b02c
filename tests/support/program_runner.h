#pragma once
// Runs build/telvana the way a user would: standard input from a text, in a
// fresh temporary directory that stands for the user's machine.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

struct ProgramResult {
  std::string out;
  std::string err;
  int exit_status = -1;  // the status passed to exit, or -1 when killed
  int signal = 0;        // the signal that ended the program, if one did
  bool timed_out = false;
};

// Environment changes on top of the sandbox's: a value sets the variable,
// none removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// A temporary directory with home/, root/ (TELVANA_ROOT), floppy/
// (TELVANA_FLOPPY) and tamrin/ (TAMRIN_PATH); removed with everything in it
// when the sandbox goes away.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& dir() const { return dir_; }
  std::string home() const { return dir_ + "/home"; }
  std::string root() const { return dir_ + "/root"; }
  std::string floppy() const { return dir_ + "/floppy"; }
  std::string tamrin() const { return dir_ + "/tamrin"; }

  // Runs the program in dir() with the given standard input. The environment
  // is the test's own without any locale, DBSYS or Telvana variable, plus
  // HOME, TAMRIN_PATH, TELVANA_ROOT, TELVANA_FLOPPY pointing into the sandbox
  // and LANG=C, then `changes`. A program still running after the timeout is
  // killed and reported as timed out.
  ProgramResult Run(std::string_view input, const EnvChanges& changes = {},
                    int timeout_seconds = 30) const;

 private:
  std::string dir_;
};

// Reads a file of the sandbox (or any path); empty when it cannot be read.
std::string ReadFileText(const std::string& path);

}  // namespace testsupport
