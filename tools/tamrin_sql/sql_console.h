#pragma once
// The statement loop of tamrin-sql: one statement per input line, each run
// as free SQL with its rows printed, the collected messages printed when it
// fails.

#include <string>

#include "client/db_handle.h"

// Reads one line from standard input without its line end; false at the
// end of the input when nothing was read.
bool SqlConsole_ReadLine(std::string& line);

// True for the line that ends the loop: "quit", blanks around it allowed.
bool SqlConsole_IsQuit(const std::string& line);

// Runs statements until "quit" or the end of the input. With a prompt,
// "> " is shown before each line.
void SqlConsole_Run(DBHANDLE& handle, bool prompt);
