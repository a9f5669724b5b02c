/*
 * Starts the real program as a child process in a temporary directory and collects what it prints
 * and how it ends. Sandbox owns the directory, and BuildEnvironment derives the child's variables
 * from the test's own, so the test process itself stays unchanged. The text helpers at the end
 * give the expected output for tests to compare with a ProgramResult.
 */
#include "tests/support/program_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "tests/support/child_process.h"

extern char** environ;

namespace test_support {

namespace {

// Variables named here are not inherited, so the locale, database and drive settings of the
// machine running the tests do not reach the program.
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
  // The sandbox's values come after the inherited ones and the caller's changes last, so a change
  // can replace or remove even HOME or LANG.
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
  // The map holds a name once and gives the texts sorted by name.
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

}  // namespace

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, and /tmp is used.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/telvana-test-XXXXXX";
  // mkdtemp fills in the name in place. dir_ is set only on success, and the destructor takes an
  // empty dir_ to mean that there is nothing to remove.
  if (mkdtemp(pattern.data())) dir_ = pattern;
  for (const char* sub : {"/home", "/root", "/floppy", "/tamrin"})
    mkdir((dir_ + sub).c_str(), 0700);
}

Sandbox::~Sandbox() {
  // A destructor has no one to tell; what stays is in the system's temporary folder.
  if (!dir_.empty()) (void)host::RemoveTree(dir_);
}

std::vector<std::string> Sandbox::Environment(const EnvChanges& changes) const {
  return BuildEnvironment(*this, changes);
}

ProgramResult Sandbox::Run(std::string_view input, const EnvChanges& changes,
                           int timeout_seconds) const {
  return RunWithArgs({}, input, changes, timeout_seconds);
}

ProgramResult Sandbox::RunWithArgs(const std::vector<std::string>& args, std::string_view input,
                                   const EnvChanges& changes, int timeout_seconds) const {
  ProgramResult result;
  // One deadline covers both sending the input and waiting for the end, so the two together share
  // timeout_seconds.
  const uint64_t deadline = ChildProcess::DeadlineIn(timeout_seconds);
  ChildProcess program(TELVANA_BINARY, args, BuildEnvironment(*this, changes), dir_);
  if (!program.started()) {
    // The result keeps its exit status of -1 here, so ExpectNormalEnd fails for a program that did
    // not start.
    result.err = "pipe failed";
    return result;
  }
  program.Send(input, deadline);
  ChildEnd end = program.Finish(deadline);
  // The output is taken only after Finish, when the run is over.
  result.out = std::move(program.out);
  result.err = std::move(program.err);
  result.exit_status = end.exit_status;
  result.signal = end.signal;
  result.timed_out = end.timed_out;
  return result;
}

std::string StartText(int entries) {
  // With 3 entries this is the banner, the line "3 entries" and the help.
  return kBanner + std::to_string(entries) + " entries\n" + kHelp;
}

std::string SavedText(const Sandbox& box) {
  return "telvana saved to file '" + box.root() + "/telvana.grp'!\n";
}

std::string FromFirstPrompt(const ProgramResult& r) {
  // The first "> " anywhere in the output counts as the prompt, so text printed before it must not
  // contain one.
  size_t first = r.out.find("> ");
  return first == std::string::npos ? r.out : r.out.substr(first);
}

void ExpectNormalEnd(const ProgramResult& r) {
  // These are EXPECTs, so a bad end reports the timeout, signal and status together.
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1);
}

}  // namespace test_support
