#pragma once
// The options of `telvana`. Without arguments it is the interactive phone
// book; the options below are the ways to use the directory from scripts and
// mail readers.

#include <string>

enum class CliAction { kHelp, kVersion, kExport, kImport, kQuery, kUsageError };
enum class CliFormat { kCsv, kVcard };

struct CommandLine {
  CliAction action = CliAction::kUsageError;
  CliFormat format = CliFormat::kCsv;
  std::string file;   // --export and --import: a host path, "-" for the standard stream
  std::string query;  // --query, as typed
  std::string error;  // kUsageError: what was wrong, for standard error
};

// Reads the options with getopt_long. --help and --version act at once,
// whatever follows them.
// REQUIRES: argc > 1 (no arguments is the interactive program).
CommandLine Cli_Parse(int argc, char** argv);

// What --help prints, and what a usage error prints after its reason.
const char* Cli_UsageText();
inline constexpr const char* kVersionText = "telvana 1.3 (Tamrin 2.0.1)\n";

// The whole run of an invocation with arguments; returns the exit status
// (0 done, 1 failed or nothing matched, 2 usage error).
[[nodiscard]] int Cli_Main(int argc, char** argv);
