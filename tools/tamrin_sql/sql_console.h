#pragma once
// The statement loop of tamrin-sql: one statement per input line, each run
// as free SQL with its rows printed, the collected messages printed when it
// fails.

#include "client/db_handle.h"

// Runs statements until "quit" or the end of the input. With a prompt,
// "> " is shown before each line.
void SqlConsole_Run(DBHANDLE& handle, bool prompt);
