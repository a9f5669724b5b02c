#pragma once
// The statement loop of tamrin-sql: one statement per input line, each run
// as free SQL with its rows printed, the collected messages printed when it
// fails.

#include "client/db_handle.h"

// Runs statements until "quit" or the end of the input. On a terminal the
// lines are read with editing and history behind the prompt "> "; otherwise
// they are read as they come, without a prompt.
void SqlConsole_Run(DBHANDLE& handle, bool terminal);
