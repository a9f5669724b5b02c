#pragma once
// Lines typed at a terminal, with editing and a history kept between runs
// (libedit): the arrow keys move in the line and through earlier ones.

#include <string>

class LineEditor {
 public:
  // Reads the history from the file (when it exists); every line read is
  // added to it and the file rewritten, so the history survives however the
  // program ends. The file holds what was typed and is made private (0600).
  explicit LineEditor(std::string history_path);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Shows the prompt and reads one line, in code page 850 as the console
  // delivers it; false at the end of the input.
  [[nodiscard]] bool ReadLine(const char* prompt, std::string& line);

 private:
  std::string history_path_;
};

// "$HOME/.tamrin_sql_history"; empty when HOME is not set.
std::string DefaultHistoryPath();
