#pragma once
// The directory's entries to and from the exchange formats, and the address
// query of mail readers. Each returns the exit status of the run.

#include <string>

#include "app/app_state.h"
#include "app/command_line.h"

// Every entry, ordered by name, to the file (replaced atomically, mode 0600
// when new) or to standard output for "-".
[[nodiscard]] int Cli_Export(AppState& app, CliFormat format, const std::string& file);

// Merges the file's entries by name as "i" merges a floppy file: new names
// are added and reported, an existing entry keeps its values and takes the
// file's only for its empty fields; identifiers and the password stay. An
// entry the directory cannot hold is reported with its line or card and
// left out. Saves the data group file when anything changed. 0 when every
// entry was taken, else 1.
[[nodiscard]] int Cli_Import(AppState& app, CliFormat format, const std::string& file);

// The entries whose name or e-mail contains the text, letter case ignored:
// "found N items", then "EMAIL<TAB>NAME<TAB>COMMENT" for each that has an
// e-mail address. 0 when at least one was printed, else 1.
[[nodiscard]] int Cli_Query(AppState& app, const std::string& text);
