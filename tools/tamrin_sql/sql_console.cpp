#include "tools/tamrin_sql/sql_console.h"

#include <memory>
#include <string>

#include "client/db_exec_sql.h"
#include "client/db_messages.h"
#include "platform/console.h"
#include "tools/tamrin_sql/line_editor.h"

namespace {

constexpr const char* kBlanks = " \t\r\n\f\v";

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(kBlanks);
  return text.substr(begin, end - begin + 1);
}

// Reads one line from standard input without its line end; false at the
// end of the input when nothing was read.
bool ReadLine(std::string& line) {
  line.clear();
  bool read_any = false;
  for (;;) {
    int c = host::ConsoleGetChar();
    if (c == host::kEndOfInput) return read_any;
    read_any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // A line typed on a terminal that sends CR LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// True for the line that ends the loop: "quit", blanks around it allowed.
bool IsQuit(const std::string& line) {
  return Trimmed(line) == "quit";
}

}  // namespace

void SqlConsole_Run(DBHANDLE& handle, bool terminal) {
  std::unique_ptr<LineEditor> editor;
  if (terminal) editor = std::make_unique<LineEditor>(DefaultHistoryPath());
  std::string line;
  for (;;) {
    const bool read = editor ? editor->ReadLine("> ", line) : ReadLine(line);
    if (!read || IsQuit(line)) return;
    // An empty line is no statement.
    if (Trimmed(line).empty()) continue;
    int count = 0;
    if (!DB_Exec_SQL(handle, line.c_str(), count, 1)) DB_Print_Error();
  }
}
