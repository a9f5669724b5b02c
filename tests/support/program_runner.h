#pragma once
// Runs build/telvana the way a user would: standard input from a text, in a
// fresh temporary directory that stands for the user's machine.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/file_contents.h"

namespace test_support {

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
  // The same with command-line arguments. The program has no controlling
  // terminal.
  ProgramResult RunWithArgs(const std::vector<std::string>& args, std::string_view input = {},
                            const EnvChanges& changes = {}, int timeout_seconds = 30) const;
  // The sandbox's environment ("NAME=value" texts), for tests that start the
  // program themselves.
  std::vector<std::string> Environment(const EnvChanges& changes = {}) const;

 private:
  std::string dir_;
};

// What runs print the same way every time: the program's banner and help
// (standard output) and the engine's banner (standard error).
inline const std::string kBanner = "Telvana 1.3 (12.07.2003) - the console phone book\n";
inline const std::string kHelp =
    "(a)dd,(c)hange,(d)elete,(i)mport,(e)xport\n"
    "(f)ind,(l)ist,(g)eneric search\n"
    "(s)ave,s(t)atus,(n)ew password,clea(r) password,(h)elp,(q)uit\n"
    "\n";
inline const std::string kEngineBanner = "Tamrin-SQL-database 2.0.1\n";

// What a start without a password prints before the first prompt: the
// banner, then the status line of the directory before the help.
std::string StartText(int entries);

// The message of a save of the data group file in the sandbox's root.
std::string SavedText(const Sandbox& box);

// What the program printed from its first command prompt on, without the
// start-up; all of it when there is no prompt.
std::string FromFirstPrompt(const ProgramResult& r);

// Every run ends with status 1, by itself: the engine's at-exit handler
// ends the process.
void ExpectNormalEnd(const ProgramResult& r);

}  // namespace test_support
