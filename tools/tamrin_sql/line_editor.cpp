/*
 * Wraps libedit's readline and its process-wide history. The constructor loads the history file,
 * ReadLine adds to the history and rewrites the file, and the destructor only clears the memory.
 */
#include "tools/tamrin_sql/line_editor.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/console.h"
#include "platform/cp850.h"

namespace {

constexpr int kHistoryLines = 1000;

struct FreeLine {
  void operator()(char* line) const { std::free(line); }
};

}  // namespace

LineEditor::LineEditor(std::string history_path) : history_path_(std::move(history_path)) {
  using_history();
  stifle_history(kHistoryLines);
  if (!history_path_.empty()) {
    // Created private before libedit writes it: statements name people.
    const int fd = open(history_path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // Opening without O_TRUNC leaves an existing history intact for the read below.
    if (fd >= 0) close(fd);
    (void)read_history(history_path_.c_str());  // a missing or empty file is an empty history
  }
}

LineEditor::~LineEditor() {
  clear_history();
}

bool LineEditor::ReadLine(const char* prompt, std::string& line) {
  std::fflush(stdout);
  std::unique_ptr<char, FreeLine> typed(readline(prompt));
  if (!typed) return false;
  line = typed.get();
  if (!line.empty()) {
    add_history(typed.get());
    if (!history_path_.empty()) (void)write_history(history_path_.c_str());  // best effort
  }
  // Converted last, so the history keeps the bytes as the terminal sent them.
  if (host::ConsoleUsesUtf8()) line = host::Utf8ToCp850(line);
  return true;
}

std::string DefaultHistoryPath() {
  const char* home = std::getenv("HOME");
  // The empty path makes LineEditor work without a history file.
  if (!home || !*home) return {};
  return std::string(home) + "/.tamrin_sql_history";
}
